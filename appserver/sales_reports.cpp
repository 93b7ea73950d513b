/*
 * Builds the PDF reports behind makeReport. It checks the two day counts, picks a report by its
 * number, gathers rows with SQL and hands a ReportDocument to renderPdf. Coverage combines the
 * request with the caller's customer scope into a SQL condition and a heading label. orders()
 * turns order lines into per-order net and VAT-inclusive amounts, which the customer summary and
 * the monthly sales both use. Amounts are rounded to cents at each step and shown with the Turkish
 * money pattern, so every total adds figures that are already rounded.
 */
#include "sales_reports.h"

#include "database.h"
#include "order_states.h"
#include "pdf_report.h"
#include "sales_customers.h"
#include "server/remote_error.h"
#include "sql_table.h"
#include "table/memtable.h"
#include "money/number_format.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <cmath>

namespace {

const QString kInvalidParameter = QStringLiteral("InvalidParameter");
const QString kMoney = QStringLiteral("#,###,##0.00");

// Formats with the grouped two-decimal pattern in the Turkish locale, whatever the server's own
// locale is.
QString money(double value)
{
    return numfmt::formatPattern(value, kMoney, QLocale(QLocale::Turkish, QLocale::Turkey));
}

// Converts a day count, as MemTable stores dates, into a calendar date and drops any time of day.
QDate dateOf(double days)
{
    return MemTable::dateTimeFromDays(days).date();
}

QString shown(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// A balance with its side: B when the customer owes, A when the dealer does.
QString balanceText(double balance)
{
    // Rounding first makes a balance such as -0.004 count as zero, so it gets no side letter; -250
    // is shown as the amount 250 followed by A.
    const double rounded = numfmt::round2(balance);
    if (rounded == 0)
        return money(0);
    return money(std::abs(rounded)) + (rounded > 0 ? QStringLiteral(" B") : QStringLiteral(" A"));
}

// Which customers a report covers, as a condition on customers c.
struct Coverage {
    QString where;
    QVariantList values;
    QString label;
};

// A positive customer id alone decides the coverage, with an empty label. Otherwise the caller's
// scope is the base condition, and only a label or, for type 2, a salesperson filter is added.
Coverage coverage(CallContext &ctx, const ReportRequest &r)
{
    if (r.customer > 0)
        return {QStringLiteral("c.id = ?"), {r.customer}, {}};
    CustomerScope scope = customerScope(ctx);
    const QString name = r.salesperson.trimmed();
    // A type 2 caller may narrow the report to one salesperson by name; an empty name or a single
    // dot keeps every customer in scope, under the all-salespeople label.
    if (ctx.caller().userType == 2 && !name.isEmpty() && name != QLatin1String(".")) {
        scope.where += QStringLiteral(" AND c.salesperson_id IN (SELECT id FROM salespeople WHERE name = ?)");
        scope.values << name;
        return {scope.where, scope.values, name};
    }
    if (ctx.caller().userType == 1) {
        // A type 1 caller's label is their own salesperson name, and it stays empty when no
        // salespeople row has that id.
        QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT name FROM salespeople WHERE id = ?"),
                               {ctx.caller().salespersonId});
        return {scope.where, scope.values, q.next() ? q.value(0).toString() : QString()};
    }
    return {scope.where, scope.values, QStringLiteral("Tüm satış temsilcileri")};
}

// One order with its line count and amounts as close() leaves them; net and total stay zero for an
// order without lines.
struct OrderSum {
    qint64 id = 0;
    QDate date;
    int state = 0;
    QString customer;
    int lines = 0;
    double net = 0;
    double total = 0;   // with VAT
};

// Orders of the covered customers placed between the two days (inclusive), with their amounts:
// each line's net rounded to cents, VAT per rate on the rate's net, as the basket computes them.
QList<OrderSum> orders(CallContext &ctx, const Coverage &cover, double from, double to, bool openOnly)
{
    // The order's local placing time as a day count, used both as the selected date and in the
    // range condition, so both see the same day.
    const QString placed = dayCountSql(QStringLiteral("datetime(o.placed_at, 'localtime')"));
    QString sql = QStringLiteral("SELECT o.id, ") % placed
                  % QStringLiteral(", o.status, c.name, l.quantity, l.unit_price, l.discount_rate, l.vat_rate"
                                   " FROM orders o JOIN customers c ON c.id = o.customer_id"
                                   " LEFT JOIN order_lines l ON l.order_id = o.id WHERE (")
                  % cover.where % QStringLiteral(")");
    QVariantList values = cover.values;
    // Open orders ignore the dates entirely, which is why callers pass zeros in that mode.
    if (openOnly) {
        sql += QStringLiteral(" AND o.status < ?");   // not yet shipped (nor closed or cancelled)
        values << order_state::Shipped;
    } else {
        // The range covers whole days: from 45000.7 to 45010.2 selects day counts from 45000 up
        // to, but not including, 45011, so all of the last day is included.
        sql += QStringLiteral(" AND ") % placed % QStringLiteral(" >= ? AND ") % placed % QStringLiteral(" < ?");
        values << std::floor(from) << std::floor(to) + 1;
    }
    // Ordering by id after placed_at keeps the lines of one order together, which the grouping
    // loop below relies on.
    QSqlQuery q = runQuery(ctx.db, sql % QStringLiteral(" ORDER BY o.placed_at, o.id, l.id"), values);
    QList<OrderSum> out;
    QMap<double, double> netPerRate;
    // Folds the per-rate nets gathered for the current last order into its totals: each rate's net
    // is rounded, then VAT is added on that rounded net, e.g. 25.50 at rate 18 gives 30.09.
    const auto close = [&] {
        if (out.isEmpty())
            return;
        OrderSum &o = out.last();
        for (auto it = netPerRate.cbegin(); it != netPerRate.cend(); ++it) {
            const double net = numfmt::round2(it.value());
            o.net += net;
            o.total += numfmt::round2(net * (1 + it.key() / 100));
        }
        o.net = numfmt::round2(o.net);
        o.total = numfmt::round2(o.total);
        netPerRate.clear();
    };
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // A new order id starts a new entry; the previous order is closed first so its VAT groups
        // do not mix with this order's.
        if (out.isEmpty() || out.last().id != id) {
            close();
            out.append({id, dateOf(q.value(1).toDouble()), q.value(2).toInt(), q.value(3).toString(), 0, 0, 0});
        }
        // The LEFT JOIN yields one row with null line columns for an order without lines; such an
        // order is kept with zero lines and zero amounts.
        if (q.value(4).isNull())
            continue;
        // Example: unit price 10.00 with discount 15 gives a net price of 8.50, and quantity 3
        // then adds 25.50 to the group of its VAT rate.
        const double netPrice = numfmt::round2(q.value(5).toDouble() * (100 - q.value(6).toDouble()) / 100);
        netPerRate[q.value(7).toDouble()] += numfmt::round2(q.value(4).toDouble() * netPrice);
        ++out.last().lines;
    }
    // The loop closes an order only when the next one starts, so the last order is closed here.
    close();
    return out;
}

