/*
 * Answers the account-history calls: previous orders and an order's footer, order lines listed by
 * order, by open balance or by item, edits to an open line's balance or price, the account
 * statement, an invoice's lines and totals, and a collection's items. Result columns are declared
 * in Column tables. selectList turns each column into a SELECT expression and records its type in
 * the hints that tableFromQuery uses. Each statement is built once, in a function-local static.
 * Every call resolves its customer through ctx.customerFor or ownerOf before the data query, and
 * the bound values must follow the order of the ? marks in the assembled SQL.
 */
#include "methods_history.h"

#include "database.h"
#include "history_sql.h"
#include "server/transfer_objects.h"
#include "sql_table.h"

#include <cmath>

namespace {

// The one error code shared by every refuse() call in this file.
const QString kInvalidParameter = QStringLiteral("InvalidParameter");

// Never returns, so it can end a branch, as openLine relies on before it reads q.value.
[[noreturn]] void refuse(const QString &message)
{
    throw RemoteError(message, kInvalidParameter);
}

// Any caller who is not staff counts as a customer user. previousOrders and siparisAytintisiDip
// use this to hide the seller note.
bool isCustomerUser(const CallContext &ctx)
{
    return !ctx.isStaff();
}

// The customer a document or order belongs to, which the caller must be allowed to act for. A
// missing document and another account's document get the same answer.
qint32 ownerOf(CallContext &ctx, const QString &sql, qint64 id, const QString &missing)
{
    // sql must select the owning customer id in its first column, with a single ? for id; only the
    // first row is read.
    QSqlQuery q = runQuery(ctx.db, sql, {id});
    if (!q.next())
        refuse(missing);
    // The owner goes through customerFor and its result is returned; the callers in this file
    // discard it and call ownerOf only as a step before their own query.
    return ctx.customerFor(q.value(0).toInt());
}

// One result column. name is the alias the client reads, type picks the column type and whether
// dayCountSql wraps the expression, and sql is the SQLite expression.
struct Column {
    const char *name;
    ColumnType type;
    const char *sql;
};

// Builds one "expr AS \"NAME\"" entry per column, in table order, joined by commas, and inserts
// each name's type into types. For example, {"IDNO", Int, "o.id"} becomes o.id AS "IDNO".
template <std::size_t N>
QString selectList(const Column (&columns)[N], ColumnTypeHints &types)
{
    QStringList select;
    for (const Column &col : columns) {
        const QString name = QString::fromUtf8(col.name);
        const QString sql = QString::fromUtf8(col.sql);
        // Only Date columns are wrapped by dayCountSql; all other expressions are used as written.
        select.append((col.type == ColumnType::Date ? dayCountSql(sql) : sql) % QStringLiteral(" AS \"") % name
                      % u'"');
        types.insert(name, col.type);
    }
    return select.join(QStringLiteral(", "));
}

// A built statement together with the column types that tableFromQuery needs to shape the result.
struct Query {
    QString sql;
    ColumnTypeHints types;
};

// ---- previous orders ----

// Order totals by VAT rate (the client's rule), one row per order of the customer.
#define MORVATEK_ORDER_TOTALS                                                                             \
    MORVATEK_TOTALS_BY_RATE("SELECT l.order_id AS owner, l.vat_rate, " MORVATEK_LINE_GROSS("l") " AS gross, " \
                            MORVATEK_LINE_NET("l") " AS net FROM order_lines l JOIN orders lo ON lo.id = l.order_id" \
                            " WHERE lo.customer_id = ?")

// Columns of the previous-orders list. SATICINOTU holds the only ? in the select list, so it takes
// the first bound value. TUTAR is net plus VAT rounded to 2 places: a net of 100 with 18 VAT gives
// 118.00. The currency is fixed as TL at rate 1.
const Column kOrderColumns[] = {
    {"CARINO", ColumnType::Int, "o.customer_id"},
    {"IDNO", ColumnType::Int, "o.id"},
    {"TARIH", ColumnType::Date, "datetime(o.placed_at, 'localtime')"},
    {"KUR", ColumnType::Text, "'TL'"},
    {"KURTL", ColumnType::Double, "1.0"},
    {"VERENIDNO", ColumnType::Int, "COALESCE(o.user_id, 0)"},
    {"KARGO", ColumnType::Text, "COALESCE(ct.name, '')"},
    {"TESLIM", ColumnType::Text, "COALESCE(d.name, '')"},
    {"VEREN", ColumnType::Text, "COALESCE(u.login_name, '')"},
    {"CARIKOD", ColumnType::Text, "c.code"},
    {"CARIADI", ColumnType::Text, "c.name"},
    {"VERGI", ColumnType::Double, "COALESCE(t.vat, 0.0)"},
    {"NETTUTAR", ColumnType::Double, "COALESCE(t.net, 0.0)"},
    {"TUTAR", ColumnType::Double, "ROUND(COALESCE(t.net, 0.0) + COALESCE(t.vat, 0.0), 2)"},
    {"DURUM", ColumnType::Text, "COALESCE(st.name, '')"},
    {"KARGOADI", ColumnType::Text, "COALESCE(cc.name, '')"},
    {"VERENINNOTU", ColumnType::Text, "o.message"},
    {"ALANNOTU", ColumnType::Text, "o.taker_note"},
    // The first parameter: whether the caller may read the dealer's own note.
    {"SATICINOTU", ColumnType::Text, "CASE WHEN ? THEN o.seller_note ELSE '' END"},
};

// The LEFT JOINs keep an order whose user, delivery option, cargo type, cargo company or state row
// is absent. The COALESCEs then turn those missing names into empty text.
#define MORVATEK_ORDER_JOINS                                                                                \
    " FROM orders o JOIN customers c ON c.id = o.customer_id LEFT JOIN users u ON u.id = o.user_id"          \
    " LEFT JOIN delivery_options d ON d.id = o.delivery_option_id"                                           \
    " LEFT JOIN cargo_types ct ON ct.id = o.cargo_type_id"                                                   \
    " LEFT JOIN cargo_companies cc ON cc.id = o.cargo_company_id"                                            \
    " LEFT JOIN order_states st ON st.id = o.status"

// Parameters, in order: the note flag in SATICINOTU, the customer inside the totals subquery, then
// the customer in the outer WHERE. Orders come newest first.
const Query &ordersQuery()
{
    // Built on the first call; C++ runs a function-local static initialiser once, even when
    // callers are concurrent.
    static const Query query = [] {
        Query q;
        q.sql = QStringLiteral("SELECT ") % selectList(kOrderColumns, q.types)
                % QStringLiteral(MORVATEK_ORDER_JOINS " LEFT JOIN (" MORVATEK_ORDER_TOTALS ") t ON t.owner = o.id"
                                 " WHERE o.customer_id = ? ORDER BY o.id DESC");
        return q;
    }();
    return query;
}

// OncekiSiparisler2 and its older names answer the same list.
template <class Args>
void previousOrders(CallContext &ctx, Args &args)
{
    const Query &query = ordersQuery();
    const qint32 customer = ctx.customerFor(args.carino);
    // !isCustomerUser makes the flag true only for staff, so only staff see seller_note. The
    // customer is bound twice, once for the totals subquery and once for the outer filter.
    QSqlQuery q = runQuery(ctx.db, query.sql, {!isCustomerUser(ctx), customer, customer});
    args.result = tableFromQuery(q, query.types);
}

// The footer of one order: both messages, the state, the placing user, and the cargo and delivery
// names.
void siparisAytintisiDip(CallContext &ctx, rpc::SiparisAytintisiDip &args)
{
    // The order names its customer; the request's carino is always 0.
    ownerOf(ctx, QStringLiteral("SELECT customer_id FROM orders WHERE id = ?"), args.siranosu,
            QStringLiteral("Sipariş bulunamadı."));
    // This lookup filters by id alone; ownerOf has already refused an id that does not exist.
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT o.message, COALESCE(st.name, ''), COALESCE(u.login_name, ''),"
                                          " COALESCE(cc.name, ''), o.taker_note, COALESCE(d.name, ''),"
                                          " COALESCE(ct.name, ''), o.seller_note" MORVATEK_ORDER_JOINS
                                          " WHERE o.id = ?"),
                           {args.siranosu});
    // ownerOf found this order just before, so a row is expected here.
    q.next();
    auto footer = std::make_unique<TSiparisDipAyrinti>();
    footer->SizinMesaj = q.value(0).toString();
    footer->Durumu = q.value(1).toString();
    footer->Veren = q.value(2).toString();
    footer->Kargo = q.value(3).toString();
    footer->BizimMesaj = q.value(4).toString();
    footer->TeslimCinsi = q.value(5).toString();
    footer->KargoCinsi = q.value(6).toString();
    // Customer users get an empty seller note, which matches the SATICINOTU flag in the
    // previous-orders list.
    footer->SaticiNotu = isCustomerUser(ctx) ? QString() : q.value(7).toString();
    args.result = std::move(footer);
}

