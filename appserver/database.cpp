#include "database.h"

#include "server/remote_error.h"
#include "stock_search_schema.h"
#include "stock_codes.h"
#include "sql_dialect.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QStringList>
#include <libpq-fe.h>
#include <map>
#include <span>

namespace {

const QString kDatabaseError = QStringLiteral("DatabaseError");

// What this thread knows about one of its connections beyond Qt's handle.
struct ConnectionState {
    bool inTransaction = false;
    bool lost = false;            // the connection broke: reopen it before its next use
    bool lossRetryable = false;   // ... and nothing the failed statement did can have been committed
    quint64 committed = 0;        // commits and writes outside a transaction that succeeded
};

// Connections this thread opened; removed when the thread ends so a later thread that happens to get
// the same id never finds a connection that belongs to a dead thread.
struct ThreadConnections {
    QStringList names;
    std::map<QString, ConnectionState> states;   // node-based: a state's reference outlives other insertions
    ~ThreadConnections()
    {
        // A pool thread's last clean-up can run after its QThread counts as finished, so at process
        // exit it may meet Qt's connection list while the main thread destroys it. Once the
        // application is gone nothing reuses the names: leave them.
        if (QCoreApplication::closingDown())
            return;
        for (const QString &name : std::as_const(names))
            QSqlDatabase::removeDatabase(name);
    }
};
thread_local ThreadConnections t_connections;

ConnectionState &stateOf(const QSqlDatabase &db)
{
    return t_connections.states[db.connectionName()];
}

PGconn *postgresHandle(const QSqlDatabase &db)
{
    if (backendOf(db) != Backend::PostgreSQL || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt names the type after libpq's struct or after its typedef, depending on the build.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// Whether an idle PostgreSQL connection still stands, without a round trip: a backend that was
// terminated or shut down has sent its last message and closed the socket, which reading what is
// already there shows (the first read takes the message, a second meets the end).
bool idleConnectionAlive(const QSqlDatabase &db)
{
    PGconn *conn = postgresHandle(db);
    if (!conn)
        return db.isOpen();
    for (int i = 0; i < 2 && PQstatus(conn) == CONNECTION_OK; ++i)
        if (!PQconsumeInput(conn))
            break;
    return PQstatus(conn) == CONNECTION_OK;
}

// A statement failed because the connection to PostgreSQL is gone (the server restarted or ended
// the backend, the network dropped it), not because of the statement.
bool connectionLost(const QSqlDatabase &db, const QSqlError &error)
{
    if (backendOf(db) != Backend::PostgreSQL)
        return false;
    PGconn *conn = postgresHandle(db);
    if (conn && PQstatus(conn) != CONNECTION_OK)
        return true;
    const QString code = error.nativeErrorCode();
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
           || code == QLatin1String("57P03");
}

bool readOnly(const QString &sql)
{
    return sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

// How far a failed statement got: never sent to be run, run inside the open transaction, run on its
// own (committed on success), or the COMMIT itself.
enum class Stage { Prepare, Statement, Commit };

[[noreturn]] void throwLost(const ConnectionState &state)
{
    if (state.lossRetryable)
        throw RemoteError(kDatabaseUnavailableText, kDatabaseUnavailable);
    throw RemoteError(kDatabaseInDoubtText, kDatabaseInDoubt);
}

// A connection known to be lost runs nothing more until it is opened again: what follows the loss
// (a handler's clean-up, say) cannot have reached the server and changes nothing about the loss.
void requireConnection(const QSqlDatabase &db)
{
    const ConnectionState &state = stateOf(db);
    if (state.lost)
        throwLost(state);
}

[[noreturn]] void fail(QSqlDatabase &db, const QString &what, const QSqlError &error, Stage stage = Stage::Statement)
{
    if (!connectionLost(db, error))
        throw RemoteError(what.left(60) % QStringLiteral(": ") % error.text(), kDatabaseError);
    ConnectionState &state = stateOf(db);
    // The server rolls back a transaction whose connection ends; a lone write or a COMMIT that was
    // sent may have been committed just before the loss, so running it again could do it twice.
    state.lossRetryable = stage == Stage::Prepare
                          || (stage == Stage::Statement && (state.inTransaction || readOnly(what)));
    state.lost = true;
    state.inTransaction = false;
    qWarning("database connection lost (%s): %s", qPrintable(what.left(60)), qPrintable(error.text()));
    throwLost(state);
}

void exec(QSqlDatabase &db, const char *sql)
{
    requireConnection(db);
    for (const QString &statement : schemaStatements(backendOf(db), QString::fromUtf8(sql))) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            fail(db, statement, q.lastError());
    }
}

// Most steps run on both back ends; a step that only one of them needs (or can run) says so.
enum class RunsOn { Both, SQLiteOnly, PostgreSQLOnly };

struct Migration {
    int version;
    std::span<const char *const> statements;
    RunsOn runsOn = RunsOn::Both;
};

bool runsHere(const Migration &m, Backend backend)
{
    return m.runsOn == RunsOn::Both || (m.runsOn == RunsOn::SQLiteOnly) == (backend == Backend::SQLite);
}

// Version 1: accounts, login and the stock catalogue. Prices are TL; dates are UTC ISO-8601 text.
constexpr const char *kV1[] = {
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    // The program version the server expects (login record Version) unless a user has its own.
    "INSERT INTO settings (key, value) VALUES ('client_version', '6')",
    "CREATE TABLE salespeople ("
    " id INTEGER PRIMARY KEY," // SaticiNo
    " name TEXT NOT NULL, mail TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE customers ("
    " id INTEGER PRIMARY KEY," // CARINO
    " code TEXT NOT NULL UNIQUE," // carikod
    " name TEXT NOT NULL,"
    " address1 TEXT NOT NULL DEFAULT '', address2 TEXT NOT NULL DEFAULT '',"
    " district TEXT NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '', country TEXT NOT NULL DEFAULT '',"
    " phone1 TEXT NOT NULL DEFAULT '', phone2 TEXT NOT NULL DEFAULT '', gsm TEXT NOT NULL DEFAULT '',"
    " fax1 TEXT NOT NULL DEFAULT '', fax2 TEXT NOT NULL DEFAULT '',"
    " tax_office TEXT NOT NULL DEFAULT '', tax_number TEXT NOT NULL DEFAULT '',"
    " contact TEXT NOT NULL DEFAULT '', mail TEXT NOT NULL DEFAULT '',"
    " main_group TEXT NOT NULL DEFAULT '', sub_group TEXT NOT NULL DEFAULT '',"
    " special_code TEXT NOT NULL DEFAULT '',"
    " debit REAL NOT NULL DEFAULT 0, credit REAL NOT NULL DEFAULT 0," // balance = debit - credit
    " discount_rate REAL NOT NULL DEFAULT 0," // the account's discount in percent
    " salesperson_id INTEGER REFERENCES salespeople(id))",
    "CREATE TABLE users ("
    " id INTEGER PRIMARY KEY," // Sirano
    " login_name TEXT NOT NULL UNIQUE," // ADI
    // PBKDF2-HMAC-SHA256 of the password, for the server's own checks.
    " password_salt BLOB NOT NULL, password_hash BLOB NOT NULL, password_iterations INTEGER NOT NULL,"
    // Dropped by version 5.
    " password_sealed BLOB NOT NULL,"
    " mail TEXT NOT NULL DEFAULT '',"
    " active INTEGER NOT NULL DEFAULT 1," // AKTIF
    " user_type INTEGER NOT NULL," // MusteriTipi
    " expected_version INTEGER," // Version; NULL takes settings.client_version
    " customer_id INTEGER REFERENCES customers(id),"
    " salesperson_id INTEGER REFERENCES salespeople(id))",
    "CREATE TABLE workstations ("
    " computer_id TEXT PRIMARY KEY," // BILGISAYARID
    " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " bound_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')))",
    "CREATE INDEX workstations_user ON workstations(user_id)",
    // An audit trail: kept without foreign keys so it outlives the users it names.
    "CREATE TABLE session_events ("
    " id INTEGER PRIMARY KEY,"
    " event TEXT NOT NULL CHECK (event IN ('login', 'logout')),"
    " at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),"
    " user_id INTEGER, user_name TEXT NOT NULL DEFAULT '', customer_id INTEGER,"
    " computer_id TEXT NOT NULL DEFAULT '', computer_name TEXT NOT NULL DEFAULT '',"
    " os_user TEXT NOT NULL DEFAULT '', local_ip TEXT NOT NULL DEFAULT '', public_ip TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX session_events_user ON session_events(user_id, at)",
    "CREATE TABLE stock_items ("
    " id INTEGER PRIMARY KEY," // STOKNO
    " code TEXT NOT NULL," // BARKOD: the dealer's item code
    " name TEXT NOT NULL," // ADI
    " other_name TEXT NOT NULL DEFAULT ''," // DIGERADI
    " brand TEXT NOT NULL DEFAULT '', model TEXT NOT NULL DEFAULT '', finish_code TEXT NOT NULL DEFAULT '',"
    " oem1 TEXT NOT NULL DEFAULT '', oem2 TEXT NOT NULL DEFAULT '', oem3 TEXT NOT NULL DEFAULT '',"
    " oem4 TEXT NOT NULL DEFAULT '', oem_no TEXT NOT NULL DEFAULT '',"
    " maker_code TEXT NOT NULL DEFAULT ''," // URETICIKODU
    " dp_code TEXT NOT NULL DEFAULT '', p_code TEXT NOT NULL DEFAULT '',"
    " barcode TEXT NOT NULL DEFAULT ''," // BARKOD_BARKODNO: the printed barcode
    " unit TEXT NOT NULL DEFAULT 'ADET', main_group TEXT NOT NULL DEFAULT '',"
    " special_code TEXT NOT NULL DEFAULT '',"
    " vat_rate REAL NOT NULL DEFAULT 20," // KDV, percent
    " list_price REAL NOT NULL DEFAULT 0," // LISTEFIYAT1
    " campaign_price REAL NOT NULL DEFAULT 0," // KAMPFIYAT; 0 when there is none
    " cost_price REAL NOT NULL DEFAULT 0, cost_currency TEXT NOT NULL DEFAULT 'TL'," // MALIYET
    " is_new INTEGER NOT NULL DEFAULT 0," // Y
    " campaign INTEGER NOT NULL DEFAULT 0," // K
    " quantity REAL NOT NULL DEFAULT 0," // KALAN
    " status INTEGER NOT NULL DEFAULT 0," // DURUM 0..5
    " has_picture INTEGER NOT NULL DEFAULT 0," // RESIM
    " search_text TEXT NOT NULL)", // searchKey() of the searchable fields
    "CREATE INDEX stock_items_code ON stock_items(code)",
    "CREATE INDEX stock_items_new ON stock_items(id) WHERE is_new = 1",
    "CREATE INDEX stock_items_campaign ON stock_items(id) WHERE campaign > 0",
    "CREATE TABLE stock_pictures ("
    " stock_id INTEGER PRIMARY KEY REFERENCES stock_items(id) ON DELETE CASCADE,"
    " image BLOB NOT NULL)",
};

// Version 2: requests for a new account or a new password, kept for the dealer's staff. The desired
// password is kept only as a PBKDF2 hash (credentials.h), never in the clear.
constexpr const char *kV2[] = {
    "CREATE TABLE account_requests ("
    " id INTEGER PRIMARY KEY,"
    " received_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),"
    " computer_id TEXT NOT NULL, title TEXT NOT NULL,"
    " company TEXT NOT NULL, address1 TEXT NOT NULL, address2 TEXT NOT NULL,"
    " district TEXT NOT NULL, city TEXT NOT NULL, phone TEXT NOT NULL, fax TEXT NOT NULL,"
    " tax_office TEXT NOT NULL, tax_number TEXT NOT NULL, contact TEXT NOT NULL,"
    " login_name TEXT NOT NULL,"
    " password_salt BLOB NOT NULL, password_hash BLOB NOT NULL, password_iterations INTEGER NOT NULL,"
    " mail TEXT NOT NULL, cargo_depot TEXT NOT NULL,"
    " handled INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX account_requests_open ON account_requests(id) WHERE handled = 0",
};

// Version 3: the basket, orders and the delivery and cargo choices an order names. A basket line keeps
// what the customer chose (quantity, price, discount); amounts are derived when the basket is read.
// Order lines copy the item's code and name so an order stays readable after the catalogue changes.
constexpr const char *kV3[] = {
    "CREATE TABLE delivery_options ("
    " id INTEGER PRIMARY KEY, name TEXT NOT NULL, sort_order INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE cargo_types ("
    " id INTEGER PRIMARY KEY, name TEXT NOT NULL, sort_order INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE cargo_companies ("
    " id INTEGER PRIMARY KEY,"
    " cargo_type_id INTEGER NOT NULL REFERENCES cargo_types(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL, notice TEXT NOT NULL DEFAULT '', sort_order INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX cargo_companies_type ON cargo_companies(cargo_type_id, sort_order)",
    "CREATE TABLE basket_lines ("
    " id INTEGER PRIMARY KEY," // SIRANO
    " customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,"
    " stock_id INTEGER NOT NULL REFERENCES stock_items(id) ON DELETE CASCADE,"
    " quantity REAL NOT NULL CHECK (quantity > 0),"
    " unit_price REAL NOT NULL CHECK (unit_price >= 0)," // BIRIMFIYAT
    " discount_rate REAL NOT NULL DEFAULT 0 CHECK (discount_rate BETWEEN 0 AND 100)," // INDIRIMORANI1
    " vat_rate REAL NOT NULL CHECK (vat_rate >= 0)," // KDV, percent
    " campaign INTEGER NOT NULL DEFAULT 0," // K of the list the line came from
    " user_id INTEGER," // VERENIDNO: who put it in (a customer's user or a salesperson)
    " selected INTEGER NOT NULL DEFAULT 1 CHECK (selected IN (0, 1))," // SEC
    " added_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')))",
    "CREATE INDEX basket_lines_customer ON basket_lines(customer_id, id)",
    "CREATE TABLE orders ("
    " id INTEGER PRIMARY KEY," // SIPARISNO
    " customer_id INTEGER NOT NULL REFERENCES customers(id),"
    " user_id INTEGER,"
    " delivery_option_id INTEGER NOT NULL REFERENCES delivery_options(id),"
    " cargo_type_id INTEGER NOT NULL REFERENCES cargo_types(id),"
    " cargo_company_id INTEGER NOT NULL REFERENCES cargo_companies(id),"
    " message TEXT NOT NULL DEFAULT '',"
    " status INTEGER NOT NULL DEFAULT 0,"
    " placed_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')))",
    "CREATE INDEX orders_customer ON orders(customer_id, id)",
    "CREATE TABLE order_lines ("
    " id INTEGER PRIMARY KEY,"
    " order_id INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE,"
    " stock_id INTEGER NOT NULL," // no foreign key: history outlives the catalogue row
    " code TEXT NOT NULL, name TEXT NOT NULL,"
    " quantity REAL NOT NULL, unit_price REAL NOT NULL, discount_rate REAL NOT NULL, vat_rate REAL NOT NULL,"
    " campaign INTEGER NOT NULL DEFAULT 0, user_id INTEGER, added_at TEXT NOT NULL)",
    "CREATE INDEX order_lines_order ON order_lines(order_id, id)",
    "CREATE INDEX order_lines_stock ON order_lines(stock_id)",
};

// Version 4: a trigram full-text index over stock_items.search_text (already folded by searchKey(), as
// the tokenizer folds ASCII only), kept in step with the table by triggers.
constexpr const char *kV4[] = {
    "CREATE VIRTUAL TABLE stock_search USING fts5("
    " search_text, content='stock_items', content_rowid='id', tokenize='trigram')",
    "CREATE TRIGGER stock_search_insert AFTER INSERT ON stock_items BEGIN"
    " INSERT INTO stock_search (rowid, search_text) VALUES (new.id, new.search_text); END",
    "CREATE TRIGGER stock_search_delete AFTER DELETE ON stock_items BEGIN"
    " INSERT INTO stock_search (stock_search, rowid, search_text) VALUES ('delete', old.id, old.search_text); END",
    "CREATE TRIGGER stock_search_update AFTER UPDATE OF id, search_text ON stock_items BEGIN"
    " INSERT INTO stock_search (stock_search, rowid, search_text) VALUES ('delete', old.id, old.search_text);"
    " INSERT INTO stock_search (rowid, search_text) VALUES (new.id, new.search_text); END",
    "INSERT INTO stock_search (stock_search) VALUES ('rebuild')",
};

// Version 5: login sessions (the token only as its SHA-256) and failed logins for throttling; the
// reversible copy of each password goes.
constexpr const char *kV5[] = {
    "CREATE TABLE sessions ("
    " token_hash BLOB PRIMARY KEY,"
    " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " computer_id TEXT NOT NULL,"
    " created_at INTEGER NOT NULL, last_seen_at INTEGER NOT NULL)", // Unix seconds
    "CREATE INDEX sessions_user ON sessions(user_id)",
    "CREATE INDEX sessions_last_seen ON sessions(last_seen_at)",
    "CREATE TABLE login_failures ("
    " id INTEGER PRIMARY KEY,"
    " subject TEXT NOT NULL," // 'pc:' + computer identity or 'user:' + login name
    " failed_at INTEGER NOT NULL)", // Unix seconds
    "CREATE INDEX login_failures_subject ON login_failures(subject, failed_at)",
    "CREATE INDEX login_failures_at ON login_failures(failed_at)",
    "ALTER TABLE users DROP COLUMN password_sealed",
};

// Version 6: amounts the server computed (money library) kept with each order line and order, NULL
// for orders placed before; the ids of order requests with their outcome, so that a request whose
// reply was lost is never placed twice and its sender can ask what became of it (outcome 1 placed,
// 0 not placed and never to be); the limits of prices set by dealer staff.
constexpr const char *kV6[] = {
    "ALTER TABLE order_lines ADD COLUMN gross REAL",            // TUTAR
    "ALTER TABLE order_lines ADD COLUMN discount_amount REAL",  // INDIRIMTUTAR
    "ALTER TABLE order_lines ADD COLUMN net_unit_price REAL",   // NETBIRIMFIYAT
    "ALTER TABLE order_lines ADD COLUMN net REAL",              // NETTUTAR
    "ALTER TABLE order_lines ADD COLUMN vat_amount REAL",       // VERGITUTARI
    "ALTER TABLE orders ADD COLUMN total REAL",                 // T
    "ALTER TABLE orders ADD COLUMN discount_total REAL",        // I
    "ALTER TABLE orders ADD COLUMN net_total REAL",             // N
    "ALTER TABLE orders ADD COLUMN vat_total REAL",             // V
    "ALTER TABLE orders ADD COLUMN grand_total REAL",           // G
    "CREATE TABLE order_requests ("
    " user_id INTEGER NOT NULL, request_id TEXT NOT NULL,"
    " outcome INTEGER NOT NULL CHECK (outcome IN (0, 1)),"
    " order_id INTEGER REFERENCES orders(id),"
    " at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),"
    " PRIMARY KEY (user_id, request_id))",
    // Dealer staff may set a line's price and discount: the discount at most this many percent,
    // the net unit price no lower than this share (percent) of the catalogue's net price.
    "INSERT INTO settings (key, value) VALUES ('staff_max_discount', '50') ON CONFLICT DO NOTHING",
    "INSERT INTO settings (key, value) VALUES ('staff_min_net_share', '50') ON CONFLICT DO NOTHING",
};

// Version 8: what the dealer tells every user (announcements, opening adverts, the scrolling text in
// settings 'marquee', the banner picture, exchange rates), the documents offered for download (the
// files themselves lie in the documents folder beside the database) and the outbox of mails to the
// dealer. No mail row holds a password.
constexpr const char *kV8[] = {
    "CREATE TABLE announcements ("
    " id INTEGER PRIMARY KEY, sort_order INTEGER NOT NULL DEFAULT 0,"
    " title TEXT NOT NULL DEFAULT '', jump TEXT NOT NULL DEFAULT ''," // Baslik, Arama
    " picture BLOB)",                                                    // any common picture format
    "CREATE TABLE opening_adverts ("
    " id INTEGER PRIMARY KEY, sort_order INTEGER NOT NULL DEFAULT 0,"
    " title TEXT NOT NULL DEFAULT '', jump TEXT NOT NULL DEFAULT '', picture BLOB)",
    "CREATE TABLE info_pictures (name TEXT PRIMARY KEY, data BLOB NOT NULL)", // 'banner'
    "CREATE TABLE exchange_rates ("
    " currency TEXT PRIMARY KEY CHECK (currency IN ('USD', 'EUR')),"
    " selling REAL NOT NULL CHECK (selling > 0),"
    " rate_date TEXT NOT NULL, source TEXT NOT NULL)",
    "CREATE TABLE documents ("
    " id INTEGER PRIMARY KEY," // SIRANO
    " description TEXT NOT NULL," // ACIKLAMA
    " file_name TEXT NOT NULL," // the name the client saves under
    " stored_name TEXT NOT NULL UNIQUE," // the file in the documents folder
    " size INTEGER NOT NULL,"
    " added_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')))",
    "CREATE TABLE mail_outbox ("
    " id INTEGER PRIMARY KEY,"
    " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),"
    " user_id INTEGER, customer_id INTEGER, computer_id TEXT NOT NULL DEFAULT '',"
    " subject TEXT NOT NULL, body TEXT NOT NULL,"
    " sent_at TEXT, attempts INTEGER NOT NULL DEFAULT 0,"
    " next_attempt_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),"
    " last_error TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX mail_outbox_pending ON mail_outbox(next_attempt_at) WHERE sent_at IS NULL",
};

// Version 9: a customer's payment terms (VADE, in days) and the due-date checks of the dealer's
// accounting (in days and months; shown to salespeople, not enforced here).
constexpr const char *kV9[] = {
    "ALTER TABLE customers ADD COLUMN payment_days INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE customers ADD COLUMN due_check_days INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE customers ADD COLUMN due_check_months INTEGER NOT NULL DEFAULT 0",
};

// Version 7: account history, as the dealer's back-office system feeds it (docs/history.md): the
// order's state and notes, per-line deliveries and open balances, invoices with their lines,
// collections and payments with their items, and the account statement's movements.
constexpr const char *kV7[] = {
    // The workflow states of an order (DURUM); new orders start at 0.
    "CREATE TABLE order_states (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "INSERT INTO order_states (id, name) VALUES (0, 'Alındı'), (1, 'Onaylandı'), (2, 'Görüldü'),"
    " (3, 'Parçalı Hazırlandı'), (4, 'Hazırlandı'), (5, 'Sevk Edildi'), (6, 'Tamamlandı'), (9, 'İptal Edildi')",
    "ALTER TABLE orders ADD COLUMN taker_note TEXT NOT NULL DEFAULT ''",   // ALANNOTU, BizimMesaj
    "ALTER TABLE orders ADD COLUMN seller_note TEXT NOT NULL DEFAULT ''",  // SATICINOTU
    "ALTER TABLE order_lines ADD COLUMN delivered REAL NOT NULL DEFAULT 0",   // TESLIMEDILEN
    // KALAN once someone set it (a balance change or closing); NULL means quantity - delivered.
    "ALTER TABLE order_lines ADD COLUMN remaining REAL",
    "ALTER TABLE order_lines ADD COLUMN first_price REAL",   // ILKFIYAT after a price change
    "CREATE TABLE invoices ("
    " id INTEGER PRIMARY KEY,"
    " customer_id INTEGER NOT NULL REFERENCES customers(id),"
    " order_id INTEGER REFERENCES orders(id),"
    " kind TEXT NOT NULL DEFAULT 'Satış Faturası',"
    " document_no TEXT NOT NULL, waybill_no TEXT NOT NULL DEFAULT '',"
    " salesperson TEXT NOT NULL DEFAULT '', due_days INTEGER NOT NULL DEFAULT 0,"
    " issued_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')))",
    "CREATE INDEX invoices_customer ON invoices(customer_id, id)",
    "CREATE TABLE invoice_lines ("
    " id INTEGER PRIMARY KEY,"
    " invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,"
    " order_line_id INTEGER REFERENCES order_lines(id),"
    " stock_id INTEGER NOT NULL, code TEXT NOT NULL, name TEXT NOT NULL,"
    " quantity REAL NOT NULL, unit_price REAL NOT NULL, discount_rate REAL NOT NULL DEFAULT 0,"
    " vat_rate REAL NOT NULL)",
    "CREATE INDEX invoice_lines_invoice ON invoice_lines(invoice_id, id)",
    // A collection ('Tahsilat', money received) or a payment ('Tediye', money paid out).
    "CREATE TABLE collections ("
    " id INTEGER PRIMARY KEY,"
    " customer_id INTEGER NOT NULL REFERENCES customers(id),"
    " kind TEXT NOT NULL CHECK (kind IN ('Tahsilat', 'Tediye')),"
    " document_no TEXT NOT NULL,"
    " received_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')))",
    "CREATE TABLE collection_items ("
    " id INTEGER PRIMARY KEY,"
    " collection_id INTEGER NOT NULL REFERENCES collections(id) ON DELETE CASCADE,"
    " means TEXT NOT NULL," // Türü: Nakit, Çek, Senet, Kredi Kartı, Havale
    " amount REAL NOT NULL CHECK (amount > 0),"
    " due_date TEXT NOT NULL," // Vade, ISO date
    " reference TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX collection_items_collection ON collection_items(collection_id, id)",
    // One row per movement of the account, in booking order. kind is TURADI as the client shows it;
    // document_id names the invoice or collection behind it.
    "CREATE TABLE statement_entries ("
    " id INTEGER PRIMARY KEY,"
    " customer_id INTEGER NOT NULL REFERENCES customers(id),"
    " booked_at TEXT NOT NULL,"
    " kind TEXT NOT NULL, document_no TEXT NOT NULL DEFAULT '',"
    " debit REAL NOT NULL DEFAULT 0, credit REAL NOT NULL DEFAULT 0,"
    " due_days INTEGER NOT NULL DEFAULT 0,"
    " document_id INTEGER NOT NULL DEFAULT 0,"
    " description TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX statement_entries_customer ON statement_entries(customer_id, booked_at, id)",
};

// Version 10: the stock search index ranked in name order (stock_search_schema.h) replaces the one of
// version 4.
constexpr const char *kV10[] = {
    "DROP TRIGGER stock_search_insert",
    "DROP TRIGGER stock_search_delete",
    "DROP TRIGGER stock_search_update",
    "DROP TABLE stock_search",
    MORVATEK_STOCK_SEARCH_SCHEMA,
};

// Version 20 (PostgreSQL): the SQLite functions the schema and the queries use, with SQLite's meaning
// for the arguments they are given (ISO-8601 UTC text in, 'now', 'localtime', '+N days', '%g', a
// real's ROUND and the two-argument MAX and MIN), and
// the sequence keeper of every "id INTEGER PRIMARY KEY" table: SQLite gives a new row the highest id
// plus one, so rows inserted with their own ids must move the sequence past them.
constexpr const char *kV20[] = {
    "CREATE OR REPLACE FUNCTION strftime(fmt text, t text) RETURNS text LANGUAGE sql STABLE STRICT AS $$"
    " SELECT to_char(CASE WHEN t = 'now' THEN now() AT TIME ZONE 'UTC' ELSE t::timestamp END,"
    "  replace(replace(replace(replace(replace(replace(replace(replace(replace(fmt,"
    "  'T', '\"T\"'), 'Z', '\"Z\"'), '%Y', 'YYYY'), '%m', 'MM'), '%d', 'DD'), '%H', 'HH24'), '%M', 'MI'),"
    "  '%S', 'SS'), '%f', 'SS.MS')) $$",
    "CREATE OR REPLACE FUNCTION datetime(t text, modifier text) RETURNS text LANGUAGE sql STABLE STRICT AS $$"
    " SELECT to_char(CASE WHEN modifier = 'localtime'"
    "  THEN (t::timestamp AT TIME ZONE 'UTC') AT TIME ZONE current_setting('TimeZone')"
    "  ELSE t::timestamp + modifier::interval END, 'YYYY-MM-DD HH24:MI:SS') $$",
    "CREATE OR REPLACE FUNCTION date(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$"
    " SELECT to_char(t::timestamp, 'YYYY-MM-DD') $$",
    "CREATE OR REPLACE FUNCTION date(t text, modifier text) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$"
    " SELECT to_char(t::timestamp + modifier::interval, 'YYYY-MM-DD') $$",
    "CREATE OR REPLACE FUNCTION julianday(t text) RETURNS double precision LANGUAGE sql IMMUTABLE STRICT AS $$"
    " SELECT extract(epoch FROM t::timestamp)::double precision / 86400 + 2440587.5 $$",
    "CREATE OR REPLACE FUNCTION printf(fmt text, x double precision) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$"
    " BEGIN IF fmt <> '%g' THEN RAISE EXCEPTION 'printf: only %%g is supported'; END IF;"
    " RETURN CASE WHEN x = trunc(x) AND abs(x) < 1e15 THEN trunc(x)::bigint::text ELSE x::text END; END $$",
    "CREATE OR REPLACE FUNCTION round(x double precision, digits integer) RETURNS double precision"
    " LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT round(x::numeric, digits)::double precision $$",
    "CREATE OR REPLACE FUNCTION max(a double precision, b double precision) RETURNS double precision"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT greatest(a, b) $$",
    "CREATE OR REPLACE FUNCTION min(a double precision, b double precision) RETURNS double precision"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT least(a, b) $$",
    "CREATE OR REPLACE FUNCTION morvatek_follow_ids() RETURNS trigger LANGUAGE plpgsql AS $$"
    " DECLARE seq text := pg_get_serial_sequence(TG_TABLE_NAME, 'id'); top bigint; BEGIN"
    " EXECUTE format('SELECT max(id) FROM %I', TG_TABLE_NAME) INTO top;"
    " IF top IS NOT NULL AND top >= nextval(seq) THEN PERFORM setval(seq, top); END IF;"
    " RETURN NULL; END $$",
};

// Version 21 (PostgreSQL): the stock search's trigram index over the same folded column SQLite's
// full-text table indexes.
constexpr const char *kV21[] = {
    "CREATE EXTENSION IF NOT EXISTS pg_trgm",
    "CREATE INDEX stock_items_search ON stock_items USING gin (search_text gin_trgm_ops)",
};

// Version 22: the pre-login calls' token buckets per client address (tokens as of at_ms, Unix
// milliseconds), shared by every server on the database.
constexpr const char *kV22[] = {
    "CREATE TABLE rate_buckets (address TEXT PRIMARY KEY, tokens REAL NOT NULL, at_ms INTEGER NOT NULL)",
    "CREATE INDEX rate_buckets_at ON rate_buckets(at_ms)",
};

// Version 24: a catalogue load pauses the code table too; the search's rank index carries the text.
constexpr const char *kV24[] = {MORVATEK_STOCK_CODES_PAUSABLE, MORVATEK_STOCK_RANK_TEXT_INDEX};

// Version 25: the characters of the search texts, so that two-letter words are looked up too.
constexpr const char *kV25[] = {MORVATEK_STOCK_CHARS_SCHEMA};

constexpr Migration kMigrations[] = {
    {20, kV20, RunsOn::PostgreSQLOnly},
    {1, kV1},
    {2, kV2},
    {3, kV3},
    {4, kV4, RunsOn::SQLiteOnly},
    {21, kV21, RunsOn::PostgreSQLOnly},
    {5, kV5},
    {6, kV6},
    {8, kV8},
    {9, kV9},
    {7, kV7},
    {10, kV10, RunsOn::SQLiteOnly},
    {11, kStockCodesSchema, RunsOn::SQLiteOnly},
    {23, kStockCodesPostgres, RunsOn::PostgreSQLOnly},
    {22, kV22},
    {24, kV24, RunsOn::SQLiteOnly},
    {25, kV25, RunsOn::SQLiteOnly},
};

} // namespace

QSqlDatabase openThreadDatabase(const ServerConfig &config)
{
    const auto threadId = reinterpret_cast<quintptr>(QThread::currentThreadId());
    const QString name = QStringLiteral("morvatek-%1-%2").arg(threadId, 0, 16).arg(config.databasePath);
    QSqlDatabase db;
    if (QSqlDatabase::contains(name)) {
        db = QSqlDatabase::database(name, false);
        if (db.isOpen() && !stateOf(db).lost && idleConnectionAlive(db))
            return db;
    } else {
        DatabaseAddress address;
        QString error;
        if (!parseDatabaseAddress(config.databasePath, &address, &error))
            throw RemoteError(error, kDatabaseError);
        const bool postgres = address.backend == Backend::PostgreSQL;
        db = QSqlDatabase::addDatabase(postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
        t_connections.names.append(name);
        if (postgres) {
            db.setHostName(address.host);
            db.setPort(address.port);
            db.setUserName(address.user);
            db.setDatabaseName(address.name);
            db.setConnectOptions(address.options);
        } else {
            db.setDatabaseName(address.file);
        }
    }
    reopenDatabase(db);
    return db;
}

void reopenDatabase(QSqlDatabase &db)
{
    ConnectionState &state = stateOf(db);
    if (db.isOpen())
        db.close();
    state = ConnectionState{};
    if (!db.open()) {
        if (backendOf(db) == Backend::PostgreSQL) {
            // Down, restarting or out of reach: the caller hears it at once (libpq's connect_timeout
            // bounds the wait) and the next call tries again.
            state.lost = true;
            state.lossRetryable = true;
            qWarning("cannot reach the database: %s", qPrintable(db.lastError().text()));
            throw RemoteError(kDatabaseUnavailableText, kDatabaseUnavailable);
        }
        throw RemoteError(QStringLiteral("cannot open ") % db.databaseName() % QStringLiteral(": ")
                              % db.lastError().text(),
                          kDatabaseError);
    }
    prepareConnection(db);
}

void withThreadDatabase(const ServerConfig &config, const std::function<void(QSqlDatabase &)> &work)
{
    for (int attempt = 0;; ++attempt) {
        QSqlDatabase db = openThreadDatabase(config);
        const quint64 committedBefore = stateOf(db).committed;
        try {
            work(db);
            return;
        } catch (const RemoteError &e) {
            const ConnectionState &state = stateOf(db);
            if (attempt > 0 || e.errorClass() != kDatabaseUnavailable || !state.lost || !state.lossRetryable
                || state.committed != committedBefore)
                throw;
            qWarning("database connection lost before anything was committed: running the work again");
        }
    }
}

bool databaseReachable(const ServerConfig &config)
{
    bool reached = false;
    try {
        withThreadDatabase(config, [&reached](QSqlDatabase &db) { reached = runQuery(db, QStringLiteral("SELECT 1")).next(); });
    } catch (const RemoteError &) {
    }
    return reached;
}

void bindAll(QSqlQuery &q, const QVariantList &values)
{
    static const QVariant emptyText(QStringLiteral(""));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
        q.bindValue(int(i), nullText ? emptyText : v);
    }
}

QSqlQuery runQuery(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    requireConnection(db);
    QSqlQuery q(db);
    q.setForwardOnly(streamsRows(backendOf(db)));
    if (!q.prepare(sql))
        fail(db, sql, q.lastError(), Stage::Prepare);
    bindAll(q, values);
    if (!q.exec())
        fail(db, sql, q.lastError());
    ConnectionState &state = stateOf(db);
    if (!state.inTransaction && !readOnly(sql))
        ++state.committed;
    return q;
}

QSqlQuery runIdempotent(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    try {
        return runQuery(db, sql, values);
    } catch (const RemoteError &) {
        if (!stateOf(db).lost)
            throw;
    }
    reopenDatabase(db);
    return runQuery(db, sql, values);
}

void beginTransaction(QSqlDatabase &db)
{
    requireConnection(db);
    for (const QString &statement : beginWriteStatements(backendOf(db))) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            const QSqlError error = q.lastError();
            rollbackTransaction(db);
            // Nothing of the transaction has run yet.
            fail(db, statement, error, Stage::Prepare);
        }
        stateOf(db).inTransaction = true;
    }
}

