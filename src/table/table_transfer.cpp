/*
 * Moves a query result into a window's table and sets a two-decimal display format on double
 * columns.
 */
#include "table/table_transfer.h"

void TabloyaAktar(MemTable &source, MemTable &target)
{
    target = std::move(source);
    // A result that arrives closed is reset to an empty table before the cursor moves.
    if (!target.isOpen())
        target.reset({});
    target.first();
}

void FormatAyarla(MemTable &t)
{
    for (int col = 0; col < t.columnCount(); ++col) {
        if (t.column(col).type == ColumnType::Double)
            t.setDisplayFormat(col, QStringLiteral("#,###,##0.00"));
    }
}
