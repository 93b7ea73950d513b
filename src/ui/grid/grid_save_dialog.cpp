/*
 * Builds the proposed export file name and runs the save flow. It proposes a name in the documents
 * folder, asks through getSaveFileName, turns the answer into an .xlsx path, lets the grid write
 * the workbook, and reports either outcome through showNotice.
 */
#include "ui/grid/grid_save_dialog.h"

#include "login/file_dialogs.h"
#include "login/message_dialog.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_export.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

QString proposedExcelName(const QString &listName, QDate day)
{
    // Lower-cased by Turkish rules with spaces made dashes; then the characters Windows forbids in
    // file names are removed.
    QString name = QLocale(QLocale::Turkish).toLower(listName.simplified());
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    name.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")));
    // A name left empty by the cleaning becomes "liste"; the day is added as yyyy-MM-dd.
    return (name.isEmpty() ? QStringLiteral("liste") : name) + QLatin1Char('-') + day.toString(Qt::ISODate)
        + QStringLiteral(".xlsx");
}

bool saveToExcelWithDialog(const DataGrid &grid, QWidget *parent, const QString &listName)
{
    const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                 .filePath(proposedExcelName(listName, QDate::currentDate()));
    const QString chosen =
        getSaveFileName(parent, QStringLiteral("Excel Kaydet"), proposed, QStringLiteral("Excel|*.xls*"));
    // An empty answer means the user cancelled, so no notice is shown.
    if (chosen.isEmpty())
        return false;
    const QString path = xlsxPath(chosen);
    QString reason;
    if (grid.exportToXlsx(path, &reason, listName)) {
        showNotice(QStringLiteral("Excel dosyası kaydedildi:\n") + QDir::toNativeSeparators(path),
                   MessageKind::Information);
        return true;
    }
    // reason is whatever text the export set; it stays empty if the export gave none.
    showNotice(QStringLiteral("Excel dosyası kaydedilemedi.\n") + reason, MessageKind::Error);
    return false;
}
