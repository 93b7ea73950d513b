/*
 * Turns pasted or imported text into order lines in two steps. rowsFromText splits the text into
 * rows of cells. linesFromRows trims each row, drops a trailing unit word and a leading header
 * row, then takes the first cell as the code and the last as the quantity, flagging bad quantities
 * and overlong codes. parseQuantity both tells a quantity cell from other text and gives its
 * value. textFromRows goes the other way, turning file rows into tab-separated text for the paste
 * box.
 */
#include "quickorder/order_lines.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <utility>

namespace {

// Trims every cell and keeps only the non-empty ones, so "FR-100; ;2" gives ["FR-100", "2"]; this
// is why "first" and "last" cell mean the first and last non-empty ones.
QStringList nonEmptyCells(const QStringList &row)
{
    QStringList cells;
    for (const QString &cell : row) {
        const QString trimmed = cell.trimmed();
        if (!trimmed.isEmpty())
            cells.append(trimmed);
    }
    return cells;
}

QString folded(const QString &text)
{
    // Turkish casing maps "İ" to "i" and "I" to "ı", so "MİKTAR" folds to "miktar" and matches the
    // word lists below.
    return QLocale(QLocale::Turkish).toLower(text);
}

// A unit written after the quantity ("5 adet").
bool isUnitWord(const QString &cell)
{
    // Whole-cell match after folding: "Adet" and "PCS" match, "5adet" does not.
    static const QStringList units = {QStringLiteral("adet"), QStringLiteral("ad"), QStringLiteral("ad."),
                                      QStringLiteral("pcs"), QStringLiteral("pc")};
    return units.contains(folded(cell));
}

// A row that names its columns: its quantity cell is no number and some cell names a code or a
// quantity.
bool isHeader(const QStringList &cells)
{
    // A row of two or more cells whose last cell is a number is data even when a cell contains a
    // header word: "KOD-12;3" is a line. A single-cell row is judged by its words alone.
    if (cells.size() > 1 && parseQuantity(cells.last()))
        return false;
    // Matched as substrings, so "Stok Kodu" (folded "stok kodu") hits "kod".
    static const QStringList words = {QStringLiteral("kod"),  QStringLiteral("miktar"), QStringLiteral("adet"),
                                      QStringLiteral("code"), QStringLiteral("qty"),    QStringLiteral("quantity"),
                                      QStringLiteral("barkod"), QStringLiteral("sku")};
    for (const QString &cell : cells) {
        const QString f = folded(cell);
        for (const QString &w : words)
            if (f.contains(w))
                return true;
    }
    return false;
}

// Empty when the quantity is good. Checked in order: unreadable, zero or negative, then above
// kMaxLineQuantity, which the Turkish locale prints as "100.000".
QString quantityProblem(const QString &text, const std::optional<double> &value)
{
    if (!value)
        return QStringLiteral("Miktar okunamadı: \"%1\"").arg(text);
    if (*value <= 0)
        return QStringLiteral("Miktar sıfırdan büyük olmalıdır.");
    if (*value > kMaxLineQuantity)
        return QStringLiteral("Bir satırda en çok %1 adet sipariş verilebilir.")
            .arg(QLocale(QLocale::Turkish).toString(kMaxLineQuantity, 'f', 0));
    return {};
}

} // namespace

QList<QStringList> rowsFromText(QStringView text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<QStringList> rows;
    QString all = text.toString();
    // CRLF is replaced before lone CR, so "a\r\nb" becomes one break, not two.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Empty lines stay as empty rows, so a row's index plus one is its line number in the text,
    // which linesFromRows and removeAddedLines rely on.
    const QStringList lines = all.split(u'\n');
    for (const QString &line : lines) {
        // The delimiter is chosen per line. Tab and semicolon splits keep empty cells (dropped
        // later by nonEmptyCells), and a blank inside such a cell stays: "FR 100;2" gives the code
        // "FR 100".
        if (line.contains(u'\t'))
            rows.append(line.split(u'\t'));
        else if (line.contains(u';'))
            rows.append(line.split(u';'));
        else
            rows.append(line.split(blanks, Qt::SkipEmptyParts));
    }
    // A trailing line break leaves no row of its own.
    if (!rows.isEmpty() && nonEmptyCells(rows.last()).isEmpty() && all.endsWith(u'\n'))
        rows.removeLast();
    return rows;
}

QList<OrderLine> linesFromRows(const QList<QStringList> &rows)
{
    QList<OrderLine> lines;
    bool first = true;
    // r counts every row, blank ones included, so line.number stays the row's position in the text
    // or file.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList cells = nonEmptyCells(rows.at(r));
        if (cells.isEmpty())
            continue;
        // Needs three cells and a number before the unit: "FR-100 5 adet" becomes ["FR-100", "5"],
        // while "FR-100 adet" keeps "adet" as a quantity that then fails.
        if (cells.size() > 2 && isUnitWord(cells.last()) && parseQuantity(cells.at(cells.size() - 2)))
            cells.removeLast();
        // first turns false at the first non-blank row, so only that row can be taken as a header.
        const bool wasFirst = std::exchange(first, false);
        if (wasFirst && isHeader(cells))
            continue;
        OrderLine line;
        line.number = int(r + 1);
        line.code = cells.first();
        // Middle cells are ignored: "FR-100 Fren balatası 2" gives code FR-100 and quantity 2.
        if (cells.size() > 1) {
            line.quantityText = cells.last();
            const std::optional<double> value = parseQuantity(line.quantityText);
            line.problem = quantityProblem(line.quantityText, value);
            if (line.problem.isEmpty())
                line.quantity = value;
        } else {
            line.quantity = 1;
        }
        // An overlong code replaces any quantity problem and clears the quantity, so the preview
        // counts the line as a bad quantity.
        if (line.code.size() > kMaxCodeLength) {
            line.problem = QStringLiteral("Kod çok uzun.");
            line.quantity.reset();
        }
        lines.append(line);
    }
    return lines;
}

std::optional<double> parseQuantity(QStringView text)
{
    QString t = text.trimmed().toString();
    // Inner blanks go first, so "1 250" reads as 1250.
    t.remove(u' ');
    // Dot-grouped thousands are tried first: "1.250" is 1250, not 1.25. "1.250,5" loses its dots
    // and becomes 1250.5.
    static const QRegularExpression turkishThousands(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+(,\\d+)?$"));
    // At most one separator, either dot or comma: "2.5", "2,5", ",5" and "3." pass, while "1,250"
    // passes here as 1.25.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    if (turkishThousands.match(t).hasMatch())
        t.remove(u'.');
    else if (!plain.match(t).hasMatch())
        return std::nullopt;
    t.replace(u',', u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    // A digit string too long for a double reads as infinity and is refused.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString textFromRows(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows) {
        QStringList cells = nonEmptyCells(row);
        for (QString &cell : cells)
            cell = cell.simplified();   // a tab or a line break inside a cell would split it
        lines.append(cells.join(u'\t'));
    }
    // Blank rows become empty lines, so line numbers in the box match the file's rows. Tab
    // separators let rowsFromText split cells holding blanks or semicolons back whole.
    return lines.join(u'\n');
}
