/*
 * Builds months of account history for customer 1001: a carried-over opening balance, orders from
 * a fixed table with notes and partly delivered lines, invoices for the delivered orders, and
 * collections at set points so that the statement balance swings both ways. seedDemoHistory drives
 * it. It finds the customer's first active user and books the carry-over from the customer card.
 * It then adds each order through addOrder, which inserts the order and its lines and hands
 * delivered amounts to the backoffice module. Invoices and collections are posted in the order of
 * the table, so each one sees the entries booked before it.
 */
#include "demo_history.h"

#include "database.h"
#include "history_backoffice.h"

#include <QDateTime>
#include <cmath>

namespace {

constexpr qint32 kCustomer = 1001;

// One order line: a stock id, the ordered and delivered quantities, and an optional VAT override.
// A slot written as {} has stock 0 and is skipped.
struct DemoLine {
    qint64 stock;
    double quantity;
    double delivered;
    double vatRate;   // 0: the item's own rate
};

struct DemoOrder {
    int daysAgo;
    int state;
    const char *message;
    const char *takerNote;
    const char *sellerNote;
    int invoiceDueDays;   // < 0: nothing invoiced
    // Four slots per order; unused slots stay zero-initialised.
    DemoLine lines[4];
};

// From the oldest; every state appears, lines are partly delivered, one line has another VAT rate.
constexpr DemoOrder kOrders[] = {
    {160, 6, "Haftaya kadar lazım.", "Siparişiniz tamamlandı.", "", 30,
     {{3, 4, 4, 0}, {8, 10, 10, 0}, {15, 2, 2, 0}, {}}},
    {90, 5, "Kargo ile gönderin lütfen.", "Eksik kalan parçalar tedarik ediliyor.",
     "Müşteri vadeyi uzatmak istedi, onay verilmedi.", 60,
     {{21, 6, 6, 0}, {27, 12, 8, 0}, {33, 1, 1, 10}, {40, 5, 5, 0}}},
    {45, 3, "Acil.\r\nServiste bekleyen araç var.", "2 kalem hazırlandı, kalanlar yolda.", "Öncelikli müşteri.", 45,
     {{52, 3, 2, 0}, {57, 8, 0, 0}, {64, 2, 2, 0}, {}}},
    {20, 1, "", "Siparişiniz onaylandı, bu hafta sevk edilecek.", "", -1,
     {{71, 4, 0, 0}, {78, 1, 0, 0}, {}, {}}},
    {6, 2, "Fiyat teklifi ile birlikte gönderin.", "", "", -1, {{85, 20, 0, 0}, {92, 2, 0, 0}, {}, {}}},
    {2, 0, "Yeni sipariş.", "", "", -1, {{99, 5, 0, 0}, {12, 3, 0, 0}, {18, 1, 0, 0}, {}}},
};

// Returns the date `days` back from now in UTC, with the time set to hour:15, as an ISO string.
// For example, daysAgo(3, 14) gives the date three days ago at 14:15. Fixing the time keeps seeded
// timestamps on the same clock whenever the seed runs.
QString daysAgo(int days, int hour = 10)
{
    QDateTime at = QDateTime::currentDateTimeUtc().addDays(-days);
    at.setTime(QTime(hour, 15));
    return at.toString(Qt::ISODate);
}

qint64 addOrder(QSqlDatabase &db, const DemoOrder &o, const QVariant &user)
{
    const QString placed = daysAgo(o.daysAgo);
    // The delivery option, cargo type and cargo company are fixed at 2, 1 and 1, so those rows
    // must already exist when this runs.
    QSqlQuery q = runQuery(db,
                           QStringLiteral("INSERT INTO orders (customer_id, user_id, delivery_option_id, cargo_type_id,"
                                          " cargo_company_id, message, status, placed_at, taker_note, seller_note)"
                                          " VALUES (?, ?, 2, 1, 1, ?, ?, ?, ?, ?) RETURNING id"),
                           {kCustomer, user, QString::fromUtf8(o.message), o.state, placed,
                            QString::fromUtf8(o.takerNote), QString::fromUtf8(o.sellerNote)});
    q.next();
    const qint64 order = q.value(0).toLongLong();
    q.finish();
    for (const DemoLine &l : o.lines) {
        if (l.stock == 0)
            continue;
        // Code, name and list price come from the stock item, and the discount comes from the
        // customer card. The VAT value is bound twice because each ? takes its own value: vatRate
        // 10 stores 10, while 0 falls back to the item's rate.
        QSqlQuery line = runQuery(
            db,
            QStringLiteral("INSERT INTO order_lines (order_id, stock_id, code, name, quantity, unit_price,"
                           " discount_rate, vat_rate, user_id, added_at)"
                           " SELECT ?, s.id, s.code, s.name, ?, s.list_price, c.discount_rate,"
                           " CASE WHEN ? > 0 THEN ? ELSE s.vat_rate END, ?, ? FROM stock_items s, customers c"
                           " WHERE s.id = ? AND c.id = ? RETURNING id"),
            {order, l.quantity, l.vatRate, l.vatRate, user, placed, l.stock, kCustomer});
        if (!line.next())
            continue;   // a small catalogue may not have the item
        const qint64 id = line.value(0).toLongLong();
        line.finish();
        // Only lines with something delivered go to deliverLine, with the new line's id. In the
        // 45-day order, {52, 3, 2} delivers 2 of 3, while {57, 8, 0} stays fully open.
        if (l.delivered > 0)
            backoffice::deliverLine(db, id, l.delivered);
    }
    return order;
}

} // namespace

