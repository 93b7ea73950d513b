#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The stock search on PostgreSQL: `select` (the item columns, from "stock_items s") over the items
// whose folded search text contains every blank-separated word of `key` (already folded), through
// the trigram index; best first: the exact code, codes starting with `key`, then by name (byte
// order, as SQLite sorts) and id; at most `limit` rows. The query is executed and before its first row.
QSqlQuery findStockOnPostgres(QSqlDatabase &db, const QString &select, const QString &key, int limit);
