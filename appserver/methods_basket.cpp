#include "methods_basket.h"

#include "basket_pricing.h"
#include "database.h"
#include "money/line_pricing.h"
#include "money/number_format.h"
#include "money/order_totals.h"
#include "sql_dialect.h"
#include "sql_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcBasket, "morvatek.server.basket")

namespace {

const QString kInvalidParameter = QStringLiteral("InvalidParameter");

// The basket table's columns in the grid's order: name, type, and the SQL that gives the value from
// the line (b), its stock item (s), customer (c) and the user who put it in (u); a date column's SQL
// gives the local time, sent as a day count. The amounts (no SQL) are the money library's
// pricing::lineAmounts of the line, as the order will store them.
struct BasketColumn {
    const char *name;
    ColumnType type;
    const char *sql;
};

#define MORVATEK_LOCAL_TIME "datetime(b.added_at, 'localtime')"

constexpr BasketColumn kBasketColumns[] = {
    {"SEC", ColumnType::Int, "b.selected"},
    {"VERILISTARIHI", ColumnType::Date, MORVATEK_LOCAL_TIME},
    {"SIRANO", ColumnType::Int, "b.id"},
    {"SIPARISNO", ColumnType::Int, "0"},   // not ordered yet
    {"CARINO", ColumnType::Int, "b.customer_id"},
    {"TARIH", ColumnType::Date, "date(" MORVATEK_LOCAL_TIME ")"},
    {"AKTAR", ColumnType::Int, "0"},
    {"STOKNO", ColumnType::Int, "b.stock_id"},
    {"BARKOD", ColumnType::Text, "s.code"},
    {"FINISHKOD", ColumnType::Text, "s.finish_code"},
    {"OEMNO", ColumnType::Text, "s.oem_no"},
    {"STOKADI", ColumnType::Text, "s.name"},
    {"MIKTAR", ColumnType::Double, "b.quantity"},
    {"BIRIMFIYAT", ColumnType::Double, "b.unit_price"},
    {"TUTAR", ColumnType::Double, nullptr},
    {"INDIRIMORANI1", ColumnType::Double, "b.discount_rate"},
    {"INDIRIMORANI2", ColumnType::Double, "0.0"},
    {"INDIRIMORANI3", ColumnType::Double, "0.0"},
    {"INDIRIMTUTAR", ColumnType::Double, nullptr},
    {"NETBIRIMFIYAT", ColumnType::Double, nullptr},
    {"KDV", ColumnType::Double, "b.vat_rate"},
    {"VERGITUTARI", ColumnType::Double, nullptr},
    {"NETTUTAR", ColumnType::Double, nullptr},
    {"KUR", ColumnType::Text, "'TL'"},
    {"KURTL", ColumnType::Double, "1.0"},
    {"VERENIDNO", ColumnType::Int, "b.user_id"},
    {"SAAT", ColumnType::Text, "strftime('%H:%M:%S', " MORVATEK_LOCAL_TIME ")"},
    {"TESLIMID", ColumnType::Int, "0"},
    {"KARGOID", ColumnType::Int, "0"},
    {"ACIKLAMA", ColumnType::Text, "''"},
    {"IDNO", ColumnType::Int, "b.id"},
    {"VERENSIRANO", ColumnType::Int, "b.user_id"},
    {"VEREN", ColumnType::Text, "COALESCE(u.login_name, '')"},
    {"CARIKOD", ColumnType::Text, "c.code"},
    {"CARIADI", ColumnType::Text, "c.name"},
    {"OEM1", ColumnType::Text, "s.oem1"},
    {"OEM2", ColumnType::Text, "s.oem2"},
    {"OEM3", ColumnType::Text, "s.oem3"},
    {"OEM4", ColumnType::Text, "s.oem4"},
    {"STOK_STOKNO", ColumnType::Int, "s.id"},
    {"URETICIKODU", ColumnType::Text, "s.maker_code"},
    {"DIGERADI", ColumnType::Text, "s.other_name"},
    {"DPKOD", ColumnType::Text, "s.dp_code"},
    {"MARKA", ColumnType::Text, "s.brand"},
    {"MODEL", ColumnType::Text, "s.model"},
    {"ANAGRUP", ColumnType::Text, "s.main_group"},
    {"OZELKOD", ColumnType::Text, "s.special_code"},
    {"PKOD", ColumnType::Text, "s.p_code"},
    {"DURUM", ColumnType::Int, "s.status"},
    {"KALAN", ColumnType::Double, "s.quantity"},
};

#undef MORVATEK_LOCAL_TIME

struct BasketQuery {
    QString sql;
    ColumnTypeHints types;   // an empty basket still reports every column with its type
};

const BasketQuery &basketQuery()
{
    static const BasketQuery query = [] {
        BasketQuery q;
        QStringList select;
        for (const BasketColumn &col : kBasketColumns) {
            const QString name = QLatin1String(col.name);
            const QString sql = col.sql ? QLatin1String(col.sql) : QLatin1String("0.0");
            const QString expr = col.type == ColumnType::Date ? dayCountSql(sql) : sql;
            select.append(expr % QStringLiteral(" AS ") % name);
            q.types.insert(name, col.type);
        }
        q.sql = QStringLiteral("SELECT ") % select.join(QStringLiteral(", "))
                % QStringLiteral(" FROM basket_lines b JOIN stock_items s ON s.id = b.stock_id"
                                 " JOIN customers c ON c.id = b.customer_id LEFT JOIN users u ON u.id = b.user_id"
                                 " WHERE b.customer_id = ? ORDER BY b.id");
        return q;
    }();
    return query;
}

void sepetVer(CallContext &ctx, rpc::SepetVer &args)
{
    const BasketQuery &query = basketQuery();
    QSqlQuery q = runQuery(ctx.db, query.sql, {ctx.customerFor(args.carino)});
    std::unique_ptr<MemTable> t = tableFromQuery(q, query.types);
    const auto col = [&t](const char *name) { return t->columnIndex(QString::fromLatin1(name)); };
    const int quantity = col("MIKTAR");
    const int price = col("BIRIMFIYAT");
    const int discount = col("INDIRIMORANI1");
    const int vat = col("KDV");
    const int gross = col("TUTAR");
    const int discountAmount = col("INDIRIMTUTAR");
    const int netUnit = col("NETBIRIMFIYAT");
    const int net = col("NETTUTAR");
    const int vatAmount = col("VERGITUTARI");
    for (qsizetype row = 0; row < t->rowCount(); ++row) {
        const pricing::LineAmounts a = pricing::lineAmounts(t->doubleValue(row, quantity), t->doubleValue(row, price),
                                                            t->doubleValue(row, discount), t->doubleValue(row, vat));
        t->setDouble(row, gross, a.gross);
        t->setDouble(row, discountAmount, a.discount);
        t->setDouble(row, netUnit, a.netUnit);
        t->setDouble(row, net, a.net);
        t->setDouble(row, vatAmount, a.vat);
    }
    args.result = std::move(t);
}

// The line is put in by the connection's user, whatever verenid says, at the server's price
// (linePrice); kdv and k of the request play no part.
void sepetEkle(CallContext &ctx, rpc::SepetEkle &args)
{
    const qint32 customer = basketCustomer(ctx, args.bilgim, args.carino);
    checkQuantity(args.miktar);
    const PricedLine line = linePrice(ctx, customer, args.stokno, args.fiyat, args.indirim);
    runQuery(ctx.db,
             QStringLiteral("INSERT INTO basket_lines (customer_id, stock_id, quantity, unit_price, discount_rate,"
                            " vat_rate, campaign, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {customer, args.stokno, args.miktar, line.unitPrice, line.discountRate, line.vatRate, line.campaign,
              ctx.caller().userId});
    args.result = 1;
}

// A changed line is priced anew for its item, as an added one is.
void sepetGuncelle(CallContext &ctx, rpc::SepetGuncelle &args)
{
    const qint32 customer = basketCustomer(ctx, args.bilgim, args.carino);
    checkQuantity(args.miktar);
    QSqlQuery existing = runQuery(ctx.db, QStringLiteral("SELECT stock_id FROM basket_lines WHERE id = ? AND customer_id = ?"),
                                  {args._sepetsirano, customer});
    if (!existing.next())
        throw RemoteError(QStringLiteral("Sepet satırı bulunamadı."), kInvalidParameter);
    const PricedLine line = linePrice(ctx, customer, existing.value(0).toLongLong(), args.fiyat, args.indirim);
    // The line may have gone into an order since it was read.
    const QSqlQuery updated = runQuery(
        ctx.db,
        QStringLiteral("UPDATE basket_lines SET quantity = ?, unit_price = ?, discount_rate = ?, vat_rate = ?,"
                       " campaign = ?, user_id = ? WHERE id = ? AND customer_id = ?"),
        {args.miktar, line.unitPrice, line.discountRate, line.vatRate, line.campaign, ctx.caller().userId,
         args._sepetsirano, customer});
    if (updated.numRowsAffected() != 1)
        throw RemoteError(QStringLiteral("Sepet satırı bulunamadı."), kInvalidParameter);
    args.result = 1;
}

void sepetSatirSil(CallContext &ctx, rpc::SepetSatirSil &args)
{
    const qint32 customer = basketCustomer(ctx, args.bilgi, args.bilgi ? args.bilgi->CARINO : 0);
    const QSqlQuery q = runQuery(ctx.db, QStringLiteral("DELETE FROM basket_lines WHERE id = ? AND customer_id = ?"),
                                 {args.satirno, customer});
    if (q.numRowsAffected() != 1)
        throw RemoteError(QStringLiteral("Sepet satırı bulunamadı."), kInvalidParameter);
    args.result = 1;
}

void sepetHepsiniSil(CallContext &ctx, rpc::SepetHepsiniSil &args)
{
    const qint32 customer = basketCustomer(ctx, args.bilgi, args.bilgi ? args.bilgi->CARINO : 0);
    const QSqlQuery q = runQuery(ctx.db, QStringLiteral("DELETE FROM basket_lines WHERE customer_id = ?"), {customer});
    args.result = q.numRowsAffected();
}

// Option lists: id in column 0, caption in column 1 (the client reads them by position).
void teslimVer(CallContext &ctx, rpc::TeslimVer &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT id AS SIRANO, name AS ADI FROM delivery_options"
                                                  " ORDER BY sort_order, id"));
    args.result = tableFromQuery(q);
}

