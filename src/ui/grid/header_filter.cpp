/*
 * Draws the grid's column header with a filter button per filterable section and its own sort
 * arrow, and builds the checklist popup that button opens. FilterHeader reads
 * GridModel::FilterableRole and FilterActiveRole from the model for each section. A left press on
 * a button is held in m_pressedButton, so the release emits filterButtonClicked and never reaches
 * QHeaderView's click handling. FilterPopup keeps its "(Tümü)" item in step with the value items
 * and, on "Tamam", closes and passes the checked values, or nullopt when every value is checked,
 * to its apply callback.
 */
#include "ui/grid/header_filter.h"

#include "ui/grid/grid_model.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonSize = 14;
constexpr int kButtonMargin = 3;
constexpr int kLabelMargin = 4;
constexpr int kArrowSize = 10;
constexpr int kArrowGap = 2;

} // namespace

FilterHeader::FilterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

bool FilterHeader::filterable(int logicalIndex) const
{
    return model() && model()->headerData(logicalIndex, orientation(), GridModel::FilterableRole).toBool();
}

QRect FilterHeader::buttonRectIn(const QRect &section) const
{
    // A kButtonSize square at the section's right edge, vertically centred. For a section spanning
    // x 100..199, left = 199 - 3 - 14 + 1 = 183, so the button covers 183..196 and leaves three
    // pixels before the edge.
    return {section.right() - kButtonMargin - kButtonSize + 1, section.center().y() - kButtonSize / 2 + 1,
            kButtonSize, kButtonSize};
}

QRect FilterHeader::buttonRect(int logicalIndex) const
{
    // An empty rect makes contains() false, so clicks on hidden or unfilterable sections fall
    // through to the normal header handling.
    if (isSectionHidden(logicalIndex) || !filterable(logicalIndex))
        return {};
    // Uses the section's viewport position, so the rect follows horizontal scrolling and matches
    // the mouse event coordinates.
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), viewport()->height());
    return buttonRectIn(section);
}

void FilterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    const bool button = filterable(logicalIndex);
    // The section first, then its label left of the button so that long captions end before it.
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    QStyleOptionHeader label = option;
    // With a button, the label loses the button plus both margins on the right. A 100 px section
    // then keeps 100 - 4 - 20 = 76 px for text.
    label.rect = rect.adjusted(kLabelMargin, 0, button ? -(kButtonSize + 2 * kButtonMargin) : -kLabelMargin, 0);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        // Up for ascending, as users read it (Qt's own indicator names the opposite).
        QStyleOptionHeader arrow = label;
        const int size = qMin(rect.height(), kArrowSize);
        arrow.rect = QRect(label.rect.right() - size + 1, rect.center().y() - size / 2, size, size);
        style()->drawPrimitive(sortIndicatorOrder() == Qt::AscendingOrder ? QStyle::PE_IndicatorArrowUp
                                                                           : QStyle::PE_IndicatorArrowDown,
                               &arrow, painter, this);
        label.rect.setRight(arrow.rect.left() - kArrowGap);
    }
    // Clears the style's own indicator so CE_HeaderLabel does not draw a second arrow.
    label.sortIndicator = QStyleOptionHeader::None;
    // Two-word captions wrap onto a second line where the header is tall enough; only what still
    // does not fit is elided.
    const QRect wrapped =
        fontMetrics().boundingRect(label.rect, int(label.textAlignment | Qt::TextWordWrap), label.text);
    // Wrapping is used only when the wrapped text fits both the width and the height. Otherwise
    // the caption stays on one line and is elided.
    if (wrapped.height() <= label.rect.height() && wrapped.width() <= label.rect.width())
        label.textAlignment = Qt::Alignment(int(label.textAlignment) | Qt::TextWordWrap);
    else
        label.text = fontMetrics().elidedText(label.text, Qt::ElideRight, label.rect.width());
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    if (button) {
        const QRect box = buttonRectIn(rect);
        // model() is non-null here, because filterable() returned true only with a model.
        const bool active = model()->headerData(logicalIndex, orientation(), GridModel::FilterActiveRole).toBool();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(palette().color(QPalette::Mid));
        painter->setBrush(active ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
        // The half-pixel inset puts the one-pixel antialiased pen on pixel centres, so the border
        // is drawn crisp.
        painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        const QColor ink = active ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::ButtonText);
        const QPointF c = QRectF(box).center();
        // A downward triangle 8 px wide and 5 px tall around the box centre.
        const QPointF triangle[] = {{c.x() - 4, c.y() - 2}, {c.x() + 4, c.y() - 2}, {c.x(), c.y() + 3}};
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawPolygon(triangle, 3);
    }
    // Undoes the pen, brush and antialiasing set above, matching the save() before the section was
    // drawn.
    painter->restore();
}

