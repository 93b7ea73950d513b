#include "ui/grid/data_grid.h"

#include "server/memtable.h"
#include "ui/grid/column_chooser.h"
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_export.h"
#include "ui/grid/grid_footer.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/header_filter.h"

#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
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
    : QFrame(parent), model_(new GridModel(this)), view_(new GridView(this)), footer_(new GridFooter(view_, this)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this))
{
    setFrameShape(QFrame::StyledPanel);
    view_->setFrameShape(QFrame::NoFrame);
    auto *header = new FilterHeader(view_);
    view_->setHorizontalHeader(header);
    view_->setModel(model_);
    view_->setItemDelegate(new GridDelegate(model_, view_));
    // No sort until the user clicks a header (enabling sorting sorts by the indicator's column).
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(false);
    view_->setSortingEnabled(true);
    setFocusProxy(view_);

    // The view's own horizontal scroll bar would sit between the rows and the footer; ours sits
    // under the footer and mirrors it.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar *inner = view_->horizontalScrollBar();
    scrollBar_->hide();
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        scrollBar_->setRange(min, max);
        scrollBar_->setPageStep(inner->pageStep());
        scrollBar_->setSingleStep(inner->singleStep());
        scrollBar_->setVisible(max > min);
    });
    connect(inner, &QScrollBar::valueChanged, scrollBar_, &QScrollBar::setValue);
    connect(scrollBar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);
    layout->addWidget(scrollBar_);
    footer_->hide();

    connect(header, &FilterHeader::filterButtonClicked, this, &DataGrid::showFilterPopup);
    connect(header, &QHeaderView::sortIndicatorChanged, header, [header] { header->setSortIndicatorShown(true); });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint &at) {
        createColumnChooser(this)->popup(header->mapToGlobal(at));
    });
    connect(view_->chooserButton(), &QToolButton::clicked, this, [this] {
        QToolButton *button = view_->chooserButton();
        createColumnChooser(this)->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    connect(view_, &GridView::rowActivated, this, [this](int viewRow) { emit rowActivated(model_->tableRow(viewRow)); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { currentChanged(current); });
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        keptRow_ = currentTableRow();
        keptColumn_ = view_->currentIndex().column();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::restoreCurrent);
    connect(model_, &QAbstractItemModel::modelReset, footer_, qOverload<>(&QWidget::update));
    setLook(GridLook::Whiteprint);
}

void DataGrid::setColumns(const GridColumns &columns)
{
    model_->setColumns(columns);
    bool footer = false;
    for (int c = 0; c < columns.size(); ++c) {
        view_->setColumnHidden(c, !columns.at(c).shown);
        footer = footer || columns.at(c).footer != FooterKind::None;
    }
    footer_->setVisible(footer);
}

const GridColumns &DataGrid::columns() const
{
    return model_->columns();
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
    model_->setColumnFlags(column, shown, columns().at(column).offered);
    view_->setColumnHidden(column, !shown);
}

bool DataGrid::isColumnShown(int column) const
{
    return !view_->isColumnHidden(column);
}

void DataGrid::setColumnOffered(int column, bool offered)
{
    model_->setColumnFlags(column, columns().at(column).shown, offered);
}

void DataGrid::setTable(MemTable *table)
{
    model_->setTable(table);
}

void DataGrid::detach()
{
    model_->detach();
}

MemTable *DataGrid::table() const
{
    return model_->table();
}

qsizetype DataGrid::currentTableRow() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? model_->tableRow(current.row()) : -1;
}

void DataGrid::setCurrentTableRow(qsizetype row)
{
    const int viewRow = model_->viewRow(row);
    if (viewRow < 0)
        return;
    const int column = view_->currentIndex().isValid() ? view_->currentIndex().column()
                                                       : view_->horizontalHeader()->logicalIndex(0);
    view_->setCurrentIndex(model_->index(viewRow, qMax(column, 0)));
    view_->scrollTo(view_->currentIndex());
}

void DataGrid::currentChanged(const QModelIndex &current)
{
    const qsizetype row = current.isValid() ? model_->tableRow(current.row()) : -1;
    if (row >= 0 && model_->table())
        model_->table()->setCurrentRow(row);
    emit currentTableRowChanged(row);
}

void DataGrid::restoreCurrent()
{
    // A reset (attach, filter, sort) keeps the focused row where it survives, else the first.
    if (model_->rowCount() == 0)
        return;
    const int viewRow = qMax(model_->viewRow(keptRow_), 0);
    int column = keptColumn_;
    if (column < 0 || view_->isColumnHidden(column))
        column = view_->horizontalHeader()->logicalIndexAt(0);
    view_->setCurrentIndex(model_->index(viewRow, qMax(column, 0)));
}

void DataGrid::showFilterPopup(int column)
{
    if (model_->tableColumn(column) < 0)
        return;
    const std::optional<QSet<QString>> accepted =
        model_->hasFilter(column) ? std::optional(model_->filter(column)) : std::nullopt;
    auto *popup = new FilterPopup(model_->distinctValues(column), accepted,
                                  [this, column](const std::optional<QSet<QString>> &chosen) {
                                      if (chosen)
                                          model_->setFilter(column, *chosen);
                                      else
                                          model_->clearFilter(column);
                                  },
                                  this);
    QHeaderView *header = view_->horizontalHeader();
    const int x = header->sectionViewportPosition(column);
    popup->adjustSize();
    popup->move(header->viewport()->mapToGlobal(QPoint(qMax(x, 0), header->height())));
    popup->show();
}

void DataGrid::clearFilters()
{
    model_->clearFilters();
}

QMenu *DataGrid::createColumnChooser(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillColumnChooser(menu, *model_, *view_->horizontalHeader(),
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
        if (!view_->isColumnHidden(c))
            sum += qMax(0, columns().at(c).weight);
    const int unit = weightUnit(width(), sum);
    if (unit == 0)
        return;
    view_->setUpdatesEnabled(false);
    for (int c = 0; c < columns().size(); ++c)
        view_->horizontalHeader()->resizeSection(c, qMax(0, columns().at(c).weight) * unit);
    view_->setUpdatesEnabled(true);
}

void DataGrid::bestFit()
{
    if (!isEnabled())
        return;
    // The view measures the header and a bounded sample of rows (resizeContentsPrecision).
    for (int c = 0; c < columns().size(); ++c) {
        if (!view_->isColumnHidden(c))
            view_->resizeColumnToContents(c);
    }
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (weightedOnResize_ && screen())
        applyWeightedSizing(screen()->geometry().width());
}

void DataGrid::setLook(GridLook look)
{
    look_ = look;
    const LookColors &colors = look == GridLook::Whiteprint ? kWhiteprint : kDarkroom;
    // A palette, not a style sheet: a style sheet on the view would replace the palette's colours.
    setPalette(lookPalette(palette(), colors));
}

void DataGrid::setRowHeight(int pixels)
{
    view_->verticalHeader()->setMinimumSectionSize(qMin(pixels, view_->verticalHeader()->minimumSectionSize()));
    view_->verticalHeader()->setDefaultSectionSize(pixels);
}

void DataGrid::setHeaderHeight(int pixels)
{
    view_->horizontalHeader()->setFixedHeight(pixels);
}

bool DataGrid::exportToXlsx(const QString &path, QString *reason) const
{
    return exportGridToXlsx(*model_, *view_->horizontalHeader(), path, reason);
}
