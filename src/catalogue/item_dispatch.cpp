/*
 * Hands the grid's table and the focused row's STOK_STOKNO to a callback, and does nothing when
 * that value is null or its column is absent. A static flag, cleared by a scope guard even if the
 * callback throws, drops nested activations.
 */
#include "catalogue/item_dispatch.h"

#include "table/memtable.h"
#include "ui/grid/data_grid.h"

#include <QScopeGuard>

void dispatchFocusedRow(DataGrid &grid, const std::function<void(MemTable &table, qint32 stokno)> &open)
{
    static bool dispatching = false;   // user-interface thread only
    MemTable *table = grid.table();
    const qsizetype row = grid.currentTableRow();
    if (dispatching || !table || row < 0)
        return;
    const int col = table->columnIndex(u"STOK_STOKNO");
    if (col < 0 || table->isNull(row, col))
        return;
    dispatching = true;
    const auto release = qScopeGuard([] { dispatching = false; });
    open(*table, qint32(table->intValue(row, col)));
}
