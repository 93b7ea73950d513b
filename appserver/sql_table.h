#pragma once
#include "table/memtable.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>

// Column types a query cannot declare itself: SQLite has no date or decimal type, so a column that
// holds a day-count date (see dayCountSql) or money as fixed point is named here.
using ColumnTypeHints = QHash<QString, ColumnType>;

// Reads the rest of an executed query into a new in-memory table with the result's column names.
// Types come from the columns' declared types (INTEGER, REAL, TEXT, BLOB, BOOLEAN) or, for computed
// columns, from the first row's values; a column still unknown becomes text. Nulls stay nulls.
// With `keep`, only the rows it accepts (it sees the query on each row) are taken.
using RowFilter = std::function<bool(const QSqlQuery &row)>;
std::unique_ptr<MemTable> tableFromQuery(QSqlQuery &q, const ColumnTypeHints &hints = {}, const RowFilter &keep = {});

// SQL expression turning an ISO-8601 text column into the day count dates travel in
// (days since 30 December 1899, the fraction being the time of day).
QString dayCountSql(const QString &column);