// ---- order lines: an order's detail, the open balances, all lines of an item ----

#define MORVATEK_LOCAL_ADDED "datetime(l.added_at, 'localtime')"

// Columns shared by the three line lists. Several are fixed for the client: AKTAR 0, the second
// and third discount rates 0, and currency TL at rate 1. INDIRIMTUTAR is gross minus net rounded
// to 2 places. VERGITUTARI is net times the VAT rate over 100, rounded: a net of 50 at rate 20
// gives 10.00. ILKFIYAT falls back to the unit price until a price change sets first_price.
const Column kLineColumns[] = {
    {"VERILISTARIHI", ColumnType::Date, MORVATEK_LOCAL_ADDED},
    {"SIRANO", ColumnType::Int, "l.id"},
    {"SIPARISNO", ColumnType::Int, "o.id"},
    {"CARINO", ColumnType::Int, "o.customer_id"},
    {"TARIH", ColumnType::Date, "date(datetime(o.placed_at, 'localtime'))"},
    {"AKTAR", ColumnType::Int, "0"},
    {"STOKNO", ColumnType::Int, "l.stock_id"},
    {"BARKOD", ColumnType::Text, "l.code"},
    {"FINISHKOD", ColumnType::Text, "COALESCE(s.finish_code, '')"},
    {"OEMNO", ColumnType::Text, "COALESCE(s.oem_no, '')"},
    {"STOKADI", ColumnType::Text, "l.name"},
    {"MIKTAR", ColumnType::Double, "l.quantity"},
    {"BIRIMFIYAT", ColumnType::Double, "l.unit_price"},
    {"TUTAR", ColumnType::Double, MORVATEK_LINE_GROSS("l")},
    {"INDIRIMORANI1", ColumnType::Double, "l.discount_rate"},
    {"INDIRIMORANI2", ColumnType::Double, "0.0"},
    {"INDIRIMORANI3", ColumnType::Double, "0.0"},
    {"INDIRIMTUTAR", ColumnType::Double, "ROUND(" MORVATEK_LINE_GROSS("l") " - " MORVATEK_LINE_NET("l") ", 2)"},
    {"NETBIRIMFIYAT", ColumnType::Double, MORVATEK_LINE_NET_PRICE("l")},
    {"KDV", ColumnType::Double, "l.vat_rate"},
    {"VERGITUTARI", ColumnType::Double, "ROUND(" MORVATEK_LINE_NET("l") " * l.vat_rate / 100, 2)"},
    {"NETTUTAR", ColumnType::Double, MORVATEK_LINE_NET("l")},
    {"KUR", ColumnType::Text, "'TL'"},
    {"KURTL", ColumnType::Double, "1.0"},
    {"VERENIDNO", ColumnType::Int, "COALESCE(l.user_id, 0)"},
    {"SAAT", ColumnType::Text, "strftime('%H:%M:%S', " MORVATEK_LOCAL_ADDED ")"},
    {"TESLIMID", ColumnType::Int, "o.delivery_option_id"},
    {"KARGOID", ColumnType::Int, "o.cargo_type_id"},
    {"ACIKLAMA", ColumnType::Text, "l.name"},
    {"IDNO", ColumnType::Int, "o.id"},
    {"VERENSIRANO", ColumnType::Int, "COALESCE(l.user_id, 0)"},
    {"VEREN", ColumnType::Text, "COALESCE(u.login_name, '')"},
    {"CARIKOD", ColumnType::Text, "c.code"},
    {"CARIADI", ColumnType::Text, "c.name"},
    {"OEM1", ColumnType::Text, "COALESCE(s.oem1, '')"},
    {"OEM2", ColumnType::Text, "COALESCE(s.oem2, '')"},
    {"OEM3", ColumnType::Text, "COALESCE(s.oem3, '')"},
    {"OEM4", ColumnType::Text, "COALESCE(s.oem4, '')"},
    {"STOK_STOKNO", ColumnType::Int, "l.stock_id"},
    {"URETICIKODU", ColumnType::Text, "COALESCE(s.maker_code, '')"},
    {"DIGERADI", ColumnType::Text, "COALESCE(s.other_name, '')"},
    {"DPKOD", ColumnType::Text, "COALESCE(s.dp_code, '')"},
    {"MARKA", ColumnType::Text, "COALESCE(s.brand, '')"},
    {"MODEL", ColumnType::Text, "COALESCE(s.model, '')"},
    {"ANAGRUP", ColumnType::Text, "COALESCE(s.main_group, '')"},
    {"OZELKOD", ColumnType::Text, "COALESCE(s.special_code, '')"},
    {"PKOD", ColumnType::Text, "COALESCE(s.p_code, '')"},
    {"TESLIM", ColumnType::Text, "COALESCE(d.name, '')"},
    {"KARGO", ColumnType::Text, "COALESCE(ct.name, '')"},
    {"DURUM", ColumnType::Int, "COALESCE(s.status, 0)"},
    {"TESLIMEDILEN", ColumnType::Double, "l.delivered"},
    {"KALAN", ColumnType::Double, MORVATEK_LINE_REMAINING("l")},
    {"ILKFIYAT", ColumnType::Double, "COALESCE(l.first_price, l.unit_price)"},
    {"ELDEKI", ColumnType::Text, "COALESCE(printf('%g', s.quantity), '')"},
    // Open balances of every customer for the item; the server keeps no purchase orders, so the
    // quantity ordered from suppliers is 0.
    {"ALINANSIPARIS", ColumnType::Double,
     "(SELECT COALESCE(SUM(" MORVATEK_LINE_REMAINING("a") "), 0.0) FROM order_lines a JOIN orders ao"
     " ON ao.id = a.order_id WHERE a.stock_id = l.stock_id AND ao.status <> 9)"},
    {"VERILENSIPARIS", ColumnType::Double, "0.0"},
    {"STOKHAR_NO", ColumnType::Int, "l.id"},
};

