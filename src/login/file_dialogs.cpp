/*
 * Both public choosers share one helper that runs on the user-interface thread and either hands
 * the dialog to the installed DialogScript or opens the Qt static file dialog. The script sees the
 * caller's filter unchanged; only the real dialog gets it converted by toQtFileFilter.
 */
#include "login/file_dialogs.h"

#include "login/dialog_script.h"
#include "login/gui_thread.h"

#include <QFileDialog>

namespace {

using Chooser = QString (*)(QWidget *, const QString &, const QString &, const QString &, QString *,
                            QFileDialog::Options);

QString chooseFile(ShownDialog::Type type, Chooser choose, QWidget *parent, const QString &caption,
                   const QString &folder, const QString &filter)
{
    // The lambda captures by reference; runOnGuiThread makes a worker wait until the lambda has
    // run, so the captured arguments are still alive while it runs.
    return runOnGuiThread([&] {
        if (DialogScript *script = DialogScript::active()) {
            ShownDialog dialog;
            dialog.type = type;
            dialog.caption = caption;
            dialog.folder = folder;
            dialog.filter = filter;
            return script->answerFile(dialog);
        }
        return choose(parent, caption, folder, toQtFileFilter(filter), nullptr, QFileDialog::Options());
    });
}

} // namespace

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return chooseFile(ShownDialog::Type::SaveFile, &QFileDialog::getSaveFileName, parent, caption, folder, filter);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return chooseFile(ShownDialog::Type::OpenFile, &QFileDialog::getOpenFileName, parent, caption, folder, filter);
}

QString toQtFileFilter(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // A description without its pattern at the end is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Patterns separated by ';' become space-separated, as Qt expects, and empty pieces are
        // skipped: "*.txt;*.csv;" gives "*.txt *.csv".
        const QString patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        filters.append(parts.at(i).trimmed() + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}
