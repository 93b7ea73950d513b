/*
 * Paints the login screen's background as a pixmap, in logical coordinates scaled for the device
 * pixel ratio. The gradient ground and the light bands come first. On top go the gear emblem
 * centred near the top, three centred lines of text below it, and a rounded card under those. Each
 * helper draws at fixed positions, so the layout assumes a window roughly tall enough for the
 * card, which ends at y=410.
 */
#include "login_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

const QColor kOrange(0xF2, 0x8C, 0x1C);
const QColor kNavy(0x0B, 0x2E, 0x55);

// Outlines a gear as one closed polygon with four points per tooth. With 14 teeth, step is 2π/14 ≈
// 0.449 rad; each tooth's top spans 0.12 to 0.42 of step, and the valley runs from 0.54 of step to
// the start of the next tooth.
QPainterPath gearPath(const QPointF &centre, qreal outer, qreal inner, int teeth)
{
    QPolygonF outline;
    const qreal step = 2 * M_PI / teeth;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * step;
        // Each tooth: rise, flat top, fall, flat valley.
        const qreal angles[] = {a, a + step * 0.12, a + step * 0.42, a + step * 0.54};
        const qreal radii[] = {inner, outer, outer, inner};
        for (int k = 0; k < 4; ++k)
            outline << centre + QPointF(qCos(angles[k]), qSin(angles[k])) * radii[k];
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    return path;
}

void drawMark(QPainter &p, const QPointF &centre)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    // The gear ring lies between radii 38 and 46. The face circle of radius 31 sits inside it,
    // leaving a band of the ground colour between face and teeth.
    p.drawPath(gearPath(centre, 46, 38, 14));
    // The gradient's centre is shifted up and to the left of the face centre, which gives a
    // highlight there.
    QRadialGradient face(centre - QPointF(8, 10), 40);
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(0xDC, 0xE6, 0xF0));
    p.setBrush(face);
    p.drawEllipse(centre, 31, 31);
    p.setPen(kNavy);
    p.setFont(sansFont(QStringLiteral("Arial"), 36, true));
    // A 62-pixel square, twice the face radius, so the letter is centred on the face.
    p.drawText(QRectF(centre.x() - 31, centre.y() - 31, 62, 62), Qt::AlignCenter, QStringLiteral("M"));
}

void drawWordmark(QPainter &p, qreal width)
{
    QFont name = sansFont(QStringLiteral("Arial"), 32, true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(name);
    p.setPen(Qt::white);
    // The three text rows sit at y 140, 182 and 206, below the emblem, which at centre y 78 with
    // radius 46 spans y 32 to 124.
    p.drawText(QRectF(0, 140, width, 40), Qt::AlignCenter, QStringLiteral("MORVATEK"));

    QFont line = sansFont(QStringLiteral("Arial"), 15, true);
    line.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(line);
    p.setPen(kOrange);
    p.drawText(QRectF(0, 182, width, 22), Qt::AlignCenter, QStringLiteral("ONLINE SİPARİŞ"));

    p.setFont(sansFont(QStringLiteral("Arial"), 12, false));
    p.setPen(QColor(0xB8, 0xC9, 0xDC));
    p.drawText(QRectF(0, 206, width, 18), Qt::AlignCenter, QStringLiteral("Otomotiv Yedek Parça"));
}

void drawCard(QPainter &p, const QRectF &card)
{
    // The translucent shadow is drawn 3 pixels lower before the card itself, so only its bottom
    // edge shows.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(card.translated(0, 3), 10, 10);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, QColor(0xFA, 0xFC, 0xFE));
    fill.setColorAt(1, QColor(0xE3, 0xEA, 0xF2));
    p.setBrush(fill);
    p.drawRoundedRect(card, 10, 10);
    p.setBrush(kOrange);
    // A 3-pixel orange strip along the card's top edge, inset 24 pixels on each side.
    p.drawRoundedRect(QRectF(card.left() + 24, card.top(), card.width() - 48, 3), 1.5, 1.5);
}

} // namespace

QFont sansFont(const QString &family, int pixelSize, bool bold)
{
    QFont font;
    // Fallback families, used in order when the requested one is not installed.
    font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QPixmap loginBackground(const QSize &size, qreal devicePixelRatio)
{
    // The pixmap holds device pixels: 400×500 at ratio 2.0 gives 800×1000. Setting the ratio lets
    // every coordinate below stay logical.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(0x14, 0x4E, 0x86));
    ground.setColorAt(0.5, kNavy);
    ground.setColorAt(1, QColor(0x06, 0x1A, 0x33));
    // The gradient fills the whole pixmap, which covers its uninitialised contents.
    p.fillRect(QRect(QPoint(), size), ground);

    // Two soft light bands across the top for depth.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 14));
    // The ellipse centres lie at or near the top edge, the first 40 pixels above it, so each band
    // shows mostly as a partial ellipse.
    p.drawEllipse(QPointF(size.width() * 0.15, -40), 220, 170);
    p.drawEllipse(QPointF(size.width() * 0.95, 40), 150, 120);

    drawMark(p, QPointF(size.width() / 2.0, 78));
    drawWordmark(p, size.width());
    drawCard(p, QRectF(20, 270, size.width() - 40, 140));
    return pixmap;
}
