#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// What differs between the two storage back ends. The schema and the queries are written once, in
// SQL both understand; the few SQLite functions the queries use (date, datetime, strftime, julianday,
// printf, the two-argument MAX) exist on PostgreSQL too, defined by the schema's first
// PostgreSQL-only step with the same meaning. Everything else that differs is here.
enum class Backend { SQLite, PostgreSQL };

// How a server reaches its database: an SQLite file, or a PostgreSQL server named by
// postgresql://user@host:port/dbname[?option=value&…]. The password never appears in the
// address (it would show in process lists and logs): libpq takes it from PGPASSWORD or ~/.pgpass.
struct DatabaseAddress {
    Backend backend = Backend::SQLite;
    QString file;                     // SQLite
    QString host, user, name;         // PostgreSQL
    int port = 5432;
    QString options;                  // libpq options, "key=value;key=value"
};

// Parses `text` (a file path or a postgresql:// address); false with a Turkish reason when invalid.
bool parseDatabaseAddress(const QString &text, DatabaseAddress *address, QString *error);
bool isPostgresAddress(const QString &text);

Backend backendOf(const QSqlDatabase &db);

// Sets up a freshly opened connection (SQLite: WAL, busy timeout, foreign keys; PostgreSQL: the
// server's local time zone for the 'localtime' conversions).
void prepareConnection(QSqlDatabase &db);

// A migration statement, written for SQLite, in the back end's own words: on PostgreSQL the types
// (INTEGER → BIGINT, REAL → DOUBLE PRECISION, BLOB → BYTEA) and each "id INTEGER PRIMARY KEY",
// which becomes a sequence that follows ids inserted explicitly, as SQLite's row ids do.
QStringList schemaStatements(Backend backend, const QString &statement);

// The statement opening a write transaction: SQLite takes the write lock at once; PostgreSQL
// serialises writers on one advisory lock, so both back ends run writing transactions one at a time.
QStringList beginWriteStatements(Backend backend);

// Whether queries on this back end may stream their rows (SQLite) or must be read whole before the
// next statement runs on the connection (PostgreSQL's single-row mode allows only one at a time).
bool streamsRows(Backend backend);

// A result column's name as the query wrote it. PostgreSQL folds unquoted names to lower case
// ("AS STOKNO" comes back as "stokno"); the wire's column names are the query's own.
QString resultColumnName(const QSqlQuery &query, const QString &reported);

// A table source of the elements of a JSON array bound as one text parameter, as column `value`
// (text on PostgreSQL: cast it where a number is compared).
QString jsonArrayElements(Backend backend);