// Selects the condition that linesQuery appends after the customer filter, and the extra values
// that lines binds.
enum class LineSet { OfOrder, OpenBalances, OfItem };

// Three statements built from the same columns and joins. They differ only in the condition after
// o.customer_id = ?, and each lists the newest order first, with lines in id order.
const Query &linesQuery(LineSet set)
{
    // where is appended after "AND", so it must be a complete condition. Its ? marks come after
    // the customer's.
    static const auto make = [](const char *where) {
        Query q;
        q.sql = QStringLiteral("SELECT ") % selectList(kLineColumns, q.types)
                % QStringLiteral(" FROM order_lines l JOIN orders o ON o.id = l.order_id"
                                 " JOIN customers c ON c.id = o.customer_id"
                                 " LEFT JOIN stock_items s ON s.id = l.stock_id LEFT JOIN users u ON u.id = l.user_id"
                                 " LEFT JOIN delivery_options d ON d.id = o.delivery_option_id"
                                 " LEFT JOIN cargo_types ct ON ct.id = o.cargo_type_id WHERE o.customer_id = ? AND ")
                % QLatin1String(where) % QStringLiteral(" ORDER BY o.id DESC, l.id");
        return q;
    };
    static const Query ofOrder = make("o.id = ?");
    // Open balances leave out orders in status 6 or 9 and lines with nothing remaining. openLine
    // applies the same status rule.
    static const Query open = make("o.status NOT IN (6, 9) AND " MORVATEK_LINE_REMAINING("l") " > 0");
    // A stock id of 0 lists every line of the customer; any other id lists only that item's lines.
    // The key fills both ? marks.
    static const Query ofItem = make("(? = 0 OR l.stock_id = ?)");
    switch (set) {
    case LineSet::OfOrder:
        return ofOrder;
    case LineSet::OpenBalances:
        return open;
    case LineSet::OfItem:
        // OfItem falls through to the return after the switch, so every path returns a statement.
        break;
    }
    return ofItem;
}