void kargoVer(CallContext &ctx, rpc::KargoVer &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT id AS SIRANO, name AS ADI FROM cargo_types"
                                                  " ORDER BY sort_order, id"));
    args.result = tableFromQuery(q);
}

void kargolarVer(CallContext &ctx, rpc::KargolarVer &args)
{
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT id AS SIRANO, name AS ADI, notice AS UYARI, cargo_type_id AS KARGOTURU"
                                          " FROM cargo_companies WHERE cargo_type_id = ? ORDER BY sort_order, id"),
                           {args.gn});
    args.result = tableFromQuery(q);
}

// An order request's id: the client's UUID, or any short text.
QString requestId(const QString &istekno)
{
    const QString id = istekno.trimmed();
    if (id.isEmpty() || id.size() > 64)
        throw RemoteError(QStringLiteral("Sipariş isteğinin numarası geçersiz."), kInvalidParameter);
    return id;
}

// The recorded outcome of a request id of this user: 1 placed, 0 not placed, -1 none yet.
int recordedOutcome(QSqlDatabase &db, qint32 userId, const QString &id)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT outcome FROM order_requests WHERE user_id = ? AND request_id = ?"),
                           {userId, id});
    return q.next() ? q.value(0).toInt() : -1;
}

// The selected lines of the customer's basket become one order with the amounts the server computes
// (the money library, as the basket shows them), and the request id is recorded as placed; all of it
// happens or none of it. An id already recorded (asked for by SiparisSonucu) fails the insert.
void placeOrder(QSqlDatabase &db, qint32 customer, qint32 userId, const QString &id, const rpc::SiparisKaydet &args)
{
    const qint32 delivery = args._teslim;
    const qint32 cargoType = args._kargo;
    const QString &message = args._aciklama;
    const qint32 company = args._kargoyeni;
    if (!runQuery(db,
                  QStringLiteral("SELECT 1 FROM delivery_options d, cargo_companies k"
                                 " WHERE d.id = ? AND k.id = ? AND k.cargo_type_id = ?"),
                  {delivery, company, cargoType})
             .next())
        throw RemoteError(QStringLiteral("Teslim veya kargo seçimi geçersiz."), kInvalidParameter);
    inTransaction(db, [&] {
        QSqlQuery order = runQuery(
            db,
            QStringLiteral("INSERT INTO orders (customer_id, user_id, delivery_option_id, cargo_type_id,"
                           " cargo_company_id, message) VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
            {customer, userId, delivery, cargoType, company, message});
        const QVariant orderId = order.next() ? order.value(0) : QVariant();
        // The lines are taken out of the basket first, in the statement that reads them: a line
        // another connection adds or changes meanwhile is either in this order as it is now, or
        // stays in the basket (on PostgreSQL, writes to the basket do not wait for this transaction).
        struct Taken {
            qint64 id, stock;
            double quantity, price, discount, vat;
            QVariant campaign, user, addedAt;
        };
        std::vector<Taken> taken;
        QJsonArray items;
        QSqlQuery removed = runQuery(db,
                                     QStringLiteral("DELETE FROM basket_lines WHERE customer_id = ? AND selected = 1"
                                                    " RETURNING id, stock_id, quantity, unit_price, discount_rate, vat_rate,"
                                                    " campaign, user_id, added_at"),
                                     {customer});
        while (removed.next()) {
            taken.push_back({removed.value(0).toLongLong(), removed.value(1).toLongLong(), removed.value(2).toDouble(),
                             removed.value(3).toDouble(), removed.value(4).toDouble(), removed.value(5).toDouble(),
                             removed.value(6), removed.value(7), removed.value(8)});
            items.append(removed.value(1).toLongLong());
        }
        std::sort(taken.begin(), taken.end(), [](const Taken &a, const Taken &b) { return a.id < b.id; });
        QHash<qint64, std::pair<QVariant, QVariant>> names;   // code and name by item
        QSqlQuery item = runQuery(db,
                                  QStringLiteral("SELECT id, code, name FROM stock_items WHERE id IN"
                                                 " (SELECT CAST(value AS BIGINT) FROM %1)")
                                      .arg(jsonArrayElements(backendOf(db))),
                                  {QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))});
        while (item.next())
            names.insert(item.value(0).toLongLong(), {item.value(1), item.value(2)});
        // Many lines a statement: on PostgreSQL every statement costs round trips of its own.
        constexpr std::size_t kLinesPerInsert = 200;
        std::vector<OrderLine> counted;
        for (std::size_t from = 0; from < taken.size(); from += kLinesPerInsert) {
            const std::size_t count = std::min(taken.size() - from, kLinesPerInsert);
            QVariantList values;
            for (std::size_t i = from; i < from + count; ++i) {
                const Taken &line = taken[i];
                const pricing::LineAmounts a = pricing::lineAmounts(line.quantity, line.price, line.discount, line.vat);
                counted.push_back({a.gross, a.discount, line.vat});
                const auto &[code, name] = names.value(line.stock);
                values << orderId << line.stock << code.toString() << name.toString() << line.quantity << line.price
                       << line.discount << line.vat << line.campaign << line.user << line.addedAt << a.gross << a.discount
                       << a.netUnit << a.net << a.vat;
            }
            QStringList rows(qsizetype(count), QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            runQuery(db,
                     QStringLiteral("INSERT INTO order_lines (order_id, stock_id, code, name, quantity, unit_price,"
                                    " discount_rate, vat_rate, campaign, user_id, added_at, gross, discount_amount,"
                                    " net_unit_price, net, vat_amount) VALUES ")
                         % rows.join(QStringLiteral(", ")),
                     values);
        }
        if (counted.empty())
            throw RemoteError(QStringLiteral("Gönderilecek parça yok."), kInvalidParameter);
        const OrderTotals totals = computeOrderTotals(std::span<const OrderLine>(counted));
        runQuery(db,
                 QStringLiteral("UPDATE orders SET total = ?, discount_total = ?, net_total = ?, vat_total = ?,"
                                " grand_total = ? WHERE id = ?"),
                 {totals.toplam, totals.indirim, totals.net, totals.vergi, totals.genel, orderId});
        runQuery(db,
                 QStringLiteral("INSERT INTO order_requests (user_id, request_id, outcome, order_id) VALUES (?, ?, 1, ?)"),
                 {userId, id, orderId});
    });
}

