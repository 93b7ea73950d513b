#pragma once
#include <QString>
#include <span>
#include <vector>

// The five figures under an order's lines: T before discount, I discount, N net, V VAT, G grand
// total, every one rounded to two decimals.
struct OrderTotals {
    double toplam = 0;    // T
    double indirim = 0;   // I
    double net = 0;       // N
    double vergi = 0;     // V
    double genel = 0;     // G
    friend bool operator==(const OrderTotals &, const OrderTotals &) = default;
};

// One counted line: its gross amount, discount amount and VAT rate in percent.
struct OrderLine {
    double amount = 0;
    double discount = 0;
    double vatRate = 0;
};

// Totals over the lines, rounding after each addition. The VAT follows each line's own rate: the
// lines are grouped by rate, each group's net N_r is found as the whole is, and V = sum of
// rounded(N_r x (1 + r/100)) - N_r. With one rate of 18 % that is rounded(N x 1.18) - N.
OrderTotals computeOrderTotals(std::span<const OrderLine> lines);

// Which columns of a table hold the line figures; `selection` empty counts every line.
struct OrderTotalsColumns {
    QString selection = QStringLiteral("SEC");
    QString amount = QStringLiteral("TUTAR");
    QString discount = QStringLiteral("INDIRIMTUTAR");
    QString vatRate = QStringLiteral("KDV");
};

// The same over the counted lines of a table (selection column equal to 1); a missing figure
// column counts as zero, a missing selection column as nothing selected. A template over the
// table's reading interface, so this library needs no table library.
template <class Table>
OrderTotals computeOrderTotals(const Table &lines, const OrderTotalsColumns &columns = {})
{
    if (!lines.isOpen())
        return {};
    const int sec = columns.selection.isEmpty() ? -1 : lines.columnIndex(columns.selection);
    if (!columns.selection.isEmpty() && sec < 0)
        return {};
    const int amount = lines.columnIndex(columns.amount);
    const int discount = lines.columnIndex(columns.discount);
    const int rate = lines.columnIndex(columns.vatRate);
    const auto cell = [&lines](qsizetype row, int col) {
        return col < 0 || lines.isNull(row, col) ? 0.0 : lines.doubleValue(row, col);
    };
    std::vector<OrderLine> counted;
    counted.reserve(size_t(lines.rowCount()));
    for (qsizetype row = 0; row < lines.rowCount(); ++row) {
        if (sec >= 0 && (lines.isNull(row, sec) || lines.doubleValue(row, sec) != 1))
            continue;
        counted.push_back({cell(row, amount), cell(row, discount), cell(row, rate)});
    }
    return computeOrderTotals(std::span<const OrderLine>(counted));
}