// Binds the customer first, then the key once for OfOrder or twice for OfItem. OpenBalances takes
// no key, so its default 0 is never bound.
std::unique_ptr<MemTable> lines(CallContext &ctx, LineSet set, qint32 customer, qint32 key = 0)
{
    const Query &query = linesQuery(set);
    QVariantList values{customer};
    if (set == LineSet::OfOrder)
        values.append(key);
    else if (set == LineSet::OfItem)
        values << key << key;
    QSqlQuery q = runQuery(ctx.db, query.sql, values);
    return tableFromQuery(q, query.types);
}

void siparisAyrintisi(CallContext &ctx, rpc::SiparisAyrintisi &args)
{
    args.result = lines(ctx, LineSet::OfOrder, ctx.customerFor(args.carino), args.idnosu);
}

void bakiyelerVer(CallContext &ctx, rpc::BakiyelerVer &args)
{
    args.result = lines(ctx, LineSet::OpenBalances, ctx.customerFor(args.carino));
}

void tumSiparislerVer(CallContext &ctx, rpc::TumSiparislerVer &args)
{
    // A stokno of 0 returns all lines of the customer, through the OfItem condition.
    args.result = lines(ctx, LineSet::OfItem, ctx.customerFor(args.carino), args.stokno);
}

// ---- balance changes ----

