#pragma once
#include "demo_seed.h"

// The salespeople's side of the demo: a second salesperson, a dealer manager (type 2), more
// customers split between the salespeople (one assigned to nobody), baskets and orders in every
// workflow state, so the selection window's lists and counters show real content.
namespace demo {
struct SalesLogin {
    Login login;
    int salespersonId;   // 0: none
};
inline constexpr SalesLogin kSalesLogins[] = {
    {{QLatin1String("DEMO-PC-SATICI2"), QLatin1String("SATICI2"), QLatin1String("SATICI2123"), 1, 0, true}, 2},
    {{QLatin1String("DEMO-PC-YONETICI"), QLatin1String("YONETICI"), QLatin1String("YONETICI123"), 2, 0, true}, 0},
};
} // namespace demo

// Runs inside the demo seed's transaction, after the accounts, the catalogue and the order options.
void seedDemoSales(QSqlDatabase &db);