int FilterHeader::captionWidth(int logicalIndex) const
{
    const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    // Space for the sort arrow is always counted, so the width does not depend on which column is
    // currently sorted.
    const int chrome = kLabelMargin + kArrowSize + kArrowGap
                     + (filterable(logicalIndex) ? kButtonSize + 2 * kButtonMargin : kLabelMargin);
    if (caption.isEmpty())
        return chrome;
    // A fixed height may hold more than one line; a header sized by its contents holds one.
    const int height = minimumHeight() == maximumHeight() ? maximumHeight() : sizeHint().height();
    const int flags = int(defaultAlignment()) | Qt::TextWordWrap;
    const auto fits = [&](int width) {
        const QRect needed = fontMetrics().boundingRect(QRect(0, 0, width, height), flags, caption);
        return needed.width() <= width && needed.height() <= height;
    };
    // The narrowest width that fits: words are never broken, so it lies between the longest
    // word and the whole caption on one line.
    int high = fontMetrics().horizontalAdvance(caption) + 1;
    int low = 0;
    for (const QString &word : caption.split(u' ', Qt::SkipEmptyParts))
        low = qMax(low, fontMetrics().horizontalAdvance(word));
    while (low < high) {
        const int middle = (low + high) / 2;
        if (fits(middle))
            high = middle;
        else
            low = middle + 1;
    }
    // The caption's text width plus the fixed margins, arrow and button room.
    return high + chrome;
}

QSize FilterHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Room for the button and for the sort arrow, wherever it comes to stand.
    size.rwidth() += kArrowSize + kArrowGap;
    if (filterable(logicalIndex))
        size.rwidth() += kButtonSize + 2 * kButtonMargin;
    return size;
}

void FilterHeader::mousePressEvent(QMouseEvent *event)
{
    const int section = logicalIndexAt(event->position().toPoint());
    // A left press on a filter button is swallowed. The base handler never sees it, so no sort or
    // section drag begins.
    if (event->button() == Qt::LeftButton && section >= 0 && buttonRect(section).contains(event->position().toPoint())) {
        m_pressedButton = section;
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void FilterHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // A click on the button opens the filter; it must not also sort the column.
    if (m_pressedButton >= 0) {
        const int section = m_pressedButton;
        // Reset before emitting, so the next press starts clean.
        m_pressedButton = -1;
        event->accept();
        // Emits only if the release is still over the same button. Dragging off before release
        // cancels the click.
        if (buttonRect(section).contains(event->position().toPoint()))
            emit filterButtonClicked(section);
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

FilterPopup::FilterPopup(const QStringList &values, const std::optional<QSet<QString>> &accepted, Apply apply,
                         QWidget *parent)
    : QFrame(parent, Qt::Popup), m_list(new QListWidget(this)), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("gridFilterPopup"));
    // Together with close() in accept() and on "İptal", this makes the popup's lifetime end when
    // it is dismissed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    m_list->setObjectName(QStringLiteral("gridFilterList"));
    m_list->setUniformItemSizes(true);

    auto *all = new QListWidgetItem(allText(), m_list);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    QFont bold = all->font();
    bold.setBold(true);
    all->setFont(bold);
    for (const QString &value : values) {
        auto *item = new QListWidgetItem(value.isEmpty() ? blankText() : value, m_list);
        item->setData(Qt::UserRole, value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A missing accepted set means no filter is active, so every value starts checked.
        item->setCheckState(!accepted || accepted->contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    // Sets the initial state of "(Tümü)" from the value items. This runs before the signal is
    // connected. With no values it receives nullptr and does nothing.
    itemChanged(m_list->count() > 1 ? m_list->item(1) : nullptr);
    connect(m_list, &QListWidget::itemChanged, this, &FilterPopup::itemChanged);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("gridFilterOk"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("gridFilterCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FilterPopup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    const int rows = qMin(m_list->count(), 14);
    // The list is tall enough for up to 14 rows, counting "(Tümü)". Longer lists scroll.
    m_list->setFixedHeight(rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth() + 4);
    // Width is the widest row plus 24, clamped to 180..420 px.
    m_list->setMinimumWidth(qMin(qMax(m_list->sizeHintForColumn(0) + 24, 180), 420));
}

QString FilterPopup::allText()
{
    return QStringLiteral("(Tümü)");
}

QString FilterPopup::blankText()
{
    return QStringLiteral("(Boş)");
}

void FilterPopup::itemChanged(QListWidgetItem *item)
{
    // Each setCheckState below emits itemChanged again. m_syncing stops those re-entrant calls
    // from re-syncing.
    if (m_syncing || !item)
        return;
    m_syncing = true;
    if (item == m_list->item(0)) {
        // "(Tümü)" checks or clears every value at once.
        const Qt::CheckState state = item->checkState() == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
        item->setCheckState(state);
        for (int i = 1; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(state);
    } else {
        int checked = 0;
        for (int i = 1; i < m_list->count(); ++i)
            checked += m_list->item(i)->checkState() == Qt::Checked;
        // The summary state follows the count of checked values. For example, 5 values with 3
        // checked gives PartiallyChecked, and 5 of 5 gives Checked.
        m_list->item(0)->setCheckState(checked == 0                    ? Qt::Unchecked
                                      : checked == m_list->count() - 1 ? Qt::Checked
                                                                      : Qt::PartiallyChecked);
    }
    m_syncing = false;
}

void FilterPopup::accept()
{
    QSet<QString> accepted;
    for (int i = 1; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            accepted.insert(m_list->item(i)->data(Qt::UserRole).toString());
    }
    // With zero values, the empty set also counts as everything, so no filter is applied.
    const bool everything = accepted.size() == m_list->count() - 1;
    close();
    m_apply(everything ? std::nullopt : std::optional(accepted));
}
