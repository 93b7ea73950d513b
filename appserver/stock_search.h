#pragma once
#include "stock_search_query.h"
#include "table/memtable.h"

#include <QSqlDatabase>
#include <QStringView>
#include <memory>

// Stock rows as the client's lists read them: the wire column names, the calling account's prices.

// A cost price as the campaign list sends it: "10.00 $", "12.50 €", "99.90 TL" (point, no grouping).
QString costText(double cost, const QString &currency);

// The account's discount rate in percent; 0 for an unknown account.
double customerDiscount(QSqlDatabase &db, qint64 customerId);

// The FTS5 query for folded words: each a quoted phrase, all required, so quotes, *, NEAR and the
// like are matched as text.
QString ftsQuery(const QStringList &words);

// How the search finds rows: the ranked indexes, or a LIKE scan of every row (the benchmark's baseline).
enum class StockMatch { Index, Scan };

// Items whose searchable text contains every word of `text` (the client's folded, upper-case text),
// as stock_search_query.h describes. Throws RemoteError when parseStockQuery() refuses the text.
std::unique_ptr<MemTable> searchStock(QSqlDatabase &db, QStringView text, double discountRate,
                                      StockMatch how = StockMatch::Index);

enum class StockList { NewItems, Campaign };
// Every new item, or every campaign item, by name.
std::unique_ptr<MemTable> listStock(QSqlDatabase &db, StockList list, double discountRate);

// A catalogue load of many items: pauseStockSearch() stops keeping the search index and the code
// table (stock_codes) in step, and rebuildStockSearch() ranks every item afresh, fills both and
// resumes. Call both inside the load's transaction, so no other connection ever sees them paused.
void pauseStockSearch(QSqlDatabase &db);
void rebuildStockSearch(QSqlDatabase &db);
