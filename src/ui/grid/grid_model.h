#pragma once
#include "ui/grid/grid_columns.h"
#include "ui/grid/sort_ranks.h"
#include "money/number_format.h"

#include <QAbstractTableModel>
#include <QSet>
#include <optional>
#include <vector>

class MemTable;

// Read-only model of a DataGrid over a MemTable. Filtering and sorting are index vectors kept
// here (one model reset per change) rather than a proxy model: a proxy attached to a view costs
// seconds on 100,000 rows where this costs a fraction of one.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The typed table value of a cell, for windows and the export.
    static constexpr int RawValueRole = Qt::UserRole + 1;
    // Header roles the filter header reads: has the column a field, is a filter set on it.
    static constexpr int FilterableRole = Qt::UserRole + 2;
    static constexpr int FilterActiveRole = Qt::UserRole + 3;

    explicit GridModel(QObject *parent = nullptr);

    void setColumns(const GridColumns &columns);
    const GridColumns &columns() const { return m_columns; }
    const GridColumn &column(int column) const { return m_columns.at(column); }
    void setColumnFlags(int column, bool shown, bool offered);

    // Attaching resolves the fields and rebuilds the rows; detaching lets another thread fill
    // the table meanwhile (the grid never reads a detached table).
    void setTable(MemTable *table);
    void detach();
    MemTable *table() const { return m_table; }
    // Counts attachments, so caches keyed by it never outlive a reload.
    quint64 generation() const { return m_generation; }

    qsizetype tableRow(int viewRow) const;      // -1 outside the rows
    // Every table row, the filtered-out ones too, in the current sort order (for the export).
    std::vector<qsizetype> allRowsSorted() const;
    int viewRow(qsizetype tableRow) const;      // -1 when filtered out or absent
    int tableColumn(int column) const;          // -1 when the field is absent

    // The text a cell shows, or stands for (icon names, "Evet"/"Hayır"); filters and the
    // incremental search compare it.
    QString cellText(qsizetype tableRow, int column) const;

    // Filters: the accepted cell texts of a column ("" stands for blanks); columns AND together.
    QStringList distinctValues(int column) const;   // over rows the other columns' filters pass
    void setFilter(int column, const QSet<QString> &accepted);
    void clearFilter(int column);
    void clearFilters();
    bool hasFilter(int column) const;
    QSet<QString> filter(int column) const;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The first view row from `from` on (wrapping) whose cell starts with prefix, Turkish case
    // folded; -1 when none does.
    int findPrefix(int column, const QString &prefix, int from) const;

    // Footer text of a column (count or sum over the filtered rows), recomputed on every rebuild.
    QString footerText(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void resolveFields();
    QString displayText(qsizetype tableRow, int column) const;
    bool passesFilters(qsizetype tableRow, int skipColumn) const;
    const SortRanks &ranks(int tableCol) const;
    void sortRows(std::vector<qsizetype> &rows, int column, Qt::SortOrder order) const;
    void rebuild();   // filters, then sorts
    void resort();
    void computeFooters();

    GridColumns m_columns;
    std::vector<std::optional<numfmt::Pattern>> m_patterns;   // parsed column patterns
    std::vector<int> m_tableCols;                             // per column: table column or -1
    std::vector<std::optional<QSet<QString>>> m_filters;
    MemTable *m_table = nullptr;
    std::vector<qsizetype> m_filteredRows;                    // rows the filters pass, in table order
    std::vector<qsizetype> m_rows;                            // view row -> table row
    mutable std::vector<std::optional<SortRanks>> m_ranks;    // per table column, made on its first sort
    std::vector<QString> m_footers;
    int m_sortColumn = -1;
    quint64 m_generation = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
