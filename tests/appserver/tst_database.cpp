/*
 * Tests the database layer on a SQLite file in a temporary folder: per-thread connections and
 * their settings, repeatable schema migration, foreign keys, transaction rollback, conversion of
 * query results into typed tables, and searchKey folding. Every test opens its connection through
 * openThreadDatabase with the one shared config, so all of them work on the same file, and QTest
 * runs the slots in declaration order. Tests after migrateFreshThenAgain call migrate again on a
 * file that is already migrated, which relies on migration being repeatable, as that test checks.
 * Failing statements come out as a RemoteError thrown from runQuery or inTransaction.
 */
#include "database.h"
#include "search_text.h"
#include "server/remote_error.h"
#include "sql_table.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TestDatabase : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    ServerConfig m_config;

    // Returns the first column of the first row, or a null QVariant when the query yields no rows.
    QVariant scalar(QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q = runQuery(db, sql);
        return q.next() ? q.value(0) : QVariant();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The file lives in the temporary folder and goes away when m_dir is destroyed with the
        // test object.
        m_config.databasePath = m_dir.filePath(QStringLiteral("db.sqlite"));
    }

    void connectionSettings()
    {
        QSqlDatabase db = openThreadDatabase(m_config);
        QVERIFY(db.isOpen());
        // WAL journaling, enforced foreign keys and a positive busy timeout must already be set on
        // the connection that openThreadDatabase returns.
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        QVERIFY(scalar(db, QStringLiteral("PRAGMA busy_timeout")).toInt() > 0);
    }

    void oneConnectionPerThread()
    {
        const QString here = openThreadDatabase(m_config).connectionName();
        // A second call on the same thread returns the same named connection rather than opening
        // another.
        QCOMPARE(openThreadDatabase(m_config).connectionName(), here);

        QString there;
        bool thereOpen = false;
        // The worker writes there and thereOpen by reference; they are read only after wait() has
        // returned.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            QSqlDatabase db = openThreadDatabase(m_config);
            there = db.connectionName();
            thereOpen = db.isOpen();
        }));
        worker->start();
        // The 10 s limit makes a hung worker fail the test instead of blocking it.
        QVERIFY(worker->wait(10000));
        QVERIFY(thereOpen);
        QVERIFY(there != here);
        // The worker's connection goes with its thread (at thread exit, just after wait() returns).
        QTRY_VERIFY(!QSqlDatabase::contains(there));
    }

    void migrateFreshThenAgain()
    {
        QSqlDatabase db = openThreadDatabase(m_config);
        migrate(db);
        const int version = schemaVersion(db);
        QVERIFY(version >= 1);
        const QStringList tables = db.tables();
        for (const char *name : {"settings", "salespeople", "customers", "users", "workstations", "session_events",
                                 "stock_items", "stock_pictures"})
            QVERIFY2(tables.contains(QLatin1String(name)), name);
        QCOMPARE(setting(db, QStringLiteral("client_version")), QStringLiteral("6"));

        // Versions are applied by number and need not be contiguous: count them, not the highest.
        const int applied = scalar(db, QStringLiteral("SELECT COUNT(*) FROM schema_version")).toInt();
        QVERIFY(applied >= 1 && applied <= version);
        // A row written between the two runs must survive the second migrate, so migrate may not
        // recreate or empty tables it has already made.
        runQuery(db, QStringLiteral("INSERT INTO salespeople (id, name) VALUES (7, 'Kalır')"));
        migrate(db);   // a second start
        QCOMPARE(schemaVersion(db), version);
        // An unchanged count means no version was applied a second time.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM schema_version")).toInt(), applied);
        QCOMPARE(scalar(db, QStringLiteral("SELECT name FROM salespeople WHERE id = 7")).toString(),
                 QStringLiteral("Kalır"));
    }

    void foreignKeysEnforced()
    {
        QSqlDatabase db = openThreadDatabase(m_config);
        migrate(db);
        // User 999999 does not exist, so the insert breaks the foreign key and runQuery must throw
        // RemoteError.
        QVERIFY_THROWS_EXCEPTION(RemoteError,
                                 runQuery(db, QStringLiteral("INSERT INTO workstations (computer_id, user_id)"
                                                             " VALUES ('X', 999999)")));
    }

    void failedTransactionRollsBack()
    {
        QSqlDatabase db = openThreadDatabase(m_config);
        migrate(db);
        // setSetting succeeds inside the transaction, then the query on a missing table throws;
        // inTransaction must roll back and let the RemoteError out.
        QVERIFY_THROWS_EXCEPTION(RemoteError, inTransaction(db, [&] {
                                     setSetting(db, QStringLiteral("probe"), QStringLiteral("1"));
                                     runQuery(db, QStringLiteral("SELECT * FROM no_such_table"));
                                 }));
        // With "none" as the default, reading back "none" means the probe row was undone.
        QCOMPARE(setting(db, QStringLiteral("probe"), QStringLiteral("none")), QStringLiteral("none"));
    }

    void tableFromQueryTypesAndNulls()
    {
        QSqlDatabase db = openThreadDatabase(m_config);
        // A TEMP table belongs to this connection only and needs no migration.
        runQuery(db, QStringLiteral("CREATE TEMP TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, f BOOLEAN)"));
        // 5000000000 is beyond the 32-bit range, so it must come back as a 64-bit integer; the
        // blob holds a zero byte, which is kept because its length is passed.
        runQuery(db, QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"),
                 {qint64(5000000000), 2.5, QStringLiteral("Şanzıman"), QByteArray("\x00\xff", 2), true});
        runQuery(db, QStringLiteral("INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL)"));
        // twice is computed yet must still be typed Int; day is a real number from julianday and
        // becomes Date only through the override list passed to tableFromQuery.
        QSqlQuery q = runQuery(db, QStringLiteral("SELECT i, r, s, b, f, i * 2 AS twice, julianday('2024-01-01')"
                                                  " - 2415018.5 AS day FROM t ORDER BY rowid"));
        const auto t = tableFromQuery(q, {{QStringLiteral("day"), ColumnType::Date}});
        QCOMPARE(t->columnCount(), 7);
        const ColumnType expected[] = {ColumnType::Int, ColumnType::Double, ColumnType::Text, ColumnType::Blob,
                                       ColumnType::Bool, ColumnType::Int, ColumnType::Date};
        for (int c = 0; c < 7; ++c)
            QCOMPARE(t->column(c).type, expected[c]);
        QCOMPARE(t->column(5).name, QStringLiteral("twice"));
        QCOMPARE(t->rowCount(), qsizetype(2));
        QCOMPARE(t->intValue(0, 0), qint64(5000000000));
        QCOMPARE(t->doubleValue(0, 1), 2.5);
        QCOMPARE(t->text(0, 2), QStringLiteral("Şanzıman"));
        QCOMPARE(t->blob(0, 3), QByteArray("\x00\xff", 2));
        QCOMPARE(t->boolValue(0, 4), true);
        QCOMPARE(t->intValue(0, 5), qint64(10000000000));
        QCOMPARE(t->doubleValue(0, 6), 45292.0);   // 2024-01-01 as a day count
        // Row 2 is NULL in every column but day, which comes from a constant, so only the first
        // six columns are checked.
        for (int c = 0; c < 6; ++c)
            QVERIFY(t->isNull(1, c));
    }

    void tableFromEmptyResultKeepsColumns()
    {
        QSqlDatabase db = openThreadDatabase(m_config);
        migrate(db);
        // WHERE 0 matches nothing, yet the table must be open and keep all three columns, with
        // list_price typed Double.
        QSqlQuery q = runQuery(db, QStringLiteral("SELECT id, name, list_price FROM stock_items WHERE 0"));
        const auto t = tableFromQuery(q);
        QVERIFY(t->isOpen());
        QCOMPARE(t->rowCount(), qsizetype(0));
        QCOMPARE(t->columnCount(), 3);
        QCOMPARE(t->column(2).type, ColumnType::Double);
    }

    void searchKeyFolds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // Keys are lower case, with ğ ü ş ö ç ı and their capitals mapped to g u s o c i and İ to
        // i, so text typed without Turkish letters gives the same key.
        QTest::newRow("dotted capital") << QStringLiteral("İTİCİ MİLİ") << QStringLiteral("itici mili");
        QTest::newRow("dotless") << QStringLiteral("ŞANZIMAN DİŞLİSİ") << QStringLiteral("sanziman dislisi");
        QTest::newRow("typed by the client") << QStringLiteral("SANZIMAN") << QStringLiteral("sanziman");
        QTest::newRow("mixed") << QStringLiteral("Fren Balatası Ön") << QStringLiteral("fren balatasi on");
        QTest::newRow("all letters") << QStringLiteral("ğüşöçıĞÜŞÖÇİ") << QStringLiteral("gusocigusoci");
        // i followed by a combining dot above folds to a single i, the same as İ.
        QTest::newRow("decomposed i") << QStringLiteral("i\u0307") << QStringLiteral("i");
        // Digits, hyphens, dots and spaces pass through unchanged; only the letters change case.
        QTest::newRow("codes") << QStringLiteral("1K0-615 301.A") << QStringLiteral("1k0-615 301.a");
    }
    void searchKeyFolds()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(searchKey(text), key);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
