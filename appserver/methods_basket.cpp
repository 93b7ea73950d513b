#include "methods_basket.h"

#include "database.h"
#include "method_args.h"
#include "sql_table.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcBasket, "morvatek.server.basket")

namespace {

const QString kInvalidParameter = QStringLiteral("InvalidParameter");

std::unique_ptr<TSonucBilgisi> loginRecord(const wire::Values &args)
{
    return loginRecordArg(args, 0, QStringLiteral("Sepet işlemi için giriş kaydı gönderilmedi."));
}

// The login record names the customer whose basket the caller works on; a call for another
// customer's basket is refused.
qint32 ownCustomer(const TSonucBilgisi &record, qint32 carino)
{
    if (carino == 0 || record.CARINO != carino)
        throw RemoteError(QStringLiteral("Bu cari hesabın sepetinde işlem yapma yetkiniz yok."),
                          QStringLiteral("AccessDenied"));
    return carino;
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
    qint32 userId;

    static LineChoice fromArgs(const wire::Values &args)
    {
        LineChoice c{arg<double>(args, 5), arg<double>(args, 6), arg<double>(args, 7),
                     arg<double>(args, 8), arg<qint32>(args, 9)};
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

void sepetVer(CallContext &ctx, wire::Values &args)
{
    const BasketQuery &query = basketQuery();
    QSqlQuery q = runQuery(ctx.db, query.sql, {arg<qint32>(args, 0)});
    args.at(1) = tableFromQuery(q, query.types);
}

void sepetEkle(CallContext &ctx, wire::Values &args)
{
    const std::unique_ptr<TSonucBilgisi> record = loginRecord(args);
    const qint32 customer = ownCustomer(*record, arg<qint32>(args, 1));
    const qint32 stockId = arg<qint32>(args, 2);
    const LineChoice c = LineChoice::fromArgs(args);
    const qint32 campaign = arg<qint32>(args, 10);
    requireRow(ctx.db, QStringLiteral("SELECT 1 FROM customers WHERE id = ?"), customer,
               QStringLiteral("Cari hesap bulunamadı."));
    requireRow(ctx.db, QStringLiteral("SELECT 1 FROM stock_items WHERE id = ?"), stockId,
               QStringLiteral("Stok kartı bulunamadı."));
    runQuery(ctx.db,
             QStringLiteral("INSERT INTO basket_lines (customer_id, stock_id, quantity, unit_price, discount_rate,"
                            " vat_rate, campaign, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {customer, stockId, c.quantity, c.unitPrice, c.discountRate, c.vatRate, campaign, c.userId});
    args.at(11) = qint32(1);
}

void sepetGuncelle(CallContext &ctx, wire::Values &args)
{
    const std::unique_ptr<TSonucBilgisi> record = loginRecord(args);
    const qint32 customer = ownCustomer(*record, arg<qint32>(args, 1));
    const LineChoice c = LineChoice::fromArgs(args);
    const qint32 line = arg<qint32>(args, 10);
    const QSqlQuery q = runQuery(ctx.db,
                                 QStringLiteral("UPDATE basket_lines SET quantity = ?, unit_price = ?,"
                                                " discount_rate = ?, vat_rate = ?, user_id = ?"
                                                " WHERE id = ? AND customer_id = ?"),
                                 {c.quantity, c.unitPrice, c.discountRate, c.vatRate, c.userId, line, customer});
    if (q.numRowsAffected() != 1)
        throw RemoteError(QStringLiteral("Sepet satırı bulunamadı."), kInvalidParameter);
    args.at(11) = qint32(1);
}

void sepetSatirSil(CallContext &ctx, wire::Values &args)
{
    const std::unique_ptr<TSonucBilgisi> record = loginRecord(args);
    const qint32 customer = ownCustomer(*record, record->CARINO);
    const QSqlQuery q = runQuery(ctx.db, QStringLiteral("DELETE FROM basket_lines WHERE id = ? AND customer_id = ?"),
                                 {arg<qint32>(args, 1), customer});
    if (q.numRowsAffected() != 1)
        throw RemoteError(QStringLiteral("Sepet satırı bulunamadı."), kInvalidParameter);
    args.at(3) = qint32(1);
}

void sepetHepsiniSil(CallContext &ctx, wire::Values &args)
{
    const std::unique_ptr<TSonucBilgisi> record = loginRecord(args);
    const qint32 customer = ownCustomer(*record, record->CARINO);
    const QSqlQuery q = runQuery(ctx.db, QStringLiteral("DELETE FROM basket_lines WHERE customer_id = ?"), {customer});
    args.at(1) = qint32(q.numRowsAffected());
}

// Option lists: id in column 0, caption in column 1 (the client reads them by position).
void teslimVer(CallContext &ctx, wire::Values &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT id AS SIRANO, name AS ADI FROM delivery_options"
                                                  " ORDER BY sort_order, id"));
    args.at(0) = tableFromQuery(q);
}

void kargoVer(CallContext &ctx, wire::Values &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT id AS SIRANO, name AS ADI FROM cargo_types"
                                                  " ORDER BY sort_order, id"));
    args.at(0) = tableFromQuery(q);
}

void kargolarVer(CallContext &ctx, wire::Values &args)
{
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT id AS SIRANO, name AS ADI, notice AS UYARI, cargo_type_id AS KARGOTURU"
                                          " FROM cargo_companies WHERE cargo_type_id = ? ORDER BY sort_order, id"),
                           {arg<qint32>(args, 0)});
    args.at(1) = tableFromQuery(q);
}

// The selected lines of the customer's basket become one order; all of it happens or none of it.
void placeOrder(QSqlDatabase &db, const wire::Values &args)
{
    const std::unique_ptr<TSonucBilgisi> record = loginRecord(args);
    const qint32 customer = ownCustomer(*record, arg<qint32>(args, 1));
    const qint32 delivery = arg<qint32>(args, 2);
    const qint32 cargoType = arg<qint32>(args, 3);
    const QString &message = arg<QString>(args, 4);
    const qint32 userId = arg<qint32>(args, 5);
    const qint32 company = arg<qint32>(args, 6);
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

// The client shows its own message for a false result, so a failure is logged here and answered false.
void siparisKaydet(CallContext &ctx, wire::Values &args)
{
    bool saved = false;
    try {
        placeOrder(ctx.db, args);
        saved = true;
    } catch (const RemoteError &e) {
        qCWarning(lcBasket) << "order not saved:" << e.message();
    }
    args.at(7) = saved;
}

} // namespace

void registerBasketMethods(MethodRegistry &registry)
{
    registry.add("SepetVer", sepetVer);
    registry.add("SepetEkle", sepetEkle);
    registry.add("SepetGuncelle", sepetGuncelle);
    registry.add("SepetSatirSil", sepetSatirSil);
    registry.add("SepetHepsiniSil", sepetHepsiniSil);
    registry.add("TeslimVer", teslimVer);
    registry.add("KargoVer", kargoVer);
    registry.add("KargolarVer", kargolarVer);
    registry.add("SiparisKaydet", siparisKaydet);
}
