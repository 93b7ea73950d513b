/*
 * Carries out the back-office changes to orders, invoices, collections and the customer statement,
 * with plain SQL through runQuery. Each public function first validates its input and the rows it
 * refers to, refusing through refuse, and only then writes. Every money movement ends in book,
 * which adds a statement entry and moves the customer's running debit and credit with it. Invoice
 * and collection numbers are derived from the new row's id, so the row is inserted with an empty
 * number and updated right after. None of these functions opens a transaction of its own.
 */
#include "history_backoffice.h"

#include "database.h"
#include "history_sql.h"
#include "server/remote_error.h"

#include <QDateTime>
#include <cmath>

namespace backoffice {
namespace {

// Marked noreturn, so code after a refusal runs only on valid input.
[[noreturn]] void refuse(const QString &message)
{
    throw RemoteError(message, QStringLiteral("InvalidParameter"));
}

// An empty text means now. Any other text must be ISO-8601 and is converted to UTC, so a time
// given with an offset is stored as the same instant in UTC.
QString stamp(const QString &at)
{
    if (at.isEmpty())
        return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QDateTime parsed = QDateTime::fromString(at, Qt::ISODate);
    if (!parsed.isValid())
        refuse(QStringLiteral("Geçersiz tarih: %1").arg(at));
    return parsed.toUTC().toString(Qt::ISODate);
}

void requireAmount(double amount)
{
    // isfinite also rejects NaN, which a plain comparison with zero would let through.
    if (!std::isfinite(amount) || amount <= 0)
        refuse(QStringLiteral("Tutar sıfırdan büyük olmalıdır."));
}

// Also serves as the existence check for an order; callers that only need the check ignore the
// result.
qint32 customerOfOrder(QSqlDatabase &db, qint64 order)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT customer_id FROM orders WHERE id = ?"), {order});
    if (!q.next())
        refuse(QStringLiteral("Sipariş bulunamadı: %1").arg(order));
    return q.value(0).toInt();
}

void book(QSqlDatabase &db, qint32 customer, const QString &when, const QString &kind, const QString &documentNo,
          double debit, double credit, int dueDays, qint64 documentId, const QString &description)
{
    runQuery(db,
             QStringLiteral("INSERT INTO statement_entries (customer_id, booked_at, kind, document_no, debit, credit,"
                            " due_days, document_id, description) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {customer, when, kind, documentNo, debit, credit, dueDays, documentId, description});
    // The running totals on customers must move with the entry just inserted, and they are rounded
    // to cents after each booking.
    runQuery(db, QStringLiteral("UPDATE customers SET debit = ROUND(debit + ?, 2), credit = ROUND(credit + ?, 2)"
                                " WHERE id = ?"),
             {debit, credit, customer});
}

} // namespace

void setOrderState(QSqlDatabase &db, qint64 order, int state)
{
    // Both the state, which must exist in order_states, and the order are checked before the
    // update.
    if (!runQuery(db, QStringLiteral("SELECT 1 FROM order_states WHERE id = ?"), {state}).next())
        refuse(QStringLiteral("Bilinmeyen sipariş durumu: %1").arg(state));
    customerOfOrder(db, order);
    runQuery(db, QStringLiteral("UPDATE orders SET status = ? WHERE id = ?"), {state, order});
}

void setOrderNote(QSqlDatabase &db, qint64 order, bool seller, const QString &text)
{
    customerOfOrder(db, order);
    runQuery(db,
             seller ? QStringLiteral("UPDATE orders SET seller_note = ? WHERE id = ?")
                    : QStringLiteral("UPDATE orders SET taker_note = ? WHERE id = ?"),
             {text, order});
}

void deliverLine(QSqlDatabase &db, qint64 line, double quantity)
{
    if (!std::isfinite(quantity) || quantity <= 0)
        refuse(QStringLiteral("Teslim miktarı sıfırdan büyük olmalıdır."));
    // The open balance comes from the shared SQL: the set remaining value if any, else quantity
    // minus delivered, never below 0. For a line of 10 with 4 delivered and no remaining value, 6
    // are open: delivering 6 is accepted, 7 refused.
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT " MORVATEK_LINE_REMAINING("l") " FROM order_lines l"
                                              " WHERE l.id = ?"),
                           {line});
    if (!q.next())
        refuse(QStringLiteral("Sipariş satırı bulunamadı: %1").arg(line));
    if (quantity > q.value(0).toDouble())
        refuse(QStringLiteral("Teslim miktarı açık bakiyeden (%1) büyük olamaz.").arg(q.value(0).toDouble()));
    // A NULL remaining stays NULL, so the balance keeps being derived from delivered. A set
    // remaining drops by the quantity, but not below 0.
    runQuery(db,
             QStringLiteral("UPDATE order_lines SET delivered = delivered + ?,"
                            " remaining = CASE WHEN remaining IS NULL THEN NULL ELSE MAX(0, remaining - ?) END"
                            " WHERE id = ?"),
             {quantity, quantity, line});
}

// What of a line is delivered and not invoiced yet.
#define MORVATEK_TO_INVOICE                                                                               \
    "l.delivered - COALESCE((SELECT SUM(il.quantity) FROM invoice_lines il WHERE il.order_line_id = l.id), 0)"

