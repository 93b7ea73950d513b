// The catalogue methods through the real proxy against the in-process server, on a small hand-made
// catalogue whose prices and texts are known.
#include "demo_catalogue.h"
#include "login/login_record.h"
#include "methods_catalogue.h"
#include "search_text.h"
#include "server/server_methods.h"
#include "stock_search.h"
#include "support/test_server.h"

#include <QStringList>

namespace {

constexpr int kDiscountCustomer = 1001;   // 12.5 % discount
constexpr int kPlainCustomer = 1002;      // no discount
// Only this item gets has_picture = 1 and a stock_pictures row; the picture test uses item 2 as
// the one without a picture.
constexpr int kPictureItem = 1;
// Enough filler items to overflow the search cap by 100, so a search that matches all of them must
// be cut to exactly kMaxSearchRows rows.
constexpr int kCapItems = kMaxSearchRows + 100;

// One hand-made stock row; the fields go, in order, into the INSERT in insertItem, with empty
// strings for fields an item lacks.
struct Item {
    qint64 id;
    const char *code, *name, *otherName, *oem1, *barcode;
    double vat, list, campaignPrice, cost;
    const char *currency;
    int isNew, campaign;
};

// Items 4, 5 and 6 are built for ordering: FLT100 is an exact code, FLT1005 only starts with it,
// and item 6 holds FLT100 only in its name. Items 1 and 2 are marked new, and items 2 and 6 have a
// campaign.
constexpr Item kItems[] = {
    {1, "SZ000001", "ŞANZIMAN DİŞLİSİ DOBLO", "VİTES DİŞLİSİ", "7700 123 456", "8690000000017", 20, 100, 0, 60, "TL", 1, 0},
    {2, "MT000002", "İtici Mili", "Külbütör İtici", "55.21.334.100", "8690000000024", 18, 50, 40, 10, "$", 1, 1},
    {3, "KP000003", "Kelepçe \"NEAR\" 1*2", "Hortum Kelepçesi", "", "8690000000031", 20, 33.33, 0, 5, "€", 0, 0},
    {4, "FLT100", "ZZZ Yağ Filtresi", "", "", "", 20, 10, 0, 1, "TL", 0, 0},
    {5, "FLT1005", "YYY Hava Filtresi", "", "", "", 20, 10, 0, 1, "TL", 0, 0},
    {6, "XX0006", "AAA FLT100 uyumlu filtre", "", "", "", 20, 10, 8, 1, "TL", 0, 2},
};

void insertItem(QSqlDatabase &db, const Item &i)
{
    const QString code = QString::fromUtf8(i.code), name = QString::fromUtf8(i.name);
    const QString other = QString::fromUtf8(i.otherName), oem = QString::fromUtf8(i.oem1);
    const QString barcode = QString::fromUtf8(i.barcode);
    // Every item gets quantity 7 and status 1. search_text is searchKey over code, name, other
    // name, OEM and barcode joined by spaces, so a search for any one of them can hit the row; for
    // example, "7700 123" matches item 1 through its OEM.
    runQuery(db,
             QStringLiteral("INSERT INTO stock_items (id, code, name, other_name, oem1, barcode, vat_rate,"
                            " list_price, campaign_price, cost_price, cost_currency, is_new, campaign, quantity,"
                            " status, has_picture, search_text) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,7,1,?,?)"),
             {i.id, code, name, other, oem, barcode, i.vat, i.list, i.campaignPrice, i.cost,
              QString::fromUtf8(i.currency), i.isNew, i.campaign, i.id == kPictureItem ? 1 : 0,
              searchKey(QStringList{code, name, other, oem, barcode}.join(u' '))});
}

void prepareCatalogue(QSqlDatabase &db)
{
    // Customers, items, fillers and the picture are all written inside one inTransaction call.
    inTransaction(db, [&] {
        runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name, discount_rate) VALUES"
                                    " (1001, 'C1', 'İndirimli', 12.5), (1002, 'C2', 'Düz', 0)"));
        for (const Item &i : kItems)
            insertItem(db, i);
        // Fillers take ids from 100, so they never meet ids 1 to 6. Their numbers are zero-padded
        // to four digits so that name order matches number order: "Conta 0010" sorts after "Conta
        // 0009", where "Conta 10" would sort before "Conta 2". Only code, name and search_text are
        // set; the other columns take the schema's defaults.
        for (int n = 0; n < kCapItems; ++n)
            runQuery(db,
                     QStringLiteral("INSERT INTO stock_items (id, code, name, search_text) VALUES (?, ?, ?, ?)"),
                     {100 + n, QStringLiteral("CN%1").arg(n, 4, 10, QLatin1Char('0')),
                      QStringLiteral("Conta %1").arg(n, 4, 10, QLatin1Char('0')),
                      QStringLiteral("conta %1").arg(n, 4, 10, QLatin1Char('0'))});
        // The picture test compares the streamed bytes with a second demoPicture call for the same
        // item.
        runQuery(db, QStringLiteral("INSERT INTO stock_pictures (stock_id, image) VALUES (?, ?)"),
                 {kPictureItem, demoPicture(kPictureItem)});
    });
}

