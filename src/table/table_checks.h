#pragma once
#include "table/memtable.h"

// The table is open and has at least one row.
bool TabloDoluMu(const MemTable &t);

// Walks the rows from the first and stops on the first whose SEC is 1, leaving it current; when
// there is none the cursor ends past the last row. False for a closed or empty table.
bool SeciliVarMi(MemTable &t);
