#include "ui/grid/data_grid.h"

#include "table/memtable.h"
#include "ui/grid/column_chooser.h"
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_export.h"
#include "ui/grid/grid_footer.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/header_filter.h"

#include <QGuiApplication>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWideScreen = 1152;

struct LookColors {
    const char *base, *alternate, *text, *highlight, *highlightedText, *header, *headerText, *lines;
};

// "Whiteprint": white rows, pale blue stripes, a clear blue selection. "Darkroom": the same on
// charcoal. Grid lines stay a shade off the rows so that text, not lines, catches the eye.
constexpr LookColors kWhiteprint{"#ffffff", "#f2f6fb", "#1f2328", "#cfe2f8", "#0b1f35", "#eef1f5", "#1f2328", "#d5dbe3"};
constexpr LookColors kDarkroom{"#26292d", "#2e3237", "#e4e7eb", "#3d6a99", "#ffffff", "#34383e", "#f0f2f4", "#41464d"};

QPalette lookPalette(const QPalette &from, const LookColors &c)
{
    QPalette p = from;
    const auto set = [&p](QPalette::ColorRole role, const char *color) { p.setColor(role, QColor::fromString(QLatin1String(color))); };
    set(QPalette::Base, c.base);
    set(QPalette::AlternateBase, c.alternate);
    set(QPalette::Text, c.text);
    set(QPalette::WindowText, c.text);
    set(QPalette::Window, c.header);
    set(QPalette::Button, c.header);
    set(QPalette::ButtonText, c.headerText);
    set(QPalette::Highlight, c.highlight);
    set(QPalette::HighlightedText, c.highlightedText);
    set(QPalette::Mid, c.lines);
    // The selection stays as readable when the grid loses the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    return p;
}

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QFrame(parent), m_model(new GridModel(this)), m_view(new GridView(this)), m_footer(new GridFooter(m_view, this)),
      m_scrollBar(new QScrollBar(Qt::Horizontal, this))
{
    setFrameShape(QFrame::StyledPanel);
    m_view->setFrameShape(QFrame::NoFrame);
    auto *header = new FilterHeader(m_view);
    m_view->setHorizontalHeader(header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new GridDelegate(m_model, m_view));
    // No sort until the user clicks a header (enabling sorting sorts by the indicator's column).
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(false);
    m_view->setSortingEnabled(true);
    setFocusProxy(m_view);

    // The view's own horizontal scroll bar would sit between the rows and the footer; ours sits
    // under the footer and mirrors it.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar *inner = m_view->horizontalScrollBar();
    m_scrollBar->hide();
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        m_scrollBar->setRange(min, max);
        m_scrollBar->setPageStep(inner->pageStep());
        m_scrollBar->setSingleStep(inner->singleStep());
        m_scrollBar->setVisible(max > min);
    });
    connect(inner, &QScrollBar::valueChanged, m_scrollBar, &QScrollBar::setValue);
    connect(m_scrollBar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_scrollBar);
    m_footer->hide();

    connect(header, &FilterHeader::filterButtonClicked, this, &DataGrid::showFilterPopup);
    connect(header, &QHeaderView::sortIndicatorChanged, header, [header] { header->setSortIndicatorShown(true); });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint &at) {
        createColumnChooser(this)->popup(header->mapToGlobal(at));
    });
    connect(m_view->chooserButton(), &QToolButton::clicked, this, [this] {
        QToolButton *button = m_view->chooserButton();
        createColumnChooser(this)->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    connect(m_view, &GridView::rowActivated, this, [this](int viewRow) { emit rowActivated(m_model->tableRow(viewRow)); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { currentChanged(current); });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_keptRow = currentTableRow();
        m_keptColumn = m_view->currentIndex().column();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::restoreCurrent);
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::columnResized);
    // A newly attached table may bring a date column its widths did not yet know of.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::scheduleMinimumWidths);
    connect(m_model, &QAbstractItemModel::modelReset, m_footer, qOverload<>(&QWidget::update));
    setLook(GridLook::Whiteprint);
}

void DataGrid::setColumns(const GridColumns &columns)
{
    m_model->setColumns(columns);
    bool footer = false;
    for (int c = 0; c < columns.size(); ++c) {
        m_view->setColumnHidden(c, !columns.at(c).shown);
        footer = footer || columns.at(c).footer != FooterKind::None;
    }
    m_footer->setVisible(footer);
}

