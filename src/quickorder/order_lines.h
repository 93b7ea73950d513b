#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// The lines of a quick order as a user pastes them ("code quantity", as copied from a spreadsheet
// or an e-mail) or imports them from a file: rows of cells first, then one order line per row.

// The most a line may order; the server refuses more, so the preview flags it at once.
inline constexpr double kMaxLineQuantity = 100000;
// A code longer than this is no item code.
inline constexpr int kMaxCodeLength = 100;

struct OrderLine {
    int number = 0;                   // the row's number in the text or file, from 1
    QString code;
    QString quantityText;             // as written; empty when the row had none
    std::optional<double> quantity;   // set when the quantity is good
    QString problem;                  // why the line cannot be ordered as written; empty when it can
};

// A paste split into rows: one per text line (blank lines kept as empty rows, so numbers match),
// cells separated by tabs when the line has any, else by semicolons, else by blanks.
QList<QStringList> rowsFromText(QStringView text);

// Order lines of rows: the code is a row's first non-empty cell, the quantity its last when it has
// more than one (a trailing "adet" is skipped); a row with only a code orders 1. Blank rows are
// skipped, and so is a first row that names its columns ("Stok Kodu;Miktar").
QList<OrderLine> linesFromRows(const QList<QStringList> &rows);

inline QList<OrderLine> parseOrderText(QStringView text)
{
    return linesFromRows(rowsFromText(text));
}

// A quantity as people write it: "3", "2,5" (Turkish decimal comma), "1.250" or "1.250,5" (Turkish
// thousands), "2.5". nullopt when it is no number.
std::optional<double> parseQuantity(QStringView text);

// Rows back as text, one line per row with its non-empty cells separated by tabs: what an imported
// file puts into the paste box, where the user can correct it.
QString textFromRows(const QList<QStringList> &rows);
