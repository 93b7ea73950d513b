#pragma once
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Rows of cells from the files a quick order can be imported from: CSV (or text) and Excel .xlsx
// (its first sheet). Any failure gives a Turkish reason and no rows.
struct FileRows {
    QList<QStringList> rows;
    QString error;   // empty when the file was read
};

// By the file's extension: .xlsx as a workbook, anything else as CSV.
FileRows readOrderFile(const QString &path);

// CSV bytes: UTF-8 (with or without its byte order mark), else Windows Turkish; the delimiter is
// the first line's tab, semicolon or comma, in that order; quoted cells may hold delimiters, quotes
// ("") and line breaks.
QList<QStringList> parseCsv(QByteArrayView bytes);

FileRows readXlsx(const QString &path);

// Files and workbook parts larger than this are refused before they are read.
inline constexpr qint64 kMaxOrderFileBytes = 32 * 1024 * 1024;
// Rows read from one file at most.
inline constexpr int kMaxOrderFileRows = 100000;
