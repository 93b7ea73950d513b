#pragma once
#include "ui/grid/grid_columns.h"

class DataGrid;
class QDialog;

namespace history {

// The body of a list window: the grid cxGridDBTableView1 over the whole window, with "Excel Kaydet"
// and "Kapat" below it. The window owns the grid.
DataGrid *buildListWindow(QDialog &window, const GridColumns &columns);

} // namespace history
