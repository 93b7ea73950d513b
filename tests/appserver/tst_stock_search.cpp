// The stock search on its own database: words in any order, the three tiers, and the ranked index
// kept in name order while items come, go and change. Every indexed search is checked against the
// plain scan, which reads each item's text and sorts by name itself. On PostgreSQL the same rows
// are expected from its own search.
#include "search_text.h"
#include "server/remote_error.h"
#include "stock_search.h"
#include "stock_search_schema.h"
#include "support/temp_database.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

struct Item {
    qint64 id;
    const char *code, *name, *otherName;
};

constexpr Item kItems[] = {
    {1, "FR000001", "Fren Balatası Arka CLIO IV 1.5 DCI", "Arka Pabuç Balata"},
    {2, "FR000002", "Fren Balatası Ön DOBLO 1.3 MJT", "Ön Disk Balata"},
    {3, "SS000003", "Amortisör Ön Sağ ASTRA H 1.6", "Ön Amortisör"},
    {4, "SS000004", "Amortisör Arka CORSA D 1.3", "Arka Amortisör"},
    {5, "FR000005", "Fren Diski Ön CLIO IV 1.5 DCI", "Ön Disk"},
    {6, "SS000006", "Amortisör Ön Sağ LİNEA 1.6", ""},
    {7, "DR000007", "Rot Başı FLUENCE 1.5", "Rot Ucu"},
    {8, "XX000008", "Disk FR000005 uyumlu", ""},
    // "2ω" sits only between characters no other text has: found by its trigram "ω2ω" alone
    {20, "XX000020", "Keçe Halkası", "Ω2Ω"},
};

void insertItem(QSqlDatabase &db, qint64 id, const QString &code, const QString &name, const QString &other = {})
{
    runQuery(db, QStringLiteral("INSERT INTO stock_items (id, code, name, other_name, search_text) VALUES (?,?,?,?,?)"),
             {id, code, name, other, searchKey(QStringList{code, name, other}.join(u' '))});
}

void rename(QSqlDatabase &db, qint64 id, const QString &name)
{
    runQuery(db, QStringLiteral("UPDATE stock_items SET name = ?, search_text = lower(code) || ' ' || ? WHERE id = ?"),
             {name, searchKey(name), id});
}

QList<qint64> ids(const MemTable &t)
{
    QList<qint64> out;
    for (qsizetype r = 0; r < t.rowCount(); ++r)
        out.append(t.intValue(r, 0));
    return out;
}

QList<qint64> search(QSqlDatabase &db, const QString &text, StockMatch how = StockMatch::Index)
{
    return ids(*searchStock(db, text, 0, how));
}

// The index and the scan agree on the rows and their order.
QList<qint64> checkedSearch(QSqlDatabase &db, const QString &text)
{
    const QList<qint64> indexed = search(db, text);
    const QList<qint64> scanned = search(db, text, StockMatch::Scan);
    if (indexed != scanned)
        qWarning("%s: index %d rows, scan %d rows", qPrintable(text), int(indexed.size()), int(scanned.size()));
    return indexed == scanned ? indexed : QList<qint64>{-1};
}

// Ranks in (name, id) order, each item once: a rank out of step would list an item in the wrong place.
bool ranksInNameOrder(QSqlDatabase &db)
{
    QSqlQuery q = runQuery(db, QStringLiteral(
        "SELECT count(*) FROM (SELECT id, row_number() OVER (ORDER BY name, id) AS a,"
        " row_number() OVER (ORDER BY search_rank) AS b FROM stock_items) WHERE a <> b"
        " UNION ALL SELECT count(*) - count(DISTINCT search_rank) FROM stock_items"));
    return q.next() && q.value(0).toInt() == 0 && q.next() && q.value(0).toInt() == 0;
}

// The ranked index and the scan it is checked against are SQLite's; PostgreSQL runs the rows and
// refusals only, against the same expected ids.
constexpr const char *kSQLiteOnly = "the ranked index is SQLite's";

// The characters the search keeps for two-letter words cover every character of every text.
bool charactersCovered(QSqlDatabase &db)
{
    QSqlQuery kept = runQuery(db, QStringLiteral("SELECT value FROM settings WHERE key = '" MORVATEK_STOCK_CHARS_KEY "'"));
    if (!kept.next())
        return false;
    const QList<uint> known = kept.value(0).toString().toUcs4();
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT search_text FROM stock_items"));
    while (q.next())
        for (const uint c : q.value(0).toString().toUcs4())
            if (!known.contains(c))
                return false;
    return true;
}

} // namespace

class TestStockSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> m_small;

private slots:
    void init()
    {
        m_small = std::make_unique<TempDatabase>();
        inTransaction(m_small->db, [&] {
            for (const Item &i : kItems)
                insertItem(m_small->db, i.id, QString::fromUtf8(i.code), QString::fromUtf8(i.name),
                           QString::fromUtf8(i.otherName));
        });
    }
    void cleanup() { m_small.reset(); }


    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("two words, reversed") << QStringLiteral("BALATA FREN") << QList<qint64>{1, 2};
        QTest::newRow("part and model") << QStringLiteral("FREN CLIO") << QList<qint64>{1, 5};
        QTest::newRow("short word among others") << QStringLiteral("ON AMORTISOR 1.6") << QList<qint64>{3, 6};
        QTest::newRow("any order") << QStringLiteral("1.6 AMORTISOR ON") << QList<qint64>{3, 6};
        QTest::newRow("odd spacing") << QStringLiteral("  FREN \t  CLIO ") << QList<qint64>{1, 5};
        QTest::newRow("repeated and contained words") << QStringLiteral("FREN FREN FRE CLIO") << QList<qint64>{1, 5};
        QTest::newRow("single word, other name too") << QStringLiteral("BALATA") << QList<qint64>{1, 2};
        QTest::newRow("single word") << QStringLiteral("ROT") << QList<qint64>{7};
        QTest::newRow("every word short") << QStringLiteral("ON D") << QList<qint64>{2, 5};
        QTest::newRow("long words, any order") << QStringLiteral("AMORTISOR ASTRA") << QList<qint64>{3};
        QTest::newRow("long words, three") << QStringLiteral("BALATASI MJT DOBLO") << QList<qint64>{2};
        QTest::newRow("long word in the other name") << QStringLiteral("PABUC BALATA ARKA") << QList<qint64>{1};
        QTest::newRow("long word with a short one") << QStringLiteral("DISKI ON") << QList<qint64>{5};
        QTest::newRow("long words, one missing") << QStringLiteral("AMORTISOR FLUENCE") << QList<qint64>{};
        QTest::newRow("words never together") << QStringLiteral("FREN ASTRA") << QList<qint64>{};
        QTest::newRow("no match") << QStringLiteral("XYZQ") << QList<qint64>{};
        QTest::newRow("exact code, then in a name") << QStringLiteral("FR000005") << QList<qint64>{5, 8};
        QTest::newRow("code prefix by name") << QStringLiteral("FR00000") << QList<qint64>{1, 2, 5, 8};
        QTest::newRow("query syntax is text") << QStringLiteral("FREN\" OR \"ROT") << QList<qint64>{};
        QTest::newRow("two letters, start of a word") << QStringLiteral("DISK UY") << QList<qint64>{8};
        QTest::newRow("two letters, end of the text") << QStringLiteral("BALATA TA") << QList<qint64>{1, 2};
        QTest::newRow("two letters among rare characters") << QStringLiteral("HALKA 2Ω") << QList<qint64>{20};
        QTest::newRow("two letters, one character") << QStringLiteral("AMORTISOR ON H") << QList<qint64>{3};
        QTest::newRow("two letters twice") << QStringLiteral("AMORTISOR ON SA") << QList<qint64>{3, 6};
        QTest::newRow("two letters, quote") << QStringLiteral("FREN \"O") << QList<qint64>{};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(checkedSearch(m_small->db, text), expected);
        // Without the list of characters, two-letter words are checked on each candidate's text.
        runQuery(m_small->db, QStringLiteral("DELETE FROM settings WHERE key = '" MORVATEK_STOCK_CHARS_KEY "'"));
        QCOMPARE(checkedSearch(m_small->db, text), expected);
    }

    // The rows carry each item's texts as stored: Turkish letters, an empty other name.
    void rowsCarryTheirTexts()
    {
        const std::unique_ptr<MemTable> t = searchStock(m_small->db, QStringLiteral("LINEA"), 0);
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(t->text(0, t->columnIndex(u"ADI")), QStringLiteral("Amortisör Ön Sağ LİNEA 1.6"));
        QCOMPARE(t->text(0, t->columnIndex(u"BARKOD")), QStringLiteral("SS000006"));
        QCOMPARE(t->text(0, t->columnIndex(u"BIRIM")), QStringLiteral("ADET"));
        QVERIFY(!t->isNull(0, t->columnIndex(u"DIGERADI")));
        QCOMPARE(t->text(0, t->columnIndex(u"DIGERADI")), QString());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("two letters") << QStringLiteral(" AB ");
        QTest::newRow("blank") << QStringLiteral(" \t ");
        QString many;
        for (int i = 0; i <= kMaxSearchWords; ++i)
            many += QStringLiteral("K%1 ").arg(i * 7, 3, 10, QLatin1Char('0'));
        QTest::newRow("too many words") << many;
    }
    void refusals()
    {
        QFETCH(QString, text);
        try {
            search(m_small->db, text);
            QFAIL("the search was accepted");
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), QStringLiteral("InvalidParameter"));
            QVERIFY(!e.message().isEmpty());
        }
    }

    // Items added, renamed, re-described and deleted keep their place in name order.
    void ranksFollowChanges()
    {
        if (TestStorage::postgresRun())
            QSKIP(kSQLiteOnly);
        QSqlDatabase &db = m_small->db;
        insertItem(db, 9, QStringLiteral("FR000009"), QStringLiteral("Fren Balatası Arka BERLINGO"));
        QCOMPARE(checkedSearch(db, QStringLiteral("BALATA")), (QList<qint64>{9, 1, 2}));
        rename(db, 2, QStringLiteral("Balata Seti Ön"));
        QCOMPARE(checkedSearch(db, QStringLiteral("BALATA")), (QList<qint64>{2, 9, 1}));
        runQuery(db, QStringLiteral("DELETE FROM stock_items WHERE id = 9"));
        QCOMPARE(checkedSearch(db, QStringLiteral("BALATA")), (QList<qint64>{2, 1}));
        // A new text under the same name: found by it, no longer by the old one.
        runQuery(db, QStringLiteral("UPDATE stock_items SET search_text = 'rot ucu yeni' WHERE id = 7"));
        QCOMPARE(checkedSearch(db, QStringLiteral("YENI")), (QList<qint64>{7}));
        QCOMPARE(checkedSearch(db, QStringLiteral("FLUENCE")), (QList<qint64>{}));
        runQuery(db, QStringLiteral("UPDATE stock_items SET id = 70 WHERE id = 7"));
        QCOMPARE(checkedSearch(db, QStringLiteral("YENI")), (QList<qint64>{70}));
        // A character no text had before: two-letter words next to it are found at once.
        runQuery(db, QStringLiteral("UPDATE stock_items SET search_text = 'rot ucu yeni ¤x¤' WHERE id = 70"));
        QCOMPARE(checkedSearch(db, QStringLiteral("YENI X¤")), (QList<qint64>{70}));
        QVERIFY(TestStorage::postgresRun() || charactersCovered(db));
        QVERIFY(ranksInNameOrder(db));
    }

    // Items added one before another at the same place use the gap up; then all are renumbered.
    void gapRunsOut()
    {
        if (TestStorage::postgresRun())
            QSKIP(kSQLiteOnly);
        QSqlDatabase &db = m_small->db;
        constexpr int kCount = 150;
        inTransaction(db, [&] {
            for (int i = kCount; i > 0; --i)
                insertItem(db, 100 + i, QStringLiteral("KT%1").arg(i), QStringLiteral("Conta %1").arg(i, 4, 10, QLatin1Char('0')));
        });
        QList<qint64> expected;
        for (int i = 1; i <= kCount; ++i)
            expected.append(100 + i);
        QCOMPARE(checkedSearch(db, QStringLiteral("CONTA")), expected);
        QVERIFY(ranksInNameOrder(db));
        // The gaps are wide again: the smallest rank is no longer crowded against its neighbour.
        QSqlQuery q = runQuery(db, QStringLiteral("SELECT min(search_rank) > 1000000 FROM stock_items"));
        QVERIFY(q.next() && q.value(0).toBool());
    }

    // More candidates than the search checks one by one, the two-letter word rare among the first
    // and common further on: the matches of both stretches, in name order.
    void shortWordsAmongManyCandidates()
    {
        if (TestStorage::postgresRun())
            QSKIP(kSQLiteOnly);
        QSqlDatabase &db = m_small->db;
        inTransaction(db, [&] {
            for (int i = 1; i <= 1500; ++i)
                insertItem(db, 1000 + i, QStringLiteral("KC%1").arg(i),
                           i > 1400 ? QStringLiteral("Keçe Ön %1").arg(i)
                           : i % 500  ? QStringLiteral("Keçe Arka %1").arg(i, 4, 10, QLatin1Char('0'))
                                      : QStringLiteral("Keçe Arka %1 Ön").arg(i, 4, 10, QLatin1Char('0')));
        });
        const QList<qint64> found = checkedSearch(db, QStringLiteral("KECE ON"));
        QCOMPARE(found.size(), 2 + 100);
        QCOMPARE(found.first(), 1500);
        QCOMPARE(checkedSearch(db, QStringLiteral("KECE ON 7")).size(), 19);
        QCOMPARE(checkedSearch(db, QStringLiteral("ARKA KECE ON")), (QList<qint64>{1500, 2000}));
        // No longer word: the candidates are every item, by name.
        QCOMPARE(checkedSearch(db, QStringLiteral("ON 9")).size(), 19);
    }

    // A demo catalogue, changed at random, and searched with pieces of its own texts.
    void catalogueAgreesWithScan()
    {
        if (TestStorage::postgresRun())
            QSKIP(kSQLiteOnly);
        TempDatabase t;
        DemoOptions options;
        options.stockItems = 3000;
        options.pictureItems = 0;
        options.bindThisWorkstation = false;
        seedDemo(t.db, options);
        QVERIFY(ranksInNameOrder(t.db));
        QVERIFY(charactersCovered(t.db));
        // As the schema's upgrade lists the characters of a catalogue already there.
        runQuery(t.db, QStringLiteral("DELETE FROM settings WHERE key = '" MORVATEK_STOCK_CHARS_KEY "'"));
        runQuery(t.db, QStringLiteral(MORVATEK_STOCK_CHARS_FILL));
        QVERIFY(charactersCovered(t.db));
        QRandomGenerator rng(7);
        const auto pieces = [&] {
            QStringList out = {QStringLiteral("BALATA FREN"), QStringLiteral("ON AMORTISOR 1.6"),
                               QStringLiteral("KAPI KOLU IC"), QStringLiteral("SZ 1.3"), QStringLiteral("17806"),
                               QStringLiteral("12268"), QStringLiteral("ARKA ON"), QStringLiteral("FREN AR K"),
                               QStringLiteral("FL0001"), QStringLiteral("SZ00"), QStringLiteral("SAG ON"),
                               QStringLiteral("1.6 TDI GOLF"), QStringLiteral("A 1")};
            QSqlQuery q = runQuery(t.db, QStringLiteral("SELECT code, name FROM stock_items ORDER BY random() LIMIT 40"));
            while (q.next()) {
                const QString text = searchKey(q.value(int(rng.bounded(2))).toString()).toUpper();
                const int length = int(rng.bounded(3, 7));
                out.append(text.mid(int(rng.bounded(int(std::max<qsizetype>(1, text.size() - length)))), length));
            }
            return out;
        };
        for (const QString &text : pieces())
            if (searchKey(text).simplified().size() >= kMinSearchLength)
                QVERIFY2(checkedSearch(t.db, text) != QList<qint64>{-1}, qPrintable(text));

        inTransaction(t.db, [&] {
            for (int i = 0; i < 300; ++i) {
                const qint64 id = rng.bounded(1, options.stockItems);
                switch (rng.bounded(3)) {
                case 0: rename(t.db, id, QStringLiteral("Fren Balatası %1").arg(rng.bounded(1000))); break;
                case 1: runQuery(t.db, QStringLiteral("DELETE FROM stock_items WHERE id = ?"), {id}); break;
                default:
                    insertItem(t.db, options.stockItems + i + 1, QStringLiteral("YN%1").arg(i),
                               QStringLiteral("Amortisör Ön %1").arg(rng.bounded(1000)));
                }
            }
        });
        QVERIFY(ranksInNameOrder(t.db));
        QVERIFY(charactersCovered(t.db));
        for (const QString &text : pieces() + QStringList{QStringLiteral("FREN BALATASI 1"), QStringLiteral("YN1")})
            if (searchKey(text).simplified().size() >= kMinSearchLength)
                QVERIFY2(checkedSearch(t.db, text) != QList<qint64>{-1}, qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestStockSearch)
#include "tst_stock_search.moc"
