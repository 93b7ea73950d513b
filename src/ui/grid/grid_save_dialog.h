#pragma once

#include <QDate>
#include <QString>

class DataGrid;
class QWidget;

// "Excel Kaydet" of a list window: asks for the file through the program's save dialog (filter
// "Excel|*.xls*"), proposing "<list>-<date>.xlsx" in the user's documents folder; writes the grid
// there as an Excel 2007+ workbook (".xlsx" added to a name without an extension, and in place of
// ".xls") with one sheet named after the list, and says where it went, or shows a Turkish error.
// True when a file was written; false when the user cancelled or writing failed.
bool saveToExcelWithDialog(const DataGrid &grid, QWidget *parent, const QString &listName = QStringLiteral("Liste"));

// The proposed file name: "Sepet", 13.12.2026 -> "sepet-2026-12-13.xlsx".
QString proposedExcelName(const QString &listName, QDate day);