// The open line a balance call names, for the customer of the login record it carries.
qint64 openLine(CallContext &ctx, const std::unique_ptr<TSonucBilgisi> &record, qint32 sepetsirano)
{
    // Without the login record there is no customer to check against, so the call is refused
    // before any query.
    if (!record)
        refuse(QStringLiteral("Bakiye işlemi için giriş kaydı gönderilmedi."));
    const qint32 customer = ctx.customerFor(record->CARINO);
    // The line must belong to that customer and to an order outside status 6 and 9. Any miss gets
    // the same refusal.
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT " MORVATEK_LINE_REMAINING("l") " FROM order_lines l"
                                          " JOIN orders o ON o.id = l.order_id"
                                          " WHERE l.id = ? AND o.customer_id = ? AND o.status NOT IN (6, 9)"),
                           {sepetsirano, customer});
    if (!q.next())
        refuse(QStringLiteral("Sipariş bakiyesi bulunamadı."));
    // A remaining quantity of zero or less is refused, so a line that has been cleared cannot be
    // cleared or changed again.
    if (q.value(0).toDouble() <= 0)
        refuse(QStringLiteral("Bu sipariş satırının açık bakiyesi yok."));
    // Returns the id it was given, but only after these checks pass. The callers update through
    // this return value, so no update runs on an unchecked id.
    return sepetsirano;
}

// Closes an open balance by setting remaining to 0. A result of 1 reports success.
void bakiyeDuzenle(CallContext &ctx, rpc::BakiyeDuzenle &args)
{
    const qint64 line = openLine(ctx, args.k, args.sepetsirano);
    runQuery(ctx.db, QStringLiteral("UPDATE order_lines SET remaining = 0 WHERE id = ?"), {line});
    args.result = 1;
}

void bakiyeDegistir(CallContext &ctx, rpc::BakiyeDegistir &args)
{
    const qint64 line = openLine(ctx, args.k, args.sepetsirano);
    // Accepted values are above 0 and up to 1000. Without isfinite a NaN would pass both
    // comparisons, because every comparison with NaN is false.
    if (!std::isfinite(args.Bakiye) || args.Bakiye <= 0 || args.Bakiye > 1000)
        refuse(QStringLiteral("Yeni bakiye 1 ile 1000 arasında olmalıdır."));
    runQuery(ctx.db, QStringLiteral("UPDATE order_lines SET remaining = ? WHERE id = ?"), {args.Bakiye, line});
    args.result = 1;
}

// Only callers whose userType is 2 may change a line's price and discount.
void bakiyeFiyatDegistir(CallContext &ctx, rpc::BakiyeFiyatDegistir &args)
{
    if (ctx.caller().userType != 2) {
        // For other callers, customerFor still runs on the record's customer, or on 0 when there
        // is no record, before the access refusal.
        ctx.customerFor(args.k ? args.k->CARINO : 0);
        refuseAccess(QStringLiteral("Fiyat değiştirme yetkiniz yok."));
    }
    // The open-line check comes after the permission check.
    const qint64 line = openLine(ctx, args.k, args.sepetsirano);
    // isfinite keeps NaN and infinities out of the price and rate checks, since the comparisons
    // alone would let NaN pass.
    if (!std::isfinite(args.fiyat) || args.fiyat < 0)
        refuse(QStringLiteral("Birim fiyat negatif olamaz."));
    if (!std::isfinite(args.ind) || args.ind < 0 || args.ind > 100)
        refuse(QStringLiteral("İndirim oranı 0 ile 100 arasında olmalıdır."));
    // first_price keeps the price from before the first change: COALESCE sets it only while it is
    // still null. For example, a unit price of 10 changed to 8 and then to 7 leaves first_price at
    // 10.
    runQuery(ctx.db,
             QStringLiteral("UPDATE order_lines SET first_price = COALESCE(first_price, unit_price), unit_price = ?,"
                            " discount_rate = ? WHERE id = ?"),
             {args.fiyat, args.ind, line});
    args.result = 1;
}

// ---- statement, invoices, collections ----

const Column kStatementColumns[] = {
    {"CARINO", ColumnType::Int, "e.customer_id"},
    {"TARIH", ColumnType::Date, "date(datetime(e.booked_at, 'localtime'))"},
    {"TURADI", ColumnType::Text, "e.kind"},
    {"EVRAK", ColumnType::Text, "e.document_no"},
    {"BORC", ColumnType::Double, "e.debit"},
    {"ALACAK", ColumnType::Double, "e.credit"},
    {"KUR", ColumnType::Text, "'TL'"},
    {"BAKIYE", ColumnType::Double, "0.0"},   // the client computes the running balance
    {"D", ColumnType::Text, "' '"},
    {"IDNO", ColumnType::Int, "e.document_id"},
    {"ACIKLAMA", ColumnType::Text, "e.description"},
    {"VADEGUN", ColumnType::Int, "e.due_days"},
    {"VADETARIHI", ColumnType::Date,
     "date(datetime(e.booked_at, 'localtime'), '+' || e.due_days || ' days')"},
};

