#pragma once
// The amounts of an order line (l) or invoice line, as SQL, rounded to two decimals per line the
// way the basket derives them; totals are sums of these. Used by the history methods and the
// back-office verbs so that a list, a detail and an invoice agree to the cent.
#define MORVATEK_LINE_NET_PRICE(t) "ROUND(" t ".unit_price * (100 - " t ".discount_rate) / 100, 2)"
#define MORVATEK_LINE_GROSS(t) "ROUND(" t ".quantity * " t ".unit_price, 2)"
#define MORVATEK_LINE_NET(t) "ROUND(" t ".quantity * " MORVATEK_LINE_NET_PRICE(t) ", 2)"
// The open balance of an order line: what was set for it, else what is not delivered yet.
#define MORVATEK_LINE_REMAINING(t) "MAX(0, COALESCE(" t ".remaining, " t ".quantity - " t ".delivered))"

// Totals of a set of lines per VAT rate: the VAT of a rate is rounded(N x (1 + r/100)) - N, summed
// over the rates (the client's totals rule). `source` selects (owner, vat_rate, gross, net) rows.
#define MORVATEK_TOTALS_BY_RATE(source)                                                              \
    "SELECT owner, ROUND(SUM(g), 2) AS gross, ROUND(SUM(g) - SUM(n), 2) AS discount,"               \
    " ROUND(SUM(n), 2) AS net, ROUND(SUM(ROUND(n * (1 + vat_rate / 100.0), 2) - n), 2) AS vat"     \
    " FROM (SELECT owner, vat_rate, SUM(gross) AS g, SUM(net) AS n FROM (" source ") AS line_amounts" \
    " GROUP BY owner, vat_rate) AS rate_amounts GROUP BY owner"
