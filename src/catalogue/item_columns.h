#pragma once
#include "ui/grid/grid_columns.h"

class DataGrid;

// The column tables of the three item grids, in design order.
GridColumns stockListColumns();      // cxGrid1DBTableView1, 34 columns, weights 58
GridColumns newItemsColumns();       // cxGridDBTableView5
GridColumns campaignItemsColumns();  // cxGridDBTableViewkampanyali, weights 53

int weightSum(const GridColumns &columns);

// The customer-type rules of an item grid: type 2 sees KALAN, ALINANSIPARIS and VERILENSIPARIS
// (shown and in the chooser); with `campaignColumnsForType` type 4 loses K and KAMPFIYAT.
void adaptItemGrid(DataGrid &grid, int musteriTipi, bool campaignColumnsForType);