// The subject line comes first when given, and the date range only when from is valid; the time
// the report was made is always added.
QStringList heading(const QString &who, const QDate &from, const QDate &to)
{
    QStringList lines;
    if (!who.isEmpty())
        lines << who;
    if (from.isValid())
        lines << QStringLiteral("Tarih aralığı: %1 – %2").arg(shown(from), shown(to));
    lines << QStringLiteral("Rapor tarihi: %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    return lines;
}

// The account's movements (invoices, collections, payments) booked between the two dates.
ReportTable movements(CallContext &ctx, qint32 customer, const QDate &from, const QDate &to)
{
    ReportTable t;
    t.caption = QStringLiteral("Hesap Hareketleri");
    t.headers = {QStringLiteral("Tarih"), QStringLiteral("İşlem"), QStringLiteral("Belge No"), QStringLiteral("Borç"),
                 QStringLiteral("Alacak")};
    t.numeric = {false, false, false, true, true};
    t.emptyText = QStringLiteral("Bu tarihler arasında hesap hareketi yok.");
    // booked_at is compared as ISO text, and the exclusive upper bound is the day after to, so
    // entries at any time on the last day are included.
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT booked_at, kind, document_no, debit, credit FROM statement_entries"
                                          " WHERE customer_id = ? AND booked_at >= ? AND booked_at < ?"
                                          " ORDER BY booked_at, id"),
                           {customer, from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)});
    double debit = 0, credit = 0;
    while (q.next()) {
        // Only the first ten characters, the ISO date, are parsed; the time of day is not shown.
        const QDate day = QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
        t.rows << QStringList{shown(day), q.value(1).toString(), q.value(2).toString(), money(q.value(3).toDouble()),
                              money(q.value(4).toDouble())};
        // The running sums are rounded after each addition so they match the sum of the shown cent
        // amounts.
        debit = numfmt::round2(debit + q.value(3).toDouble());
        credit = numfmt::round2(credit + q.value(4).toDouble());
    }
    // An empty table gets no totals row.
    if (!t.rows.isEmpty())
        t.totals = {QStringLiteral("Toplam"), {}, {}, money(debit), money(credit)};
    return t;
}

