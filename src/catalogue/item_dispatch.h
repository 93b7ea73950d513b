#pragma once
#include "basket/basket_line_editor.h"

class DataGrid;
class TForm1;

// A double-click (or "Sepete Ekle", or Enter) on an item grid: the focused row's STOK_STOKNO goes
// to the basket. Nothing happens without a focused row, and a second activation that arrives while
// the first one's dialog is open is ignored, so a quick double double-click opens one dialog.
void dispatchFocusedRow(TForm1 &form, ItemSource source, DataGrid &grid);
