#include "methods_quick.h"
#include "sql_dialect.h"

#include "basket_pricing.h"
#include "database.h"
#include "money/line_pricing.h"
#include "stock_codes.h"

#include <QJsonDocument>
#include <QSqlError>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace {

// A quick order is a list a customer pastes or imports; this bounds one request's work.
constexpr int kMaxLines = 5000;
constexpr int kMaxCodeLength = 100;
// An ambiguous code lists at most this many items to pick from.
constexpr int kMaxCandidates = 20;

const QString kInvalidParameter = QStringLiteral("InvalidParameter");

[[noreturn]] void refuse(const QString &text)
{
    throw RemoteError(text, kInvalidParameter);
}

void checkLineCount(const QJsonArray &lines)
{
    if (lines.isEmpty())
        refuse(QStringLiteral("Sipariş satırı gönderilmedi."));
    if (lines.size() > kMaxLines)
        refuse(QStringLiteral("Bir hızlı siparişte en çok %L1 satır olabilir.").arg(kMaxLines));
}

// An item as the match shows it, with every code it can be ordered by.
struct Item {
    qint64 id = 0;
    QString code, name, brand, model, oemNo, unit;
    qint64 status = 0;
    double available = 0;
    // The codes in the order of CodeRank: the item code, the barcode, then the others by name.
    QList<std::pair<QString, QString>> codes;   // (field caption, value)
};

constexpr const char *kItemColumns =
    "id, code, name, brand, model, oem_no, unit, status, quantity, barcode, oem1, oem2, oem3, oem4, maker_code,"
    " finish_code, dp_code, p_code";

