#include "catalogue/item_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

constexpr int kSide = 20;

QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    // One small pixmap: the grid paints an icon at most at its own size, so it never balloons
    // in the tall rows of the stock list.
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

} // namespace

QIcon fixedSize(const QIcon &icon)
{
    return QIcon(icon.pixmap(kSide, kSide));
}

QIcon pictureIcon()
{
    static const QIcon icon = drawnIcon([](QPainter &p) {
        // A small framed landscape: reads as "photo" at any size.
        p.setPen(QPen(QColor(0x3b, 0x5b, 0x86), 1.4));
        p.setBrush(QColor(0xe8, 0xf0, 0xfa));
        p.drawRoundedRect(QRectF(2, 4, 16, 12), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4c, 0x9a, 0x4f));
        QPainterPath hills;
        hills.moveTo(3, 15);
        hills.lineTo(8, 9);
        hills.lineTo(11, 12);
        hills.lineTo(13, 10);
        hills.lineTo(17, 15);
        hills.closeSubpath();
        p.drawPath(hills);
        p.setBrush(QColor(0xf2, 0xb1, 0x34));
        p.drawEllipse(QPointF(13.5, 7.5), 1.6, 1.6);
    });
    return icon;
}

QIcon newItemIcon(bool isNew)
{
    static const QIcon yes = drawnIcon([](QPainter &p) {
        // A green badge with "Y" (yeni).
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x9d, 0x55));
        p.drawRoundedRect(QRectF(2, 3, 16, 14), 3, 3);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 3, 16, 14), Qt::AlignCenter, QStringLiteral("Y"));
    });
    static const QIcon no = drawnIcon([](QPainter &p) {
        // A faint dash: "not new" without drawing the eye.
        p.setPen(QPen(QColor(0xb0, 0xb6, 0xbe), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
    });
    return isNew ? yes : no;
}

QIcon campaignIcon()
{
    static const QIcon icon = drawnIcon([](QPainter &p) {
        // A red price tag with a percent sign.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd9, 0x3a, 0x2b));
        QPainterPath tag;
        tag.moveTo(2, 10);
        tag.lineTo(8, 3);
        tag.lineTo(18, 3);
        tag.lineTo(18, 17);
        tag.lineTo(8, 17);
        tag.closeSubpath();
        p.drawPath(tag);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(7, 3, 11, 14), Qt::AlignCenter, QStringLiteral("%"));
    });
    return icon;
}