const GridColumns &DataGrid::columns() const
{
    return m_model->columns();
}

int DataGrid::columnIndex(QStringView name) const
{
    for (int c = 0; c < columns().size(); ++c) {
        if (columns().at(c).name == name)
            return c;
    }
    for (int c = 0; c < columns().size(); ++c) {
        if (columns().at(c).field.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void DataGrid::setColumnShown(int column, bool shown)
{
    m_model->setColumnFlags(column, shown, columns().at(column).offered);
    m_view->setColumnHidden(column, !shown);
}

bool DataGrid::isColumnShown(int column) const
{
    return !m_view->isColumnHidden(column);
}

void DataGrid::setColumnOffered(int column, bool offered)
{
    m_model->setColumnFlags(column, columns().at(column).shown, offered);
}

void DataGrid::setTable(MemTable *table)
{
    m_model->setTable(table);
}

void DataGrid::detach()
{
    m_model->detach();
}

MemTable *DataGrid::table() const
{
    return m_model->table();
}

qsizetype DataGrid::currentTableRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_model->tableRow(current.row()) : -1;
}

void DataGrid::setCurrentTableRow(qsizetype row)
{
    const int viewRow = m_model->viewRow(row);
    if (viewRow < 0)
        return;
    const int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column()
                                                       : m_view->horizontalHeader()->logicalIndex(0);
    m_view->setCurrentIndex(m_model->index(viewRow, qMax(column, 0)));
    m_view->scrollTo(m_view->currentIndex());
}

void DataGrid::currentChanged(const QModelIndex &current)
{
    const qsizetype row = current.isValid() ? m_model->tableRow(current.row()) : -1;
    if (row >= 0 && m_model->table())
        m_model->table()->setCurrentRow(row);
    emit currentTableRowChanged(row);
}

void DataGrid::restoreCurrent()
{
    // A reset (attach, filter, sort) keeps the focused row where it survives, else the first.
    if (m_model->rowCount() == 0)
        return;
    const int viewRow = qMax(m_model->viewRow(m_keptRow), 0);
    int column = m_keptColumn;
    if (column < 0 || m_view->isColumnHidden(column))
        column = m_view->horizontalHeader()->logicalIndexAt(0);
    m_view->setCurrentIndex(m_model->index(viewRow, qMax(column, 0)));
}

void DataGrid::showFilterPopup(int column)
{
    if (m_model->tableColumn(column) < 0)
        return;
    const std::optional<QSet<QString>> accepted =
        m_model->hasFilter(column) ? std::optional(m_model->filter(column)) : std::nullopt;
    auto *popup = new FilterPopup(m_model->distinctValues(column), accepted,
                                  [this, column](const std::optional<QSet<QString>> &chosen) {
                                      if (chosen)
                                          m_model->setFilter(column, *chosen);
                                      else
                                          m_model->clearFilter(column);
                                  },
                                  this);
    QHeaderView *header = m_view->horizontalHeader();
    const int x = header->sectionViewportPosition(column);
    popup->adjustSize();
    popup->move(header->viewport()->mapToGlobal(QPoint(qMax(x, 0), header->height())));
    popup->show();
}

void DataGrid::clearFilters()
{
    m_model->clearFilters();
}

QMenu *DataGrid::createColumnChooser(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillColumnChooser(menu, *m_model, *m_view->horizontalHeader(),
                      [this](int column, bool shown) { setColumnShown(column, shown); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Filtreleri Temizle"), this, &DataGrid::clearFilters)
        ->setObjectName(QStringLiteral("gridClearFilters"));
    menu->addAction(QStringLiteral("En Uygun Genişlik"), this, &DataGrid::bestFit)
        ->setObjectName(QStringLiteral("gridBestFit"));
    return menu;
}

int DataGrid::weightUnit(int gridWidth, int weightSum)
{
    return weightSum > 0 ? qMax(0, (gridWidth - 30) / weightSum) : 0;
}

void DataGrid::applyWeightedSizing(int screenWidth)
{
    if (!isEnabled())
        return;
    if (screenWidth <= kWideScreen) {
        bestFit();
        return;
    }
    // Only shown columns share the width: with hidden ones in the sum (most of a basket's 50 columns
    // are hidden) the shown ones would fill a third of the grid and clip their captions. Hidden
    // columns still get their width, ready for the chooser.
    int sum = 0;
    for (int c = 0; c < columns().size(); ++c)
        if (!m_view->isColumnHidden(c))
            sum += qMax(0, columns().at(c).weight);
    const int unit = weightUnit(width(), sum);
    if (unit == 0)
        return;
    m_view->setUpdatesEnabled(false);
    for (int c = 0; c < columns().size(); ++c)
        m_view->horizontalHeader()->resizeSection(c, qMax(0, columns().at(c).weight) * unit);
    m_view->setUpdatesEnabled(true);
}

void DataGrid::bestFit()
{
    if (!isEnabled())
        return;
    // The view measures the header and a bounded sample of rows (resizeContentsPrecision).
    for (int c = 0; c < columns().size(); ++c) {
        if (!m_view->isColumnHidden(c))
            m_view->resizeColumnToContents(c);
    }
}

void DataGrid::fillViewWidth(int restColumn, bool narrow)
{
    QHeaderView *header = m_view->horizontalHeader();
    // Room for the vertical scroll bar is kept whether it shows yet or not: it appears once rows
    // arrive, and must not push the last column out of sight.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int available = m_view->width() - 2 * m_view->frameWidth() - m_view->verticalHeader()->width() - bar;
    int used = 0;
    for (int c = 0; c < header->count(); ++c)
        used += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
    if (used <= 0 || used == available || (used > available && !narrow))
        return;
    int filled = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (!header->isSectionHidden(c)) {
            header->resizeSection(c, int(qint64(header->sectionSize(c)) * available / used));
            filled += header->sectionSize(c);
        }
    }
    if (restColumn >= 0 && !header->isSectionHidden(restColumn))
        header->resizeSection(restColumn, qMax(0, header->sectionSize(restColumn) + available - filled));
}

void DataGrid::fitToView()
{
    if (m_fitRestColumn < 0 || !isEnabled())
        return;
    bestFit();
    fillViewWidth(m_fitRestColumn, true);
}

int DataGrid::minimumColumnWidth(int column) const
{
    int width = static_cast<FilterHeader *>(m_view->horizontalHeader())->captionWidth(column);
    const int col = m_model->tableColumn(column);
    const ColumnType type = col >= 0 ? m_model->table()->column(col).type : ColumnType::Text;
    if (columns().at(column).kind == CellKind::Text
        && (type == ColumnType::Int || type == ColumnType::Double || type == ColumnType::Decimal)) {
        // A cut figure reads as another figure: an amount keeps its whole text (sampled rows).
        const QAbstractItemView *view = m_view;   // the content width is public there
        width = qMax(width, view->sizeHintForColumn(column));
    }
    if (type == ColumnType::Date) {
        // The date part on one line; a time wraps under it where the row has room.
        const int margin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1);
        width = qMax(width, m_view->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + margin + 2);
    }
    return width;
}

bool DataGrid::keepsMinimumWidth(int column) const
{
    // Stretched sections share the width by themselves; a zero width is a hidden column.
    const QHeaderView *header = m_view->horizontalHeader();
    return header->sectionSize(column) > 0 && !header->isSectionHidden(column)
        && header->sectionResizeMode(column) != QHeaderView::Stretch
        && header->sectionResizeMode(column) != QHeaderView::ResizeToContents;
}

void DataGrid::columnResized(int column)
{
    // The user dragging a border stops at the caption; anything else (a window's sizing, which
    // may take several steps) is mended once it is done.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        const int minimum = minimumColumnWidth(column);
        if (keepsMinimumWidth(column) && m_view->horizontalHeader()->sectionSize(column) < minimum)
            m_view->horizontalHeader()->resizeSection(column, minimum);
        return;
    }
    scheduleMinimumWidths();
}

void DataGrid::scheduleMinimumWidths()
{
    if (m_minimumWidthsPending)
        return;
    m_minimumWidthsPending = true;
    QMetaObject::invokeMethod(this, &DataGrid::applyMinimumWidths, Qt::QueuedConnection);
}

void DataGrid::applyMinimumWidths()
{
    m_minimumWidthsPending = false;
    QHeaderView *header = m_view->horizontalHeader();
    const int count = header->count();
    std::vector<int> width(size_t(count), 0), minimum(size_t(count), 0);
    int need = 0;
    for (int c = 0; c < count; ++c) {
        if (!keepsMinimumWidth(c))
            continue;
        width[size_t(c)] = header->sectionSize(c);
        minimum[size_t(c)] = minimumColumnWidth(c);
        need += qMax(0, minimum[size_t(c)] - width[size_t(c)]);
    }
    if (need == 0)
        return;
    // The room comes from the view's free width, then from the columns wider than they need, in
    // proportion to their widths, so that the window's total and proportions stay where they
    // can. Texts may wrap onto another line; figures and dates give nothing they show; icons,
    // check boxes and pictures (scaled down) give what they do not fill; a drawn cell gives only
    // what it measures as spare. Without room enough the grid scrolls sideways rather than cut
    // a caption or a figure.
    std::vector<int> floor = minimum;
    for (int c = 0; c < count; ++c) {
        const size_t i = size_t(c);
        if (width[i] <= minimum[i])
            continue;
        const int col = m_model->tableColumn(c);
        const bool text = columns().at(c).kind == CellKind::Text
                       && (col < 0 || m_model->table()->column(col).type == ColumnType::Text);
        if (!text) {
            const QAbstractItemView *view = m_view;   // the content width is public there
            const GridColumn &column = columns().at(c);
            const bool measured = column.kind != CellKind::Drawn || column.measure;
            const int shown = measured ? view->sizeHintForColumn(c) : width[i];
            floor[i] = qMax(floor[i], qMin(width[i], shown));
        }
    }
    std::vector<int> target = width;
    for (size_t i = 0; i < width.size(); ++i)
        target[i] = qMax(width[i], minimum[i]);
    need -= qMax(0, m_view->viewport()->width() - header->length());
    while (need > 0) {
        qint64 donors = 0;
        for (size_t c = 0; c < target.size(); ++c)
            donors += target[c] > floor[c] ? target[c] : 0;
        if (donors == 0)
            break;
        int taken = 0;
        for (size_t c = 0; c < target.size() && taken < need; ++c) {
            if (target[c] <= floor[c])
                continue;
            const int cut = qBound(1, int(qint64(target[c]) * need / donors), qMin(target[c] - floor[c], need - taken));
            target[c] -= cut;
            taken += cut;
        }
        need -= taken;
    }
    for (int c = 0; c < count; ++c) {
        if (keepsMinimumWidth(c) && target[size_t(c)] != width[size_t(c)])
            header->resizeSection(c, target[size_t(c)]);
    }
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_weightedOnResize && screen())
        applyWeightedSizing(screen()->geometry().width());
    else
        fitToView();
}

