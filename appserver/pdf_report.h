#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A printed report as plain content: a title, a few heading lines and tables. The server's reports
// fill one and renderPdf lays it out on A4 pages.
struct ReportTable {
    QString caption;
    QStringList headers;
    QList<bool> numeric;        // per column: right-aligned
    QList<QStringList> rows;
    QStringList totals;         // empty: no totals line
    QString emptyText;          // shown when there are no rows
};

struct ReportDocument {
    QString title;
    QStringList headingLines;
    QList<ReportTable> tables;
};

// An A4 PDF of the report, with its fonts embedded so that every Turkish letter prints and can be
// searched; tables break across pages with their headers repeated. Throws RemoteError when the PDF
// cannot be made.
QByteArray renderPdf(const ReportDocument &report);
