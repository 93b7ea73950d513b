#pragma once
#include "table/memtable.h"

#include <QSqlDatabase>
#include <QStringView>
#include <memory>

// Stock rows as the client's lists read them: the wire column names, the calling account's prices.

// A search never ships more rows than this; the best matches come first (exact code, code prefix,
// then by name), so a short query cannot pull the whole catalogue.
inline constexpr int kMaxSearchRows = 1000;
// The trigram index cannot match anything shorter.
inline constexpr int kMinSearchLength = 3;

// A cost price as the campaign list sends it: "10.00 $", "12.50 €", "99.90 TL" (point, no grouping).
QString costText(double cost, const QString &currency);

// The account's discount rate in percent; 0 for an unknown account.
double customerDiscount(QSqlDatabase &db, qint64 customerId);

// The FTS5 query for a normalised search text: one quoted phrase, so quotes, *, NEAR and the like
// are matched as text.
QString ftsPhrase(const QString &key);

// How the search finds rows: the trigram index, or a LIKE scan of every row (the benchmark's baseline).
enum class StockMatch { Index, Scan };

// Items whose codes, names, OEM numbers or barcode contain `text` (the client's folded, upper-case
// text; trimmed and normalised here). Throws RemoteError when it is shorter than kMinSearchLength.
std::unique_ptr<MemTable> searchStock(QSqlDatabase &db, QStringView text, double discountRate,
                                      StockMatch how = StockMatch::Index);

enum class StockList { NewItems, Campaign };
// Every new item, or every campaign item, by name.
std::unique_ptr<MemTable> listStock(QSqlDatabase &db, StockList list, double discountRate);