void DataGrid::setLook(GridLook look)
{
    m_look = look;
    const LookColors &colors = look == GridLook::Whiteprint ? kWhiteprint : kDarkroom;
    // A palette, not a style sheet: a style sheet on the view would replace the palette's colours.
    // Under the application's style sheet a palette no longer reaches the children by itself, so
    // the parts of the grid get it one by one.
    const QPalette skin = lookPalette(palette(), colors);
    setPalette(skin);
    for (QWidget *part : {static_cast<QWidget *>(m_view), m_view->viewport(), static_cast<QWidget *>(m_view->horizontalHeader()),
                          static_cast<QWidget *>(m_view->verticalHeader()), static_cast<QWidget *>(m_footer)})
        part->setPalette(skin);
}

void DataGrid::setRowHeight(int pixels)
{
    m_view->verticalHeader()->setMinimumSectionSize(qMin(pixels, m_view->verticalHeader()->minimumSectionSize()));
    m_view->verticalHeader()->setDefaultSectionSize(pixels);
}

void DataGrid::setHeaderHeight(int pixels)
{
    m_view->horizontalHeader()->setFixedHeight(pixels);
}

bool DataGrid::exportToXlsx(const QString &path, QString *reason, const QString &sheetName) const
{
    return exportGridToXlsx(*m_model, *m_view->horizontalHeader(), path, reason, sheetName);
}