void commitTransaction(QSqlDatabase &db)
{
    requireConnection(db);
    QSqlQuery q(db);
    const bool committed = q.exec(QStringLiteral("COMMIT"));
    ConnectionState &state = stateOf(db);
    state.inTransaction = false;   // a COMMIT that fails ends the transaction too
    if (!committed)
        fail(db, QStringLiteral("commit"), q.lastError(), Stage::Commit);
    ++state.committed;
}

void rollbackTransaction(QSqlDatabase &db)
{
    stateOf(db).inTransaction = false;
    if (!stateOf(db).lost)
        db.rollback();
}

int schemaVersion(QSqlDatabase &db)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

bool migrationApplied(QSqlDatabase &db, int version)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT 1 FROM schema_version WHERE version = ?"), {version});
    return q.next();
}

void migrate(QSqlDatabase &db)
{
    const Backend backend = backendOf(db);
    inTransaction(db, [&] {
        exec(db, "CREATE TABLE IF NOT EXISTS schema_version ("
                 " version INTEGER PRIMARY KEY,"
                 " applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')))");
    });
    for (const Migration &m : kMigrations) {
        if (!runsHere(m, backend))
            continue;
        inTransaction(db, [&] {
            // Checked inside the transaction: another process may have applied it meanwhile. Each
            // version by its number, not by the highest: subsystems branch off together and land in
            // any order, so a database may hold 9 without yet holding 7.
            if (migrationApplied(db, m.version))
                return;
            for (const char *statement : m.statements)
                exec(db, statement);
            runQuery(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {m.version});
        });
    }
}

QString setting(QSqlDatabase &db, const QString &key, const QString &fallback)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    return q.next() ? q.value(0).toString() : fallback;
}

void setSetting(QSqlDatabase &db, const QString &key, const QString &value)
{
    runQuery(db,
             QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"
                            " ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
             {key, value});
}
