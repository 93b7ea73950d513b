#pragma once

class DataGrid;
class QWidget;

// "Excel Kaydet" of a list window: asks for the file through the program's save dialog (filter
// "Excel|*.xls*"), writes the grid there as an Excel 2007+ workbook (".xlsx" added to a name
// without an extension, and in place of ".xls"), and shows a Turkish error when writing fails.
// True when a file was written; false when the user cancelled or writing failed.
bool saveToExcelWithDialog(const DataGrid &grid, QWidget *parent);