ReportDocument customerSummary(CallContext &ctx, const ReportRequest &r)
{
    QSqlQuery c = runQuery(ctx.db,
                           QStringLiteral("SELECT c.code, c.name, COALESCE(s.name, ''), c.debit, c.credit, c.payment_days"
                                          " FROM customers c LEFT JOIN salespeople s ON s.id = c.salesperson_id"
                                          " WHERE c.id = ?"),
                           {r.customer});
    // An unknown customer id ends the report with an InvalidParameter error.
    if (!c.next())
        throw RemoteError(QStringLiteral("Cari hesap bulunamadı."), kInvalidParameter);
    QDate to = dateOf(r.to);
    QDate from = dateOf(r.from);
    // A single-day request covers its month up to that day: to 15.03 gives from 01.03.
    if (from == to)
        from = QDate(to.year(), to.month(), 1);
    const Coverage cover{QStringLiteral("c.id = ?"), {r.customer}, {}};

    ReportDocument doc;
    doc.title = QStringLiteral("Cari Özeti");
    doc.headingLines = heading(QStringLiteral("Cari: %1 — %2").arg(c.value(0).toString(), c.value(1).toString()),
                               from, to);
    // Inserted at index 1, after the customer line that heading() puts first, since that line is
    // never empty here.
    doc.headingLines.insert(1, QStringLiteral("Satış temsilcisi: %1").arg(c.value(2).toString()));

    ReportTable account;
    account.caption = QStringLiteral("Hesap Durumu");
    account.headers = {QStringLiteral("Borç"), QStringLiteral("Alacak"), QStringLiteral("Bakiye"),
                       QStringLiteral("Vade (Gün)")};
    account.numeric = {true, true, true, true};
    account.rows = {{money(c.value(3).toDouble()), money(c.value(4).toDouble()),
                     balanceText(c.value(3).toDouble() - c.value(4).toDouble()), c.value(5).toString()}};
    doc.tables << account;
    doc.tables << movements(ctx, r.customer, from, to);

    ReportTable placed;
    placed.caption = QStringLiteral("Siparişler");
    placed.headers = {QStringLiteral("Sipariş No"), QStringLiteral("Tarih"), QStringLiteral("Durum"),
                      QStringLiteral("Satır"), QStringLiteral("Net Tutar"), QStringLiteral("KDV Dahil")};
    placed.numeric = {true, false, false, true, true, true};
    placed.emptyText = QStringLiteral("Bu tarihler arasında sipariş yok.");
    double net = 0, total = 0;
    // The start is recomputed from the local from, which may have moved to the first of the month,
    // while the end stays the requested day count.
    for (const OrderSum &o : orders(ctx, cover, std::floor(MemTable::daysFromDateTime(from.startOfDay())), r.to, false)) {
        placed.rows << QStringList{QString::number(o.id), shown(o.date), order_state::name(o.state),
                                   QString::number(o.lines), money(o.net), money(o.total)};
        net += o.net;
        total += o.total;
    }
    if (!placed.rows.isEmpty())
        placed.totals = {QStringLiteral("Toplam"), {}, {}, {}, money(numfmt::round2(net)), money(numfmt::round2(total))};
    doc.tables << placed;

    ReportTable open;
    open.caption = QStringLiteral("Açık Siparişler");
    open.headers = {QStringLiteral("Sipariş No"), QStringLiteral("Tarih"), QStringLiteral("Durum"),
                    QStringLiteral("Satır"), QStringLiteral("Net Tutar"), QStringLiteral("KDV Dahil")};
    open.numeric = placed.numeric;
    open.emptyText = QStringLiteral("Açık sipariş yok.");
    net = total = 0;
    // Open orders are those not yet shipped, whatever their dates; the two zeros are ignored in
    // this mode.
    for (const OrderSum &o : orders(ctx, cover, 0, 0, true)) {
        open.rows << QStringList{QString::number(o.id), shown(o.date), order_state::name(o.state),
                                 QString::number(o.lines), money(o.net), money(o.total)};
        net += o.net;
        total += o.total;
    }
    if (!open.rows.isEmpty())
        open.totals = {QStringLiteral("Toplam"), {}, {}, {}, money(numfmt::round2(net)), money(numfmt::round2(total))};
    doc.tables << open;
    return doc;
}

