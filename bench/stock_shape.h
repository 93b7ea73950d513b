#pragma once
// The stock-shaped table the benchmarks measure: 100,000 rows of 20 text, 4 integer and 10 double
// columns, like a search result of the stock list.
#include "table/memtable.h"

namespace stock_shape {

constexpr int kRows = 100000;
constexpr int kTexts = 20;
constexpr int kInts = 4;
constexpr int kDoubles = 10;

inline QList<ColumnDesc> columns()
{
    QList<ColumnDesc> columns;
    for (int i = 0; i < kTexts; ++i)
        columns.append({QStringLiteral("TEXT%1").arg(i), ColumnType::Text, 60, 0});
    for (int i = 0; i < kInts; ++i)
        columns.append({QStringLiteral("INT%1").arg(i), ColumnType::Int, 0, 0});
    for (int i = 0; i < kDoubles; ++i)
        columns.append({QStringLiteral("DBL%1").arg(i), ColumnType::Double, 0, 0});
    return columns;
}

} // namespace stock_shape
