#pragma once
#include "ui/grid/grid_columns.h"

class DataGrid;

// The column tables of the account-history grids and their rules by user type (MusteriTipi).
namespace history {

GridColumns previousOrderColumns();   // ONCEKILER
GridColumns orderDetailColumns();     // the lines of one order (Tayrinti_siparis)
GridColumns orderLineColumns();       // open balances and all lines of an item, with the state icon
GridColumns statementColumns();       // EKSTRE, with its balance footers
GridColumns invoiceColumns();         // the lines of an invoice (Tayrinti_fatura)
GridColumns collectionColumns();      // TAH (Tayrinti_tahsilat)

// Where an order-line grid is shown: the balances as a window or in their tab, or all lines of an item.
enum class LinePlace { BalancesWindow, BalancesTab, AllOrders };

void adaptPreviousOrders(DataGrid &grid, int customerType);
void adaptOrderLines(DataGrid &grid, int customerType, LinePlace place);

} // namespace history