// The registry holds what registerCatalogueMethods adds to an empty one, so the test server serves
// just the catalogue calls.
MethodRegistry catalogueRegistry()
{
    MethodRegistry r;
    registerCatalogueMethods(r);
    return r;
}

// Only CARINO is set; it picks the account whose price terms apply, as the prices test shows by
// passing 1001 or 1002.
std::unique_ptr<TSonucBilgisi> loginRecord(int customer)
{
    auto bil = std::make_unique<TSonucBilgisi>();
    bil->CARINO = customer;
    return bil;
}

// Reads STOK_STOKNO row by row in table order, so comparing against a list checks the order as
// well as the members.
QList<qint64> ids(const MemTable &t)
{
    QList<qint64> out;
    const int col = t.columnIndex(u"STOK_STOKNO");
    for (qsizetype r = 0; r < t.rowCount(); ++r)
        out.append(t.intValue(r, col));
    return out;
}

// "NAME:type ..." with i, d, t for integer, real and text columns.
QString signature(const MemTable &t)
{
    QStringList parts;
    for (int c = 0; c < t.columnCount(); ++c) {
        // Any type other than Int or Double prints as t, so text, date, blob and bool columns all
        // look the same in a signature.
        const ColumnType type = t.column(c).type;
        parts.append(t.column(c).name % u':'
                     % (type == ColumnType::Int ? u'i' : type == ColumnType::Double ? u'd' : u't'));
    }
    return parts.join(u' ');
}

double cell(const MemTable &t, qsizetype row, const char *column)
{
    // Looks the column up by name on each call and reads it as a double.
    return t.doubleValue(row, t.columnIndex(QString::fromLatin1(column)));
}

} // namespace

class CatalogueMethods : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<RemoteConnection> m_connection;
    std::unique_ptr<TServerMethods1Client> m_proxy;

    MemTable &search(const QString &text, int customer = kPlainCustomer)
    {
        // A null table ends the whole test run through qFatal; the table is not deleted here.
        MemTable *t = m_proxy->Pelvander(text, loginRecord(customer));
        if (!t)
            qFatal("no table");
        return *t;
    }

