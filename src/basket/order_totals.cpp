/*
 * Totals the selected lines of an order table into before-discount sum, discount, net, VAT and
 * grand total, rounding to two decimals after every addition. While summing, the lines are
 * bucketed by their VAT rate in an ordered map, and the VAT is then taken per bucket, so different
 * rates never mix before rounding. A closed table gives all zeros.
 */
#include "basket/order_totals.h"

#include "table/memtable.h"
#include "ui/number_format.h"

#include <map>

namespace {

struct RateGroup {
    double toplam = 0;
    double indirim = 0;
};

double cell(const MemTable &t, qsizetype row, int col)
{
    return col < 0 || t.isNull(row, col) ? 0.0 : t.doubleValue(row, col);
}

} // namespace

OrderTotals computeOrderTotals(const MemTable &lines, const OrderTotalsColumns &columns)
{
    using numfmt::round2;
    OrderTotals totals;
    if (!lines.isOpen())
        return totals;
    const int sec = columns.selection.isEmpty() ? -1 : lines.columnIndex(columns.selection);
    if (!columns.selection.isEmpty() && sec < 0)
        return totals;   // nothing is selected in a table without the selection column
    const int amount = lines.columnIndex(columns.amount);
    const int discount = lines.columnIndex(columns.discount);
    const int rate = lines.columnIndex(columns.vatRate);

    std::map<double, RateGroup> byRate;
    for (qsizetype row = 0; row < lines.rowCount(); ++row) {
        // Only a selection cell exactly equal to 1 counts; a null, 0 or any other value skips the
        // line.
        if (sec >= 0 && (lines.isNull(row, sec) || lines.doubleValue(row, sec) != 1))
            continue;
        const double t = cell(lines, row, amount);
        const double i = cell(lines, row, discount);
        totals.toplam = round2(totals.toplam + t);
        totals.indirim = round2(totals.indirim + i);
        RateGroup &group = byRate[cell(lines, row, rate)];
        group.toplam = round2(group.toplam + t);
        group.indirim = round2(group.indirim + i);
    }
    totals.net = round2(totals.toplam - totals.indirim);
    for (const auto &[r, group] : byRate) {
        const double net = round2(group.toplam - group.indirim);
        // Example: a group at rate 18 with net 10.05 gives round2(11.859) = 11.86, so it adds 1.81
        // to the VAT.
        totals.vergi = round2(totals.vergi + (round2(net * (1 + r / 100)) - net));
    }
    totals.genel = round2(totals.net + totals.vergi);
    return totals;
}
