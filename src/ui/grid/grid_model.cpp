/*
 * Serves a MemTable to Qt views through two row index vectors: m_filteredRows holds the table rows
 * that every column filter accepts, in table order, and m_rows holds the same rows sorted, so view
 * row i is table row m_rows[i]. setColumns and setTable resolve each grid column to a table column
 * and call rebuild, which filters and then calls resort, which sorts and recomputes the footers.
 * Every filter or sort change runs inside a full model reset. Filters compare cellText, the text a
 * cell shows or stands for, and sort ranks per table column are built lazily and dropped whenever
 * a table is attached.
 */
#include "ui/grid/grid_model.h"

#include "table/memtable.h"
#include "ui/grid/sort_ranks.h"

#include <QFont>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

const QLocale &turkish()
{
    // Built once on first use; findPrefix upper-cases with it so that dotted and dotless i fold by
    // Turkish rules.
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

bool isNumeric(ColumnType type)
{
    // Everything except Text and Blob counts as numeric, Date and Bool included; data() leaves out
    // Date itself when choosing alignment.
    return type != ColumnType::Text && type != ColumnType::Blob;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Evet") : QStringLiteral("Hayır");
}

QString dateText(double days)
{
    const QDateTime at = MemTable::dateTimeFromDays(days);
    // A value whose time part is exactly midnight shows as a plain date; any other time adds hours
    // and minutes, and seconds are dropped.
    return at.time().msecsSinceStartOfDay() == 0 ? at.toString(QStringLiteral("dd.MM.yyyy"))
                                                 : at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// The last fallback for a Sum footer when the column has no footer pattern and no pattern, and the
// table has no display format.
const QString kDefaultSumPattern = QStringLiteral("#,###,##0.00");

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const GridColumns &columns)
{
    beginResetModel();
    m_columns = columns;
    m_patterns.clear();
    for (const GridColumn &c : m_columns)
        m_patterns.push_back(c.pattern.isEmpty() ? std::nullopt : std::optional(numfmt::parsePattern(c.pattern)));
    m_filters.assign(size_t(m_columns.size()), std::nullopt);
    // Column indexes take new meanings, so the sort is dropped and every filter cleared; m_ranks
    // is keyed by table column and stays.
    m_sortColumn = -1;
    resolveFields();
    rebuild();
    endResetModel();
}

void GridModel::setColumnFlags(int column, bool shown, bool offered)
{
    // No reset and no signal: rows, filters and footers are untouched, and the flags only reach
    // whoever reads columns() later.
    m_columns[column].shown = shown;
    m_columns[column].offered = offered;
}

void GridModel::setTable(MemTable *table)
{
    beginResetModel();
    m_table = table;
    ++m_generation;
    // Attaching is how new data arrives: the ranks of the old data go.
    m_ranks.assign(m_table && m_table->isOpen() ? size_t(m_table->columnCount()) : 0, std::nullopt);
    resolveFields();
    rebuild();
    endResetModel();
}

void GridModel::resolveFields()
{
    m_tableCols.clear();
    for (const GridColumn &c : m_columns)
        m_tableCols.push_back(m_table && m_table->isOpen() && !c.field.isEmpty() ? m_table->columnIndex(c.field) : -1);
}

void GridModel::detach()
{
    setTable(nullptr);
}

qsizetype GridModel::tableRow(int viewRow) const
{
    return viewRow >= 0 && size_t(viewRow) < m_rows.size() ? m_rows[size_t(viewRow)] : -1;
}

int GridModel::viewRow(qsizetype tableRow) const
{
    // Linear search over the shown rows, so this costs O(n) per call.
    const auto it = std::find(m_rows.begin(), m_rows.end(), tableRow);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

int GridModel::tableColumn(int column) const
{
    return column >= 0 && size_t(column) < m_tableCols.size() ? m_tableCols[size_t(column)] : -1;
}

QString GridModel::displayText(qsizetype row, int column) const
{
    const int col = tableColumn(column);
    // tableColumn is -1 unless an open table was attached, so m_table is only read past this
    // check.
    if (col < 0 || m_table->isNull(row, col))
        return QString();
    const ColumnType type = m_table->column(col).type;
    if (type == ColumnType::Date)
        return dateText(m_table->doubleValue(row, col));
    if (type == ColumnType::Bool)
        return yesNo(m_table->boolValue(row, col));
    // Date and Bool returned above, so only true numbers with a parsed column pattern are
    // formatted through numfmt here.
    if (isNumeric(type) && m_patterns[size_t(column)])
        return numfmt::format(m_table->doubleValue(row, col), *m_patterns[size_t(column)]);
    return m_table->displayText(row, col);
}

QString GridModel::cellText(qsizetype row, int column) const
{
    const int col = tableColumn(column);
    if (col < 0 || m_table->isNull(row, col))
        return QString();
    // Differs from displayText only for icon and check-box cells, which show no text but still
    // need one to filter and search on.
    switch (m_columns.at(column).kind) {
    case CellKind::IconMap: {
        const auto it = m_columns.at(column).icons.constFind(m_table->intValue(row, col));
        // A value with no icon entry, or an entry with empty text, falls back to the table's own
        // text.
        return it != m_columns.at(column).icons.cend() && !it->text.isEmpty() ? it->text : m_table->text(row, col);
    }
    case CellKind::CheckBox:
        // Only exactly 1 reads "Evet"; 0, 2 or -1 all read "Hayır", the same test CheckStateRole
        // uses in data().
        return yesNo(m_table->intValue(row, col) == 1);
    default:
        return displayText(row, column);
    }
}

bool GridModel::passesFilters(qsizetype row, int skipColumn) const
{
    for (size_t c = 0; c < m_filters.size(); ++c) {
        // A blank cell's cellText is empty, so it passes only when the set holds "". skipColumn
        // lets distinctValues ignore a column's own filter.
        if (m_filters[c] && int(c) != skipColumn && !m_filters[c]->contains(cellText(row, int(c))))
            return false;
    }
    return true;
}

const SortRanks &GridModel::ranks(int tableCol) const
{
    // Grows the cache when tableCol lies past its end, so any column index can be cached.
    if (size_t(tableCol) >= m_ranks.size())
        m_ranks.resize(size_t(tableCol) + 1);
    std::optional<SortRanks> &ranks = m_ranks[size_t(tableCol)];
    // Rebuilt when absent or when the row count no longer matches the table's. Values changed at
    // an equal row count keep the old ranks.
    if (!ranks || ranks->rank.size() != size_t(m_table->rowCount()))
        ranks = makeSortRanks(*m_table, tableCol);
    return *ranks;
}

void GridModel::sortRows(std::vector<qsizetype> &rows, int column, Qt::SortOrder order) const
{
    const int col = tableColumn(column);
    // A column without a field leaves the rows in their given order.
    if (col >= 0)
        sortByRanks(rows, ranks(col), order == Qt::DescendingOrder);
}

std::vector<qsizetype> GridModel::allRowsSorted() const
{
    std::vector<qsizetype> rows;
    if (!m_table || !m_table->isOpen())
        return rows;
    rows.resize(size_t(m_table->rowCount()));
    // Starts from table order 0..n-1, as resort does, so ties keep table order here too.
    std::iota(rows.begin(), rows.end(), qsizetype(0));
    if (m_sortColumn >= 0)
        sortRows(rows, m_sortColumn, m_sortOrder);
    return rows;
}

void GridModel::rebuild()
{
    m_filteredRows.clear();
    if (m_table && m_table->isOpen()) {
        const qsizetype count = m_table->rowCount();
        // With no filter set every row is taken without calling passesFilters, which would build a
        // cell text per column.
        const bool filtered = std::any_of(m_filters.begin(), m_filters.end(), [](const auto &f) { return f.has_value(); });
        m_filteredRows.reserve(size_t(count));
        for (qsizetype row = 0; row < count; ++row) {
            if (!filtered || passesFilters(row, -1))
                m_filteredRows.push_back(row);
        }
    }
    resort();
}

void GridModel::resort()
{
    // From table order every time, so that ties keep it in either direction.
    m_rows = m_filteredRows;
    if (m_sortColumn >= 0 && m_table && m_table->isOpen())
        sortRows(m_rows, m_sortColumn, m_sortOrder);
    // Footers describe the shown rows, so every filter or sort change refreshes them.
    computeFooters();
}

void GridModel::computeFooters()
{
    m_footers.assign(size_t(m_columns.size()), QString());
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &column = m_columns.at(c);
        if (column.footer == FooterKind::Count) {
            // Counts the filtered rows; e.g. 250 table rows with 40 filtered out gives "210".
            m_footers[size_t(c)] = QString::number(m_rows.size());
            continue;
        }
        if (column.footer == FooterKind::Computed) {
            if (column.footerValue && m_table && m_table->isOpen())
                m_footers[size_t(c)] = column.footerValue(*m_table, m_rows);
            continue;
        }
        const int col = tableColumn(c);
        // Only Sum footers on numeric columns with a field go on; Date and Bool pass the numeric
        // test too.
        if (column.footer != FooterKind::Sum || col < 0 || !isNumeric(m_table->column(col).type))
            continue;
        double sum = 0;
        for (qsizetype row : m_rows) {
            if (!m_table->isNull(row, col))
                sum = column.footerRound2 ? numfmt::round2(sum + m_table->doubleValue(row, col))
                                          : sum + m_table->doubleValue(row, col);
        }
        // The format falls through the footer pattern, the column pattern and the table's display
        // format, then kDefaultSumPattern.
        QString pattern = !column.footerPattern.isEmpty() ? column.footerPattern
                        : !column.pattern.isEmpty()       ? column.pattern
                                                          : m_table->displayFormat(col);
        m_footers[size_t(c)] = numfmt::formatPattern(sum, pattern.isEmpty() ? kDefaultSumPattern : pattern);
    }
}

QString GridModel::footerText(int column) const
{
    return column >= 0 && size_t(column) < m_footers.size() ? m_footers[size_t(column)] : QString();
}

QStringList GridModel::distinctValues(int column) const
{
    if (!m_table || !m_table->isOpen())
        return {};
    QHash<QString, qsizetype> firstRow;
    for (qsizetype row = 0; row < m_table->rowCount(); ++row) {
        if (passesFilters(row, column))
            firstRow.insert(cellText(row, column), row);   // any row of the value sorts the same
    }
    // Blanks are taken out before sorting and appended last, so the empty choice always ends the
    // list.
    const bool blanks = firstRow.remove(QString()) > 0;
    std::vector<qsizetype> rows;
    for (auto it = firstRow.cbegin(); it != firstRow.cend(); ++it)
        rows.push_back(it.value());
    // One row per text is sorted by the column's sort ranks, so the list follows the column's own
    // sort order rather than an alphabetical order of the texts.
    sortRows(rows, column, Qt::AscendingOrder);
    QStringList values;
    for (qsizetype row : rows)
        values.append(cellText(row, column));
    if (blanks)
        values.append(QString());
    return values;
}

void GridModel::setFilter(int column, const QSet<QString> &accepted)
{
    beginResetModel();
    // Replaces the column's set. An empty set is still a filter, and no row passes it.
    m_filters[size_t(column)] = accepted;
    rebuild();
    endResetModel();
}

void GridModel::clearFilter(int column)
{
    beginResetModel();
    m_filters[size_t(column)].reset();
    rebuild();
    endResetModel();
}

void GridModel::clearFilters()
{
    beginResetModel();
    m_filters.assign(size_t(m_columns.size()), std::nullopt);
    rebuild();
    endResetModel();
}

bool GridModel::hasFilter(int column) const
{
    return column >= 0 && size_t(column) < m_filters.size() && m_filters[size_t(column)].has_value();
}

QSet<QString> GridModel::filter(int column) const
{
    return hasFilter(column) ? *m_filters[size_t(column)] : QSet<QString>();
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    beginResetModel();
    // Column -1 restores table order. The column is stored before resort, which reads it.
    m_sortColumn = column;
    m_sortOrder = order;
    resort();
    endResetModel();
}

int GridModel::findPrefix(int column, const QString &prefix, int from) const
{
    const int count = rowCount();
    if (prefix.isEmpty() || count == 0 || tableColumn(column) < 0)
        return -1;
    const QString wanted = turkish().toUpper(prefix);
    // from is clamped into the rows and the search wraps; e.g. from 7 with 5 rows starts at row 4,
    // then tries rows 0 to 3.
    from = qBound(0, from, count - 1);
    for (int i = 0; i < count; ++i) {
        const int row = (from + i) % count;
        // Both sides are upper-cased by Turkish rules, so the match ignores case the Turkish way.
        if (turkish().toUpper(cellText(m_rows[size_t(row)], column)).startsWith(wanted))
            return row;
    }
    return -1;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    const qsizetype row = tableRow(index.row());
    const int col = tableColumn(index.column());
    // Rows outside m_rows give an empty value for every role.
    if (row < 0)
        return {};
    const GridColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Only Text cells show text. Icon and check-box cells draw their decoration or check
        // state, and icon cells carry their text as a tooltip.
        return column.kind == CellKind::Text ? displayText(row, index.column()) : QVariant();
    case Qt::DecorationRole:
        if (column.kind == CellKind::IconMap && col >= 0 && !m_table->isNull(row, col)) {
            const auto it = column.icons.constFind(m_table->intValue(row, col));
            if (it != column.icons.cend())
                return it->icon;
        }
        return {};
    case Qt::ToolTipRole:
        return column.kind == CellKind::IconMap ? cellText(row, index.column()) : QVariant();
    case Qt::CheckStateRole:
        if (column.kind != CellKind::CheckBox)
            return {};
        return col >= 0 && !m_table->isNull(row, col) && m_table->intValue(row, col) == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        // An explicit column alignment wins. Otherwise icons and check boxes are centred, numbers
        // go right, and dates and text go left.
        if (column.alignment)
            return int(column.alignment);
        if (column.kind == CellKind::IconMap || column.kind == CellKind::CheckBox)
            return int(Qt::AlignCenter);
        const bool number = col >= 0 && isNumeric(m_table->column(col).type) && m_table->column(col).type != ColumnType::Date;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case RawValueRole:
        return col >= 0 ? m_table->value(row, col) : QVariant();
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    const GridColumn &column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.caption.isEmpty() ? column.field : column.caption;
    case FilterableRole:
        // Only columns bound to a table field can be filtered.
        return tableColumn(section) >= 0;
    case FilterActiveRole:
        return hasFilter(section);
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    // Cells are enabled and selectable but never editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
