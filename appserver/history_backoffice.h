#pragma once
// What the dealer's back-office system does to an account's history: moves an order through its
// states, records deliveries, posts invoices for delivered lines and books collections and
// payments. The admin verbs, the demo and the tests use these; each throws RemoteError with a
// Turkish reason on bad input, before it writes anything; a caller that makes several changes runs
// them in one transaction (the admin verbs run each in its own).
#include <QSqlDatabase>
#include <QString>

namespace backoffice {

// `at` is an ISO-8601 UTC time stamp for the booking; empty means now.
void setOrderState(QSqlDatabase &db, qint64 order, int state);
// The dealer's answer to the order (`seller` false, shown to the customer) or its internal note.
void setOrderNote(QSqlDatabase &db, qint64 order, bool seller, const QString &text);
// Delivers `quantity` of an order line; its open balance drops by as much.
void deliverLine(QSqlDatabase &db, qint64 line, double quantity);
// Invoices what was delivered of the order's lines and not invoiced yet; books the total as a debit
// on the statement. Returns the invoice's id.
qint64 postInvoice(QSqlDatabase &db, qint64 order, int dueDays, const QString &at = {});
// A collection (money received, a credit) or a payment (`payment`, money paid out, a debit).
qint64 postCollection(QSqlDatabase &db, qint32 customer, bool payment, double amount, const QString &means,
                      int dueDays, const QString &at = {});
// A movement without a document (an opening balance, a correction).
void postEntry(QSqlDatabase &db, qint32 customer, const QString &kind, double debit, double credit,
               const QString &description, const QString &at = {});

} // namespace backoffice
