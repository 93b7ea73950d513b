// The storage layer on whichever back end the run uses (SQLite, or PostgreSQL in the _pg variant):
// the database address, the schema's translation, the SQLite functions the queries rely on, row ids,
// result names, the shared rate buckets and the stock search's order.
#include "peer_limits.h"
#include "search_text.h"
#include "sql_dialect.h"
#include "sql_table.h"
#include "stock_search.h"
#include "support/temp_database.h"

#include <QTest>
#include <ctime>

// Every slot runs against the one TempDatabase made in initTestCase, kept for the whole run, so
// rows one test adds are still there in later tests; searchOrder guards its inserts for this
// reason.
class TestStorageLayer : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> m_data;

    // Runs the query with the bound values and returns the first column of the first row; with no
    // row at all it returns an empty QVariant, which sqliteFunctions treats like a NULL cell.
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q = runQuery(m_data->db, sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

    // search_text is built from code, name and oem joined by spaces and passed through searchKey,
    // so a search can match a word from any of the three fields.
    void addItem(qint64 id, const QString &code, const QString &name, const QString &oem = {})
    {
        runQuery(m_data->db,
                 QStringLiteral("INSERT INTO stock_items (id, code, name, oem1, search_text) VALUES (?, ?, ?, ?, ?)"),
                 {id, code, name, oem, searchKey(QStringList{code, name, oem}.join(u' '))});
    }

private slots:
    // tzset makes the process reread TZ before the database is created, so 'localtime' conversions
    // in later tests use this zone.
    void initTestCase()
    {
        // A zone with no daylight saving and three hours from UTC, so a wrong 'localtime' shows.
        qputenv("TZ", "Europe/Istanbul");
        tzset();
        m_data = std::make_unique<TempDatabase>();
    }

    // Invalid rows carry zeroes and blanks for the parts because databaseAddress returns before
    // reading them.
    void databaseAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("options");
        QTest::newRow("sqlite file") << "data/morvatek.sqlite" << true << false << "" << 5432 << "" << "";
        // Without options in the address the parser adds connect_timeout=10 and the three
        // keepalive settings; with options (next row) the given ones come first and keep their
        // order, and only the keepalives are appended.
        QTest::newRow("postgres") << "postgresql://app@db.lan:6543/morvatek" << true << true << "db.lan" << 6543
                                  << "morvatek" << "connect_timeout=10;keepalives_idle=30;keepalives_interval=10;keepalives_count=3";
        QTest::newRow("default port, options") << "postgres://app@10.0.0.5/m?sslmode=require&connect_timeout=3"
                                               << true << true << "10.0.0.5" << 5432 << "m"
                                               << "sslmode=require;connect_timeout=3;keepalives_idle=30;"
                                                  "keepalives_interval=10;keepalives_count=3";
        QTest::newRow("password in the address") << "postgresql://app:secret@db/m" << false << true << "" << 0 << ""
                                                 << "";
        QTest::newRow("no database") << "postgresql://app@db/" << false << true << "" << 0 << "" << "";
        // %3B decodes to ';', which would split a second option (password=x) out of the sslmode
        // value, so the whole address is refused.
        QTest::newRow("option smuggling another") << "postgresql://app@db/m?sslmode=a%3Bpassword%3Dx" << false
                                                  << true << "" << 0 << "" << "";
        QTest::newRow("password option") << "postgresql://app@db/m?password=x" << false << true << "" << 0 << ""
                                         << "";
    }

    void databaseAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        DatabaseAddress address;
        QString error;
        QCOMPARE(parseDatabaseAddress(text, &address, &error), valid);
        // Checked on every row, invalid ones included: only the plain file path is not a
        // PostgreSQL address, so the scheme alone decides it.
        QCOMPARE(isPostgresAddress(text), QTest::currentDataTag() != QByteArray("sqlite file"));
        if (!valid) {
            QVERIFY(!error.isEmpty());
            // A refused address must not have its password echoed in the error text.
            QVERIFY(!error.contains(QLatin1String("secret")));
            return;
        }
        QFETCH(bool, postgres);
        QCOMPARE(address.backend == Backend::PostgreSQL, postgres);
        if (!postgres) {
            // For SQLite the whole text is kept unchanged as the file path.
            QCOMPARE(address.file, text);
            return;
        }
        QTEST(address.host, "host");
        QTEST(address.port, "port");
        QTEST(address.name, "name");
        QTEST(address.options, "options");
    }

    void schemaTranslation()
    {
        const QString create = QStringLiteral(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER NOT NULL, r REAL, b BLOB,"
            " at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')))");
        QCOMPARE(schemaStatements(Backend::SQLite, create), QStringList{create});
        // On PostgreSQL the column types are mapped (INTEGER PRIMARY KEY to BIGSERIAL, INTEGER to
        // BIGINT, REAL to DOUBLE PRECISION, BLOB to BYTEA), the strftime default becomes to_char
        // of now() in UTC, and an after-insert trigger is added as a second statement.
        const QStringList pg = schemaStatements(Backend::PostgreSQL, create);
        QCOMPARE(pg.size(), 2);
        QCOMPARE(pg.at(0), QStringLiteral(
            "CREATE TABLE t (id BIGSERIAL PRIMARY KEY, n BIGINT NOT NULL, r DOUBLE PRECISION, b BYTEA,"
            " at TEXT NOT NULL DEFAULT (to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')))"));
        QVERIFY(pg.at(1).startsWith(QLatin1String("CREATE TRIGGER t_follow_ids AFTER INSERT ON t")));
        // A key that is someone else's id gets no sequence.
        const QStringList child = schemaStatements(
            Backend::PostgreSQL, QStringLiteral("CREATE TABLE p (stock_id INTEGER PRIMARY KEY REFERENCES s(id))"));
        // A key that references another table is mapped to BIGINT with no trigger, so only one
        // statement comes back.
        QCOMPARE(child, QStringList{QStringLiteral("CREATE TABLE p (stock_id BIGINT PRIMARY KEY REFERENCES s(id))")});
    }

    // The SQLite functions the queries use give the same answers on both back ends.
    void sqliteFunctions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        // Under the zone set in initTestCase, 21:30Z plus three hours crosses midnight into 00:30
        // the next day; 22:00Z on 31 December likewise lands in the next year. 2026 is not a leap
        // year, so 20 February plus 10 days is 2 March. Noon on 1900-01-01 is Julian day
        // 2415021.0, minus 2415018.5 gives 2.5. 1.2345 * 2 is 2.469, rounded to 2.47.
        QTest::newRow("local time, next day") << "datetime('2026-07-01T21:30:00Z', 'localtime')"
                                              << QVariant(QStringLiteral("2026-07-02 00:30:00"));
        QTest::newRow("date of local time") << "date(datetime('2026-12-31T22:00:00Z', 'localtime'))"
                                            << QVariant(QStringLiteral("2027-01-01"));
        QTest::newRow("date plus days") << "date('2026-02-20', '+' || 10 || ' days')"
                                        << QVariant(QStringLiteral("2026-03-02"));
        QTest::newRow("time of day") << "strftime('%H:%M:%S', '2026-03-01 07:08:09')"
                                     << QVariant(QStringLiteral("07:08:09"));
        QTest::newRow("day count") << "julianday('1900-01-01T12:00:00Z') - 2415018.5" << QVariant(2.5);
        QTest::newRow("%g whole") << "printf('%g', 12.0)" << QVariant(QStringLiteral("12"));
        QTest::newRow("%g fraction") << "printf('%g', 2.5)" << QVariant(QStringLiteral("2.5"));
        QTest::newRow("max of two") << "MAX(0, 3.0 - 5.5)" << QVariant(0.0);
        QTest::newRow("min of two") << "MIN(2, 7.5)" << QVariant(2.0);
        QTest::newRow("round a real") << "ROUND(1.2345 * 2, 2)" << QVariant(2.47);
        QTest::newRow("null stays null") << "datetime(NULL, 'localtime')" << QVariant();
    }

    void sqliteFunctions()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        const QVariant got = scalar(QStringLiteral("SELECT ") + expression);
        // An invalid expected value stands for SQL NULL; doubles are compared by value, so
        // differing numeric forms still match, and everything else is compared as text.
        if (!expected.isValid())
            QVERIFY(got.isNull());
        else if (expected.typeId() == QMetaType::Double)
            QCOMPARE(got.toDouble(), expected.toDouble());
        else
            QCOMPARE(got.toString(), expected.toString());
    }

    void nowIsUtcIsoText()
    {
        // The row is inserted without an at value, so the column default supplies it; it must end
        // in Z and lie within two minutes of UTC now, which a local time three hours off would
        // fail.
        runQuery(m_data->db, QStringLiteral("INSERT INTO session_events (event) VALUES ('login')"));
        const QString at = scalar(QStringLiteral("SELECT at FROM session_events ORDER BY id DESC LIMIT 1")).toString();
        const QDateTime parsed = QDateTime::fromString(at, Qt::ISODateWithMs);
        QVERIFY2(at.endsWith(u'Z') && parsed.isValid(), qPrintable(at));
        QVERIFY(qAbs(parsed.secsTo(QDateTime::currentDateTimeUtc())) < 120);
    }

    // As on SQLite, a row without an id gets one past the highest, also after rows brought their own.
    void newIdsFollowExplicitOnes()
    {
        // An explicit id of 500 is inserted first; the next row without an id must get 501.
        runQuery(m_data->db, QStringLiteral("INSERT INTO salespeople (id, name) VALUES (500, 'Elle')"));
        const qint64 next =
            scalar(QStringLiteral("INSERT INTO salespeople (name) VALUES ('Kendi') RETURNING id")).toLongLong();
        QCOMPARE(next, 501);
    }

    void resultNamesAsWritten()
    {
        // PostgreSQL folds unquoted names such as STOKNO and Adi to lowercase, yet the table must
        // report all four names exactly as written in the query.
        QSqlQuery q = runQuery(m_data->db, QStringLiteral("SELECT 1 AS STOKNO, 'x' AS Adi, 2.5 AS \"KDV\", 3 AS plain"));
        const auto table = tableFromQuery(q);
        QCOMPARE(table->rowCount(), 1);
        QStringList names;
        for (int i = 0; i < table->columnCount(); ++i)
            names << table->column(i).name;
        QCOMPARE(names, (QStringList{QStringLiteral("STOKNO"), QStringLiteral("Adi"), QStringLiteral("KDV"), QStringLiteral("plain")}));
    }

    // Two servers on one database count an address's calls together.
    void rateBucketsAreShared()
    {
        // Both limiters share m_data's database through the copied config. With three calls
        // allowed per minute, calls from both count toward one address's total, so the fourth and
        // fifth are refused, while another address keeps a bucket of its own.
        ServerConfig config = m_data->config;
        config.preLoginCallsPerMinute = 3;
        RateLimiter first(config);
        RateLimiter second(config);
        QVERIFY(first.allow(QStringLiteral("10.1.1.1")));
        QVERIFY(second.allow(QStringLiteral("10.1.1.1")));
        QVERIFY(first.allow(QStringLiteral("10.1.1.1")));
        QVERIFY(!second.allow(QStringLiteral("10.1.1.1")));
        QVERIFY(!first.allow(QStringLiteral("10.1.1.1")));
        QVERIFY(second.allow(QStringLiteral("10.2.2.2")));
        // A minute later the bucket is full again.
        runQuery(m_data->db, QStringLiteral("UPDATE rate_buckets SET at_ms = at_ms - 60000"));
        QVERIFY(first.allow(QStringLiteral("10.1.1.1")));
    }

    void searchOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("ids");
        // For FR-10 the exact code 13 comes first, then 12 whose code FR-100 starts with it, then
        // 14 which has it only in its name. The rows below with three ids list the Fren Balatası
        // items in name order.
        QTest::newRow("exact code, prefix, then name") << "FR-10" << QList<qint64>{13, 12, 14};
        QTest::newRow("folded Turkish letters") << "BALATASI" << QList<qint64>{12, 13, 11};
        // The % is matched as a plain character, so only Kayış 10% is found and not every text
        // containing 10.
        QTest::newRow("wildcards are text") << "10%" << QList<qint64>{15};
        QTest::newRow("oem number") << "OE-77" << QList<qint64>{14};
        QTest::newRow("words in any order") << "BALATA FREN" << QList<qint64>{12, 13, 11};
        QTest::newRow("every word must match") << "BALATA KAYIS" << QList<qint64>{};
        QTest::newRow("words in separate fields") << "ARKA OE-77" << QList<qint64>{14};
    }

    void searchOrder()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, ids);
        // The database persists across data rows, so the five items are added only the first time,
        // when none of ids 11 to 15 exist yet.
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE id BETWEEN 11 AND 15")).toInt() == 0) {
            addItem(11, QStringLiteral("ZX-1"), QStringLiteral("Fren Balatası Ön"));
            addItem(12, QStringLiteral("FR-100"), QStringLiteral("Fren Balatası Arka"));
            addItem(13, QStringLiteral("FR-10"), QStringLiteral("Fren Balatası Takım"));
            addItem(14, QStringLiteral("AB-1"), QStringLiteral("Arka Amortisör FR-10"), QStringLiteral("OE-77"));
            addItem(15, QStringLiteral("K-9"), QStringLiteral("Kayış 10%"));
        }
        const auto table = searchStock(m_data->db, text, 0);
        // STOK_STOKNO carries the item id, read from each row in the order the search returned
        // them.
        const int id = table->columnIndex(u"STOK_STOKNO");
        QList<qint64> got;
        for (qsizetype row = 0; row < table->rowCount(); ++row)
            got << table->intValue(row, id);
        QCOMPARE(got, ids);
    }
};

QTEST_GUILESS_MAIN(TestStorageLayer)
#include "tst_storage.moc"
