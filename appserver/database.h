#pragma once
#include "server_config.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>

// The server's database layer. Tables (English, plural, snake_case): settings, salespeople, customers,
// users, workstations, session_events, stock_items, stock_pictures. Later issues add basket_lines,
// orders, order_lines and statement_entries beside them.

// This thread's own connection to the configured database, opened on first use and reused after
// (SQLite: WAL journal, busy timeout, foreign keys on). A PostgreSQL connection found broken (a
// statement on it lost the server, or the server ended it while it was idle: seen without a round
// trip) is opened afresh. Throws RemoteError when it cannot be opened: DatabaseUnavailable when
// PostgreSQL cannot be reached.
QSqlDatabase openThreadDatabase(const ServerConfig &config);

// A PostgreSQL connection that is lost fails its statement with one of these classes, with the text
// the client shows. Unavailable: nothing of that statement can have been committed (it ran inside a
// transaction, only read, or never ran); in doubt: a COMMIT or a lone write was cut, and may have
// been committed.
inline const QString kDatabaseUnavailable = QStringLiteral("DatabaseUnavailable");
inline const QString kDatabaseInDoubt = QStringLiteral("DatabaseInDoubt");
inline const QString kDatabaseUnavailableText =
    QStringLiteral("Sunucu şu anda veritabanına ulaşamıyor. Lütfen biraz sonra yeniden deneyiniz.");
inline const QString kDatabaseInDoubtText =
    QStringLiteral("İşlem kaydedilirken sunucunun veritabanı bağlantısı koptu; işlemin kaydedilip kaydedilmediği"
                   " bilinmiyor. Lütfen sonucu kontrol ettikten sonra gerekirse yeniden deneyiniz.");

// Closes `db` and opens it again (throws as openThreadDatabase does).
void reopenDatabase(QSqlDatabase &db);

// Runs `work` on this thread's connection. When the connection is lost before anything `work` did
// was committed, `work` runs once more on a fresh connection; a loss that may have come after a
// commit is not run again but answered (DatabaseInDoubt or DatabaseUnavailable).
void withThreadDatabase(const ServerConfig &config, const std::function<void(QSqlDatabase &)> &work);

// Whether this thread reaches the database now (the HTTP side's /health).
bool databaseReachable(const ServerConfig &config);

// Brings the schema up to the newest version; each step runs in its own transaction and is recorded
// in schema_version, so running it again changes nothing. Throws RemoteError on failure.
void migrate(QSqlDatabase &db);
int schemaVersion(QSqlDatabase &db);

// Binds `values` to the positional placeholders of a prepared query. A text binds as text even when
// it is a null QString (Qt would bind NULL); NULL is bound by an invalid QVariant.
void bindAll(QSqlQuery &q, const QVariantList &values);

// Prepares `sql` on `db`, binds `values` with bindAll and runs it; throws RemoteError with the driver's
// text on failure. The returned query is positioned before its first row.
QSqlQuery runQuery(QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// runQuery for a statement that does the same however often it runs (setting a row's state): when
// the connection is lost, it runs once more on a fresh connection, whatever the first one did.
QSqlQuery runIdempotent(QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Value of a row of the settings table, or `fallback` when it has none.
QString setting(QSqlDatabase &db, const QString &key, const QString &fallback = {});
void setSetting(QSqlDatabase &db, const QString &key, const QString &value);

// Runs `work` inside one transaction: committed when it returns, rolled back when it throws.
template<class Work>
void inTransaction(QSqlDatabase &db, Work &&work);

void beginTransaction(QSqlDatabase &db);
void commitTransaction(QSqlDatabase &db);
void rollbackTransaction(QSqlDatabase &db);

template<class Work>
void inTransaction(QSqlDatabase &db, Work &&work)
{
    beginTransaction(db);
    try {
        work();
    } catch (...) {
        rollbackTransaction(db);
        throw;
    }
    commitTransaction(db);
}

// The user bound to a workstation (w), their customer account (c) and its sales representative (s):
// the join every per-workstation lookup starts from.
#define MORVATEK_WORKSTATION_ACCOUNT_JOIN                                                                            \
    "workstations w JOIN users u ON u.id = w.user_id"                                                  \
    " LEFT JOIN customers c ON c.id = u.customer_id"                                                   \
    " LEFT JOIN salespeople s ON s.id = COALESCE(u.salesperson_id, c.salesperson_id)"
