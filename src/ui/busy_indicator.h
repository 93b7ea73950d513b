#pragma once
#include <QTimer>
#include <QWidget>

// The busy animation beside a running load: a spinner, 32 x 33 pixels. It is hidden when idle;
// showing it starts the animation and hiding it stops it, so callers only toggle visibility.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {32, 33}; }
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static constexpr int kSpokes = 12;
    QTimer m_timer;
    int m_step = 0;
};
