#include "status_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Drawn rather than loaded, so the icons are sharp at the legend's and the grids' sizes and need
// no resource file in the libraries that use them. Coordinates are in a unit square.
class StatusIconEngine final : public QIconEngine {
public:
    explicit StatusIconEngine(int durum) : m_durum(durum) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal side = qMin(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side, side);
        QColor fill = colour();
        if (mode == QIcon::Disabled)
            fill = QColor::fromHsv(fill.hue(), 30, 170);
        painter->setPen(QPen(fill.darker(130), 0.05));
        painter->setBrush(fill);
        painter->drawEllipse(QRectF(0.05, 0.05, 0.9, 0.9));
        drawSymbol(*painter);
        painter->restore();
    }

    // The base class paints onto an uninitialised pixmap; the corners must stay transparent.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, picture.rect(), mode, state);
        return picture;
    }

    QIconEngine *clone() const override { return new StatusIconEngine(m_durum); }

private:
    QColor colour() const
    {
        switch (m_durum) {
        case 0: return QColor(0xd6, 0x33, 0x2a);   // none: red
        case 1: return QColor(0x2e, 0x9e, 0x45);   // in stock: green
        case 2: return QColor(0xef, 0x8a, 0x00);   // call us: orange
        case 3: return QColor(0x1c, 0x6f, 0xd1);   // on the way: blue
        case 4: return QColor(0x8e, 0x44, 0xad);   // special order: purple
        default: return QColor(0xb8, 0x86, 0x0b);  // being supplied: dark amber
        }
    }

    void drawSymbol(QPainter &p) const
    {
        QPen white(Qt::white, 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(white);
        p.setBrush(Qt::NoBrush);
        switch (m_durum) {
        case 0:
            p.drawLine(QPointF(0.34, 0.34), QPointF(0.66, 0.66));
            p.drawLine(QPointF(0.66, 0.34), QPointF(0.34, 0.66));
            break;
        case 1:
            p.drawPolyline(QPolygonF({QPointF(0.29, 0.52), QPointF(0.44, 0.67), QPointF(0.72, 0.36)}));
            break;
        case 2: {   // a tilted handset: an arc with a round earpiece and mouthpiece
            p.setPen(QPen(Qt::white, 0.1, Qt::SolidLine, Qt::FlatCap));
            const QRectF arc(0.27, 0.27, 0.46, 0.46);
            p.drawArc(arc, 135 * 16, 180 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            for (const int degrees : {135, 315}) {
                const qreal a = qDegreesToRadians(qreal(degrees));
                p.drawEllipse(QPointF(0.5 + 0.23 * qCos(a), 0.5 - 0.23 * qSin(a)), 0.09, 0.09);
            }
            break;
        }
        case 3:   // a lorry: load box, cab, two wheels
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(0.2, 0.33, 0.36, 0.27));
            p.drawRect(QRectF(0.59, 0.42, 0.2, 0.18));
            p.setBrush(colour());
            p.setPen(QPen(Qt::white, 0.05));
            p.drawEllipse(QPointF(0.33, 0.64), 0.07, 0.07);
            p.drawEllipse(QPointF(0.68, 0.64), 0.07, 0.07);
            break;
        case 4: {   // a five-pointed star
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                const qreal r = i % 2 ? 0.13 : 0.3;
                const qreal a = qDegreesToRadians(-90.0 + 36.0 * i);
                star << QPointF(0.5 + r * qCos(a), 0.52 + r * qSin(a));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPolygon(star);
            break;
        }
        default:   // a clock
            p.setPen(QPen(Qt::white, 0.07));
            p.drawEllipse(QPointF(0.5, 0.5), 0.26, 0.26);
            p.setPen(white);
            p.drawPolyline(QPolygonF({QPointF(0.5, 0.33), QPointF(0.5, 0.5), QPointF(0.62, 0.58)}));
            break;
        }
    }

    int m_durum;
};

} // namespace

QIcon statusIcon(int durum)
{
    if (durum < 0 || durum >= kStatusCount)
        return {};
    return QIcon(new StatusIconEngine(durum));
}
