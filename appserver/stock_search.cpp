#include "stock_search.h"

#include "database.h"
#include "stock_search_schema.h"
#include "search_text.h"
#include "sql_dialect.h"
#include "stock_search_pg.h"
#include "stock_codes.h"
#include "server/remote_error.h"
#include "money/line_pricing.h"
#include "money/number_format.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <span>

namespace {

// The full-text index's pending-terms limit: its usual size, and for a rebuild.
constexpr int kHashBytes = 1024 * 1024;
constexpr int kBulkHashBytes = 16 * 1024 * 1024;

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
struct Field {
    const char *column, *name;
    bool text;
};
constexpr Field kFields[] = {
    {"id", "STOK_STOKNO", false},         {"code", "BARKOD", true},          {"name", "ADI", true},
    {"brand", "MARKA", true},             {"model", "MODEL", true},          {"finish_code", "FINISHKOD", true},
    {"oem1", "OEM1", true},               {"oem2", "OEM2", true},            {"oem3", "OEM3", true},
    {"oem4", "OEM4", true},               {"oem_no", "OEMNO", true},         {"maker_code", "URETICIKODU", true},
    {"other_name", "DIGERADI", true},     {"dp_code", "DPKOD", true},        {"p_code", "PKOD", true},
    {"barcode", "BARKOD_BARKODNO", true}, {"unit", "BIRIM", true},           {"main_group", "ANAGRUP", true},
    {"special_code", "OZELKOD", true},    {"status", "DURUM", false},        {"has_picture", "RESIM", false},
    {"is_new", "Y", false},               {"campaign", "K", false},          {"quantity", "KALAN", false},
    {"vat_rate", "KDV", false},           {"list_price", "LISTEFIYAT1", false},
    {"campaign_price", "KAMPFIYAT", false}, {"cost_price", "cost_price", false},
    {"cost_currency", "cost_currency", true},
};

// The SELECT list of kFields. SQLite hands text over as its stored UTF-8 bytes (a BLOB), which the
// table takes as they are: read as text, the driver has every value converted to UTF-16 and the
// table converts it back, which cost a quarter of the time of a search.
QString selectFields(bool textAsBytes)
{
    QStringList fields;
    for (const Field &f : kFields) {
        const QString column = u"s." % QLatin1String(f.column);
        fields.append((f.text && textAsBytes ? u"CAST(" % column % u" AS BLOB)" : column) % u" AS "
                      % QLatin1String(f.name));
    }
    return u"SELECT " % fields.join(QStringLiteral(", "));
}

const QString &selectOf(QSqlDatabase &db)
{
    static const QString bytes = selectFields(true), texts = selectFields(false);
    return backendOf(db) == Backend::SQLite ? bytes : texts;
}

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

// Reads the rows of a query on selectOf() into a table of `names`, priced for the account.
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
            case Computed::None: {
                const QVariant value = q.value(source.at(col));
                if (value.typeId() == QMetaType::QByteArray)
                    table->setTextUtf8(row, col, value.toByteArray());
                else
                    table->setValue(row, col, value);
                break;
            }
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

QString likePattern(const QString &word)
{
    QString escaped = word;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' % escaped % u'%';
}

QString ftsPhrase(const QString &word)
{
    QString quoted = word;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' % quoted % u'"';
}

// Appends the ids a query returns until the result is full.
void collect(QSqlQuery &&q, TierMerge &merge)
{
    while (q.next() && merge.add(q.value(0).toLongLong())) {
    }
}

// Whether the table's ids (its first column) come in the order of `ids`; an item deleted since
// the ids were found is simply missing.
bool inOrder(const MemTable &table, const QList<qint64> &ids)
{
    qsizetype next = 0;
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        const qint64 id = table.intValue(row, 0);
        while (next < ids.size() && ids.at(next) != id)
            ++next;
        if (next++ == ids.size())
            return false;
    }
    return true;
}

// The items of `ids`, in that order. The join reads them in the array's order, as its outer loop
// walks the array: sorting the rows to the same order would copy each whole row once more, about a
// tenth of the time of a search. Should the order ever differ, the rows are read again, sorted.
std::unique_ptr<MemTable> stockRows(QSqlDatabase &db, const QList<qint64> &ids, double discountRate)
{
    QStringList texts;
    for (const qint64 id : ids)
        texts.append(QString::number(id));
    const QString array = u'[' % texts.join(u',') % u']';
    const QString sql = selectOf(db) % QStringLiteral(" FROM json_each(?) j CROSS JOIN stock_items s ON s.id = j.value");
    QSqlQuery q = runQuery(db, sql, {array});
    std::unique_ptr<MemTable> table = stockTable(q, kSearchColumns, discountRate);
    if (inOrder(*table, ids))
        return table;
    QSqlQuery sorted = runQuery(db, sql % QStringLiteral(" ORDER BY j.key"), {array});
    return stockTable(sorted, kSearchColumns, discountRate);
}

