#include "methods_basket.h"

#include "database.h"
#include "sql_table.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcBasket, "morvatek.server.basket")

namespace {

const QString kInvalidParameter = QStringLiteral("InvalidParameter");

// The customer a basket call acts for: the one the argument names, which the login record must name
// too (a salesperson's record carries the customer they picked).
qint32 basketCustomer(CallContext &ctx, const std::unique_ptr<TSonucBilgisi> &record, qint32 carino)
{
    if (!record)
        throw RemoteError(QStringLiteral("Sepet işlemi için giriş kaydı gönderilmedi."), kInvalidParameter);
    const qint32 customer = ctx.customerFor(carino);
    if (ctx.customerFor(record->CARINO) != customer)
        refuseAccess(QStringLiteral("Bu cari hesabın sepetinde işlem yapma yetkiniz yok."));
    return customer;
}

void requireRow(QSqlDatabase &db, const QString &sql, qint64 id, const QString &missing)
{
    if (!runQuery(db, sql, {id}).next())
        throw RemoteError(missing, kInvalidParameter);
}

// What the customer chose for one line; the rest of a line comes from the stock item.
struct LineChoice {
    double quantity;
    double vatRate;
    double unitPrice;
    double discountRate;

    template <class Args> static LineChoice from(const Args &args)
    {
        const LineChoice c{args.miktar, args.kdv, args.fiyat, args.indirim};
        c.validate();
        return c;
    }

    void validate() const
    {
        const auto refuse = [](const QString &text) { throw RemoteError(text, kInvalidParameter); };
        if (!std::isfinite(quantity) || quantity <= 0)
            refuse(QStringLiteral("Miktar sıfırdan büyük olmalıdır."));
        if (!std::isfinite(unitPrice) || unitPrice < 0)
            refuse(QStringLiteral("Birim fiyat negatif olamaz."));
        if (!std::isfinite(discountRate) || discountRate < 0 || discountRate > 100)
            refuse(QStringLiteral("İndirim oranı 0 ile 100 arasında olmalıdır."));
        if (!std::isfinite(vatRate) || vatRate < 0 || vatRate > 100)
            refuse(QStringLiteral("KDV oranı 0 ile 100 arasında olmalıdır."));
    }
};

// The basket table's columns in the grid's order: name, type, and the SQL that gives the value from
// the line (b), its stock item (s), customer (c) and the user who put it in (u); a date column's SQL
// gives the local time, sent as a day count. Amounts are
// rounded to two decimals per line; the discount amount is what the net leaves of the gross, so the
// client's totals (gross - discount = net) add up exactly.
struct BasketColumn {
    const char *name;
    ColumnType type;
    const char *sql;
};

#define MORVATEK_NET_PRICE "ROUND(b.unit_price * (100 - b.discount_rate) / 100, 2)"
#define MORVATEK_GROSS "ROUND(b.quantity * b.unit_price, 2)"
#define MORVATEK_NET "ROUND(b.quantity * " MORVATEK_NET_PRICE ", 2)"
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
    {"TUTAR", ColumnType::Double, MORVATEK_GROSS},
    {"INDIRIMORANI1", ColumnType::Double, "b.discount_rate"},
    {"INDIRIMORANI2", ColumnType::Double, "0.0"},
    {"INDIRIMORANI3", ColumnType::Double, "0.0"},
    {"INDIRIMTUTAR", ColumnType::Double, "ROUND(" MORVATEK_GROSS " - " MORVATEK_NET ", 2)"},
    {"NETBIRIMFIYAT", ColumnType::Double, MORVATEK_NET_PRICE},
    {"KDV", ColumnType::Double, "b.vat_rate"},
    {"VERGITUTARI", ColumnType::Double, "ROUND(" MORVATEK_NET " * b.vat_rate / 100, 2)"},
    {"NETTUTAR", ColumnType::Double, MORVATEK_NET},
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

#undef MORVATEK_NET_PRICE
#undef MORVATEK_GROSS
#undef MORVATEK_NET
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
            const QString sql = QLatin1String(col.sql);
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
    args.result = tableFromQuery(q, query.types);
}