ReportDocument salesPerMonth(CallContext &ctx, const ReportRequest &r)
{
    const QDate from = dateOf(r.from);
    const QDate to = dateOf(r.to);
    // A reversed range is refused; equal dates are allowed and give a single month.
    if (to < from)
        throw RemoteError(QStringLiteral("İkinci tarih birinci tarihten önce olamaz."), kInvalidParameter);
    const Coverage cover = coverage(ctx, r);
    QString who = cover.label.isEmpty() ? QString() : QStringLiteral("Satış temsilcisi: ") + cover.label;
    // A named customer replaces the salesperson line in the heading with the customer's code and
    // name.
    if (r.customer > 0) {
        QSqlQuery c = runQuery(ctx.db, QStringLiteral("SELECT code, name FROM customers WHERE id = ?"), {r.customer});
        if (!c.next())
            throw RemoteError(QStringLiteral("Cari hesap bulunamadı."), kInvalidParameter);
        who = QStringLiteral("Cari: %1 — %2").arg(c.value(0).toString(), c.value(1).toString());
    }
    ReportDocument doc;
    doc.title = QStringLiteral("Cari Alış Satış Tablosu");
    doc.headingLines = heading(who, from, to);

    struct Month {
        int orders = 0;
        double net = 0;
        double total = 0;
    };
    QMap<QDate, Month> months;
    // Every month from the first of from's month through to gets a row, so months without orders
    // still appear with zeros; QMap keeps them in date order.
    for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1))
        months.insert(m, {});
    for (const OrderSum &o : orders(ctx, cover, r.from, r.to, false)) {
        // Each order is keyed by the first day of its month, which the loop above has already
        // added, since the order's day lies inside the range.
        Month &m = months[QDate(o.date.year(), o.date.month(), 1)];
        ++m.orders;
        m.net += o.net;
        m.total += o.total;
    }
    ReportTable t;
    t.caption = QStringLiteral("Aylara Göre Satışlar");
    t.headers = {QStringLiteral("Ay"), QStringLiteral("Sipariş"), QStringLiteral("Net Satış"),
                 QStringLiteral("KDV Dahil Satış")};
    t.numeric = {false, true, true, true};
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    Month sum;
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        t.rows << QStringList{turkish.toString(it.key(), QStringLiteral("MMMM yyyy")), QString::number(it->orders),
                              money(numfmt::round2(it->net)), money(numfmt::round2(it->total))};
        sum.orders += it->orders;
        sum.net += it->net;
        sum.total += it->total;
    }
    // The totals row is always set, because the table always has month rows even when no order
    // matched.
    t.totals = {QStringLiteral("Toplam"), QString::number(sum.orders), money(numfmt::round2(sum.net)),
                money(numfmt::round2(sum.total))};
    doc.tables << t;
    return doc;
}