QHash<qint64, Item> loadItems(QSqlDatabase &db, const QList<qint64> &ids)
{
    QJsonArray list;
    for (qint64 id : ids)
        list.append(id);
    QSqlQuery q = runQuery(db,
                           QStringLiteral("SELECT %1 FROM stock_items WHERE id IN (SELECT CAST(value AS BIGINT) FROM %2)")
                               .arg(QLatin1String(kItemColumns), jsonArrayElements(backendOf(db))),
                           {QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    static const char *const kCodeCaptions[] = {"Stok Kodu", "Barkod", "OEM No", "OEM", "OEM", "OEM", "OEM",
                                                "Üretici Kodu", "Finish Kodu", "Diğer Kod", "Diğer Kod"};
    static constexpr int kCodeSources[] = {1, 9, 5, 10, 11, 12, 13, 14, 15, 16, 17};
    QHash<qint64, Item> items;
    while (q.next()) {
        Item item;
        item.id = q.value(0).toLongLong();
        item.code = q.value(1).toString();
        item.name = q.value(2).toString();
        item.brand = q.value(3).toString();
        item.model = q.value(4).toString();
        item.oemNo = q.value(5).toString();
        item.unit = q.value(6).toString();
        item.status = q.value(7).toLongLong();
        item.available = q.value(8).toDouble();
        for (std::size_t i = 0; i < std::size(kCodeSources); ++i)
            item.codes.append({QString::fromUtf8(kCodeCaptions[i]), q.value(kCodeSources[i]).toString()});
        items.insert(item.id, std::move(item));
    }
    return items;
}

// How well an item matches a key: 0 by its own code, 1 by its barcode, 2 by another code; with the
// caption of the field that matched.
std::pair<int, QString> matchOf(const Item &item, const QString &key)
{
    for (qsizetype i = 0; i < item.codes.size(); ++i)
        if (codeKey(item.codes.at(i).second) == key)
            return {int(std::min<qsizetype>(i, 2)), item.codes.at(i).first};
    return {2, QString()};
}

// The candidates' table: one row per (line, candidate), lines in request order.
const QList<ColumnDesc> &matchColumns()
{
    static const QList<ColumnDesc> columns = [] {
        QList<ColumnDesc> c;
        const auto add = [&c](const char *name, ColumnType type) { c.append({QLatin1String(name), type, 0, 0}); };
        add("SATIR", ColumnType::Int);         // position of the line in the request, from 0
        add("SECIM", ColumnType::Int);         // 1: the item the line takes unless the user picks another
        add("ESLESME", ColumnType::Text);      // the field that matched
        add("STOK_STOKNO", ColumnType::Int);
        add("BARKOD", ColumnType::Text);
        add("ADI", ColumnType::Text);
        add("MARKA", ColumnType::Text);
        add("MODEL", ColumnType::Text);
        add("OEMNO", ColumnType::Text);
        add("BIRIM", ColumnType::Text);
        add("DURUM", ColumnType::Int);
        add("KALAN", ColumnType::Double);
        add("YETERSIZ", ColumnType::Int);      // 1: the quantity is above what is available
        add("MIKTAR", ColumnType::Double);
        add("FIYAT", ColumnType::Double);
        add("INDIRIM", ColumnType::Double);
        add("NETFIYAT", ColumnType::Double);
        add("KDV", ColumnType::Double);
        add("TUTAR", ColumnType::Double);      // the line's net amount (VAT excluded); null for a bad quantity
        add("FIYATNOTU", ColumnType::Text);    // why the item has no price for this account
        return c;
    }();
    return columns;
}

struct RequestedLine {
    QString key;
    double quantity = 0;
};

QList<RequestedLine> requestedLines(const QJsonArray &lines)
{
    checkLineCount(lines);
    QList<RequestedLine> out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonArray line = lines.at(i).toArray();
        const QString code = line.at(0).toString();
        if (line.size() != 2 || !line.at(1).isDouble() || code.size() > kMaxCodeLength)
            refuse(QStringLiteral("Hızlı siparişin %1. satırı okunamadı.").arg(i + 1));
        out.append({codeKey(code), line.at(1).toDouble()});
    }
    return out;
}

// satirlar: [[code, quantity], ...]. Each line's candidates are the items one of whose codes is the
// line's code, folded and exact; each priced for the account as SepetEkle prices it.
void hizliSiparisEslestir(CallContext &ctx, rpc::HizliSiparisEslestir &args)
{
    const qint32 customer = ctx.customerFor(args.carino);
    const QList<RequestedLine> lines = requestedLines(args.satirlar);
    QStringList keys;
    for (const RequestedLine &line : lines)
        if (!line.key.isEmpty())
            keys.append(line.key);
    const QHash<QString, QList<qint64>> found = itemsByCode(ctx.db, keys);
    QList<qint64> ids;
    for (const QList<qint64> &list : found)
        ids.append(list);
    const QHash<qint64, Item> items = loadItems(ctx.db, ids);

    QHash<qint64, std::optional<PricedLine>> prices;
    QHash<qint64, QString> priceNotes;
    const auto priceOf = [&](qint64 id) -> const std::optional<PricedLine> & {
        auto it = prices.find(id);
        if (it != prices.end())
            return *it;
        try {
            return *prices.insert(id, cataloguePrice(ctx.db, customer, id));
        } catch (const RemoteError &e) {
            if (e.errorClass() != kInvalidParameter)
                throw;
            priceNotes.insert(id, e.message());
            return *prices.insert(id, std::nullopt);
        }
    };

    auto table = std::make_unique<MemTable>();
    table->reset(matchColumns());
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const RequestedLine &line = lines.at(n);
        struct Candidate {
            const Item *item;
            int rank;
            QString field;
        };
        std::vector<Candidate> candidates;
        for (qint64 id : found.value(line.key)) {
            const auto it = items.constFind(id);
            if (it == items.constEnd())
                continue;
            const auto [rank, field] = matchOf(*it, line.key);
            candidates.push_back({&*it, rank, field});
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
            return std::tie(a.rank, a.item->name, a.item->id) < std::tie(b.rank, b.item->name, b.item->id);
        });
        if (candidates.size() > std::size_t(kMaxCandidates))
            candidates.resize(kMaxCandidates);
        // One candidate, or one that alone matched by a better field than the rest, is taken.
        const bool taken = candidates.size() == 1
                           || (candidates.size() > 1 && candidates[0].rank < 2 && candidates[1].rank > candidates[0].rank);
        const bool goodQuantity = std::isfinite(line.quantity) && line.quantity > 0 && line.quantity <= kMaxQuantity;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const Item &item = *candidates[c].item;
            const qsizetype row = table->appendRow();
            int col = 0;
            table->setInt(row, col++, n);
            table->setInt(row, col++, taken && c == 0 ? 1 : 0);
            table->setText(row, col++, candidates[c].field);
            table->setInt(row, col++, item.id);
            table->setText(row, col++, item.code);
            table->setText(row, col++, item.name);
            table->setText(row, col++, item.brand);
            table->setText(row, col++, item.model);
            table->setText(row, col++, item.oemNo);
            table->setText(row, col++, item.unit);
            table->setInt(row, col++, item.status);
            table->setDouble(row, col++, item.available);
            table->setInt(row, col++, goodQuantity && line.quantity > item.available ? 1 : 0);
            table->setDouble(row, col++, line.quantity);
            const std::optional<PricedLine> &price = priceOf(item.id);
            if (price) {
                table->setDouble(row, col++, price->unitPrice);
                table->setDouble(row, col++, price->discountRate);
                table->setDouble(row, col++, pricing::netUnitPrice(price->unitPrice, price->discountRate));
                table->setDouble(row, col++, price->vatRate);
                if (goodQuantity)
                    table->setDouble(row, col, pricing::lineAmounts(line.quantity, price->unitPrice,
                                                                    price->discountRate, price->vatRate).net);
                ++col;
            } else {
                col += 5;   // no price: left null
            }
            table->setText(row, col++, priceNotes.value(item.id));
        }
    }
    args.result = std::move(table);
}