qint64 postInvoice(QSqlDatabase &db, qint64 order, int dueDays, const QString &at)
{
    // The time stamp, the order and the presence of something to invoice are all checked before
    // the first insert.
    const QString when = stamp(at);
    const qint32 customer = customerOfOrder(db, order);
    if (!runQuery(db, QStringLiteral("SELECT 1 FROM order_lines l WHERE l.order_id = ? AND " MORVATEK_TO_INVOICE " > 0"),
                  {order})
             .next())
        refuse(QStringLiteral("Siparişte faturalanacak teslim edilmiş satır yok: %1").arg(order));
    // The salesperson is the customer's salesperson by name, or empty when there is none.
    // document_no starts empty because it is derived from the id.
    QSqlQuery inserted = runQuery(
        db,
        QStringLiteral("INSERT INTO invoices (customer_id, order_id, document_no, salesperson, due_days, issued_at)"
                       " SELECT c.id, ?, '', COALESCE(s.name, ''), ?, ? FROM customers c"
                       " LEFT JOIN salespeople s ON s.id = c.salesperson_id WHERE c.id = ? RETURNING id"),
        {order, dueDays, when, customer});
    inserted.next();
    const qint64 invoice = inserted.value(0).toLongLong();
    // finish tells the driver no more rows will be read before further statements run.
    inserted.finish();
    // Id 42 gives FTR000042 and waybill IRS000042; the width of 6 is a minimum, so larger ids grow
    // longer.
    const QString documentNo = QStringLiteral("FTR%1").arg(invoice, 6, 10, QLatin1Char('0'));
    runQuery(db, QStringLiteral("UPDATE invoices SET document_no = ?, waybill_no = ? WHERE id = ?"),
             {documentNo, QStringLiteral("IRS%1").arg(invoice, 6, 10, QLatin1Char('0')), invoice});
    // Each line with something delivered and not yet invoiced gets one invoice line for exactly
    // that quantity, so a later invoice of the same order picks up only later deliveries.
    runQuery(db,
             QStringLiteral("INSERT INTO invoice_lines (invoice_id, order_line_id, stock_id, code, name, quantity,"
                            " unit_price, discount_rate, vat_rate) SELECT ?, l.id, l.stock_id, l.code, l.name, "
                            MORVATEK_TO_INVOICE ", l.unit_price, l.discount_rate, l.vat_rate FROM order_lines l"
                            " WHERE l.order_id = ? AND " MORVATEK_TO_INVOICE " > 0 ORDER BY l.id"),
             {invoice, order});
    // The total is net plus VAT by rate. Take one line of 3 at 10.00 with a 10% discount and 20%
    // VAT: the net price is 9.00 and the net 27.00. The VAT is ROUND(27 x 1.2, 2) - 27 = 5.40, so
    // the total is 32.40.
    QSqlQuery total = runQuery(
        db,
        QStringLiteral("SELECT ROUND(net + vat, 2) FROM (" MORVATEK_TOTALS_BY_RATE(
            "SELECT il.invoice_id AS owner, il.vat_rate, " MORVATEK_LINE_GROSS("il") " AS gross, "
            MORVATEK_LINE_NET("il") " AS net FROM invoice_lines il WHERE il.invoice_id = ?") ") AS totals"),
        {invoice});
    total.next();
    // An invoice is a debit on the statement, carrying the invoice's due days and id.
    book(db, customer, when, QStringLiteral("Satış Faturası"), documentNo, total.value(0).toDouble(), 0, dueDays,
         invoice, QStringLiteral("%1 nolu sipariş").arg(order));
    return invoice;
}

#undef MORVATEK_TO_INVOICE

qint64 postCollection(QSqlDatabase &db, qint32 customer, bool payment, double amount, const QString &means,
                      int dueDays, const QString &at)
{
    requireAmount(amount);
    const QString when = stamp(at);
    const QString kind = payment ? QStringLiteral("Tediye") : QStringLiteral("Tahsilat");
    // The customer must exist; the amount and time were checked before.
    if (!runQuery(db, QStringLiteral("SELECT 1 FROM customers WHERE id = ?"), {customer}).next())
        refuse(QStringLiteral("Cari hesap bulunamadı: %1").arg(customer));
    QSqlQuery inserted = runQuery(db,
                                  QStringLiteral("INSERT INTO collections (customer_id, kind, document_no,"
                                                 " received_at) VALUES (?, ?, '', ?) RETURNING id"),
                                  {customer, kind, when});
    inserted.next();
    const qint64 id = inserted.value(0).toLongLong();
    inserted.finish();
    // Payments are numbered TDY and collections THS, from the collection's id: id 7 gives
    // THS000007.
    const QString documentNo = (payment ? QStringLiteral("TDY%1") : QStringLiteral("THS%1"))
                                   .arg(id, 6, 10, QLatin1Char('0'));
    runQuery(db, QStringLiteral("UPDATE collections SET document_no = ? WHERE id = ?"), {documentNo, id});
    // The due date is the booking time plus dueDays, kept as a date only.
    const QString due = QDateTime::fromString(when, Qt::ISODate).addDays(dueDays).date().toString(Qt::ISODate);
    runQuery(db,
             QStringLiteral("INSERT INTO collection_items (collection_id, means, amount, due_date, description)"
                            " VALUES (?, ?, ?, ?, ?)"),
             {id, means, amount, due, QString(kind % u' ' % means)});
    // A payment is booked as a debit and a collection as a credit, with the means as description.
    book(db, customer, when, kind, documentNo, payment ? amount : 0, payment ? 0 : amount, dueDays, id, means);
    return id;
}

void postEntry(QSqlDatabase &db, qint32 customer, const QString &kind, double debit, double credit,
               const QString &description, const QString &at)
{
    // Negative or non-finite amounts are refused, while both zero is accepted. The entry gets no
    // document number, document id or due days.
    if (!std::isfinite(debit) || !std::isfinite(credit) || debit < 0 || credit < 0)
        refuse(QStringLiteral("Borç ve alacak negatif olamaz."));
    book(db, customer, stamp(at), kind, QString(), debit, credit, 0, 0, description);
}

} // namespace backoffice