// Parameters: the customer, then from twice and to twice. A null value makes CAST(? AS TEXT) IS
// NULL true, which leaves that end of the range open. Entries are ordered by booking time, then by
// id.
const Query &statementQuery()
{
    static const Query query = [] {
        Query q;
        q.sql = QStringLiteral("SELECT ") % selectList(kStatementColumns, q.types)
                % QStringLiteral(" FROM statement_entries e WHERE e.customer_id = ?"
                                 " AND (CAST(? AS TEXT) IS NULL OR date(datetime(e.booked_at, 'localtime')) >= ?)"
                                 " AND (CAST(? AS TEXT) IS NULL OR date(datetime(e.booked_at, 'localtime')) <= ?)"
                                 " ORDER BY e.booked_at, e.id");
        return q;
    }();
    return query;
}

// The defaults are null QVariants, so statement(ctx, customer) returns the whole statement.
std::unique_ptr<MemTable> statement(CallContext &ctx, qint32 customer, const QVariant &from = {},
                                    const QVariant &to = {})
{
    const Query &query = statementQuery();
    QSqlQuery q = runQuery(ctx.db, query.sql, {customer, from, from, to, to});
    return tableFromQuery(q, query.types);
}

void cariEkstreVer(CallContext &ctx, rpc::CariEkstreVer &args)
{
    args.result = statement(ctx, ctx.customerFor(args.carino));
}

// The dates arrive as day counts; the statement between them, both days included.
void cariEkstreVer2(CallContext &ctx, rpc::CariEkstreVer2 &args)
{
    // Turns a day count into an ISO yyyy-MM-dd string, which compares correctly as text against
    // the date(...) in the query. A non-finite count is refused.
    const auto isoDate = [](double days) {
        if (!std::isfinite(days))
            refuse(QStringLiteral("Geçersiz tarih."));
        return QVariant(MemTable::dateTimeFromDays(days).date().toString(Qt::ISODate));
    };
    const qint32 customer = ctx.customerFor(args.carino);
    args.result = statement(ctx, customer, isoDate(args.TARIH1), isoDate(args.TARIH2));
}

// Net and gross expressions for invoice lines under the alias il.
#define MORVATEK_INVOICE_LINE_NET MORVATEK_LINE_NET("il")
#define MORVATEK_INVOICE_LINE_GROSS MORVATEK_LINE_GROSS("il")