ReportDocument receivables(CallContext &ctx, const ReportRequest &r)
{
    // Only from is used here: it is the day against which lateness is measured.
    const QDate day = dateOf(r.from);
    const Coverage cover = coverage(ctx, r);
    ReportDocument doc;
    doc.title = QStringLiteral("Cari Toplu Alacak Vadeleri");
    // Empty dates leave out the range line, and the base day is inserted after the salesperson
    // line.
    doc.headingLines = heading(QStringLiteral("Satış temsilcisi: ") + cover.label, {}, {});
    doc.headingLines.insert(1, QStringLiteral("Vade tarihi esas alınan gün: %1").arg(shown(day)));

    // The open debit of each customer falls due its payment terms after the last order placed.
    QSqlQuery q = runQuery(
        ctx.db,
        QStringLiteral("SELECT c.code, c.name, COALESCE(s.name, ''), c.payment_days, c.debit - c.credit,"
                       " (SELECT ") % dayCountSql(QStringLiteral("datetime(MAX(o.placed_at), 'localtime')"))
            % QStringLiteral(" FROM orders o WHERE o.customer_id = c.id)"
                             " FROM customers c LEFT JOIN salespeople s ON s.id = c.salesperson_id WHERE (")
            % cover.where % QStringLiteral(") AND c.debit - c.credit > 0.004 ORDER BY c.name, c.id"),
        cover.values);
    // The query keeps only customers whose debit minus credit exceeds 0.004, which is a balance
    // that rounds to at least one cent.
    ReportTable t;
    t.caption = QStringLiteral("Vadesine Göre Alacaklar");
    t.headers = {QStringLiteral("Cari Kodu"), QStringLiteral("Cari Adı"), QStringLiteral("Satış Temsilcisi"),
                 QStringLiteral("Vade (Gün)"), QStringLiteral("Vade Tarihi"), QStringLiteral("Gecikme (Gün)"),
                 QStringLiteral("Alacak")};
    t.numeric = {false, false, false, true, false, true, true};
    t.emptyText = QStringLiteral("Açık alacak yok.");
    double sum = 0, overdue = 0;
    while (q.next()) {
        const double balance = numfmt::round2(q.value(4).toDouble());
        // The due date is the day of the customer's last order plus their payment days; with no
        // order it stays invalid, shows a dash and counts as not late.
        const QDate due = q.value(5).isNull() ? QDate() : dateOf(q.value(5).toDouble()).addDays(q.value(3).toInt());
        // Late days run from the due date to the base day and never go below zero. Example: last
        // order 01.03 with 30 days' terms is due 31.03, and base day 10.04 gives 10.
        const qint64 late = due.isValid() ? std::max<qint64>(0, due.daysTo(day)) : 0;
        t.rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), due.isValid() ? shown(due) : QStringLiteral("—"),
                              QString::number(late), money(balance)};
        sum += balance;
        // Overdue sums the balances of customers who are at least one day late.
        overdue += late > 0 ? balance : 0;
    }
    if (!t.rows.isEmpty())
        t.totals = {QStringLiteral("Toplam"), QStringLiteral("Vadesi geçen: ") + money(numfmt::round2(overdue)), {}, {},
                    {}, {}, money(numfmt::round2(sum))};
    doc.tables << t;
    return doc;
}

} // namespace

// Both day counts are checked before any query, even for the receivables form of report 6, which
// uses only from.
QByteArray makeReport(CallContext &ctx, const ReportRequest &request)
{
    for (double d : {request.from, request.to})
        if (!std::isfinite(d) || d < 1 || d > 2958465)   // 1900 .. 9999
            throw RemoteError(QStringLiteral("Rapor tarihi geçersiz."), kInvalidParameter);
    switch (request.number) {
    case 6:
        // Report 6 is the customer summary for a positive customer id and the receivables list
        // otherwise.
        return renderPdf(request.customer > 0 ? customerSummary(ctx, request) : receivables(ctx, request));
    case 7:
        return renderPdf(salesPerMonth(ctx, request));
    default:
        throw RemoteError(QStringLiteral("Bilinmeyen rapor numarası: %1.").arg(request.number), kInvalidParameter);
    }
}