// The baseline: every row's text read and compared, ordered as the search orders.
std::unique_ptr<MemTable> scanSearch(QSqlDatabase &db, const StockQuery &query, double discountRate)
{
    QString where;
    QVariantList values;
    for (const QString &word : query.words) {
        where += QLatin1String(where.isEmpty() ? " WHERE" : " AND") % QStringLiteral(" s.search_text LIKE ? ESCAPE '\\'");
        values.append(likePattern(word));
    }
    values << query.key << int(query.key.size()) << query.key << kMaxSearchRows;
    QSqlQuery q = runQuery(db, selectOf(db) % QStringLiteral(" FROM stock_items s") % where
                                   % QStringLiteral(" ORDER BY CASE WHEN lower(s.code) = ? THEN 0"
                                                    " WHEN substr(lower(s.code), 1, ?) = ? THEN 1 ELSE 2 END,"
                                                    " s.name, s.id LIMIT ?"),
                           values);
    return stockTable(q, kSearchColumns, discountRate);
}

// More distinct characters than this in the search texts make a two-letter word's lookup (two
// trigrams per character) dearer than checking it on the candidates' text.
constexpr qsizetype kMaxLookupCharacters = 96;

// The characters of every search text (MORVATEK_STOCK_CHARS_KEY), each once; empty when they are
// not known or too many to look a two-letter word up by them.
QList<uint> textCharacters(QSqlDatabase &db)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT value FROM settings WHERE key = '" MORVATEK_STOCK_CHARS_KEY "'"));
    if (!q.next())
        return {};
    QList<uint> characters = q.value(0).toString().toUcs4();
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    return characters.size() <= kMaxLookupCharacters ? characters : QList<uint>{};
}

// A two-letter word as the trigrams that hold it: it followed or preceded by any character of the
// texts. In a text of three characters or more (any text holding a longer word too) the word
// always sits in one of them, so the lookup finds exactly the texts that contain it.
QString ftsPairLookup(const QString &word, const QList<uint> &characters)
{
    QStringList trigrams;
    for (const uint c : characters) {
        const char32_t code = c;
        const QString other = QString::fromUcs4(&code, 1);
        trigrams << ftsPhrase(word + other) << ftsPhrase(other + word);
    }
    trigrams.removeDuplicates();
    return u'(' % trigrams.join(QStringLiteral(" OR ")) % u')';
}

// Candidates of the longer words whose short words are checked on their text before two-letter
// words are looked up instead: where those words are common (IC among door handles) the check
// fills the result sooner than the lookup, where they are rare it bounds what the check costs.
constexpr int kCheckedCandidates = 1000;

// " AND instr(s.search_text, ?) > 0" for each word, its values appended to `values`.
QString textChecks(const QStringList &words, QVariantList &values)
{
    QString checks;
    for (const QString &word : words) {
        checks += QStringLiteral(" AND instr(s.search_text, ?) > 0");
        values.append(word);
    }
    return checks;
}

// The matches of every word, in rank (name) order, into `merge`. The candidates are the items the
// trigram index finds holding the longer words, or with no longer word every ranked item, read
// from the rank index. Shorter words are checked on the text the rank index carries (never the
// item's row). When the first kCheckedCandidates candidates do not fill the result, the rest come
// from the trigram index with the two-letter words looked up too.
void collectNames(QSqlDatabase &db, const StockQuery &query, TierMerge &merge)
{
    QStringList indexed, pairs, singles;
    for (const QString &word : query.words)
        (trigramWord(word) ? indexed : word.toUcs4().size() == 2 ? pairs : singles).append(word);
    const QString lookup = QStringLiteral(" FROM stock_search f JOIN stock_items s ON s.search_rank = f.rowid"
                                          " WHERE stock_search MATCH ?");
    const QString source = indexed.isEmpty() ? QStringLiteral(" FROM stock_items s WHERE s.search_rank IS NOT NULL")
                                             : lookup;
    const QString rank = indexed.isEmpty() ? QStringLiteral("s.search_rank") : QStringLiteral("f.rowid");
    const QVariantList sourceValues = indexed.isEmpty() ? QVariantList{} : QVariantList{ftsQuery(indexed)};
    // A text too short for any trigram holds two short words only if each has one letter; a lone
    // word of two letters (a surrogate pair making up the three) could be such a text.
    const bool lookUpPairs = !pairs.isEmpty() && (!indexed.isEmpty() || query.words.size() >= 2);
    const QList<uint> characters = lookUpPairs ? textCharacters(db) : QList<uint>{};
    QVariantList values = sourceValues;
    if (characters.isEmpty()) {
        const QString checks = textChecks(pairs + singles, values);
        values.append(kMaxSearchRows);
        collect(runQuery(db, u"SELECT s.id" % source % checks % u" ORDER BY " % rank % u" LIMIT ?", values), merge);
        return;
    }
    // Every candidate comes back, with whether its text holds the short words.
    values.clear();
    const QString checks = textChecks(pairs + singles, values);
    values << sourceValues << kCheckedCandidates;
    QSqlQuery first = runQuery(db, u"SELECT s.id, " % rank % u", 1" % checks % source % u" ORDER BY " % rank % u" LIMIT ?",
                               values);
    int walked = 0;
    qint64 last = 0;
    while (first.next()) {
        ++walked;
        last = first.value(1).toLongLong();
        if (first.value(2).toBool() && !merge.add(first.value(0).toLongLong()))
            return;
    }
    if (walked < kCheckedCandidates)
        return;
    QStringList lookups;
    if (!indexed.isEmpty())
        lookups.append(ftsQuery(indexed));
    for (const QString &word : std::as_const(pairs))
        lookups.append(ftsPairLookup(word, characters));
    values = {lookups.join(QStringLiteral(" AND ")), last};
    const QString singleChecks = textChecks(singles, values);
    values.append(kMaxSearchRows);
    collect(runQuery(db, u"SELECT s.id" % lookup % u" AND f.rowid > ?" % singleChecks % u" ORDER BY f.rowid LIMIT ?", values),
            merge);
}

} // namespace

