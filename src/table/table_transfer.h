#pragma once
#include "table/memtable.h"

// Takes a table result over into a window's table: target gets exactly the result's columns and
// rows, open, cursor on the first row. The result is read once, so its data is moved, not copied;
// `source` is left closed.
void TabloyaAktar(MemTable &source, MemTable &target);

// Display format "#,###,##0.00" on every column of exactly the double type; integer, date, decimal
// and the other columns keep theirs. Values stay as they are.
void FormatAyarla(MemTable &t);
