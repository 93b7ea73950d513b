#pragma once
#include <QString>

class MemTable;

// The five figures under an order's lines: T before discount, I discount, N net, V VAT, G grand
// total, every one rounded to two decimals.
struct OrderTotals {
    double toplam = 0;    // T
    double indirim = 0;   // I
    double net = 0;       // N
    double vergi = 0;     // V
    double genel = 0;     // G
};

// Which columns hold the line figures; `selection` empty counts every line.
struct OrderTotalsColumns {
    QString selection = QStringLiteral("SEC");
    QString amount = QStringLiteral("TUTAR");
    QString discount = QStringLiteral("INDIRIMTUTAR");
    QString vatRate = QStringLiteral("KDV");
};

// Totals over the counted lines (selection column equal to 1), rounding after each addition.
// The VAT follows each line's own rate: the lines are grouped by rate, each group's net N_r is
// found as the whole is, and V = sum of rounded(N_r x (1 + r/100)) - N_r. With one rate of 18 %
// that is rounded(N x 1.18) - N. A missing column counts as zero.
OrderTotals computeOrderTotals(const MemTable &lines, const OrderTotalsColumns &columns = {});
