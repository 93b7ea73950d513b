/*
 * Builds the customer lists a caller may see and the counts shown beside them. customerScope turns
 * the caller into a SQL condition with its bound values. customerTable joins that condition with a
 * list-specific one onto a single customer query and converts the rows with fixed column types,
 * optionally filtering rows in C++. searchCustomers, customersInList, customersWithBasket and
 * ordersPerState all pass through the same scope, so each list and count is limited to the
 * caller's customers.
 */
#include "sales_customers.h"

#include "database.h"
#include "order_states.h"
#include "search_text.h"
#include "server/remote_error.h"
#include "sql_table.h"

#include <QSqlRecord>
#include <QStringList>

#include <algorithm>

namespace {

// The selection window's customer table, column by column in the grid's order. Balances travel as
// an amount with its side: B when the customer owes, A when the dealer does.
const QString kCustomerSelect = QStringLiteral(
    "SELECT c.id AS CARINO, c.code AS CARIKOD, c.name AS CARIADI, COALESCE(s.name, '') AS SATICISI,"
    " ABS(c.debit - c.credit) AS TLBAKIYE,"
    " CASE WHEN c.debit - c.credit > 0.004 THEN 'B' WHEN c.debit - c.credit < -0.004 THEN 'A' ELSE '' END AS DURUM,"
    " c.special_code AS OZELKOD, '' AS KOD1, '' AS KOD2, '' AS KOD3, '' AS KOD4, '' AS KOD5,"
    " c.phone1 AS TEL1, c.phone2 AS TEL2, c.district AS ILCE, c.city AS IL, c.gsm AS GSM,"
    " COALESCE(b.lines, 0) AS SEPET, c.contact AS YETKILI, c.discount_rate AS INDIRIM, c.payment_days AS VADE,"
    " c.due_check_days AS VADEKONTROLGUN, c.due_check_months AS VADEKONTROLAY,"
    " c.tax_office AS VERGIDAIRESI, c.tax_number AS VERGINO, c.address1 AS ADRES1, c.address2 AS ADRES2,"
    " c.main_group AS ANAGRUP, c.sub_group AS ALTGRUP, c.fax1 AS FAX1, c.fax2 AS FAX2, c.mail AS EMAIL,"
    " COALESCE(o.received, 0) AS ALINDI, COALESCE(o.approved, 0) AS ONAYLANDI, COALESCE(o.seen, 0) AS GORULDU,"
    " COALESCE(o.prepared, 0) AS HAZIRLANDI, COALESCE(o.partly, 0) AS PARCALIHAZIRLANDI"
    " FROM customers c"
    " LEFT JOIN salespeople s ON s.id = c.salesperson_id"
    " LEFT JOIN (SELECT customer_id, COUNT(*) AS lines FROM basket_lines GROUP BY customer_id) b"
    "   ON b.customer_id = c.id"
    " LEFT JOIN (SELECT customer_id, COUNT(*) FILTER (WHERE status = 0) AS received,"
    "   COUNT(*) FILTER (WHERE status = 1) AS approved, COUNT(*) FILTER (WHERE status = 2) AS seen,"
    "   COUNT(*) FILTER (WHERE status = 3) AS partly, COUNT(*) FILTER (WHERE status = 4) AS prepared"
    "   FROM orders GROUP BY customer_id) o ON o.customer_id = c.id");

// Built once on first use; only these columns get an Int or Double hint.
const ColumnTypeHints &customerTypes()
{
    static const ColumnTypeHints hints = [] {
        ColumnTypeHints h;
        for (const char *name : {"CARINO", "SEPET", "VADE", "VADEKONTROLGUN", "VADEKONTROLAY", "ALINDI", "ONAYLANDI",
                                 "GORULDU", "HAZIRLANDI", "PARCALIHAZIRLANDI"})
            h.insert(QLatin1String(name), ColumnType::Int);
        h.insert(QStringLiteral("TLBAKIYE"), ColumnType::Double);
        h.insert(QStringLiteral("INDIRIM"), ColumnType::Double);
        return h;
    }();
    return hints;
}

// Both conditions are parenthesized so that an OR inside one cannot loosen the other. The scope's
// values come first because its placeholders come first in the text. Ordering by id after code
// keeps rows with equal codes in a fixed order.
std::unique_ptr<MemTable> customerTable(CallContext &ctx, const QString &condition, const QVariantList &values,
                                        const RowFilter &keep = {})
{
    const CustomerScope scope = customerScope(ctx);
    QSqlQuery q = runQuery(ctx.db,
                           kCustomerSelect % QStringLiteral(" WHERE (") % scope.where % QStringLiteral(") AND (")
                               % condition % QStringLiteral(") ORDER BY c.code, c.id"),
                           scope.values + values);
    return tableFromQuery(q, customerTypes(), keep);
}

// The searchable texts of a customer row, folded; phone numbers also without their blanks.
QString haystack(const QSqlQuery &q, const QList<int> &columns)
{
    QStringList parts;
    for (int col : columns) {
        const QString value = q.value(col).toString();
        parts << value;
        // A phone "0532 111 22 33" is also added as "05321112233", so a number typed without
        // blanks still matches.
        if (value.contains(u' '))
            parts << QString(value).remove(u' ');
    }
    return searchKey(parts.join(u'\n'));
}

} // namespace

