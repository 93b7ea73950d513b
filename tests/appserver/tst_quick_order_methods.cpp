// The quick-order methods of the reference server through the client's proxy: matching many typed
// codes at once, and putting many lines into the basket all or nothing.
#include "demo_ordering.h"
#include "methods_basket.h"
#include "methods_quick.h"
#include "server/server_methods.h"
#include "support/test_server.h"

#include <QJsonArray>

namespace {

constexpr qint32 kCustomer = 1001;

// Item 2 and 3 share the OEM number ORT-7; item 5's own code AB-1 is item 6's OEM number.
void prepareData(QSqlDatabase &db)
{
    // Customer 1001's 10 % discount is the one used in the priced lines; customer 1002 has none.
    runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name, discount_rate) VALUES"
                                " (1001, '120.01', 'Anadolu Oto', 10), (1002, '120.02', 'Ege Rulman', 0)"));
    // Item 2 has no stock and status 0. Item 3 has 4 on hand, the figure the shortage rows test
    // against. Item 4 carries Turkish letters in both its code and its OEM number.
    runQuery(db, QStringLiteral(
                     "INSERT INTO stock_items (id, code, name, brand, barcode, oem1, oem2, quantity, status, list_price,"
                     " vat_rate, search_text) VALUES"
                     " (1, 'FR-100', 'Fren Balatası Ön', 'Bosch', '8690001', 'OE-1', '', 12, 1, 100, 20, 'a'),"
                     " (2, 'YF-200', 'Yağ Filtresi', 'Mann', '8690002', 'ORT-7', '', 0, 0, 50, 20, 'b'),"
                     " (3, 'KY-300', 'V Kayışı', 'Gates', '', 'ORT-7', '', 4, 1, 20, 10, 'c'),"
                     " (4, 'ŞK-400', 'Şaft Kapağı', 'Febi', '', '', 'ÇX-1', 10, 1, 10, 20, 'd'),"
                     " (5, 'AB-1', 'Amortisör', 'Sachs', '', '', '', 3, 1, 300, 20, 'e'),"
                     " (6, 'AM-600', 'Amortisör Takozu', 'Lemförder', '', 'AB-1', '', 3, 1, 40, 20, 'f')"));
    seedDemoOrdering(db);
}

MethodRegistry registry()
{
    MethodRegistry r;
    registerBasketMethods(r);
    registerQuickOrderMethods(r);
    return r;
}

std::unique_ptr<TSonucBilgisi> login(qint32 carino = kCustomer)
{
    // Only CARINO is set; the quick-order methods under test take nothing else from this record.
    auto r = std::make_unique<TSonucBilgisi>();
    r->CARINO = carino;
    return r;
}

double number(const MemTable &t, qsizetype row, const char *column)
{
    return t.doubleValue(row, t.columnIndex(QString::fromLatin1(column)));
}

// The members depend on each other in declaration order: the server first, then a connection to
// it, the proxy on that connection, and a database handle from its config. Reordering them would
// use the server before it exists.
struct Fixture {
    TestServer server{registry(), prepareData};
    std::unique_ptr<RemoteConnection> connection = server.connectAs(
        {QStringLiteral("PC-ANADOLU"), QStringLiteral("ANADOLU"), QStringLiteral("ANA123"), 0, kCustomer});
    TServerMethods1Client proxy{*connection};
    QSqlDatabase db = openThreadDatabase(server.config());

    // The basket as "stock:quantity:unit price:discount" per line, in line order.
    QStringList basket()
    {
        QStringList lines;
        // ORDER BY id lists lines in insertion order, so tests can tell a first line from a later
        // one for the same item.
        QSqlQuery q = runQuery(db, QStringLiteral("SELECT stock_id, quantity, unit_price, discount_rate FROM basket_lines"
                                                  " WHERE customer_id = ? ORDER BY id"),
                               {kCustomer});
        while (q.next())
            lines << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toInt()).arg(q.value(1).toDouble())
                         .arg(q.value(2).toDouble()).arg(q.value(3).toDouble());
        return lines;
    }
};

} // namespace