// satirlar: [[stokno, quantity, line number], ...]. One transaction: every line is in the basket
// afterwards or none is. An item already in the basket gets the quantity added to its line, which is
// priced anew as SepetGuncelle prices a changed line; any other line is priced as SepetEkle prices it.
// A refusal names the line by its number.
void hizliSiparisEkle(CallContext &ctx, rpc::HizliSiparisEkle &args)
{
    const qint32 customer = basketCustomer(ctx, args.bilgim, args.carino);
    checkLineCount(args.satirlar);
    struct Line {
        qint64 stock;
        double quantity;
        qint64 number;
    };
    std::vector<Line> lines;
    lines.reserve(std::size_t(args.satirlar.size()));
    for (qsizetype i = 0; i < args.satirlar.size(); ++i) {
        const QJsonArray line = args.satirlar.at(i).toArray();
        if (line.size() != 3 || !line.at(0).isDouble() || !line.at(1).isDouble() || !line.at(2).isDouble())
            refuse(QStringLiteral("Hızlı siparişin %1. satırı okunamadı.").arg(i + 1));
        lines.push_back({qint64(line.at(0).toDouble()), line.at(1).toDouble(), qint64(line.at(2).toDouble())});
    }
    const qint32 userId = ctx.caller().userId;
    inTransaction(ctx.db, [&] {
        // The basket's first line of each item, read once; lines added here join it, so an item
        // listed twice makes one line.
        struct Existing {
            QVariant id;
            double quantity, unitPrice, discountRate;
        };
        QHash<qint64, Existing> basket;
        QSqlQuery current = runQuery(ctx.db,
                                     QStringLiteral("SELECT stock_id, id, quantity, unit_price, discount_rate"
                                                    " FROM basket_lines WHERE customer_id = ? ORDER BY id"),
                                     {customer});
        while (current.next()) {
            const qint64 stock = current.value(0).toLongLong();
            if (!basket.contains(stock))
                basket.insert(stock, {current.value(1), current.value(2).toDouble(), current.value(3).toDouble(),
                                      current.value(4).toDouble()});
        }
        QSqlQuery insert(ctx.db);
        insert.prepare(QStringLiteral("INSERT INTO basket_lines (customer_id, stock_id, quantity, unit_price,"
                                      " discount_rate, vat_rate, campaign, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
        for (const Line &line : lines) {
            try {
                checkQuantity(line.quantity);
                const auto it = basket.find(line.stock);
                if (it != basket.end()) {
                    const double quantity = it->quantity + line.quantity;
                    checkQuantity(quantity);
                    const PricedLine priced = linePrice(ctx, customer, line.stock, it->unitPrice, it->discountRate);
                    runQuery(ctx.db,
                             QStringLiteral("UPDATE basket_lines SET quantity = ?, unit_price = ?, discount_rate = ?,"
                                            " vat_rate = ?, campaign = ?, user_id = ? WHERE id = ?"),
                             {quantity, priced.unitPrice, priced.discountRate, priced.vatRate, priced.campaign, userId,
                              it->id});
                    *it = {it->id, quantity, priced.unitPrice, priced.discountRate};
                } else {
                    const PricedLine priced = cataloguePrice(ctx.db, customer, line.stock);
                    bindAll(insert, {customer, line.stock, line.quantity, priced.unitPrice, priced.discountRate,
                                     priced.vatRate, priced.campaign, userId});
                    if (!insert.exec())
                        throw RemoteError(QStringLiteral("basket insert: ") + insert.lastError().text(),
                                          QStringLiteral("DatabaseError"));
                    const QVariant id = insert.next() ? insert.value(0) : QVariant();
                    insert.finish();
                    basket.insert(line.stock, {id, line.quantity, priced.unitPrice, priced.discountRate});
                }
            } catch (const RemoteError &e) {
                if (e.errorClass() != kInvalidParameter)
                    throw;
                refuse(QStringLiteral("%1. satır: %2 Hiçbir satır sepete eklenmedi.").arg(line.number).arg(e.message()));
            }
        }
    });
    args.result = qint32(lines.size());
}

} // namespace

void registerQuickOrderMethods(MethodRegistry &registry)
{
    registry.add(hizliSiparisEslestir);
    registry.add(hizliSiparisEkle);
}