QString order_state::name(int state)
{
    static const char *const names[Count] = {"Alındı", "Onaylandı", "Görüldü", "Parçalı Hazırlandı", "Hazırlandı",
                                             "Sevk Edildi"};
    // A state outside the table is shown as its number, so 9 gives "9".
    return state >= 0 && state < Count ? QString::fromUtf8(names[state]) : QString::number(state);
}

CustomerScope customerScope(const CallContext &ctx)
{
    const Caller &who = ctx.caller();
    // userType 2 sees every customer, 1 only those of its salesperson record, and any other value
    // only its own customer record.
    switch (who.userType) {
    case 2:
        return {QStringLiteral("1 = 1"), {}};
    case 1:
        // A salesperson with no salesperson record has no customers.
        return {QStringLiteral("c.salesperson_id = ?"), {who.salespersonId ? who.salespersonId : -1}};
    default:
        // A caller with no customer id is bound to -1 instead of 0.
        return {QStringLiteral("c.id = ?"), {who.customerId ? who.customerId : -1}};
    }
}

std::unique_ptr<MemTable> searchCustomers(CallContext &ctx, const QString &text)
{
    // The text is folded the same way as each row's haystack and then split into words; a row is
    // kept only when it contains every word.
    const QStringList words = searchKey(text).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return customerTable(ctx, QStringLiteral("1 = 1"), {});
    // Column positions are looked up on the first row and reused. The filter runs on every scoped
    // row, since matching happens here and not in SQL.
    QList<int> columns;
    return customerTable(ctx, QStringLiteral("1 = 1"), {}, [&](const QSqlQuery &q) {
        if (columns.isEmpty()) {
            const QSqlRecord record = q.record();
            for (const char *name : {"CARIKOD", "CARIADI", "ILCE", "IL", "TEL1", "TEL2", "GSM", "VERGINO"})
                columns << record.indexOf(QLatin1String(name));
        }
        const QString text = haystack(q, columns);
        return std::all_of(words.cbegin(), words.cend(), [&](const QString &w) { return text.contains(w); });
    });
}

std::unique_ptr<MemTable> customersInList(CallContext &ctx, int listCode)
{
    // List 1 holds customers with basket lines. Customers without any have a NULL count there and
    // drop out. Lists 2 to 7 hold customers with an order in state listCode - 2, so list 2 is
    // state 0 and list 7 is state 5.
    if (listCode == 1)
        return customerTable(ctx, QStringLiteral("b.lines > 0"), {});
    if (listCode < 2 || listCode > 7)
        throw RemoteError(QStringLiteral("Geçersiz liste numarası: %1.").arg(listCode),
                          QStringLiteral("InvalidParameter"));
    return customerTable(ctx, QStringLiteral("EXISTS (SELECT 1 FROM orders x WHERE x.customer_id = c.id AND x.status = ?)"),
                         {listCode - 2});
}

int customersWithBasket(CallContext &ctx)
{
    const CustomerScope scope = customerScope(ctx);
    // EXISTS counts each customer once, however many basket lines it has.
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT COUNT(*) FROM customers c WHERE (") % scope.where
                               % QStringLiteral(") AND EXISTS (SELECT 1 FROM basket_lines b WHERE b.customer_id = c.id)"),
                           scope.values);
    return q.next() ? q.value(0).toInt() : 0;
}

std::array<int, 6> ordersPerState(CallContext &ctx)
{
    const CustomerScope scope = customerScope(ctx);
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT o.status, COUNT(*) FROM orders o JOIN customers c ON c.id = o.customer_id"
                                          " WHERE (") % scope.where % QStringLiteral(") GROUP BY o.status"),
                           scope.values);
    // States with no orders stay zero; statuses outside 0 to Count - 1 are ignored.
    std::array<int, 6> counts{};
    while (q.next()) {
        const int state = q.value(0).toInt();
        if (state >= 0 && state < order_state::Count)
            counts[std::size_t(state)] = q.value(1).toInt();
    }
    return counts;
}
