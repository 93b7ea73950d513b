#pragma once
#include <QFont>
#include <QPixmap>
#include <QSize>

// The login window's pictures, drawn rather than shipped: they stay sharp at any scale.

// Background of the whole window: the dealer's mark above, a light card behind the login fields
// (y 270..410), dark ground below for the white address text.
QPixmap loginBackground(const QSize &size, qreal devicePixelRatio);

// A sans font in pixels: `family` first, then metric-compatible fallbacks found on Linux.
QFont sansFont(const QString &family, int pixelSize, bool bold);