// Invoice line columns in the client's layout. The foreign-currency columns repeat the TL values
// at rate 1, and the extra discounts, costs, lot, size and colour are fixed values. The VAT
// columns are net times the rate over 100, rounded to 2 places.
const Column kInvoiceColumns[] = {
    {"OEMNO", ColumnType::Text, "COALESCE(s.oem_no, '')"},
    {"STOKADI", ColumnType::Text, "il.name"},
    {"FINISHKOD", ColumnType::Text, "COALESCE(s.finish_code, '')"},
    {"MARKA", ColumnType::Text, "COALESCE(s.brand, '')"},
    {"MODEL", ColumnType::Text, "COALESCE(s.model, '')"},
    {"ANAGRUP", ColumnType::Text, "COALESCE(s.main_group, '')"},
    {"BIRIM", ColumnType::Text, "COALESCE(s.unit, 'ADET')"},
    {"STOKHAR_MIKTAR", ColumnType::Double, "il.quantity"},
    {"STOKHAR_TLBIRIMFIYATI", ColumnType::Double, "il.unit_price"},
    {"STOKHAR_TLTUTAR", ColumnType::Double, MORVATEK_INVOICE_LINE_GROSS},
    {"STOKHAR_INDIRIM1", ColumnType::Double, "il.discount_rate"},
    {"STOKHAR_INDIRIM2", ColumnType::Double, "0.0"},
    {"KDV", ColumnType::Double, "il.vat_rate"},
    {"STOKHAR_TOPLAMINDIRIM", ColumnType::Double,
     "ROUND(" MORVATEK_INVOICE_LINE_GROSS " - " MORVATEK_INVOICE_LINE_NET ", 2)"},
    {"STOKHAR_TOPLAMMASRAF", ColumnType::Double, "0.0"},
    {"STOKHAR_NETTLBIRIMFIYATI", ColumnType::Double, MORVATEK_LINE_NET_PRICE("il")},
    {"STOKHAR_NETTLTUTAR", ColumnType::Double, MORVATEK_INVOICE_LINE_NET},
    {"OZELKOD", ColumnType::Text, "COALESCE(s.special_code, '')"},
    {"BARKOD", ColumnType::Text, "il.code"},
    {"STOKHAR_HAREKETTARIHI", ColumnType::Date, "date(datetime(i.issued_at, 'localtime'))"},
    {"STOKHAR_HAREKETTIPI2", ColumnType::Text, "i.kind"},
    {"EVRAKNO", ColumnType::Text, "i.document_no"},
    {"STOKHAR_TLVERGI", ColumnType::Double, "ROUND(" MORVATEK_INVOICE_LINE_NET " * il.vat_rate / 100, 2)"},
    {"IRSALIYEEVRAKNO", ColumnType::Text, "i.waybill_no"},
    {"STOKHAR_IRSTARIHI", ColumnType::Date, "date(datetime(i.issued_at, 'localtime'))"},
    {"SATIRACIKLMASI", ColumnType::Text, "''"},
    {"STOKHAR_SAAT", ColumnType::Text, "strftime('%H:%M:%S', datetime(i.issued_at, 'localtime'))"},
    {"STOKHAR_VADE", ColumnType::Int, "i.due_days"},
    {"SIPARISEVRAKNO", ColumnType::Text, "COALESCE(CAST(i.order_id AS TEXT), '')"},
    {"SIPARISTARIHI", ColumnType::Date, "date(datetime(o.placed_at, 'localtime'))"},
    {"IRSALIYETIP2", ColumnType::Text, "'Satış İrsaliyesi'"},
    {"STOKHAR_INDIRIM3", ColumnType::Double, "0.0"},
    {"STOKHAR_INDIRIM4", ColumnType::Double, "0.0"},
    {"STOKHAR_INDIRIM5", ColumnType::Double, "0.0"},
    {"STOKHAR_INDIRIM6", ColumnType::Double, "0.0"},
    {"STOKHAR_INDIRIM7", ColumnType::Double, "0.0"},
    {"STOKHAR_INDIRIM8", ColumnType::Double, "0.0"},
    {"STOKHAR_DOVIZBIRIMFIYATI", ColumnType::Double, "il.unit_price"},
    {"STOKHAR_DOVIZVERGI", ColumnType::Double, "ROUND(" MORVATEK_INVOICE_LINE_NET " * il.vat_rate / 100, 2)"},
    {"STOKHAR_DOVIZTUTAR", ColumnType::Double, MORVATEK_INVOICE_LINE_GROSS},
    {"STOKHAR_PARTI", ColumnType::Text, "''"},
    {"STOKHAR_BEDEN", ColumnType::Text, "''"},
    {"STOKHAR_RENK", ColumnType::Text, "''"},
    {"STOKHAR_MASRAF1", ColumnType::Double, "0.0"},
    {"STOKHAR_MASRAF2", ColumnType::Double, "0.0"},
    {"STOKHAR_DOVIZTOPLAMINDIRIM", ColumnType::Double,
     "ROUND(" MORVATEK_INVOICE_LINE_GROSS " - " MORVATEK_INVOICE_LINE_NET ", 2)"},
    {"STOKHAR_DOVIZTOPLAMMASRAF", ColumnType::Double, "0.0"},
    {"STOKHAR_NETDOVIZBIRIMFIYATI", ColumnType::Double, MORVATEK_LINE_NET_PRICE("il")},
    {"STOKHAR_NETDOVIZTUTAR", ColumnType::Double, MORVATEK_INVOICE_LINE_NET},
    {"STOKHAR_KURTL", ColumnType::Double, "1.0"},
    {"SATICIADI", ColumnType::Text, "i.salesperson"},
    {"SIPARISTIPI", ColumnType::Int, "0"},
    {"IRSALIYETIPINO", ColumnType::Int, "0"},
    {"STOKCARIKOD", ColumnType::Text, "c.code"},
    {"SUBE_NO", ColumnType::Int, "0"},
    {"STOKHAR_CARINO", ColumnType::Int, "i.customer_id"},
    {"KUR_KURSIMGE", ColumnType::Text, "'TL'"},
    {"URETICIKODU", ColumnType::Text, "COALESCE(s.maker_code, '')"},
    {"DPKOD", ColumnType::Text, "COALESCE(s.dp_code, '')"},
    {"ENADI", ColumnType::Text, "COALESCE(s.other_name, '')"},
    {"PKOD", ColumnType::Text, "COALESCE(s.p_code, '')"},
    {"BELGENO", ColumnType::Text, "i.document_no"},
    {"IDNO", ColumnType::Int, "il.id"},
};

// The customer filter sits in the WHERE clause, so another customer's invoice returns an empty
// table, just as a missing one does, rather than an error. The invoice id is bound first, then the
// customer.
void faturaGetir(CallContext &ctx, rpc::FaturaGetir &args)
{
    static const Query query = [] {
        Query q;
        q.sql = QStringLiteral("SELECT ") % selectList(kInvoiceColumns, q.types)
                % QStringLiteral(" FROM invoice_lines il JOIN invoices i ON i.id = il.invoice_id"
                                 " JOIN customers c ON c.id = i.customer_id"
                                 " LEFT JOIN orders o ON o.id = i.order_id LEFT JOIN stock_items s ON s.id = il.stock_id"
                                 " WHERE i.id = ? AND i.customer_id = ? ORDER BY il.id");
        return q;
    }();
    QSqlQuery q = runQuery(ctx.db, query.sql, {args.idnosu, ctx.customerFor(args.carino)});
    args.result = tableFromQuery(q, query.types);
}

