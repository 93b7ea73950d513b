#pragma once
#include <QByteArray>
#include <QString>

// Where a salesperson's report is saved: "rapor<report>_<customer>.pdf" in the documents folder.
// The name is made of the two numbers only, so each report of each customer has its own file and
// nothing from outside chooses the path.
QString reportFileName(int raporno, qint32 carino);

// Writes the report over any earlier file of that name, all or nothing: an earlier file that cannot
// be replaced (open in a viewer) stays as it was. Returns the path, or an empty string with the
// Turkish reason in *reason.
QString saveReport(const QByteArray &pdf, int raporno, qint32 carino, QString *reason);
