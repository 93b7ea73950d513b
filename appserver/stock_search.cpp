#include "stock_search.h"

#include "database.h"
#include "search_text.h"
#include "sql_dialect.h"
#include "stock_search_pg.h"
#include "server/remote_error.h"
#include "money/line_pricing.h"
#include "money/number_format.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <span>

namespace {

// Wire columns of each list, in the order the client's tables declare them.
constexpr const char *kSearchColumns[] = {
    "STOK_STOKNO", "BARKOD", "ADI", "MARKA", "MODEL", "FINISHKOD", "OEM1", "OEM2", "OEM3", "OEM4", "OEMNO",
    "URETICIKODU", "DIGERADI", "DPKOD", "PKOD", "BARKOD_BARKODNO", "BIRIM", "ANAGRUP", "OZELKOD", "DURUM",
    "RESIM", "Y", "K", "KALAN", "ALINANSIPARIS", "VERILENSIPARIS", "KDV", "LISTEFIYAT1", "KAMPFIYAT", "FIYAT",
    "INDIRIM", "NETFIYAT", "KDVDAHIL"};
constexpr const char *kNewItemColumns[] = {
    "STOK_STOKNO", "BARKOD", "ADI", "MARKA", "MODEL", "FINISHKOD", "OEM1", "OEM2", "OEM3", "OEM4", "OEMNO",
    "URETICIKODU", "BARKOD_BARKODNO", "DIGERADI", "DPKOD", "PKOD", "BIRIM", "ANAGRUP", "OZELKOD", "RESIM", "K",
    "KALAN", "ALINANSIPARIS", "VERILENSIPARIS", "KDV", "FIYAT", "LISTEFIYAT1", "KAMPFIYAT", "INDIRIM",
    "NETFIYAT", "KDVDAHIL"};
constexpr const char *kCampaignColumns[] = {
    "STOK_STOKNO", "BARKOD", "ADI", "MARKA", "MODEL", "FINISHKOD", "OEM1", "OEM2", "OEM3", "OEM4", "OEMNO",
    "URETICIKODU", "BARKOD_BARKODNO", "DIGERADI", "DPKOD", "PKOD", "BIRIM", "ANAGRUP", "OZELKOD", "RESIM", "Y",
    "K", "DURUM", "KALAN", "ALINANSIPARIS", "VERILENSIPARIS", "KDV", "INDIRIM", "NETFIYAT", "KDVDAHIL", "FIYAT",
    "ESKIFIYAT", "MALIYET"};

// Every stored field under its wire name, plus the price inputs the computed columns need.
const QString kSelect = QStringLiteral(
    "SELECT s.id AS STOK_STOKNO, s.code AS BARKOD, s.name AS ADI, s.brand AS MARKA, s.model AS MODEL,"
    " s.finish_code AS FINISHKOD, s.oem1 AS OEM1, s.oem2 AS OEM2, s.oem3 AS OEM3, s.oem4 AS OEM4,"
    " s.oem_no AS OEMNO, s.maker_code AS URETICIKODU, s.other_name AS DIGERADI, s.dp_code AS DPKOD,"
    " s.p_code AS PKOD, s.barcode AS BARKOD_BARKODNO, s.unit AS BIRIM, s.main_group AS ANAGRUP,"
    " s.special_code AS OZELKOD, s.status AS DURUM, s.has_picture AS RESIM, s.is_new AS Y, s.campaign AS K,"
    " s.quantity AS KALAN, s.vat_rate AS KDV, s.list_price AS LISTEFIYAT1, s.campaign_price AS KAMPFIYAT,"
    " s.cost_price, s.cost_currency");

// Columns not stored as such. The order quantities stay 0 until orders are kept per item.
enum class Computed { None, Unit, Discount, Net, WithVat, OldPrice, Cost, Zero };

Computed computedKind(const QString &name)
{
    static const QHash<QString, Computed> kinds = {
        {QStringLiteral("FIYAT"), Computed::Unit},          {QStringLiteral("INDIRIM"), Computed::Discount},
        {QStringLiteral("NETFIYAT"), Computed::Net},        {QStringLiteral("KDVDAHIL"), Computed::WithVat},
        {QStringLiteral("ESKIFIYAT"), Computed::OldPrice},  {QStringLiteral("MALIYET"), Computed::Cost},
        {QStringLiteral("ALINANSIPARIS"), Computed::Zero}, {QStringLiteral("VERILENSIPARIS"), Computed::Zero},
    };
    return kinds.value(name, Computed::None);
}

ColumnType wireType(const QString &name)
{
    static const QSet<QString> ints = {QStringLiteral("STOK_STOKNO"), QStringLiteral("DURUM"),
                                       QStringLiteral("RESIM"), QStringLiteral("Y"), QStringLiteral("K")};
    static const QSet<QString> reals = {
        QStringLiteral("KALAN"),    QStringLiteral("ALINANSIPARIS"), QStringLiteral("VERILENSIPARIS"),
        QStringLiteral("KDV"),      QStringLiteral("LISTEFIYAT1"),   QStringLiteral("KAMPFIYAT"),
        QStringLiteral("FIYAT"),    QStringLiteral("INDIRIM"),       QStringLiteral("NETFIYAT"),
        QStringLiteral("KDVDAHIL"), QStringLiteral("ESKIFIYAT")};
    return ints.contains(name) ? ColumnType::Int : reals.contains(name) ? ColumnType::Double : ColumnType::Text;
}

// Reads the rows of a query on kSelect into a table of `names`, priced for the account.
std::unique_ptr<MemTable> stockTable(QSqlQuery &q, std::span<const char *const> names, double discountRate)
{
    QList<ColumnDesc> columns;
    QList<Computed> computed;
    for (const char *n : names) {
        const QString name = QLatin1String(n);
        columns.append({name, wireType(name), 0, 0});
        computed.append(computedKind(name));
    }
    auto table = std::make_unique<MemTable>();
    table->reset(columns);
    const QSqlRecord record = q.record();
    QList<int> source;
    for (const ColumnDesc &c : std::as_const(columns))
        source.append(record.indexOf(c.name));
    const int list = record.indexOf(QStringLiteral("LISTEFIYAT1"));
    const int campaignPrice = record.indexOf(QStringLiteral("KAMPFIYAT"));
    const int flag = record.indexOf(QStringLiteral("K"));
    const int vat = record.indexOf(QStringLiteral("KDV"));
    const int cost = record.indexOf(QStringLiteral("cost_price"));
    const int currency = record.indexOf(QStringLiteral("cost_currency"));

    while (q.next()) {
        const qsizetype row = table->appendRow();
        const pricing::ItemPrice price = pricing::itemPrice(q.value(list).toDouble(), q.value(campaignPrice).toDouble(),
                                              q.value(flag).toLongLong(), q.value(vat).toDouble(), discountRate);
        for (int col = 0; col < columns.size(); ++col) {
            switch (computed.at(col)) {
            case Computed::None: table->setValue(row, col, q.value(source.at(col))); break;
            case Computed::Unit: table->setDouble(row, col, price.unit); break;
            case Computed::Discount: table->setDouble(row, col, price.discount); break;
            case Computed::Net: table->setDouble(row, col, price.net); break;
            case Computed::WithVat: table->setDouble(row, col, price.withVat); break;
            case Computed::OldPrice: table->setDouble(row, col, q.value(list).toDouble()); break;
            case Computed::Cost:
                table->setText(row, col, costText(q.value(cost).toDouble(), q.value(currency).toString()));
                break;
            case Computed::Zero: table->setDouble(row, col, 0.0); break;
            }
        }
    }
    return table;
}

QString likePattern(const QString &key)
{
    QString escaped = key;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' % escaped % u'%';
}

} // namespace

