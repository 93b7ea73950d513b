#include "ui/grid/grid_save_dialog.h"

#include "login/file_dialogs.h"
#include "login/message_dialog.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_export.h"

bool saveToExcelWithDialog(const DataGrid &grid, QWidget *parent)
{
    const QString chosen =
        getSaveFileName(parent, QStringLiteral("Excel Kaydet"), QString(), QStringLiteral("Excel|*.xls*"));
    if (chosen.isEmpty())
        return false;
    QString reason;
    if (grid.exportToXlsx(xlsxPath(chosen), &reason))
        return true;
    showNotice(QStringLiteral("Excel dosyası kaydedilemedi.\n") + reason, MessageKind::Error);
    return false;
}
