/*
 * Draws the footer row of a GridView: for each model column that has footer text, a framed box
 * placed where that column's header section lies in the view's viewport. The constructor connects
 * the horizontal header's resize, move, geometry and section-count signals and the horizontal
 * scroll bar to a plain repaint. Each paint therefore works out positions afresh from the header
 * instead of caching them. The texts come ready-made from GridModel::footerText; this widget only
 * places, shrinks and aligns them.
 */
#include "ui/grid/grid_footer.h"

#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

GridFooter::GridFooter(GridView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("gridFooter"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::ButtonText);
    QHeaderView *header = view->horizontalHeader();
    // Every connected signal only schedules a repaint, because paintEvent recomputes every
    // position itself and needs none of the signal arguments.
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize GridFooter::sizeHint() const
{
    // The width of 0 leaves the width to the layout. The height is one text line plus 10 pixels,
    // room for the box's 2-pixel inset above and below and its frame.
    return {0, fontMetrics().height() + 10};
}

int GridFooter::viewportLeft() const
{
    // Maps the viewport's origin into this widget's parent and subtracts this widget's own x, so
    // the parent must be an ancestor of the viewport; e.g. viewport at x 20 in the parent and
    // footer at x 2 gives 18.
    return m_view->viewport()->mapTo(parentWidget(), QPoint()).x() - x();
}

QRect GridFooter::cellRect(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return {};
    // sectionViewportPosition already accounts for horizontal scrolling, so a scrolled-off column
    // gets an x outside the viewport and is clipped away in paintEvent.
    return {viewportLeft() + header->sectionViewportPosition(column), 0, header->sectionSize(column), height()};
}

void GridFooter::paintEvent(QPaintEvent *)
{
    const GridModel *model = m_view->gridModel();
    if (!model)
        return;
    QPainter painter(this);
    const QColor line = palette().color(QPalette::Mid);
    painter.setPen(line);
    painter.drawLine(0, 0, width(), 0);
    // Cells never spill left over the row indicator nor right past the rows.
    painter.setClipRect(QRect(viewportLeft(), 0, m_view->viewport()->width(), height()));
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString text = model->footerText(column);
        const QRect cell = cellRect(column);
        // Columns without footer text, and hidden or out-of-range columns (null rect), get no box
        // at all.
        if (text.isEmpty() || cell.isNull())
            continue;
        const QRect box = cell.adjusted(1, 2, -1, -2);
        painter.setPen(line);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        const FooterKind kind = model->column(column).footer;
        painter.setPen(palette().color(QPalette::Text));
        // A cut amount would read as another amount: shrink the font until it fits, elide only then.
        QFont font = this->font();
        // Pixel-sized fonts step down 1 px at a time to 9 px; point-sized fonts, whose pixelSize()
        // is not positive, step down 0.5 pt to 7 pt. The text must fit the box minus 4 px padding
        // on each side.
        while (QFontMetrics(font).horizontalAdvance(text) > box.width() - 8) {
            if (font.pixelSize() > 9)
                font.setPixelSize(font.pixelSize() - 1);
            else if (font.pixelSize() <= 0 && font.pointSizeF() > 7)
                font.setPointSizeF(font.pointSizeF() - 0.5);
            else
                break;
        }
        painter.setFont(font);
        // Sums and computed values align right like numbers, other kinds left. ElideLeft keeps the
        // rightmost digits when even the smallest font still overflows.
        painter.drawText(box.adjusted(4, 0, -4, 0),
                         int(Qt::AlignVCenter | (kind == FooterKind::Sum || kind == FooterKind::Computed ? Qt::AlignRight : Qt::AlignLeft)),
                         QFontMetrics(font).elidedText(text, Qt::ElideLeft, box.width() - 8));
    }
}
