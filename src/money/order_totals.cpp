/*
 * Adds up order lines into T, I, N, V and G, rounding after every addition. A std::map keyed by
 * the VAT rate gathers each rate's own totals, so VAT is computed per rate group and summed in
 * ascending rate order.
 */
#include "money/order_totals.h"

#include "money/number_format.h"

#include <map>

namespace {

struct RateGroup {
    double toplam = 0;
    double indirim = 0;
};

} // namespace

OrderTotals computeOrderTotals(std::span<const OrderLine> lines)
{
    using numfmt::round2;
    OrderTotals totals;
    std::map<double, RateGroup> byRate;
    for (const OrderLine &line : lines) {
        totals.toplam = round2(totals.toplam + line.amount);
        totals.indirim = round2(totals.indirim + line.discount);
        // Rates are grouped by exact double equality, so 18 and 18.0 share a group while any other
        // differing value, however close, forms its own group.
        RateGroup &group = byRate[line.vatRate];
        group.toplam = round2(group.toplam + line.amount);
        group.indirim = round2(group.indirim + line.discount);
    }
    totals.net = round2(totals.toplam - totals.indirim);
    for (const auto &[r, group] : byRate) {
        const double net = round2(group.toplam - group.indirim);
        totals.vergi = round2(totals.vergi + (round2(net * (1 + r / 100)) - net));
    }
    totals.genel = round2(totals.net + totals.vergi);
    return totals;
}
