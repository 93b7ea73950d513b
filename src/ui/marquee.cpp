/*
 * Scrolls a row of single-line HTML documents leftward across the widget. setHtmlItems builds one
 * QTextDocument per item and puts the first item just beyond the right edge. Each 30 ms timer tick
 * moves the offset 2 pixels left and repaints, and paintEvent lays the documents out left to right
 * from that offset. The timer runs only while the band is active, visible and has items, and
 * updateTimer rechecks this after each change to any of the three. A font change rebuilds the
 * documents so that their widths follow the new font.
 */
#include "marquee.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

namespace {
constexpr int kFrameMs = 30;
constexpr int kStepPixels = 2;
} // namespace

Marquee::Marquee(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { advance(kStepPixels); });
}

Marquee::~Marquee() = default;

void Marquee::setHtmlItems(const QStringList &items)
{
    m_items = items;
    layoutItems();
    // Starting at the widget's width puts the first item just beyond the right edge.
    m_offset = width();
    updateTimer();
    update();
}

void Marquee::setItemSpacing(int pixels)
{
    m_spacing = pixels;
    update();
}

void Marquee::start()
{
    m_active = true;
    updateTimer();
}

void Marquee::stop()
{
    m_active = false;
    updateTimer();
}

void Marquee::advance(int pixels)
{
    m_offset -= pixels;
    // Wraps once the content, including its trailing spacing, has fully passed the left edge. For
    // example, with width 200 and content 150, the offset goes back to 200 as soon as it drops
    // below -150.
    if (m_offset + contentWidth() < 0)
        m_offset = width();
    update();
}

int Marquee::contentWidth() const
{
    int total = 0;
    for (const auto &document : m_documents)
        total += qCeil(document->idealWidth()) + m_spacing;
    return total;
}

void Marquee::layoutItems()
{
    m_documents.clear();
    QTextOption singleLine;
    singleLine.setWrapMode(QTextOption::NoWrap);
    for (const QString &item : std::as_const(m_items)) {
        auto document = std::make_unique<QTextDocument>();
        document->setDocumentMargin(0);
        document->setDefaultTextOption(singleLine);
        document->setDefaultFont(font());
        document->setHtml(item);
        m_documents.push_back(std::move(document));
    }
}

void Marquee::updateTimer()
{
    const bool run = m_active && isVisible() && !m_documents.empty();
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}

void Marquee::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    int x = m_offset;
    for (const auto &document : m_documents) {
        const int itemWidth = qCeil(document->idealWidth());
        // Items wholly outside the band are not drawn, but x still advances past them.
        if (x < width() && x + itemWidth > 0) {
            p.save();
            p.translate(x, (height() - document->size().height()) / 2);
            document->documentLayout()->draw(&p, context);
            p.restore();
        }
        x += itemWidth + m_spacing;
    }
}

void Marquee::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void Marquee::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void Marquee::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        layoutItems();
    QWidget::changeEvent(event);
}
