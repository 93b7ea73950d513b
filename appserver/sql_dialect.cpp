#include "sql_dialect.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include "server/remote_error.h"

#include <algorithm>

namespace {

void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw RemoteError(sql.left(60) % QStringLiteral(": ") % q.lastError().text(), QStringLiteral("DatabaseError"));
}

// The key of the advisory lock every writing transaction on PostgreSQL holds ("MRVT").
constexpr qint64 kWriteLock = 0x4d525654;

} // namespace

bool isPostgresAddress(const QString &text)
{
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

bool parseDatabaseAddress(const QString &text, DatabaseAddress *address, QString *error)
{
    *address = {};
    if (!isPostgresAddress(text)) {
        address->backend = Backend::SQLite;
        address->file = text;
        return true;
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString name = url.path().mid(1);
    if (!url.isValid() || url.host().isEmpty() || name.isEmpty() || name.contains(u'/')) {
        *error = QStringLiteral("Veritabanı adresi geçersiz; biçimi postgresql://kullanıcı@sunucu:port/veritabanı");
        return false;
    }
    if (!url.password().isEmpty()) {
        *error = QStringLiteral("Veritabanı adresinde parola bulunmamalıdır (süreç listesinde görünür);"
                                " parolayı PGPASSWORD ortam değişkeni ya da ~/.pgpass dosyası ile veriniz.");
        return false;
    }
    address->backend = Backend::PostgreSQL;
    address->host = url.host();
    address->port = url.port(5432);
    address->user = url.userName();
    address->name = name;
    QStringList options;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[key, value] : items) {
        static const QRegularExpression plain(QStringLiteral("^[a-z_]+$"));
        if (!plain.match(key).hasMatch() || key == QLatin1String("password") || value.contains(u';')) {
            *error = QStringLiteral("Veritabanı adresindeki seçenek kabul edilmedi: %1").arg(key);
            return false;
        }
        options << key % u'=' % value;
    }
    // A server that cannot reach the database says so instead of hanging its workers; a connection
    // the network dropped without a word is found dead within about a minute, not hours.
    static const QStringList defaults{QStringLiteral("connect_timeout=10"), QStringLiteral("keepalives_idle=30"),
                                      QStringLiteral("keepalives_interval=10"), QStringLiteral("keepalives_count=3")};
    for (const QString &option : defaults) {
        const QString key = option.left(option.indexOf(u'=') + 1);
        if (!std::any_of(options.cbegin(), options.cend(), [&key](const QString &o) { return o.startsWith(key); }))
            options << option;
    }
    address->options = options.join(u';');
    return true;
}

Backend backendOf(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Backend::PostgreSQL : Backend::SQLite;
}

void prepareConnection(QSqlDatabase &db)
{
    if (backendOf(db) == Backend::SQLite) {
        run(db, QStringLiteral("PRAGMA journal_mode = WAL"));
        run(db, QStringLiteral("PRAGMA synchronous = NORMAL"));   // WAL stays consistent; only the last commits may be lost
        run(db, QStringLiteral("PRAGMA busy_timeout = 10000"));
        run(db, QStringLiteral("PRAGMA foreign_keys = ON"));
        // Pages read straight from the operating system's cache, shared by every connection, rather
        // than copied into each connection's small page cache: a search reads scattered item rows.
        run(db, QStringLiteral("PRAGMA mmap_size = 4294967296"));
        return;
    }
    // Dates are stored in UTC; 'localtime' means this server's zone, as it does on SQLite.
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    static const QRegularExpression zoneName(QStringLiteral("^[A-Za-z0-9_+/-]+$"));
    if (zoneName.match(zone).hasMatch())
        run(db, QStringLiteral("SET TIME ZONE '") % zone % u'\'');
    run(db, QStringLiteral("SET client_min_messages = warning"));
}

QStringList schemaStatements(Backend backend, const QString &statement)
{
    if (backend == Backend::SQLite)
        return {statement};
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE (?:IF NOT EXISTS )?(\\w+)"));
    static const QRegularExpression rowId(QStringLiteral("\\bid INTEGER PRIMARY KEY\\b"));
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
    static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"));
    // Column defaults: the current UTC time as ISO text, whole seconds or milliseconds.
    static const QRegularExpression nowSeconds(QStringLiteral("strftime\\('%Y-%m-%dT%H:%M:%SZ', 'now'\\)"));
    static const QRegularExpression nowMillis(QStringLiteral("strftime\\('%Y-%m-%dT%H:%M:%fZ', 'now'\\)"));
    QString sql = statement;
    const bool ownsIds = sql.contains(rowId);
    sql.replace(rowId, QStringLiteral("id BIGSERIAL PRIMARY KEY"))
        .replace(integer, QStringLiteral("BIGINT"))
        .replace(real, QStringLiteral("DOUBLE PRECISION"))
        .replace(blob, QStringLiteral("BYTEA"))
        .replace(nowSeconds, QStringLiteral("to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')"))
        .replace(nowMillis, QStringLiteral("to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')"));
    QStringList out{sql};
    const QRegularExpressionMatch created = table.match(statement);
    if (ownsIds && created.hasMatch()) {
        const QString name = created.captured(1);
        out << QStringLiteral("CREATE TRIGGER %1_follow_ids AFTER INSERT ON %1"
                              " FOR EACH STATEMENT EXECUTE FUNCTION morvatek_follow_ids()")
                   .arg(name);
    }
    return out;
}

QStringList beginWriteStatements(Backend backend)
{
    // IMMEDIATE takes the write lock at once: two servers starting together wait (busy_timeout)
    // instead of both reading the old version and then colliding.
    if (backend == Backend::SQLite)
        return {QStringLiteral("BEGIN IMMEDIATE")};
    return {QStringLiteral("BEGIN"), QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLock)};
}

bool streamsRows(Backend backend)
{
    return backend == Backend::SQLite;
}

QString resultColumnName(const QSqlQuery &query, const QString &reported)
{
    if (!query.driver() || query.driver()->dbmsType() != QSqlDriver::PostgreSQL)
        return reported;
    const QString sql = query.lastQuery();
    static const QRegularExpression alias(QStringLiteral("\\bAS\\s+\"?([A-Za-z_][A-Za-z0-9_]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto it = alias.globalMatch(sql); it.hasNext();) {
        const QString written = it.next().captured(1);
        if (written.compare(reported, Qt::CaseInsensitive) == 0)
            return written;
    }
    return reported;
}

QString jsonArrayElements(Backend backend)
{
    return backend == Backend::PostgreSQL ? QStringLiteral("json_array_elements_text(CAST(? AS json))")
                                          : QStringLiteral("json_each(?)");
}