void seedDemoHistory(QSqlDatabase &db)
{
    // The customer's active user with the lowest id becomes every order's user_id. When there is
    // none, a null QVariant is bound instead.
    QSqlQuery user = runQuery(db, QStringLiteral("SELECT id FROM users WHERE customer_id = ? AND active = 1"
                                                 " ORDER BY id LIMIT 1"),
                              {kCustomer});
    const QVariant userId = user.next() ? user.value(0) : QVariant();
    user.finish();
    // The balance carried over from before the server is the customer card's debit and credit.
    QSqlQuery card = runQuery(db, QStringLiteral("SELECT debit, credit FROM customers WHERE id = ?"), {kCustomer});
    // Without the customer card there is nothing to carry over, and the whole history is skipped.
    if (!card.next())
        return;
    // The carry-over is dated 180 days back, before every order and collection. It takes the
    // card's debit and credit as they stand.
    runQuery(db,
             QStringLiteral("INSERT INTO statement_entries (customer_id, booked_at, kind, document_no, debit, credit,"
                            " description) VALUES (?, ?, 'Devir', 'DVR2026', ?, ?, 'Önceki dönemden devir')"),
             {kCustomer, daysAgo(180), card.value(0), card.value(1)});
    card.finish();
    // Balance 17,250.75; the cheque takes it below zero, the first invoice back above.
    backoffice::postCollection(db, kCustomer, false, 20000, QStringLiteral("Çek"), 90, daysAgo(170));
    for (const DemoOrder &o : kOrders) {
        const qint64 order = addOrder(db, o, userId);
        // An order counts as delivered when any of its lines has delivered > 0, so invoices only
        // cover goods that left. With the table as written, the orders of 160, 90 and 45 days ago
        // are the ones invoiced.
        const bool delivered =
            runQuery(db, QStringLiteral("SELECT 1 FROM order_lines WHERE order_id = ? AND delivered > 0"), {order}).next();
        if (o.invoiceDueDays >= 0 && delivered)
            backoffice::postInvoice(db, order, o.invoiceDueDays, daysAgo(o.daysAgo - 2, 14));
        // Collections are tied to particular orders through their daysAgo values, which are unique
        // in kOrders. Changing 90 or 45 in the table drops the matching collection.
        if (o.daysAgo == 90)
            backoffice::postCollection(db, kCustomer, true, 750, QStringLiteral("Havale"), 0, daysAgo(80));
        if (o.daysAgo == 45) {
            // Most of what is owed by then is paid, so the older invoices are settled.
            QSqlQuery owed = runQuery(db, QStringLiteral("SELECT SUM(debit - credit) FROM statement_entries"
                                                         " WHERE customer_id = ?"),
                                      {kCustomer});
            const double balance = owed.next() ? owed.value(0).toDouble() : 0;
            owed.finish();
            // Ninety per cent of the balance is collected, rounded to whole units. For example, a
            // balance of 12,345.60 gives 11,111.
            if (balance > 1000)
                backoffice::postCollection(db, kCustomer, false, std::round(balance * 0.9), QStringLiteral("Havale"), 0,
                                           daysAgo(30));
        }
    }
    // This is posted last, but its booking date ten days back falls between the orders placed 20
    // and 6 days ago.
    backoffice::postCollection(db, kCustomer, false, 3000, QStringLiteral("Kredi Kartı"), 0, daysAgo(10));
}
