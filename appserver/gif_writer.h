#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>

// An animated GIF of equal-sized frames, looping for ever, `delayCs` hundredths of a second per
// frame (Qt reads GIF but cannot write it). Colours are mapped to a fixed palette of a 6 x 6 x 6 cube
// and 40 greys, which serves the demo's drawn pictures.
QByteArray writeAnimatedGif(const QList<QImage> &frames, int delayCs);