// The line is put in by the connection's user, whatever verenid says.
void sepetEkle(CallContext &ctx, rpc::SepetEkle &args)
{
    const qint32 customer = basketCustomer(ctx, args.bilgim, args.carino);
    const LineChoice c = LineChoice::from(args);
    requireRow(ctx.db, QStringLiteral("SELECT 1 FROM customers WHERE id = ?"), customer,
               QStringLiteral("Cari hesap bulunamadı."));
    requireRow(ctx.db, QStringLiteral("SELECT 1 FROM stock_items WHERE id = ?"), args.stokno,
               QStringLiteral("Stok kartı bulunamadı."));
    runQuery(ctx.db,
             QStringLiteral("INSERT INTO basket_lines (customer_id, stock_id, quantity, unit_price, discount_rate,"
                            " vat_rate, campaign, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {customer, args.stokno, c.quantity, c.unitPrice, c.discountRate, c.vatRate, args.k,
              ctx.caller().userId});
    args.result = 1;
}

void sepetGuncelle(CallContext &ctx, rpc::SepetGuncelle &args)
{
    const qint32 customer = basketCustomer(ctx, args.bilgim, args.carino);
    const LineChoice c = LineChoice::from(args);
    const QSqlQuery q = runQuery(ctx.db,
                                 QStringLiteral("UPDATE basket_lines SET quantity = ?, unit_price = ?,"
                                                " discount_rate = ?, vat_rate = ?, user_id = ?"
                                                " WHERE id = ? AND customer_id = ?"),
                                 {c.quantity, c.unitPrice, c.discountRate, c.vatRate, ctx.caller().userId,
                                  args._sepetsirano, customer});
    if (q.numRowsAffected() != 1)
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

// The selected lines of the customer's basket become one order; all of it happens or none of it.
void placeOrder(QSqlDatabase &db, qint32 customer, qint32 userId, const rpc::SiparisKaydet &args)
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
        const QSqlQuery order = runQuery(
            db,
            QStringLiteral("INSERT INTO orders (customer_id, user_id, delivery_option_id, cargo_type_id,"
                           " cargo_company_id, message) VALUES (?, ?, ?, ?, ?, ?)"),
            {customer, userId, delivery, cargoType, company, message});
        const QSqlQuery lines = runQuery(
            db,
            QStringLiteral("INSERT INTO order_lines (order_id, stock_id, code, name, quantity, unit_price,"
                           " discount_rate, vat_rate, campaign, user_id, added_at)"
                           " SELECT ?, b.stock_id, s.code, s.name, b.quantity, b.unit_price, b.discount_rate,"
                           " b.vat_rate, b.campaign, b.user_id, b.added_at"
                           " FROM basket_lines b JOIN stock_items s ON s.id = b.stock_id"
                           " WHERE b.customer_id = ? AND b.selected = 1 ORDER BY b.id"),
            {order.lastInsertId(), customer});
        if (lines.numRowsAffected() <= 0)
            throw RemoteError(QStringLiteral("Gönderilecek parça yok."), kInvalidParameter);
        runQuery(db, QStringLiteral("DELETE FROM basket_lines WHERE customer_id = ? AND selected = 1"), {customer});
    });
}

// The client shows its own message for a false result, so a failure (a refused customer included) is
// logged here and answered false.
void siparisKaydet(CallContext &ctx, rpc::SiparisKaydet &args)
{
    bool saved = false;
    try {
        placeOrder(ctx.db, basketCustomer(ctx, args.BB, args._carino), ctx.caller().userId, args);
        saved = true;
    } catch (const RemoteError &e) {
        qCWarning(lcBasket) << "order not saved:" << e.message();
    }
    args.result = saved;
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
}
