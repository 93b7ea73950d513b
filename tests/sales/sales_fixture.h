/*
 * Seeds the database that the salesperson tests run against, and defines the logins they connect
 * as. prepare is passed to TestServer and runs once per server. It inserts the demo ordering data,
 * two salespeople, four customers split between them, two stock items, basket lines, orders with
 * their placement times, and a customer statement. Times are relative to the current UTC clock
 * through isoDaysAgo, so "today" and "40 days ago" hold whenever the tests run. The basket lines
 * and customer balances produce the counters, details and basket captions that
 * tst_customer_selection checks.
 */
#pragma once
// The salespeople, customers, baskets and orders the salesperson tests run against.
#include "demo_ordering.h"
#include "support/test_server.h"

#include <QDateTime>

namespace sales_fixture {

// kSales1 is the login init connects as before every test; the counters test also uses kBoss and
// kNobodysSales, and loginPath uses kBoss.
inline const TestLogin kSales1{QStringLiteral("PC-S1"), QStringLiteral("SALES1"), QStringLiteral("S1"), 1, 0, 1};
inline const TestLogin kSales2{QStringLiteral("PC-S2"), QStringLiteral("SALES2"), QStringLiteral("S2"), 1, 0, 2};
inline const TestLogin kNobodysSales{QStringLiteral("PC-S0"), QStringLiteral("SALES0"), QStringLiteral("S0"), 1, 0, 0};
inline const TestLogin kBoss{QStringLiteral("PC-B"), QStringLiteral("BOSS"), QStringLiteral("B"), 2, 0, 0};
inline const TestLogin kCustomer{QStringLiteral("PC-C"), QStringLiteral("CUST"), QStringLiteral("C"), 0, 1, 0};

// Current UTC time minus the given days, as ISO 8601 text. The time of day is kept, so days 0 is
// the present moment and days 40 is exactly forty days before it.
inline QString isoDaysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODate);
}

// Customers 1 and 2 belong to salesperson 1, 3 to salesperson 2, 4 to nobody. Baskets: 2 and 3.
// Orders: 1 received (today, 2 x 100 at 10 % discount and 20 % VAT = 180 net, 216 with VAT) and
// shipped (40 days ago), 2 received, 3 seen, 4 prepared.
inline void prepare(QSqlDatabase &db)
{
    // The demo ordering data goes in before the fixture rows.
    seedDemoOrdering(db);
    runQuery(db, QStringLiteral("INSERT INTO salespeople (id, name) VALUES (1, 'Murat Yıldırım'), (2, 'Ayşe Kaya')"));
    // Each balance is debit minus credit. For customer 1 that is 500 − 100 = 400, which the
    // details panel shows as "400,00 B" next to its payment days of 30. Customer 4's NULL
    // salesperson is what leaves kNobodysSales with no customers.
    runQuery(db, QStringLiteral(
                     "INSERT INTO customers (id, code, name, district, city, phone1, tax_number, debit, credit,"
                     " payment_days, salesperson_id) VALUES"
                     " (1, 'C.001', 'ÇUKUROVA OTO', 'Seyhan', 'ADANA', '0322 111 22 33', '1110001', 500, 100, 30, 1),"
                     " (2, 'C.002', 'Işık Yedek Parça', 'Bornova', 'İZMİR', '0232 444 55 66', '2220002', 0, 50, 15, 1),"
                     " (3, 'C.003', 'Marmara Rulman', 'Osmangazi', 'BURSA', '', '3330003', 900, 0, 30, 2),"
                     " (4, 'C.004', 'Güney Oto', 'Şahinbey', 'GAZİANTEP', '', '4440004', 0, 0, 0, NULL)"));
    runQuery(db, QStringLiteral("INSERT INTO stock_items (id, code, name, vat_rate, list_price, search_text) VALUES"
                                " (1, 'FR-100', 'Fren Balatası', 20, 100, 'fren'), (2, 'YF-200', 'Yağ Filtresi', 20, 40, 'yag')"));
    // One basket line each for customers 2 and 3. That is why salesperson 1's basket counter shows
    // 1 and a main window for customer 2 captions its basket "1=Sepet".
    runQuery(db, QStringLiteral("INSERT INTO basket_lines (customer_id, stock_id, quantity, unit_price, vat_rate) VALUES"
                                " (2, 1, 1, 100, 20), (3, 2, 2, 40, 20)"));
    struct Order {
        int id, customer, state, daysAgo;
    };
    // Each order's placed_at comes from isoDaysAgo(daysAgo), and its status from state. Delivery
    // option, cargo type and cargo company are all 1. The values bind in placeholder order.
    for (const Order &o : {Order{1, 1, 0, 0}, Order{2, 1, 5, 40}, Order{3, 2, 0, 1}, Order{4, 3, 2, 2}, Order{5, 4, 4, 3}})
        runQuery(db,
                 QStringLiteral("INSERT INTO orders (id, customer_id, delivery_option_id, cargo_type_id, cargo_company_id,"
                                " status, placed_at) VALUES (?, ?, 1, 1, 1, ?, ?)"),
                 {o.id, o.customer, o.state, isoDaysAgo(o.daysAgo)});
    // This line's total with VAT matches the 216 invoice in customer 1's statement.
    runQuery(db, QStringLiteral("INSERT INTO order_lines (order_id, stock_id, code, name, quantity, unit_price,"
                                " discount_rate, vat_rate, added_at) VALUES (1, 1, 'FR-100', 'Fren Balatası', 2, 100, 10, 20, '')"));
    // Customer 1's account: an invoice today, a collection 40 days ago.
    runQuery(db, QStringLiteral("INSERT INTO statement_entries (customer_id, booked_at, kind, document_no, debit, credit)"
                                " VALUES (1, ?, 'Satış Faturası', 'F-0001', 216, 0), (1, ?, 'Tahsilat', 'T-0009', 0, 75)"),
             {isoDaysAgo(0), isoDaysAgo(40)});
}

} // namespace sales_fixture