private slots:
    void initTestCase()
    {
        // prepareCatalogue is passed as the callback that fills the server's database with the
        // catalogue above.
        m_server = std::make_unique<TestServer>(catalogueRegistry(), prepareCatalogue);
        // Dealer staff (type 2) may act for both customers, so one connection sees both price terms.
        m_connection = m_server->connectAs({QStringLiteral("TEST-PC-MERKEZ"), QStringLiteral("MERKEZ"),
                                            QStringLiteral("MERKEZ123"), 2, 0});
        // Every test reaches the server through this one proxy on the one connection.
        m_proxy = std::make_unique<TServerMethods1Client>(*m_connection);
    }

    // The client folds Turkish letters and upper-cases what is typed; every searchable field is found.
    // Quotes, * and NEAR are plain text, never query syntax.
    void searchMatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("folded name") << QStringLiteral("SANZ") << QList<qint64>{1};
        QTest::newRow("dotted capital I") << QStringLiteral("ITICI") << QList<qint64>{2};
        QTest::newRow("padded, kept inner") << QStringLiteral("  MILI ") << QList<qint64>{2};
        QTest::newRow("OEM number") << QStringLiteral("7700 123") << QList<qint64>{1};
        QTest::newRow("barcode") << QStringLiteral("8690000000024") << QList<qint64>{2};
        QTest::newRow("other name") << QStringLiteral("KULBUTOR") << QList<qint64>{2};
        QTest::newRow("code") << QStringLiteral("KP000003") << QList<qint64>{3};
        QTest::newRow("quoted word") << QStringLiteral("\"NEAR\"") << QList<qint64>{3};
        QTest::newRow("star") << QStringLiteral("1*2") << QList<qint64>{3};
        QTest::newRow("NEAR group") << QStringLiteral("NEAR(A B)") << QList<qint64>{};
        // MILI alone would match item 2 and CONTA alone the fillers, so an empty result shows that
        // OR and the quotes were not read as query syntax.
        QTest::newRow("OR and quote") << QStringLiteral("MILI\" OR \"CONTA") << QList<qint64>{};
        QTest::newRow("no match") << QStringLiteral("XYZQ") << QList<qint64>{};
    }
    void searchMatches()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, expected);
        // The ids are compared as ordered lists, so the expected order counts too.
        QCOMPARE(ids(search(text)), expected);
    }

    // Exact code first, then a code prefix, then by name; never more than the cap.
    void searchOrderAndCap()
    {
        // FLT100 gives 4 (exact code), then 5 (its code FLT1005 starts with it), then 6 (only its
        // name contains it).
        QCOMPARE(ids(search(QStringLiteral("FLT100"))), (QList<qint64>{4, 5, 6}));
        // Every filler matches CONTA, which is more than the cap; the first and last names show
        // that the rows kept are the lowest names, in order.
        const MemTable &t = search(QStringLiteral("CONTA"));
        QCOMPARE(t.rowCount(), qsizetype(kMaxSearchRows));
        const int name = t.columnIndex(u"ADI");
        QCOMPARE(t.text(0, name), QStringLiteral("Conta 0000"));
        QCOMPARE(t.text(t.rowCount() - 1, name), QStringLiteral("Conta 0999"));
    }

    void searchRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withRecord");
        // Padding is trimmed before the length check, so "  AB  " counts as two letters and is
        // refused.
        QTest::newRow("two letters padded") << QStringLiteral("  AB  ") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("null record") << QStringLiteral("SANZ") << false;
    }
    void searchRefusals()
    {
        QFETCH(QString, text);
        QFETCH(bool, withRecord);
        try {
            // Any RemoteError that carries a message passes; a normal return reaches QFAIL.
            m_proxy->Pelvander(text, withRecord ? loginRecord(kPlainCustomer) : nullptr);
            QFAIL("the search was accepted");
        } catch (const RemoteError &e) {
            QVERIFY(!e.message().isEmpty());
        }
    }

    // List price less the account's discount; a campaign item at its campaign price, no discount.
    void prices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("customer");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("withVat");
        // 100 less 12.5 % is 87.5, and 87.5 with item 1's 20 % VAT is 105.
        QTest::newRow("discounted") << QStringLiteral("SZ000001") << kDiscountCustomer << 100.0 << 12.5 << 87.5 << 105.0;
        // 33.33 × 0.875 = 29.16375, expected as 29.16; VAT is then taken on the rounded net, 29.16
        // × 1.2 = 34.992, which gives 34.99.
        QTest::newRow("rounded") << QStringLiteral("KP000003") << kDiscountCustomer << 33.33 << 12.5 << 29.16 << 34.99;
        // 33.33 × 1.2 = 39.996, expected rounded to 40.
        QTest::newRow("no discount") << QStringLiteral("KP000003") << kPlainCustomer << 33.33 << 0.0 << 33.33 << 40.0;
        // Item 2's campaign price of 40 replaces its list price of 50, and the 12.5 % is not
        // applied even for the discounting account; 40 × 1.18 = 47.2.
        QTest::newRow("campaign") << QStringLiteral("MT000002") << kDiscountCustomer << 40.0 << 0.0 << 40.0 << 47.2;
    }

    // Priced for an account that does not exist: refused rather than shown at list price.
    void unknownAccountIsRefused()
    {
        // 999 is not among the customers prepareCatalogue inserts.
        QVERIFY_THROWS_EXCEPTION(RemoteError, search(QStringLiteral("SZ000001"), 999));
    }
    void prices()
    {
        QFETCH(QString, text);
        QFETCH(int, customer);
        const MemTable &t = search(text, customer);
        // Each text is an exact item code, and exactly one row is expected.
        QCOMPARE(t.rowCount(), 1);
        QFETCH(double, unit);
        QFETCH(double, discount);
        QFETCH(double, net);
        QFETCH(double, withVat);
        QCOMPARE(cell(t, 0, "FIYAT"), unit);
        QCOMPARE(cell(t, 0, "INDIRIM"), discount);
        QCOMPARE(cell(t, 0, "NETFIYAT"), net);
        QCOMPARE(cell(t, 0, "KDVDAHIL"), withVat);
    }

    void picture()
    {
        // Starts at -1 so the comparison below proves that ResimVer5 wrote it.
        qint64 size = -1;
        QIODevice *stream = m_proxy->ResimVer5(kPictureItem, size);
        QVERIFY(stream);
        const QByteArray jpeg = stream->readAll();
        QCOMPARE(jpeg, demoPicture(kPictureItem));
        // The reported size must equal the number of bytes actually read from the stream.
        QCOMPARE(size, jpeg.size());
        QVERIFY(jpeg.startsWith("\xFF\xD8"));

        // Item 2 has no stock_pictures row: the call still returns a stream, but it is empty and
        // the size is 0.
        stream = m_proxy->ResimVer5(2, size);
        QVERIFY(stream);
        QCOMPARE(size, 0);
        QVERIFY(stream->readAll().isEmpty());
    }

    // The exact columns the client's three tables read, by name and type.
    void listColumns()
    {
        QCOMPARE(signature(search(QStringLiteral("SANZ"))),
                 QStringLiteral("STOK_STOKNO:i BARKOD:t ADI:t MARKA:t MODEL:t FINISHKOD:t OEM1:t OEM2:t OEM3:t OEM4:t"
                                " OEMNO:t URETICIKODU:t DIGERADI:t DPKOD:t PKOD:t BARKOD_BARKODNO:t BIRIM:t ANAGRUP:t"
                                " OZELKOD:t DURUM:i RESIM:i Y:i K:i KALAN:d ALINANSIPARIS:d VERILENSIPARIS:d KDV:d"
                                " LISTEFIYAT1:d KAMPFIYAT:d FIYAT:d INDIRIM:d NETFIYAT:d KDVDAHIL:d"));
        // Holds the same base columns as the search list, in another order and without Y and
        // DURUM.
        QCOMPARE(signature(*m_proxy->YenilerVer(kPlainCustomer)),
                 QStringLiteral("STOK_STOKNO:i BARKOD:t ADI:t MARKA:t MODEL:t FINISHKOD:t OEM1:t OEM2:t OEM3:t OEM4:t"
                                " OEMNO:t URETICIKODU:t BARKOD_BARKODNO:t DIGERADI:t DPKOD:t PKOD:t BIRIM:t ANAGRUP:t"
                                " OZELKOD:t RESIM:i K:i KALAN:d ALINANSIPARIS:d VERILENSIPARIS:d KDV:d FIYAT:d"
                                " LISTEFIYAT1:d KAMPFIYAT:d INDIRIM:d NETFIYAT:d KDVDAHIL:d"));
        // The campaign list adds ESKIFIYAT and MALIYET, a text column.
        QCOMPARE(signature(*m_proxy->KampanyaliVer(kPlainCustomer, 0)),
                 QStringLiteral("STOK_STOKNO:i BARKOD:t ADI:t MARKA:t MODEL:t FINISHKOD:t OEM1:t OEM2:t OEM3:t OEM4:t"
                                " OEMNO:t URETICIKODU:t BARKOD_BARKODNO:t DIGERADI:t DPKOD:t PKOD:t BIRIM:t ANAGRUP:t"
                                " OZELKOD:t RESIM:i Y:i K:i DURUM:i KALAN:d ALINANSIPARIS:d VERILENSIPARIS:d KDV:d"
                                " INDIRIM:d NETFIYAT:d KDVDAHIL:d FIYAT:d ESKIFIYAT:d MALIYET:t"));
    }

    // Which items each list holds, by name, and the campaign list's own columns.
    void listContents()
    {
        // Only items 1 and 2 have isNew set, and the list holds them as 2 then 1.
        QCOMPARE(ids(*m_proxy->YenilerVer(kDiscountCustomer)), (QList<qint64>{2, 1}));
        const MemTable &c = *m_proxy->KampanyaliVer(kDiscountCustomer, 0);
        // Items 6 and 2 are the ones with a campaign, in that order, so row 0 is item 6 and row 1
        // is item 2.
        QCOMPARE(ids(c), (QList<qint64>{6, 2}));
        // ESKIFIYAT is item 2's list price of 50, FIYAT its campaign price of 40, and 47.2 is 40
        // with its 18 % VAT.
        QCOMPARE(cell(c, 1, "ESKIFIYAT"), 50.0);
        QCOMPARE(cell(c, 1, "FIYAT"), 40.0);
        QCOMPARE(cell(c, 1, "KDVDAHIL"), 47.2);
        // MALIYET is the cost with two decimals followed by its currency: item 2's cost of 10 in $
        // gives "10.00 $".
        QCOMPARE(c.text(1, c.columnIndex(u"MALIYET")), QStringLiteral("10.00 $"));
        QCOMPARE(c.text(0, c.columnIndex(u"MALIYET")), QStringLiteral("1.00 TL"));
        // K for item 6 is 2, the campaign value it was inserted with.
        QCOMPARE(cell(c, 0, "K"), 2.0);
    }
};

QTEST_GUILESS_MAIN(CatalogueMethods)
#include "tst_catalogue_methods.moc"
