/*
 * A spinner of twelve spokes: a timer advances the head spoke and repaints, and showing or hiding
 * the widget starts or stops the timer.
 */
#include "busy_indicator.h"

#include <QPainter>

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    // Twelve steps of 80 ms make one turn in 960 ms.
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    // It starts hidden, so the timer runs only once a caller shows it.
    hide();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    // At 32 x 33 the radius is 32 / 2 - 2 = 14, so each spoke runs from 7 to 14 pixels out.
    const qreal outer = qMin(width(), height()) / 2.0 - 2;
    QColor colour = palette().color(QPalette::Highlight);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at m_step is the head; the ones behind it fade out.
        const int behind = (m_step - i + kSpokes) % kSpokes;
        // The head (behind 0) is opaque; the spoke just after it (behind 11) fades to 1 - 0.8 =
        // 0.2.
        colour.setAlphaF(1.0 - 0.8 * behind / (kSpokes - 1));
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(360.0 * i / kSpokes);
        p.drawLine(QPointF(0, -outer * 0.5), QPointF(0, -outer));
        p.restore();
    }
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
