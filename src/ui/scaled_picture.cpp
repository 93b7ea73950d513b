/*
 * Paints the label's pixmap, or its movie's current frame, shrunk into the contents rect with its
 * aspect ratio kept and placed by the label's alignment. Without a picture it falls back to
 * QLabel's own painting.
 */
#include "ui/scaled_picture.h"

#include <QMovie>
#include <QPainter>
#include <QStyle>

QSize ScaledPicture::minimumSizeHint() const
{
    // The explicit minimum the owner sets decides; the picture's own size does not.
    return {0, 0};
}

void ScaledPicture::paintEvent(QPaintEvent *event)
{
    const QPixmap picture = movie() ? movie()->currentPixmap() : pixmap();
    if (picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect area = contentsRect();
    QSize size = picture.deviceIndependentSize().toSize();
    // The picture is scaled only when a side is too large. For example, 400x100 in a 200x200 area
    // becomes 200x50, while 100x50 stays as it is.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QStyle::alignedRect(layoutDirection(), alignment(), size, area), picture);
}