void faturaAltGetir(CallContext &ctx, rpc::FaturaAltGetir &args)
{
    // Unlike faturaGetir, this call refuses a missing invoice, through ownerOf.
    ownerOf(ctx, QStringLiteral("SELECT customer_id FROM invoices WHERE id = ?"), args.idnosu,
            QStringLiteral("Fatura bulunamadı."));
    // Gives one row of totals; the LEFT JOIN yields zeros for an invoice with no lines. KDVDAHIL
    // is net plus VAT rounded to 2 places. The id is bound twice, once for the subquery and once
    // for the outer WHERE.
    QSqlQuery q = runQuery(
        ctx.db,
        QStringLiteral("SELECT COALESCE(t.gross, 0.0) AS TOPLAM, COALESCE(t.discount, 0.0) AS TOPLAMINDIRIM,"
                       " COALESCE(t.net, 0.0) AS MATRAH, COALESCE(t.vat, 0.0) AS KDVTUTAR,"
                       " ROUND(COALESCE(t.net, 0.0) + COALESCE(t.vat, 0.0), 2) AS KDVDAHIL"
                       " FROM invoices i LEFT JOIN (" MORVATEK_TOTALS_BY_RATE(
                           "SELECT il.invoice_id AS owner, il.vat_rate, " MORVATEK_INVOICE_LINE_GROSS " AS gross, "
                           MORVATEK_INVOICE_LINE_NET " AS net FROM invoice_lines il WHERE il.invoice_id = ?")
                       ") t ON t.owner = i.id WHERE i.id = ?"),
        {args.idnosu, args.idnosu});
    args.result = tableFromQuery(q);
}

void tahsilat(CallContext &ctx, rpc::Tahsilat &args)
{
    // The items query below filters by document id alone, so ownerOf is the only customer check
    // for this call.
    ownerOf(ctx, QStringLiteral("SELECT customer_id FROM collections WHERE id = ?"), args.idnosu,
            QStringLiteral("Tahsilat evrakı bulunamadı."));
    // The column names are the client's and include Turkish letters and a space. selectList wraps
    // each alias in double quotes, which makes them valid SQL identifiers.
    static const Column columns[] = {
        {"Tarih", ColumnType::Date, "date(datetime(k.received_at, 'localtime'))"},
        {"Türü", ColumnType::Text, "k.kind"},
        {"Cins", ColumnType::Text, "t.means"},
        {"Vade", ColumnType::Date, "t.due_date"},
        {"Tutar", ColumnType::Double, "t.amount"},
        {"Açıklama", ColumnType::Text, "t.description"},
        {"EvrakNo", ColumnType::Text, "k.document_no"},
        {"Ref", ColumnType::Text, "t.reference"},
        {"Saat", ColumnType::Text, "strftime('%H:%M:%S', datetime(k.received_at, 'localtime'))"},
        {"Kur", ColumnType::Text, "'TL'"},
        {"KurTL", ColumnType::Double, "1.0"},
        {"Döviz Tutar", ColumnType::Double, "t.amount"},
    };
    static const Query query = [] {
        Query q;
        q.sql = QStringLiteral("SELECT ") % selectList(columns, q.types)
                % QStringLiteral(" FROM collection_items t JOIN collections k ON k.id = t.collection_id"
                                 " WHERE k.id = ? ORDER BY t.id");
        return q;
    }();
    QSqlQuery q = runQuery(ctx.db, query.sql, {args.idnosu});
    args.result = tableFromQuery(q, query.types);
}

} // namespace

// OncekiSiparisler, OncekiSiparisler2 and Oncekiler each get their own instance of previousOrders,
// and all three return the same list.
void registerHistoryMethods(MethodRegistry &registry)
{
    registry.add(previousOrders<rpc::OncekiSiparisler>);
    registry.add(previousOrders<rpc::OncekiSiparisler2>);
    registry.add(previousOrders<rpc::Oncekiler>);
    registry.add(siparisAytintisiDip);
    registry.add(siparisAyrintisi);
    registry.add(bakiyelerVer);
    registry.add(tumSiparislerVer);
    registry.add(bakiyeDuzenle);
    registry.add(bakiyeDegistir);
    registry.add(bakiyeFiyatDegistir);
    registry.add(cariEkstreVer);
    registry.add(cariEkstreVer2);
    registry.add(faturaGetir);
    registry.add(faturaAltGetir);
    registry.add(tahsilat);
}
