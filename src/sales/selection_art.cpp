/*
 * Draws the selection window's pictures at run time with QPainter. workflowIcon fills a rounded
 * square in the colour the list number picks from kLooks and writes that entry's letter on it in
 * white; searchPicture draws a dark blue magnifier. Both paint onto transparent pixmaps.
 */
#include "sales/selection_art.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

struct Look {
    QColor colour;
    const char *mark;
};

// The colour of each list and the letter drawn on it.
constexpr int kLists = 8;
const Look kLooks[kLists] = {
    {QColor(0x45, 0x5a, 0x64), "T"}, {QColor(0xef, 0x6c, 0x00), "S"}, {QColor(0x1e, 0x88, 0xe5), "A"},
    {QColor(0x43, 0xa0, 0x47), "O"}, {QColor(0x8e, 0x24, 0xaa), "G"}, {QColor(0xf9, 0xa8, 0x25), "E"},
    {QColor(0x00, 0x89, 0x7b), "H"}, {QColor(0x6d, 0x4c, 0x41), "K"},
};

} // namespace

QIcon workflowIcon(int list)
{
    // Out-of-range list numbers are clamped, so 9 uses the last entry (7) and -1 the first (0).
    const Look &look = kLooks[std::clamp(list, 0, kLists - 1)];
    // Drawn at 64 px; the buttons show it at 32x32 and QIcon scales it down.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.colour);
    // A 4 px margin on each side and 12 px rounded corners.
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans")});
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QLatin1String(look.mark));
    return QIcon(pixmap);
}

QPixmap searchPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x0b, 0x2e, 0x55), 3.5));
    // A ring 17 px across whose lower-right edge lies near (20,20), where the handle starts.
    p.drawEllipse(QRectF(4, 4, 17, 17));
    p.setPen(QPen(QColor(0x0b, 0x2e, 0x55), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    return pixmap;
}
