#pragma once

// The program's file dialogs: the only places that create a QFileDialog. Tests answer them
// through DialogScript. Any thread may call them (a worker hands the dialog to the UI thread).

#include <QString>

class QWidget;

// The chosen path, or empty when the user cancelled. The filter may be written either in Qt's
// form ("Excel (*.xls*)") or as description|pattern pairs ("Excel|*.xls*").
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);

// "Excel|*.xls*|Text|*.txt;*.csv" -> "Excel (*.xls*);;Text (*.txt *.csv)"; a filter without "|"
// is returned as it is.
QString toQtFileFilter(const QString &filter);