QString ftsQuery(const QStringList &words)
{
    QStringList phrases;
    for (const QString &word : words)
        phrases.append(ftsPhrase(word));
    return phrases.join(QStringLiteral(" AND "));
}

std::unique_ptr<MemTable> searchStock(QSqlDatabase &db, QStringView text, double discountRate, StockMatch how)
{
    const StockQuery query = parseStockQuery(text);
    if (backendOf(db) == Backend::PostgreSQL) {
        QSqlQuery q = findStockOnPostgres(db, selectOf(db), query.key, kMaxSearchRows);
        return stockTable(q, kSearchColumns, discountRate);
    }
    if (how == StockMatch::Scan)
        return scanSearch(db, query, discountRate);
    TierMerge merge;
    // Codes are ASCII, so SQLite's lower() brings them to the key's form. Both code tiers read only
    // the covering index; within one code it is already in rank order.
    collect(runQuery(db, QStringLiteral("SELECT id FROM stock_items INDEXED BY stock_items_code_rank"
                                        " WHERE lower(code) = ? ORDER BY search_rank LIMIT ?"),
                     {query.key, kMaxSearchRows}),
            merge);
    if (!merge.full())
        collect(runQuery(db, QStringLiteral("SELECT id FROM stock_items INDEXED BY stock_items_code_rank"
                                            " WHERE lower(code) > ? AND lower(code) < ? || char(1114111)"
                                            " ORDER BY search_rank LIMIT ?"),
                         {query.key, query.key, kMaxSearchRows}),
                merge);
    if (!merge.full())
        collectNames(db, query, merge);

    return stockRows(db, merge.ids(), discountRate);
}

// PostgreSQL's trigram index and code table keep themselves; only SQLite's are paused and rebuilt.
void pauseStockSearch(QSqlDatabase &db)
{
    if (backendOf(db) == Backend::PostgreSQL)
        return;
    setSetting(db, QStringLiteral("stock_search_paused"), QStringLiteral("1"));
}

void rebuildStockSearch(QSqlDatabase &db)
{
    if (backendOf(db) == Backend::PostgreSQL)
        return;
    runQuery(db, QStringLiteral("DELETE FROM settings WHERE key = 'stock_search_paused'"));
    runQuery(db, QStringLiteral(MORVATEK_STOCK_SEARCH_EMPTY));
    runQuery(db, QStringLiteral(MORVATEK_STOCK_RENUMBER));
    // Pending terms are written out as a segment whenever they outgrow the hash; a large one for the
    // refill leaves a few big segments rather than hundreds merged over and over.
    runQuery(db, QStringLiteral("INSERT INTO stock_search (stock_search, rank) VALUES ('hashsize', ?)"), {kBulkHashBytes});
    runQuery(db, QStringLiteral(MORVATEK_STOCK_REFILL_EXCEPT("NULL")));
    runQuery(db, QStringLiteral("INSERT INTO stock_search (stock_search, rank) VALUES ('hashsize', ?)"), {kHashBytes});
    runQuery(db, QStringLiteral("DELETE FROM stock_codes"));
    runQuery(db, QStringLiteral(MORVATEK_STOCK_CODES_FILL));
}

QString costText(double cost, const QString &currency)
{
    return QString::number(numfmt::round2(cost), 'f', 2) % u' ' % currency;
}

double customerDiscount(QSqlDatabase &db, qint64 customerId)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT discount_rate FROM customers WHERE id = ?"), {customerId});
    return q.next() ? q.value(0).toDouble() : 0.0;
}

std::unique_ptr<MemTable> listStock(QSqlDatabase &db, StockList list, double discountRate)
{
    const bool campaign = list == StockList::Campaign;
    QSqlQuery q = runQuery(db, selectOf(db) % QStringLiteral(" FROM stock_items s WHERE ")
                                   % (campaign ? QStringLiteral("s.campaign > 0") : QStringLiteral("s.is_new = 1"))
                                   % QStringLiteral(" ORDER BY s.name, s.id"));
    return campaign ? stockTable(q, kCampaignColumns, discountRate) : stockTable(q, kNewItemColumns, discountRate);
}