// Records that the request id was not placed, unless it was; returns the outcome now recorded.
int settleRequest(QSqlDatabase &db, qint32 userId, const QString &id)
{
    runQuery(db,
             QStringLiteral("INSERT INTO order_requests (user_id, request_id, outcome) VALUES (?, ?, 0)"
                            " ON CONFLICT DO NOTHING"),
             {userId, id});
    return recordedOutcome(db, userId, id);
}

// The client shows its own message for a false result, so a failure (a refused customer included) is
// logged here and answered false. A request id seen before gets its recorded outcome again and
// places nothing: a resent request never makes a second order.
void siparisKaydet(CallContext &ctx, rpc::SiparisKaydet &args)
{
    const qint32 userId = ctx.caller().userId;
    bool saved = false;
    QString id;
    try {
        const qint32 customer = basketCustomer(ctx, args.BB, args._carino);
        id = requestId(args.istekno);
        const int before = recordedOutcome(ctx.db, userId, id);
        if (before >= 0) {
            saved = before == 1;
        } else {
            placeOrder(ctx.db, customer, userId, id, args);
            saved = true;
        }
    } catch (const RemoteError &e) {
        qCWarning(lcBasket) << "order not saved:" << e.message();
        if (!id.isEmpty())
            saved = settleRequest(ctx.db, userId, id) == 1;
    }
    args.result = saved;
}

// What became of an order request of this user (SiparisKaydet's istekno): 1 placed, 0 not placed.
// A request not seen yet is recorded as not placed, so it will not be placed when it arrives late.
void siparisSonucu(CallContext &ctx, rpc::SiparisSonucu &args)
{
    args.result = settleRequest(ctx.db, ctx.caller().userId, requestId(args.istekno));
}

} // namespace

void registerBasketMethods(MethodRegistry &registry)
{
    registry.add(sepetVer);
    registry.add(sepetEkle);
    registry.add(sepetGuncelle);
    registry.add(sepetSatirSil);
    registry.add(sepetHepsiniSil);
    registry.add(teslimVer);
    registry.add(kargoVer);
    registry.add(kargolarVer);
    registry.add(siparisKaydet);
    registry.add(siparisSonucu);
}
