#pragma once
#include <QtGlobal>

#include <functional>

class DataGrid;
class MemTable;

// A double-click (or "Sepete Ekle", or Enter) on an item grid: `open` gets the grid's table and the
// focused row's STOK_STOKNO. Nothing happens without a focused row, and a second activation that
// arrives while the first one's dialog is open is ignored, so a quick double double-click opens
// one dialog.
void dispatchFocusedRow(DataGrid &grid, const std::function<void(MemTable &table, qint32 stokno)> &open);
