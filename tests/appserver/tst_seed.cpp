/*
 * Checks the demo data loader on throwaway databases. The same options and seed must give
 * identical stock rows, and a changed seed must give different ones. Loading into a database that
 * already holds data must change nothing. Each picture must decode as a JPEG, each item must carry
 * a search form of its name, and stock states must agree with quantities. The code table filled in
 * bulk must equal what the triggers rebuild, and the demo accounts must include the demo
 * workstation binding.
 */
#include "demo_seed.h"
#include "login/workstation.h"
#include "search_text.h"
#include "support/temp_database.h"

#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Every stock row and picture as one list of values, in id order.
QList<QVariantList> stockRows(QSqlDatabase &db)
{
    QList<QVariantList> rows;
    // The LEFT JOIN keeps items that have no picture, with a null image, and ordering by id makes
    // two databases comparable row by row.
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT s.*, p.image FROM stock_items s"
                                              " LEFT JOIN stock_pictures p ON p.stock_id = s.id ORDER BY s.id"));
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.value(i));
        rows.append(row);
    }
    return rows;
}

int count(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q = runQuery(db, sql);
    // Gives -1 when the query returns no row, which no COUNT result can equal.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestSeed : public QObject {
    Q_OBJECT

private slots:
    void deterministicCatalogue()
    {
        TempDatabase a(QStringLiteral("a.sqlite"));
        TempDatabase b(QStringLiteral("b.sqlite"));
        seedDemo(a.db, smallDemo());
        seedDemo(b.db, smallDemo());
        const QList<QVariantList> rows = stockRows(a.db);
        // One row per stock item, since each item has at most one picture here.
        QCOMPARE(rows.size(), smallDemo().stockItems);
        QCOMPARE(stockRows(b.db), rows);

        DemoOptions other = smallDemo();
        // Changing only the seed must change the generated catalogue.
        other.randomSeed += 1;
        TempDatabase c(QStringLiteral("c.sqlite"));
        seedDemo(c.db, other);
        QVERIFY(stockRows(c.db) != rows);
    }

    void seedingTwiceChangesNothing()
    {
        TempDatabase t;
        seedDemo(t.db, smallDemo());
        const QList<QVariantList> rows = stockRows(t.db);
        const int users = count(t.db, QStringLiteral("SELECT COUNT(*) FROM users"));
        DemoOptions bigger = smallDemo();
        bigger.stockItems *= 2;
        // Doubling stockItems would show up as extra rows if the loader added data to a database
        // it had already filled.
        seedDemo(t.db, bigger);
        QCOMPARE(stockRows(t.db), rows);
        QCOMPARE(count(t.db, QStringLiteral("SELECT COUNT(*) FROM users")), users);
    }

    void catalogueContent()
    {
        TempDatabase t;
        seedDemo(t.db, smallDemo());
        const int pictures = count(t.db, QStringLiteral("SELECT COUNT(*) FROM stock_pictures"));
        QCOMPARE(pictures, smallDemo().pictureItems);
        // Each picture row must be matched by a has_picture flag, and flags must not outnumber
        // pictures.
        QCOMPARE(count(t.db, QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE has_picture = 1")), pictures);
        QSqlQuery q = runQuery(t.db, QStringLiteral("SELECT image FROM stock_pictures"));
        while (q.next()) {
            // Every stored picture must decode as a JPEG.
            const QImage image = QImage::fromData(q.value(0).toByteArray(), "JPEG");
            QVERIFY(!image.isNull());
        }
        // Every row carries its search form; a word typed the client's way finds Turkish names.
        QCOMPARE(count(t.db, QStringLiteral("SELECT COUNT(*) FROM stock_items s WHERE search_text <> ''")),
                 smallDemo().stockItems);
        QSqlQuery names = runQuery(t.db, QStringLiteral("SELECT name, search_text FROM stock_items"));
        // searchKey is applied to the raw name, and its result must appear inside the stored
        // search_text.
        while (names.next())
            QVERIFY(names.value(1).toString().contains(searchKey(names.value(0).toString())));
        // The comparison is true for a row where exactly one side holds; for example, quantity 3
        // with status 2 gives 1 <> 0 and is counted.
        QCOMPARE(count(t.db, QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE status NOT BETWEEN 0 AND 5"
                                            " OR (quantity > 0) <> (status = 1)")),
                 0);
    }

    // The load fills the code table once at its end; it must hold what the triggers would have put there.
    void codesAsTheTriggersKeepThem()
    {
        TempDatabase t;
        seedDemo(t.db, smallDemo());
        const auto codes = [&t] {
            QList<QVariantList> rows;
            // Sorting by both columns makes the comparison independent of the order in which rows
            // were inserted.
            QSqlQuery q = runQuery(t.db, QStringLiteral("SELECT code, stock_id FROM stock_codes ORDER BY code, stock_id"));
            while (q.next())
                rows.append({q.value(0), q.value(1)});
            return rows;
        };
        const QList<QVariantList> loaded = codes();
        // Each item has, on average, more than two codes.
        QVERIFY(loaded.size() > 2 * smallDemo().stockItems);
        runQuery(t.db, QStringLiteral("DELETE FROM stock_codes"));
        // Assigning a column its own value changes nothing but still fires each row's update
        // trigger.
        runQuery(t.db, QStringLiteral("UPDATE stock_items SET code = code"));   // each item's trigger puts its codes back
        QCOMPARE(codes(), loaded);
    }

    void demoAccounts()
    {
        TempDatabase t;
        seedDemo(t.db, smallDemo());
        QSqlQuery q = runQuery(t.db, QStringLiteral("SELECT u.user_type, u.active, u.customer_id"
                                                    " FROM workstations w JOIN users u ON u.id = w.user_id"
                                                    " WHERE w.computer_id = ? AND u.login_name = ?"),
                               {QString(demo::kComputerId), QString(demo::kUser)});
        QVERIFY(q.next());
        // The demo user has type 0, is active (1), and is linked to a customer.
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toInt(), 1);
        QVERIFY(!q.value(2).isNull());
        // All four of these user types must each have at least one demo user.
        QCOMPARE(count(t.db, QStringLiteral("SELECT COUNT(DISTINCT user_type) FROM users WHERE user_type IN (0, 1, 3, 4)")), 4);

        const QString here = BilgisayarIdAl();
        // Without a machine identity the binding check below has nothing to look up, so the test
        // stops here with a skip instead of a failure.
        if (here.trimmed().isEmpty())
            QSKIP("this machine reports no computer identity");
        QSqlQuery bound = runQuery(t.db, QStringLiteral("SELECT u.login_name FROM workstations w"
                                                        " JOIN users u ON u.id = w.user_id WHERE w.computer_id = ?"),
                                   {here});
        // The seed must bind this machine's identity to the demo user.
        QVERIFY(bound.next());
        QCOMPARE(bound.value(0).toString(), QString(demo::kUser));
    }
};

QTEST_GUILESS_MAIN(TestSeed)
#include "tst_seed.moc"