QString costText(double cost, const QString &currency)
{
    return QString::number(numfmt::round2(cost), 'f', 2) % u' ' % currency;
}

double customerDiscount(QSqlDatabase &db, qint64 customerId)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT discount_rate FROM customers WHERE id = ?"), {customerId});
    return q.next() ? q.value(0).toDouble() : 0.0;
}

QString ftsPhrase(const QString &key)
{
    QString quoted = key;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' % quoted % u'"';
}

std::unique_ptr<MemTable> searchStock(QSqlDatabase &db, QStringView text, double discountRate, StockMatch how)
{
    const QString key = searchKey(text.trimmed());
    if (key.size() < kMinSearchLength)
        throw RemoteError(QStringLiteral("Arama için en az %1 harf giriniz.").arg(kMinSearchLength),
                          QStringLiteral("InvalidParameter"));
    if (backendOf(db) == Backend::PostgreSQL) {
        QSqlQuery q = findStockOnPostgres(db, kSelect, key, kMaxSearchRows);
        return stockTable(q, kSearchColumns, discountRate);
    }
    const QString from = how == StockMatch::Index
        ? QStringLiteral(" FROM stock_search f JOIN stock_items s ON s.id = f.rowid WHERE stock_search MATCH ?")
        : QStringLiteral(" FROM stock_items s WHERE s.search_text LIKE ? ESCAPE '\\'");
    // Codes are ASCII, so SQLite's lower() brings them to the key's form.
    const QString order = QStringLiteral(
        " ORDER BY CASE WHEN lower(s.code) = ? THEN 0 WHEN substr(lower(s.code), 1, ?) = ? THEN 1 ELSE 2 END,"
        " s.name, s.id LIMIT ?");
    QSqlQuery q = runQuery(db, kSelect % from % order,
                           {how == StockMatch::Index ? ftsPhrase(key) : likePattern(key), key, int(key.size()), key,
                            kMaxSearchRows});
    return stockTable(q, kSearchColumns, discountRate);
}

std::unique_ptr<MemTable> listStock(QSqlDatabase &db, StockList list, double discountRate)
{
    const bool campaign = list == StockList::Campaign;
    QSqlQuery q = runQuery(db, kSelect % QStringLiteral(" FROM stock_items s WHERE ")
                                   % (campaign ? QStringLiteral("s.campaign > 0") : QStringLiteral("s.is_new = 1"))
                                   % QStringLiteral(" ORDER BY s.name, s.id"));
    return campaign ? stockTable(q, kCampaignColumns, discountRate) : stockTable(q, kNewItemColumns, discountRate);
}