class QuickOrderMethodsTest : public QObject {
    Q_OBJECT

private slots:
    void matchesCodesExactlyAndFolded_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("items");      // candidate ids in order, * on the one taken
        QTest::addColumn<QString>("field");      // what the first candidate matched by
        QTest::addColumn<int>("shortage");         // YETERSIZ of the first candidate
        QTest::newRow("item code") << "FR-100" << 2.0 << "1*" << "Stok Kodu" << 0;
        QTest::newRow("lower case, blanks") << "  fr-100 " << 2.0 << "1*" << "Stok Kodu" << 0;
        QTest::newRow("barcode") << "8690001" << 1.0 << "1*" << "Barkod" << 0;
        QTest::newRow("OEM number") << "oe-1" << 1.0 << "1*" << "OEM" << 0;
        QTest::newRow("Turkish letters folded") << "sk-400" << 1.0 << "4*" << "Stok Kodu" << 0;
        QTest::newRow("Turkish letters typed") << "çx-1" << 1.0 << "4*" << "OEM" << 0;
        QTest::newRow("a part of a code is no match") << "FR-10" << 1.0 << "" << "" << 0;
        QTest::newRow("unknown") << "XX-999" << 1.0 << "" << "" << 0;
        QTest::newRow("ambiguous OEM: none taken") << "ORT-7" << 1.0 << "3,2" << "OEM" << 0;
        QTest::newRow("own code beats an OEM number") << "AB-1" << 1.0 << "5*,6" << "Stok Kodu" << 0;
        QTest::newRow("more than available") << "KY-300" << 5.0 << "3*" << "Stok Kodu" << 1;
        QTest::newRow("all that is available") << "KY-300" << 4.0 << "3*" << "Stok Kodu" << 0;
    }

    void matchesCodesExactlyAndFolded()
    {
        QFETCH(QString, code);
        QFETCH(double, quantity);
        QFETCH(QString, items);
        QFETCH(QString, field);
        QFETCH(int, shortage);
        Fixture f;
        // The line under test between two others, so that SATIR places it.
        MemTable *t = f.proxy.HizliSiparisEslestir(
            kCustomer, QJsonArray{QJsonArray{QStringLiteral("YF-200"), 1}, QJsonArray{code, quantity},
                                  QJsonArray{QStringLiteral("KY-300"), 1}});
        QStringList got;
        QString firstField;
        int firstShort = -1;
        for (qsizetype row = 0; row < t->rowCount(); ++row) {
            if (t->intValue(row, t->columnIndex(u"SATIR")) != 1)
                continue;
            // Match field and shortage are read from the first candidate row only, before any
            // others for the same line.
            if (got.isEmpty()) {
                firstField = t->text(row, t->columnIndex(u"ESLESME"));
                firstShort = int(t->intValue(row, t->columnIndex(u"YETERSIZ")));
            }
            // Gives e.g. "5*,6" for AB-1: item 5 is taken by its own code, and item 6 is a
            // candidate by its OEM number but not taken.
            got << QString::number(t->intValue(row, t->columnIndex(u"STOK_STOKNO")))
                       + (t->intValue(row, t->columnIndex(u"SECIM")) == 1 ? QStringLiteral("*") : QString());
        }
        QCOMPARE(got.join(u','), items);
        // With no candidates there is no first row to check, so field and shortage are skipped.
        if (!items.isEmpty()) {
            QCOMPARE(firstField, field);
            QCOMPARE(firstShort, shortage);
        }
    }

    // The customer's price as SepetEkle gives it (list price less the account's 10 %), and the
    // line's net amount; a bad quantity has no amount.
    void pricesEachLineForTheAccount()
    {
        Fixture f;
        MemTable *t = f.proxy.HizliSiparisEslestir(
            kCustomer, QJsonArray{QJsonArray{QStringLiteral("FR-100"), 3}, QJsonArray{QStringLiteral("FR-100"), 0}});
        QCOMPARE(t->rowCount(), 2);
        // FIYAT is the list price of 100, INDIRIM the account's 10 %, NETFIYAT 100 × 0.9 = 90,
        // TUTAR 90 × 3 = 270, and KALAN the 12 in stock.
        QCOMPARE(number(*t, 0, "FIYAT"), 100.0);
        QCOMPARE(number(*t, 0, "INDIRIM"), 10.0);
        QCOMPARE(number(*t, 0, "NETFIYAT"), 90.0);
        QCOMPARE(number(*t, 0, "TUTAR"), 270.0);
        QCOMPARE(number(*t, 0, "KALAN"), 12.0);
        // The zero-quantity line still gets a row, but its TUTAR is null.
        QVERIFY(t->isNull(1, t->columnIndex(u"TUTAR")));
    }

    // The lookup table follows the catalogue: a changed, added or deleted item is found by its new
    // codes only.
    void codesFollowCatalogueChanges()
    {
        Fixture f;
        // The database is changed directly, not through the server, so the server's code lookup
        // must notice catalogue changes on its own.
        runQuery(f.db, QStringLiteral("UPDATE stock_items SET oem1 = 'YENİ-1' WHERE id = 1"));
        runQuery(f.db, QStringLiteral("INSERT INTO stock_items (id, code, name, search_text) VALUES (7, 'NW-700', 'Yeni', 'n')"));
        runQuery(f.db, QStringLiteral("DELETE FROM stock_items WHERE id = 4"));
        MemTable *t = f.proxy.HizliSiparisEslestir(
            kCustomer, QJsonArray{QJsonArray{QStringLiteral("OE-1"), 1}, QJsonArray{QStringLiteral("yeni-1"), 1},
                                  QJsonArray{QStringLiteral("nw-700"), 1}, QJsonArray{QStringLiteral("ŞK-400"), 1}});
        QStringList got;
        // Column 0 holds the typed line's position, as the expected values show. OE-1 at position
        // 0 and the deleted ŞK-400 at position 3 yield no rows, while "yeni-1" finds item 1 by its
        // new OEM number YENİ-1.
        for (qsizetype row = 0; row < t->rowCount(); ++row)
            got << QStringLiteral("%1=%2").arg(t->intValue(row, 0)).arg(t->intValue(row, t->columnIndex(u"STOK_STOKNO")));
        QCOMPARE(got, QStringList({QStringLiteral("1=1"), QStringLiteral("2=7")}));
    }

    // New items become lines at the catalogue's price; an item already in the basket (here put in
    // twice by SepetEkle) gets the quantity added to its first line, and so does a code listed twice.
    void addsNewLinesAndAddsToExistingOnes()
    {
        Fixture f;
        QCOMPARE(f.proxy.SepetEkle(login(), kCustomer, 1, {}, {}, 2, 20, 1, 0, 0, 0), 1);
        QCOMPARE(f.proxy.SepetEkle(login(), kCustomer, 1, {}, {}, 1, 20, 1, 0, 0, 0), 1);
        // Both lines have the catalogue price of 100 and the account's 10 % discount.
        QCOMPARE(f.basket(), QStringList({QStringLiteral("1:2:100:10"), QStringLiteral("1:1:100:10")}));
        // Each request line is [stock id, quantity, line number], and the line number is what a
        // refusal names.
        const qint32 added = f.proxy.HizliSiparisEkle(
            login(), kCustomer, QJsonArray{QJsonArray{1, 3, 1}, QJsonArray{3, 1.5, 2}, QJsonArray{3, 1, 5}});
        QCOMPARE(added, 3);
        // Item 1's 3 goes to its first line: 2 + 3 = 5. Item 3's two entries make one new line of
        // 1.5 + 1 = 2.5, at price 20 and discount 10. The return value of 3 counts request lines,
        // not basket lines.
        QCOMPARE(f.basket(), QStringList({QStringLiteral("1:5:100:10"), QStringLiteral("1:1:100:10"),
                                          QStringLiteral("3:2.5:20:10")}));
    }

    // One refused line leaves the basket as it was, and the refusal names the line.
    void refusesAllLinesWhenOneFails_data()
    {
        QTest::addColumn<QJsonArray>("bad");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown item") << QJsonArray{999, 1, 7} << "7. satır: Stok kartı bulunamadı.";
        QTest::newRow("zero quantity") << QJsonArray{2, 0, 7} << "7. satır: Miktar sıfırdan büyük olmalıdır.";
        // 99999 is too much once added to the basket's existing line of 2 for item 1; only the
        // message's start is matched.
        QTest::newRow("too much with the basket's line") << QJsonArray{1, 99999, 7} << "7. satır: Bir satırda en çok";
        // A line without its third element is named by its one-based position in the request, here
        // 2.
        QTest::newRow("malformed line") << QJsonArray{QStringLiteral("FR-100"), 1} << "2. satırı okunamadı";
    }

    void refusesAllLinesWhenOneFails()
    {
        QFETCH(QJsonArray, bad);
        QFETCH(QString, message);
        Fixture f;
        QCOMPARE(f.proxy.SepetEkle(login(), kCustomer, 1, {}, {}, 2, 20, 1, 0, 0, 0), 1);
        const QStringList before = f.basket();
        try {
            // The valid first and last lines would change the basket if lines were applied one by
            // one; the unchanged basket shows none of them were kept.
            f.proxy.HizliSiparisEkle(login(), kCustomer, QJsonArray{QJsonArray{3, 1, 1}, bad, QJsonArray{1, 1, 9}});
            QFAIL("the request was taken");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(f.basket(), before);
    }

    void refusesEmptyAndOversizedRequests()
    {
        Fixture f;
        QJsonArray many;
        // 5001 lines is more than one request may carry; the basket staying empty afterwards shows
        // the refusals added nothing.
        for (int i = 0; i < 5001; ++i)
            many.append(QJsonArray{QStringLiteral("FR-100"), 1});
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.proxy.HizliSiparisEslestir(kCustomer, QJsonArray()));
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.proxy.HizliSiparisEslestir(kCustomer, many));
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.proxy.HizliSiparisEkle(login(), kCustomer, QJsonArray()));
        QVERIFY(f.basket().isEmpty());
    }
};

QTEST_GUILESS_MAIN(QuickOrderMethodsTest)
#include "tst_quick_order_methods.moc"
