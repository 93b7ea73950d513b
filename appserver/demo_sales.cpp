/*
 * Adds the salespeople's side of the demo: a second salesperson, five more dealer customers, the
 * log-ins from kSalesLogins, basket lines, and orders spread over customers and workflow states.
 * seedDemoSales runs three steps in order. The log-ins refer to salesperson 2, created by the
 * first step. The baskets and orders refer to those customers and to customers 1001–1003, which
 * are seeded earlier. Names, prices and VAT rates are copied from stock_items in SQL, so the
 * catalogue must already be loaded.
 */
#include "demo_sales.h"

#include "credentials.h"
#include "database.h"

#include <QDateTime>

namespace {

// debit and credit are the card totals. Customer 1005 has them equal, and customer 1007 has credit
// only.
struct Customer {
    int id;
    const char *code;
    const char *name;
    const char *district;
    const char *city;
    const char *phone;
    const char *taxNumber;
    const char *contact;
    double debit;
    double credit;
    int paymentDays;
    int salesperson;   // 0: assigned to nobody
};

constexpr Customer kCustomers[] = {
    {1004, "120.02.004", "Çukurova Oto Elektrik", "Seyhan", "ADANA", "0322 455 12 13", "2110045678", "Şükrü Doğan",
     15400.0, 9000.0, 45, 1},
    {1005, "120.02.005", "Boğaziçi Otomotiv San. ve Tic. A.Ş.", "Ümraniye", "İSTANBUL", "0216 540 77 00", "1870011223",
     "Özlem Işık", 62300.5, 62300.5, 60, 1},
    {1006, "120.03.006", "Marmara Yedek Parça", "Osmangazi", "BURSA", "0224 261 30 30", "6130077889", "İlker Güneş",
     7200.0, 1250.0, 30, 2},
    {1007, "120.03.007", "Kapadokya Oto Servis", "Merkez", "NEVŞEHİR", "0384 213 44 45", "6310099001", "Gökhan Ünal",
     0.0, 2500.0, 30, 2},
    {1008, "120.09.008", "Güneydoğu Oto Market", "Şahinbey", "GAZİANTEP", "0342 230 50 51", "3920066554", "Çağrı Öz",
     3300.0, 0.0, 15, 0},
};

struct Basket {
    int customer;
    int stock;
    double quantity;
};

// Customers 1002 and 1006 come from outside this array. 1002 is created by the accounts seed, so
// these inserts depend on it.
constexpr Basket kBaskets[] = {
    {1002, 3, 2}, {1002, 14, 1}, {1004, 7, 4}, {1004, 21, 1}, {1004, 35, 2}, {1006, 12, 10},
};

// Orders per customer and state, placed `daysAgo` days ago, with `lines` items from `firstStock` on.
struct Order {
    int customer;
    int state;
    int daysAgo;
    int firstStock;
    int lines;
};

constexpr Order kOrders[] = {
    {1001, 0, 1, 40, 2},  {1001, 1, 6, 44, 3},   {1001, 5, 70, 50, 2},  {1002, 0, 0, 60, 1},  {1002, 2, 9, 62, 2},
    {1002, 5, 120, 66, 4}, {1003, 3, 12, 72, 2}, {1004, 0, 2, 80, 3},  {1004, 4, 15, 85, 1},  {1004, 5, 40, 88, 2},
    {1005, 1, 4, 95, 2},   {1005, 5, 150, 99, 3}, {1006, 0, 3, 110, 2}, {1006, 3, 20, 115, 3}, {1007, 4, 8, 120, 1},
    {1007, 5, 95, 125, 2}, {1008, 2, 5, 130, 2},
};

void seedSalespeopleAndCustomers(QSqlDatabase &db)
{
    runQuery(db, QStringLiteral("INSERT INTO salespeople (id, name, mail, phone) VALUES (2, ?, ?, ?)"),
             {QStringLiteral("Ayşe Kaya"), QStringLiteral("ayse.kaya@morvatek.example"), QStringLiteral("0312 354 10 21")});
    // Customers 1001–1003 come from the accounts seed, so this update must run after it. It gives
    // them 30 payment days and 7 due-check days.
    runQuery(db, QStringLiteral("UPDATE customers SET payment_days = 30, due_check_days = 7 WHERE id IN (1001, 1002, 1003)"));
    // A salesperson of 0 is bound as a typed null int, so the column gets NULL instead of 0.
    // Country, main group and the 5 % discount are fixed in the SQL.
    for (const Customer &c : kCustomers)
        runQuery(db,
                 QStringLiteral("INSERT INTO customers (id, code, name, district, city, country, phone1, tax_office,"
                                " tax_number, contact, main_group, debit, credit, discount_rate, payment_days,"
                                " salesperson_id) VALUES (?, ?, ?, ?, ?, 'TÜRKİYE', ?, ?, ?, ?, 'BAYİ', ?, ?, 5, ?, ?)"),
                 {c.id, QString::fromUtf8(c.code), QString::fromUtf8(c.name), QString::fromUtf8(c.district),
                  QString::fromUtf8(c.city), QString::fromUtf8(c.phone), QString::fromUtf8(c.district),
                  QString::fromUtf8(c.taxNumber), QString::fromUtf8(c.contact), c.debit, c.credit, c.paymentDays,
                  c.salesperson ? QVariant(c.salesperson) : QVariant(QMetaType::fromType<int>())});
}

void seedLogins(QSqlDatabase &db)
{
    // Each user is inserted with an empty salt and hash and zero iterations. It is then looked up
    // by login name so that setUserPassword can store the real password. The mail address is the
    // lower-cased user name at a fixed domain.
    for (const demo::SalesLogin &s : demo::kSalesLogins) {
        runQuery(db,
                 QStringLiteral("INSERT INTO users (login_name, password_salt, password_hash, password_iterations,"
                                " mail, active, user_type, salesperson_id)"
                                " VALUES (?, ?, ?, 0, ?, 1, ?, ?)"),
                 {QString(s.login.user), QByteArray(""), QByteArray(""), QString(QString(s.login.user).toLower() % QStringLiteral("@morvatek.example")),
                  s.login.userType, s.salespersonId ? QVariant(s.salespersonId) : QVariant(QMetaType::fromType<int>())});
        QSqlQuery id = runQuery(db, QStringLiteral("SELECT id FROM users WHERE login_name = ?"), {QString(s.login.user)});
        id.next();
        setUserPassword(db, id.value(0).toLongLong(), QString(s.login.password));
        // The same user id links the log-in's computer identity in workstations.
        runQuery(db, QStringLiteral("INSERT INTO workstations (computer_id, user_id) VALUES (?, ?)"),
                 {QString(s.login.computerId), id.value(0)});
    }
}

void seedBasketsAndOrders(QSqlDatabase &db)
{
    // Each basket line takes the item's list price and VAT with a 5 % discount. A stock id missing
    // from the catalogue inserts nothing.
    for (const Basket &b : kBaskets)
        runQuery(db,
                 QStringLiteral("INSERT INTO basket_lines (customer_id, stock_id, quantity, unit_price, discount_rate,"
                                " vat_rate) SELECT ?, id, ?, list_price, 5, vat_rate FROM stock_items WHERE id = ?"),
                 {b.customer, b.quantity, b.stock});
    // One timestamp serves every order, so the days-ago spacing between them is exact.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Order &o : kOrders) {
        const QString placed = now.addDays(-o.daysAgo).toString(Qt::ISODate);
        QSqlQuery q = runQuery(db,
                               QStringLiteral("INSERT INTO orders (customer_id, delivery_option_id, cargo_type_id,"
                                              " cargo_company_id, status, placed_at) VALUES (?, 2, 1, 1, ?, ?) RETURNING id"),
                               {o.customer, o.state, placed});
        // If no id comes back, the order id falls back to 0.
        const qint64 order = q.next() ? q.value(0).toLongLong() : 0;
        // Takes `lines` consecutive catalogue items from firstStock upward, or fewer if the
        // catalogue ends first. The quantity 1 + id % 4 ranges from 1 to 4; stock 41, for example,
        // gets 2.
        runQuery(db,
                 QStringLiteral("INSERT INTO order_lines (order_id, stock_id, code, name, quantity, unit_price,"
                                " discount_rate, vat_rate, added_at) SELECT ?, id, code, name, 1 + id % 4, list_price, 5,"
                                " vat_rate, ? FROM stock_items WHERE id >= ? ORDER BY id LIMIT ?"),
                 {order, placed, o.firstStock, o.lines});
    }
}

} // namespace

void seedDemoSales(QSqlDatabase &db)
{
    // The order of these steps matters: salesperson 2 and the new customers must exist before the
    // log-ins, baskets and orders refer to them.
    seedSalespeopleAndCustomers(db);
    seedLogins(db);
    seedBasketsAndOrders(db);
}
