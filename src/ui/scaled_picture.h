#pragma once

#include <QLabel>

// A picture label that may be narrower than its picture: the picture (or the current frame of
// its movie) is scaled down to fit, keeping its proportions, and is never enlarged. The header's
// logo and banner give way with it so that the main window fits a 1024 px screen.
class ScaledPicture : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
