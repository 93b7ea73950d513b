/*
 * Two row checks for the windows: whether a table is open with rows, and whether any row's SEC
 * equals 1, leaving that row current.
 */
#include "table/table_checks.h"

bool TabloDoluMu(const MemTable &t)
{
    return t.isOpen() && t.rowCount() > 0;
}

bool SeciliVarMi(MemTable &t)
{
    if (!TabloDoluMu(t))
        return false;
    const int sec = t.columnIndex(u"SEC");
    for (t.first(); !t.eof(); t.next()) {
        if (sec >= 0 && !t.isNull(t.currentRow(), sec) && t.doubleValue(t.currentRow(), sec) == 1)
            return true;
    }
    return false;
}
