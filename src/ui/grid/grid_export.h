#pragma once
#include <QString>

class GridModel;
class QHeaderView;

// "Excel Kaydet": the grid written as an Excel 2007+ workbook. Rows are all the grid's rows, a
// column filter notwithstanding, in the current sort order; columns the shown ones in their
// on-screen order under their captions. Cells stay typed: numbers are numbers (with the column's
// pattern as number format), dates are Excel dates, check boxes booleans, text UTF-8 strings.
// The sheet is named `sheetName` (made fit for Excel), or Excel's default when empty.
// On failure returns false and, when asked, a Turkish reason.
bool exportGridToXlsx(const GridModel &model, const QHeaderView &header, const QString &path,
                      QString *reason = nullptr, const QString &sheetName = {});

// The Excel number format of a number pattern: "#,###,##0.00" -> "#,##0.00".
QString excelNumberFormat(const QString &pattern);

// The name an export is saved under: the Excel 2007+ format must carry ".xlsx", so ".xlsx" is
// appended to a name without an extension and replaces ".xls".
QString xlsxPath(const QString &chosen);
