// The reference server's basket and order methods through the client's proxy.
#include "demo_ordering.h"
#include "methods_basket.h"
#include "methods_main.h"
#include "money/order_totals.h"
#include "server/server_methods.h"
#include "support/test_server.h"

#include <cmath>
#include <limits>

namespace {

// Customer 1001 is the account that user 7 (ANADOLU) is bound to in prepareData; 1002 has no user
// of its own.
constexpr qint32 kCustomer = 1001;
constexpr qint32 kOtherCustomer = 1002;
constexpr qint32 kUser = 7;
constexpr qint32 kBrakePads = 1;   // stock items of the fixture
constexpr qint32 kOilFilter = 2;
constexpr qint32 kBelt = 3;

// Statements making every `event` ("INSERT ON order_lines") fail with `message`, in the back end's words.
QStringList refusingTrigger(const QString &event, const QString &message)
{
    // SQLite takes the refusal in the trigger body. PostgreSQL needs a plpgsql function first and
    // a row trigger that calls it. `event` sits after BEFORE in both forms, so a text such as
    // "DELETE ON basket_lines" works on either back end.
    if (!TestStorage::postgresRun())
        return {QStringLiteral("CREATE TRIGGER refuse BEFORE %1 BEGIN SELECT RAISE(ABORT, '%2'); END").arg(event, message)};
    return {QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS"
                           " $$ BEGIN RAISE EXCEPTION '%1'; END $$").arg(message),
            QStringLiteral("CREATE TRIGGER refuse BEFORE %1 FOR EACH ROW EXECUTE FUNCTION refuse()").arg(event)};
}

// Seeds two customers, the customer user 7 with placeholder one-byte salt and hash, and three
// items. FR-100 has 12 in stock with status 1, YF-200 has none with status 3, and KY-300 has 4.
// The catalogue prices are 100, 50 and 20, all with 20 % VAT.
void prepareData(QSqlDatabase &db)
{
    runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name) VALUES"
                                " (1001, '120.01', 'Anadolu Oto'), (1002, '120.02', 'Ege Rulman')"));
    runQuery(db, QStringLiteral("INSERT INTO users (id, login_name, password_salt, password_hash,"
                                " password_iterations, user_type, customer_id)"
                                " VALUES (7, 'ANADOLU', ?, ?, 1, 0, 1001)"),
             {QByteArray(1, '\0'), QByteArray(1, '\0')});
    runQuery(db, QStringLiteral("INSERT INTO stock_items (id, code, name, brand, model, finish_code, oem1, quantity,"
                                " status, search_text, list_price, vat_rate) VALUES"
                                " (1, 'FR-100', 'Fren Balatası Ön', 'Bosch', 'Doblo', 'F1', 'OE-1', 12, 1, 'fren', 100, 20),"
                                " (2, 'YF-200', 'Yağ Filtresi', 'Mann', 'Egea', 'F2', 'OE-2', 0, 3, 'yag', 50, 20),"
                                " (3, 'KY-300', 'V Kayışı', 'Gates', 'Linea', 'F3', 'OE-3', 4, 1, 'kayis', 20, 20)"));
    seedDemoOrdering(db);
}

// Main methods are registered too, because the basket tests also call BalonGetir for the tab's
// basket counter.
MethodRegistry basketRegistry()
{
    MethodRegistry r;
    registerBasketMethods(r);
    registerMainMethods(r);
    return r;
}

// Only CARINO varies. The user number and name stay those of user 7 even when the record names
// another account, which lets the tests present records that do not match the connection.
std::unique_ptr<TSonucBilgisi> login(qint32 carino = kCustomer)
{
    auto r = std::make_unique<TSonucBilgisi>();
    r->CARINO = carino;
    r->Sirano = kUser;
    r->ADI = QStringLiteral("ANADOLU");
    return r;
}

// Returns -1 when the query yields no row, so a missing row is not mistaken for a count of 0.
int queryInt(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q = runQuery(db, sql);
    return q.next() ? q.value(0).toInt() : -1;
}

// The server and two logged-in connections, fresh for every test function: the customer user of
// kCustomer, and dealer staff (type 2), who sets up and reads the other customer's basket.
struct Fixture {
    // Members initialise in declaration order. The server has to exist before the connections, and
    // each connection before the proxy holding a reference to it.
    TestServer server{basketRegistry(), prepareData};
    // The customer user, type 0, bound to kCustomer.
    std::unique_ptr<RemoteConnection> connection = server.connectAs(
        {QStringLiteral("TEST-PC-ANADOLU"), QStringLiteral("ANADOLU"), QStringLiteral("ANA123"), 0, kCustomer});
    // Dealer staff, type 2, with no customer of their own.
    std::unique_ptr<RemoteConnection> staffConnection = server.connectAs(
        {QStringLiteral("TEST-PC-MERKEZ"), QStringLiteral("MERKEZ"), QStringLiteral("MERKEZ123"), 2, 0});
    std::unique_ptr<TServerMethods1Client> proxy = std::make_unique<TServerMethods1Client>(*connection);
    std::unique_ptr<TServerMethods1Client> staff = std::make_unique<TServerMethods1Client>(*staffConnection);
    // The test's own connection to the server's database, used for SQL setup and direct checks of
    // the stored rows.
    QSqlDatabase db = openThreadDatabase(server.config());

    // A record naming the other customer comes from the staff user, as does a line sent `asStaff`.
    qint32 add(qint32 stock, double quantity, double price = 100, double discount = 0, double vat = 20,
               qint32 carino = kCustomer, qint32 loginCarino = kCustomer, bool asStaff = false)
    {
        // The customer connection may act only for kCustomer, so a record naming kOtherCustomer
        // goes through staff. For example, add(kBelt, 1, 100, 0, 20, kOtherCustomer,
        // kOtherCustomer) is sent by staff.
        TServerMethods1Client &through = asStaff || loginCarino == kOtherCustomer ? *staff : *proxy;
        // The barcode and name sent here are fillers; the stored line takes them from the stock
        // item, as addedLineCarriesComputedAmounts checks.
        return through.SepetEkle(login(loginCarino), carino, stock, QStringLiteral("barkod"), QStringLiteral("ad"),
                                 quantity, vat, price, discount, kUser, 0);
    }

    // Basket line numbers of a customer, in order.
    QList<qint64> lines(qint32 carino = kCustomer)
    {
        QList<qint64> out;
        // The customer connection is refused other accounts' baskets, so any other carino is read
        // through staff.
        MemTable *t = (carino == kCustomer ? *proxy : *staff).SepetVer(carino);
        // SIRANO holds the line's id, which SepetGuncelle and SepetSatirSil take as the line
        // number.
        const int col = t->columnIndex(u"SIRANO");
        for (qsizetype row = 0; row < t->rowCount(); ++row)
            out.append(t->intValue(row, col));
        return out;
    }

    bool order(qint32 delivery = 2, qint32 cargoType = 1, qint32 company = 1, qint32 carino = kCustomer,
               const QString &requestId = QStringLiteral("istek-1"))
    {
        // The message holds CRLF and a non-ASCII letter, so the order check can see it is stored
        // exactly as sent.
        return proxy->SiparisKaydet(login(carino), carino, delivery, cargoType, QStringLiteral("Acil\r\nlütfen"), kUser,
                                    company, requestId);
    }

    // The catalogue's terms for kBrakePads and the customer's discount.
    void setTerms(double listPrice, double vatRate, double customerDiscount, qint32 stock = kBrakePads)
    {
        // Changes the catalogue row of `stock`, while the discount always goes to kCustomer. The
        // last call therefore sets the discount that every later line of that customer gets.
        runQuery(db, QStringLiteral("UPDATE stock_items SET list_price = ?, vat_rate = ? WHERE id = ?"),
                 {listPrice, vatRate, stock});
        runQuery(db, QStringLiteral("UPDATE customers SET discount_rate = ? WHERE id = ?"), {customerDiscount, kCustomer});
    }
};

double cell(const MemTable &t, qsizetype row, const char *column)
{
    // An unknown column name aborts the whole run instead of reading column -1 and comparing
    // garbage.
    const int col = t.columnIndex(QString::fromLatin1(column));
    if (col < 0)
        qFatal("no column %s", column);
    return t.doubleValue(row, col);
}

} // namespace

// Each test function builds its own Fixture, so every test starts from the rows of prepareData
// with no basket lines or orders.
class BasketMethodsTest : public QObject {
    Q_OBJECT

private slots:
    void emptyBasketReportsEveryColumnWithItsType()
    {
        Fixture f;
        // Even an empty basket must report its full column list and types, because the client lays
        // out its grid from them.
        const MemTable *t = f.proxy->SepetVer(kCustomer);
        QCOMPARE(t->rowCount(), 0);
        const QStringList expected =
            QStringLiteral("SEC VERILISTARIHI SIRANO SIPARISNO CARINO TARIH AKTAR STOKNO BARKOD FINISHKOD OEMNO "
                           "STOKADI MIKTAR BIRIMFIYAT TUTAR INDIRIMORANI1 INDIRIMORANI2 INDIRIMORANI3 INDIRIMTUTAR "
                           "NETBIRIMFIYAT KDV VERGITUTARI NETTUTAR KUR KURTL VERENIDNO SAAT TESLIMID KARGOID ACIKLAMA "
                           "IDNO VERENSIRANO VEREN CARIKOD CARIADI OEM1 OEM2 OEM3 OEM4 STOK_STOKNO URETICIKODU "
                           "DIGERADI DPKOD MARKA MODEL ANAGRUP OZELKOD PKOD DURUM KALAN")
                .split(u' ');
        QCOMPARE(t->columnCount(), expected.size());
        for (int col = 0; col < t->columnCount(); ++col)
            QCOMPARE(t->column(col).name, expected.at(col));
        // Spot checks one column of each kind, including VERILISTARIHI as a date and KALAN as a
        // double.
        const QList<std::pair<const char *, ColumnType>> types{
            {"SEC", ColumnType::Int},           {"SIRANO", ColumnType::Int},     {"STOKNO", ColumnType::Int},
            {"DURUM", ColumnType::Int},         {"VERILISTARIHI", ColumnType::Date},
            {"STOKADI", ColumnType::Text},      {"MIKTAR", ColumnType::Double},  {"TUTAR", ColumnType::Double},
            {"INDIRIMTUTAR", ColumnType::Double}, {"NETTUTAR", ColumnType::Double}, {"KALAN", ColumnType::Double},
        };
        for (const auto &[name, type] : types)
            QCOMPARE(t->column(t->columnIndex(QString::fromLatin1(name))).type, type);
    }

    // Worked rows. Whole numbers: 3 × 100 = 300 gross; net unit 90; net 270; discount 30; 20 % tax
    // 54. Rounded: 2 × 33.33 = 66.66; net unit 33.33 × 0.875 = 29.16375 → 29.16; net 58.32;
    // discount 66.66 − 58.32 = 8.34; tax 58.32 × 0.18 = 10.4976 → 10.5. So the net is computed
    // from the rounded unit price, and the discount is the difference of the rounded amounts.
    void addedLineCarriesComputedAmounts_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("netPrice");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("discountAmount");
        QTest::addColumn<double>("tax");
        QTest::newRow("whole numbers") << 3.0 << 100.0 << 10.0 << 20.0 << 300.0 << 90.0 << 270.0 << 30.0 << 54.0;
        QTest::newRow("rounded per line") << 2.0 << 33.33 << 12.5 << 18.0 << 66.66 << 29.16 << 58.32 << 8.34 << 10.5;
        QTest::newRow("no discount") << 1.0 << 49.9 << 0.0 << 20.0 << 49.9 << 49.9 << 49.9 << 0.0 << 9.98;
    }

    void addedLineCarriesComputedAmounts()
    {
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(double, vat);
        Fixture f;
        // The expected amounts come from the catalogue price and VAT and from the customer's
        // discount written here, not from the add request.
        f.setTerms(price, vat, discount);
        QCOMPARE(f.add(kBrakePads, quantity, 0.01, 100, 0), 1);   // the server prices it, not the request
        const MemTable *t = f.proxy->SepetVer(kCustomer);
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(cell(*t, 0, "MIKTAR"), quantity);
        QCOMPARE(cell(*t, 0, "BIRIMFIYAT"), price);
        QCOMPARE(cell(*t, 0, "INDIRIMORANI1"), discount);
        QCOMPARE(cell(*t, 0, "KDV"), vat);
        QTEST(cell(*t, 0, "TUTAR"), "gross");
        QTEST(cell(*t, 0, "NETBIRIMFIYAT"), "netPrice");
        QTEST(cell(*t, 0, "NETTUTAR"), "net");
        QTEST(cell(*t, 0, "INDIRIMTUTAR"), "discountAmount");
        QTEST(cell(*t, 0, "VERGITUTARI"), "tax");
        // The line's item, customer and user come from the server's own records.
        const auto text = [t](const char *column) { return t->text(0, t->columnIndex(QString::fromLatin1(column))); };
        QCOMPARE(text("BARKOD"), QStringLiteral("FR-100"));
        QCOMPARE(text("STOKADI"), QStringLiteral("Fren Balatası Ön"));
        QCOMPARE(text("MARKA"), QStringLiteral("Bosch"));
        QCOMPARE(text("OEM1"), QStringLiteral("OE-1"));
        QCOMPARE(text("VEREN"), QStringLiteral("ANADOLU"));
        QCOMPARE(text("CARIKOD"), QStringLiteral("120.01"));
        QCOMPARE(cell(*t, 0, "STOKNO"), double(kBrakePads));
        QCOMPARE(cell(*t, 0, "SEC"), 1.0);
        // KALAN shows the item's stock quantity (12 for FR-100) and DURUM its status.
        QCOMPARE(cell(*t, 0, "KALAN"), 12.0);
        QCOMPARE(cell(*t, 0, "DURUM"), 1.0);
        // VERILISTARIHI holds a day count. The 600-second window lets a slow run or a coarse
        // stored time still pass.
        const QDateTime added = MemTable::dateTimeFromDays(cell(*t, 0, "VERILISTARIHI"));
        QVERIFY2(qAbs(added.secsTo(QDateTime::currentDateTime())) < 600, qPrintable(added.toString()));
    }

    void updateChangesOnlyThatLine()
    {
        Fixture f;
        f.add(kBrakePads, 1);
        f.add(kOilFilter, 2);
        const QList<qint64> lines = f.lines();
        // Staff may give their own price and discount.
        QCOMPARE(f.staff->SepetGuncelle(login(), kCustomer, 0, QStringLiteral("FR-100"), QStringLiteral("x"), 5, 20,
                                        80, 25, kUser, qint32(lines.at(0))),
                 1);
        const MemTable *t = f.proxy->SepetVer(kCustomer);
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(cell(*t, 0, "MIKTAR"), 5.0);
        QCOMPARE(cell(*t, 0, "NETTUTAR"), 300.0);
        QCOMPARE(cell(*t, 0, "STOKNO"), double(kBrakePads));   // stokno 0 leaves the item as it was
        QCOMPARE(cell(*t, 1, "MIKTAR"), 2.0);
        // The second line keeps YF-200's catalogue price of 50.
        QCOMPARE(cell(*t, 1, "BIRIMFIYAT"), 50.0);
    }

    void badLinesAreRefused_data()
    {
        QTest::addColumn<bool>("asStaff");
        QTest::addColumn<qint32>("loginCarino");
        QTest::addColumn<qint32>("carino");
        QTest::addColumn<qint32>("stock");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("vat");
        // Rows from the customer send a price that would be ignored, so they fail on quantity,
        // item or account. Rows from staff fail on price terms: 99.99 % is over the 50 % limit,
        // and 9.99 is below half of FR-100's 100.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Price and discount count only from staff (type 2), within the limits of the settings:
        // at most 50 % discount, a net price at least half of the catalogue's (FR-100 100, KY-300 20).
        QTest::newRow("zero quantity") << false << kCustomer << kCustomer << kBrakePads << 0.0 << 10.0 << 0.0 << 20.0;
        QTest::newRow("negative quantity") << false << kCustomer << kCustomer << kBrakePads << -1.0 << 10.0 << 0.0
                                           << 20.0;
        QTest::newRow("not a number") << false << kCustomer << kCustomer << kBrakePads << nan << 10.0 << 0.0 << 20.0;
        QTest::newRow("quantity 1e300") << false << kCustomer << kCustomer << kBrakePads << 1e300 << 10.0 << 0.0
                                        << 20.0;
        QTest::newRow("quantity 1e300 from staff") << true << kCustomer << kCustomer << kBrakePads << 1e300 << 100.0
                                                   << 0.0 << 20.0;
        QTest::newRow("negative price from staff") << true << kCustomer << kCustomer << kBrakePads << 1.0 << -0.01
                                                   << 0.0 << 20.0;
        QTest::newRow("discount over 100 from staff") << true << kCustomer << kCustomer << kBrakePads << 1.0 << 100.0
                                                      << 101.0 << 20.0;
        QTest::newRow("99.99 % discount from staff") << true << kCustomer << kCustomer << kBrakePads << 1.0 << 100.0
                                                     << 99.99 << 20.0;
        QTest::newRow("0.01 with 100 % discount, 0 % VAT, from staff")
            << true << kCustomer << kCustomer << kBrakePads << 1.0 << 0.01 << 100.0 << 0.0;
        QTest::newRow("price below half the catalogue's, from staff")
            << true << kCustomer << kCustomer << kBrakePads << 1.0 << 9.99 << 0.0 << 20.0;
        QTest::newRow("unknown item") << false << kCustomer << kCustomer << 999 << 1.0 << 10.0 << 0.0 << 20.0;
        QTest::newRow("another customer's basket") << false << kCustomer << kOtherCustomer << kBrakePads << 1.0 << 10.0
                                                   << 0.0 << 20.0;
        // With loginCarino 0 the add goes through the customer connection, since only
        // kOtherCustomer switches to staff.
        QTest::newRow("no customer") << false << 0 << 0 << kBrakePads << 1.0 << 10.0 << 0.0 << 20.0;
    }

    void badLinesAreRefused()
    {
        QFETCH(bool, asStaff);
        QFETCH(qint32, loginCarino);
        QFETCH(qint32, carino);
        QFETCH(qint32, stock);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(double, vat);
        Fixture f;
        // One good kBelt line exists before each refusal, so the test can check it stays at
        // quantity 1 and that no line was added.
        f.add(kBelt, 1);
        const qint32 line = qint32(f.lines().at(0));
        QVERIFY_THROWS_EXCEPTION(RemoteError,
                                 f.add(stock, quantity, price, discount, vat, carino, loginCarino, asStaff));
        // The same values are refused as a change of an existing line, which stays as it was.
        if (stock == kBrakePads)
            QVERIFY_THROWS_EXCEPTION(RemoteError,
                                     (asStaff ? f.staff : f.proxy)
                                         ->SepetGuncelle(login(loginCarino), carino, 0, {}, {}, quantity, vat, price,
                                                         discount, kUser, line));
        const MemTable *t = f.proxy->SepetVer(kCustomer);
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(cell(*t, 0, "MIKTAR"), 1.0);
        // Read through staff; rows aimed at the other account must leave its basket empty.
        QCOMPARE(f.lines(kOtherCustomer).size(), 0);
    }

    void anotherCustomersLineIsNeitherChangedNorDeleted()
    {
        Fixture f;
        // The line belongs to kOtherCustomer and is added by staff.
        f.add(kBelt, 1, 100, 0, 20, kOtherCustomer, kOtherCustomer);
        const qint32 theirs = qint32(f.lines(kOtherCustomer).at(0));
        try {
            f.proxy->SepetGuncelle(login(), kCustomer, 0, {}, {}, 9, 20, 1, 0, kUser, theirs);
            QFAIL("a change of another customer's line was accepted");
        } catch (const RemoteError &e) {
            // The refusal has to carry a message for the client to show, not just fail.
            QVERIFY2(!e.message().isEmpty(), "the refusal has no text");
        }
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.proxy->SepetSatirSil(login(), theirs, QStringLiteral("KY-300-x")));
        // A record with carino 0 may not clear a basket.
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.proxy->SepetHepsiniSil(login(0)));
        // Clearing kCustomer's empty basket succeeds and must leave the other customer's line
        // alone.
        f.proxy->SepetHepsiniSil(login());
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.proxy->SepetVer(kOtherCustomer));
        const MemTable *t = f.staff->SepetVer(kOtherCustomer);
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(cell(*t, 0, "MIKTAR"), 1.0);
    }

    void deleteOneLineThenAllOfTheCustomersLines()
    {
        Fixture f;
        f.add(kBrakePads, 1);
        f.add(kOilFilter, 1);
        f.add(kBelt, 1);
        f.add(kBelt, 2, 100, 0, 20, kOtherCustomer, kOtherCustomer);
        // Counts only kCustomer's three lines, not the line of the other customer.
        QCOMPARE(f.proxy->BalonGetir(login())->intValue(0, 0), 3);   // the basket counter of the tab
        const QList<qint64> before = f.lines();
        // The line goes by its id; the text "code-name" is sent along with it. The call returns 1
        // for the one line removed.
        QCOMPARE(f.proxy->SepetSatirSil(login(), qint32(before.at(1)), QStringLiteral("YF-200-Yağ Filtresi")), 1);
        QCOMPARE(f.lines(), (QList<qint64>{before.at(0), before.at(2)}));
        // Returns the number of lines removed: the two that were left.
        QCOMPARE(f.proxy->SepetHepsiniSil(login()), 2);
        QCOMPARE(f.lines().size(), 0);
        QCOMPARE(f.lines(kOtherCustomer).size(), 1);
        QCOMPARE(f.proxy->BalonGetir(login())->intValue(0, 0), 0);
    }

    void orderTakesOnlyTheSelectedLines()
    {
        Fixture f;
        // Added by staff, so the 10 % discount counts; the customer's lines below get the
        // catalogue terms.
        f.add(kBrakePads, 2, 100, 10, 20, kCustomer, kCustomer, true);
        f.add(kOilFilter, 1, 50);
        f.add(kBelt, 3, 20);
        const QList<qint64> lines = f.lines();
        runQuery(f.db, QStringLiteral("UPDATE basket_lines SET selected = 0 WHERE id = ?"), {lines.at(1)});

        // Delivery option 2, cargo type 1, cargo company 2.
        QVERIFY(f.order(2, 1, 2));

        QCOMPARE(f.lines(), QList<qint64>{lines.at(1)});
        QSqlQuery o = runQuery(f.db, QStringLiteral("SELECT id, customer_id, user_id, delivery_option_id, cargo_type_id,"
                                                    " cargo_company_id, message FROM orders"));
        QVERIFY(o.next());
        const qint64 orderId = o.value(0).toLongLong();
        QCOMPARE(o.value(1).toInt(), kCustomer);
        QCOMPARE(o.value(2).toInt(), kUser);
        QCOMPARE(o.value(3).toInt(), 2);
        QCOMPARE(o.value(4).toInt(), 1);
        QCOMPARE(o.value(5).toInt(), 2);
        QCOMPARE(o.value(6).toString(), QStringLiteral("Acil\r\nlütfen"));
        QVERIFY(!o.next());
        QSqlQuery l = runQuery(f.db, QStringLiteral("SELECT order_id, stock_id, code, quantity, unit_price, discount_rate"
                                                    " FROM order_lines ORDER BY id"));
        const QList<QVariantList> expected{{orderId, kBrakePads, QStringLiteral("FR-100"), 2.0, 100.0, 10.0},
                                           {orderId, kBelt, QStringLiteral("KY-300"), 3.0, 20.0, 0.0}};
        for (const QVariantList &row : expected) {
            QVERIFY(l.next());
            for (int i = 0; i < row.size(); ++i)
                QCOMPARE(l.value(i).toString(), row.at(i).toString());
        }
        QVERIFY(!l.next());
    }

    // A basket larger than one statement's worth of lines goes into the order whole, in its order.
    void largeBasketIsOrderedWhole()
    {
        Fixture f;
        // The lines go in directly and cycle through stock items 1 to 3 with quantity n and price
        // 10. The order takes all 500, so the default selection of a new line must include them.
        runQuery(f.db, QStringLiteral("WITH RECURSIVE numbers(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM numbers WHERE n < 500)"
                                      " INSERT INTO basket_lines (customer_id, stock_id, quantity, unit_price, vat_rate)"
                                      " SELECT 1001, 1 + n % 3, n, 10, 20 FROM numbers ORDER BY n"));
        QVERIFY(f.order());
        QCOMPARE(f.lines().size(), 0);
        QSqlQuery l = runQuery(f.db, QStringLiteral("SELECT quantity FROM order_lines ORDER BY id"));
        int expected = 0;
        while (l.next())
            QCOMPARE(l.value(0).toInt(), ++expected);
        QCOMPARE(expected, 500);
        // 10 × (1 + … + 500) = 10 × 125250 = 1252500.
        QCOMPARE(queryInt(f.db, QStringLiteral("SELECT CAST(total AS INTEGER) FROM orders")), 10 * 500 * 501 / 2);
    }

    // Basket writes on PostgreSQL do not wait for an order being written: a line that arrives while
    // it is (here: on the order's first line) is neither ordered nor lost; it stays in the basket.
    void linesArrivingDuringAnOrderStayInTheBasket()
    {
        Fixture f;
        f.add(kBrakePads, 2);
        f.add(kOilFilter, 1, 50);
        // NOT EXISTS lets the trigger add its kBelt line only once, even though it fires for every
        // order line.
        const QString arrive = QStringLiteral("INSERT INTO basket_lines (customer_id, stock_id, quantity, unit_price,"
                                              " vat_rate) SELECT 1001, 3, 5, 20, 20 WHERE NOT EXISTS"
                                              " (SELECT 1 FROM basket_lines WHERE stock_id = 3)");
        const QStringList trigger =
            TestStorage::postgresRun()
                ? QStringList{QStringLiteral("CREATE FUNCTION arrive() RETURNS trigger LANGUAGE plpgsql AS"
                                             " $$ BEGIN %1; RETURN NULL; END $$").arg(arrive),
                              QStringLiteral("CREATE TRIGGER arrive AFTER INSERT ON order_lines FOR EACH ROW"
                                             " EXECUTE FUNCTION arrive()")}
                : QStringList{QStringLiteral("CREATE TRIGGER arrive AFTER INSERT ON order_lines BEGIN %1; END").arg(arrive)};
        for (const QString &statement : trigger)
            QVERIFY2(QSqlQuery(f.db).exec(statement), qPrintable(statement));

        QVERIFY(f.order());

        // The line inserted during the order is not in it, and the order has only the two lines it
        // read. The basket is left holding just the kBelt line, so the order removed only the
        // lines it took.
        QCOMPARE(queryInt(f.db, QStringLiteral("SELECT COUNT(*) FROM order_lines WHERE stock_id = 3")), 0);
        QCOMPARE(queryInt(f.db, QStringLiteral("SELECT COUNT(*) FROM order_lines")), 2);
        QCOMPARE(queryInt(f.db, QStringLiteral("SELECT stock_id FROM basket_lines")), kBelt);
    }

    // A line that goes into an order between the change's read and its write (here: the write skips
    // it) is not reported as changed.
    void changeOfALineGoneMeanwhileIsRefused()
    {
        Fixture f;
        f.add(kBrakePads, 2);
        // Both forms turn every UPDATE of basket_lines into a no-op: RETURN NULL in a BEFORE row
        // trigger, or RAISE(IGNORE). The line is still there when read, but the write changes zero
        // rows.
        const QStringList skip =
            TestStorage::postgresRun()
                ? QStringList{QStringLiteral("CREATE FUNCTION skip() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$"),
                              QStringLiteral("CREATE TRIGGER skip BEFORE UPDATE ON basket_lines FOR EACH ROW EXECUTE FUNCTION skip()")}
                : QStringList{QStringLiteral("CREATE TRIGGER skip BEFORE UPDATE ON basket_lines BEGIN SELECT RAISE(IGNORE); END")};
        for (const QString &statement : skip)
            QVERIFY2(QSqlQuery(f.db).exec(statement), qPrintable(statement));
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.proxy->SepetGuncelle(login(), kCustomer, 0, {}, {}, 5, 20, 100, 0, kUser,
                                                                     qint32(f.lines().at(0))));
    }

    void failedOrderChangesNothing_data()
    {
        // Runs after the two lines are added, so UPDATE and DELETE act on them.
        QTest::addColumn<QStringList>("setup");   // SQL run before sending
        QTest::addColumn<qint32>("delivery");
        QTest::addColumn<qint32>("cargoType");
        QTest::addColumn<qint32>("company");
        QTest::addColumn<qint32>("carino");
        QTest::newRow("order lines cannot be written")
            << refusingTrigger(QStringLiteral("INSERT ON order_lines"), QStringLiteral("disk full"))
            << 2 << 1 << 1 << kCustomer;
        QTest::newRow("basket lines cannot be removed")
            << refusingTrigger(QStringLiteral("DELETE ON basket_lines"), QStringLiteral("locked"))
            << 2 << 1 << 1 << kCustomer;
        QTest::newRow("no line selected") << QStringList{QStringLiteral("UPDATE basket_lines SET selected = 0")} << 2
                                          << 1 << 1 << kCustomer;
        QTest::newRow("empty basket") << QStringList{QStringLiteral("DELETE FROM basket_lines")} << 2 << 1 << 1
                                      << kCustomer;
        // Company 3 belongs to cargo type 2, as deliveryAndCargoLists shows, so it does not fit
        // cargo type 1.
        QTest::newRow("company of another cargo type") << QStringList() << 2 << 1 << 3 << kCustomer;
        QTest::newRow("unknown delivery option") << QStringList() << 99 << 1 << 1 << kCustomer;
        QTest::newRow("another customer's basket") << QStringList() << 2 << 1 << 1 << kOtherCustomer;
    }

    void failedOrderChangesNothing()
    {
        QFETCH(QStringList, setup);
        QFETCH(qint32, delivery);
        QFETCH(qint32, cargoType);
        QFETCH(qint32, company);
        QFETCH(qint32, carino);
        Fixture f;
        f.add(kBrakePads, 1);
        f.add(kBelt, 2);
        for (const QString &statement : std::as_const(setup))
            QVERIFY2(QSqlQuery(f.db).exec(statement), qPrintable(statement));
        const QList<qint64> before = f.lines();

        // With carino set to the other customer, that customer's login record asks for this basket.
        QVERIFY(!f.proxy->SiparisKaydet(login(carino), kCustomer, delivery, cargoType, {}, kUser, company,
                                        QStringLiteral("istek-1")));
        QCOMPARE(f.lines(), before);
        QCOMPARE(queryInt(f.db, QStringLiteral("SELECT COUNT(*) FROM orders")), 0);
        QCOMPARE(queryInt(f.db, QStringLiteral("SELECT COUNT(*) FROM order_lines")), 0);
    }

    // What a customer's request says about price, discount and VAT plays no part.
    void customersGetTheCataloguePrice_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("vat");
        QTest::newRow("0.01 with 100 % discount and 0 % VAT") << 0.01 << 100.0 << 0.0;
        QTest::newRow("99.99 % discount") << 100.0 << 99.99 << 20.0;
        QTest::newRow("negative price and VAT") << -5.0 << 0.0 << -1.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 20.0;
    }

    void customersGetTheCataloguePrice()
    {
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(double, vat);
        Fixture f;
        // The expected terms are 100 with 20 % VAT and a 5 % customer discount, so the net unit
        // price is 95.
        f.setTerms(100, 20, 5);
        // The first line is added with the request's terms. The second is added plainly and then
        // changed with them, covering both SepetEkle and SepetGuncelle.
        f.add(kBrakePads, 2, price, discount, vat);
        f.add(kBrakePads, 1);
        const qint32 line = qint32(f.lines().at(1));
        QCOMPARE(f.proxy->SepetGuncelle(login(), kCustomer, 0, {}, {}, 3, vat, price, discount, kUser, line), 1);
        const MemTable *t = f.proxy->SepetVer(kCustomer);
        for (qsizetype row = 0; row < 2; ++row) {
            QCOMPARE(cell(*t, row, "BIRIMFIYAT"), 100.0);
            QCOMPARE(cell(*t, row, "INDIRIMORANI1"), 5.0);
            QCOMPARE(cell(*t, row, "KDV"), 20.0);
            QCOMPARE(cell(*t, row, "NETBIRIMFIYAT"), 95.0);
        }
        // The changed line now has quantity 3: 3 × 95 = 285.
        QCOMPARE(cell(*t, 1, "NETTUTAR"), 285.0);
    }

    void campaignItemsSellAtTheirPriceAndBdmAccountsAtCost()
    {
        Fixture f;
        f.setTerms(100, 20, 10);
        runQuery(f.db, QStringLiteral("UPDATE stock_items SET campaign = 1, campaign_price = 80, cost_price = 11.8,"
                                      " cost_currency = '$' WHERE id = ?"),
                 {kBrakePads});
        f.add(kBrakePads, 1);
        const MemTable *t = f.proxy->SepetVer(kCustomer);
        // The campaign price replaces the list price, and the customer's 10 % discount is not
        // applied to it.
        QCOMPARE(cell(*t, 0, "BIRIMFIYAT"), 80.0);
        QCOMPARE(cell(*t, 0, "INDIRIMORANI1"), 0.0);

        // An account whose code holds "BDM" buys campaign items at cost: 11.80 $ with VAT at 30 TL.
        runQuery(f.db, QStringLiteral("UPDATE customers SET code = '120.01.BDM' WHERE id = ?"), {kCustomer});
        // Refused before any exchange rate row exists; once the row with a selling rate of 30 is
        // inserted, the same add is accepted.
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.add(kBrakePads, 1));   // no dollar rate known yet
        runQuery(f.db, QStringLiteral("INSERT INTO exchange_rates (currency, selling, rate_date, source)"
                                      " VALUES ('USD', 30, '2026-12-13', 'test')"));
        f.add(kBrakePads, 1);
        t = f.proxy->SepetVer(kCustomer);
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(cell(*t, 1, "BIRIMFIYAT"), 295.0);   // 11.8 / 1.2 x 30
        QCOMPARE(cell(*t, 1, "INDIRIMORANI1"), 0.0);
    }

    // The server rounds with the client's library: 2.675 and 1.005 are ties that go up, and the
    // totals the basket tab computes from SepetVer are the totals the order stores.
    void serverAndClientAgreeOnTheBasket()
    {
        Fixture f;
        // Each setTerms call also resets the customer discount to 0.
        f.setTerms(2.675, 20, 0, kBrakePads);
        f.setTerms(1.005, 18, 0, kOilFilter);
        f.setTerms(33.33, 8, 0, kBelt);
        f.add(kBrakePads, 1);
        f.add(kOilFilter, 1);
        // Staff give their own 12.5 % discount on the belt, which leads to the 12.51 discount
        // amount below.
        f.add(kBelt, 3, 33.33, 12.5, 8, kCustomer, kCustomer, true);
        const MemTable *t = f.proxy->SepetVer(kCustomer);
        // 2.675 cannot be stored exactly in binary and lies just under the tie, so a plain binary
        // round gives 2.67; the library gives 2.68.
        QCOMPARE(cell(*t, 0, "TUTAR"), 2.68);
        QCOMPARE(cell(*t, 0, "NETBIRIMFIYAT"), 2.68);
        QCOMPARE(cell(*t, 1, "TUTAR"), 1.01);
        QCOMPARE(cell(*t, 1, "NETTUTAR"), 1.01);
        QCOMPARE(cell(*t, 2, "INDIRIMTUTAR"), 12.51);   // 3 x 33.33 = 99.99, net 3 x 29.16 = 87.48
        const OrderTotals client = computeOrderTotals(*t);
        QCOMPARE(client.genel, 98.89);   // net 91.17, VAT per rate 0.54 + 0.18 + 7.00

        QVERIFY(f.order());
        QSqlQuery o = runQuery(f.db, QStringLiteral("SELECT total, discount_total, net_total, vat_total, grand_total"
                                                    " FROM orders"));
        QVERIFY(o.next());
        const OrderTotals stored{o.value(0).toDouble(), o.value(1).toDouble(), o.value(2).toDouble(),
                                 o.value(3).toDouble(), o.value(4).toDouble()};
        // The order's stored totals must equal what the client computes from the basket table,
        // field for field, and each order line must equal its basket row.
        QCOMPARE(stored, client);
        QSqlQuery l = runQuery(f.db, QStringLiteral("SELECT gross, discount_amount, net_unit_price, net, vat_amount"
                                                    " FROM order_lines ORDER BY id"));
        for (qsizetype row = 0; row < t->rowCount(); ++row) {
            QVERIFY(l.next());
            QCOMPARE(l.value(0).toDouble(), cell(*t, row, "TUTAR"));
            QCOMPARE(l.value(1).toDouble(), cell(*t, row, "INDIRIMTUTAR"));
            QCOMPARE(l.value(2).toDouble(), cell(*t, row, "NETBIRIMFIYAT"));
            QCOMPARE(l.value(3).toDouble(), cell(*t, row, "NETTUTAR"));
            QCOMPARE(l.value(4).toDouble(), cell(*t, row, "VERGITUTARI"));
        }
    }

    // A request id is placed once: sent again it gets the recorded answer; asked for before it
    // arrived, it is never placed; ids are the sender's own.
    void orderRequestIdsArePlacedOnce()
    {
        Fixture f;
        f.add(kBrakePads, 1);
        QVERIFY(f.order(2, 1, 1, kCustomer, QStringLiteral("A")));
        f.add(kBelt, 1);
        // A second call with id "A" returns the recorded answer. The kBelt line stays in the
        // basket and no second order is written.
        QVERIFY(f.order(2, 1, 1, kCustomer, QStringLiteral("A")));   // the reply again, no second order
        QCOMPARE(queryInt(f.db, QStringLiteral("SELECT COUNT(*) FROM orders")), 1);
        QCOMPARE(f.lines().size(), 1);
        QCOMPARE(f.proxy->SiparisSonucu(QStringLiteral("A")), 1);

        // Asking about "B" before sending it fixes it as unplaced, so the later order with "B"
        // returns false and writes nothing.
        QCOMPARE(f.proxy->SiparisSonucu(QStringLiteral("B")), 0);   // lost on the way: never placed after this
        QVERIFY(!f.order(2, 1, 1, kCustomer, QStringLiteral("B")));
        QCOMPARE(queryInt(f.db, QStringLiteral("SELECT COUNT(*) FROM orders")), 1);

        QCOMPARE(f.staff->SiparisSonucu(QStringLiteral("A")), 0);   // another user's id tells nothing
        QCOMPARE(f.proxy->SiparisSonucu(QStringLiteral("A")), 1);
        // An empty request id is refused with false.
        QVERIFY(!f.order(2, 1, 1, kCustomer, QString()));
        // A 65-character id raises an error instead of being answered with 0.
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.proxy->SiparisSonucu(QString(65, u'x')));
    }

    void deliveryAndCargoLists()
    {
        Fixture f;
        // Checks the column names and types in order, the row count, and the caption text of each
        // row in `captionColumn`.
        const auto check = [](const MemTable *t, const QStringList &names, const QList<ColumnType> &types,
                              const QStringList &captions, int captionColumn) {
            QCOMPARE(t->columnCount(), names.size());
            for (int col = 0; col < names.size(); ++col) {
                QCOMPARE(t->column(col).name, names.at(col));
                QCOMPARE(t->column(col).type, types.at(col));
            }
            QCOMPARE(t->rowCount(), captions.size());
            for (int row = 0; row < captions.size(); ++row)
                QCOMPARE(t->text(row, captionColumn), captions.at(row));
        };
        const QStringList idAndName{QStringLiteral("SIRANO"), QStringLiteral("ADI")};
        const QList<ColumnType> intAndText{ColumnType::Int, ColumnType::Text};
        check(f.proxy->TeslimVer(), idAndName, intAndText,
              {QStringLiteral("Gel Al"), QStringLiteral("Kargo ile Gönderim"), QStringLiteral("Servis ile Teslim")}, 1);
        check(f.proxy->KargoVer(), idAndName, intAndText,
              {QStringLiteral("Alıcı Ödemeli"), QStringLiteral("Gönderici Ödemeli"), QStringLiteral("Anlaşmalı Ambar")},
              1);
        const QStringList companyColumns{QStringLiteral("SIRANO"), QStringLiteral("ADI"), QStringLiteral("UYARI"),
                                         QStringLiteral("KARGOTURU")};
        const QList<ColumnType> companyTypes{ColumnType::Int, ColumnType::Text, ColumnType::Text, ColumnType::Int};
        const MemTable *companies = f.proxy->KargolarVer(2);
        check(companies, companyColumns, companyTypes, {QStringLiteral("Anadolu Kargo"), QStringLiteral("Ege Lojistik")},
              1);
        // KargolarVer(2) lists companies of cargo type 2; the first has id 3, which the
        // failed-order test uses as a company of the wrong cargo type.
        QCOMPARE(companies->intValue(0, 0), 3);   // the id an order sends back as _kargoyeni
        QVERIFY(companies->text(0, 2).contains(QStringLiteral("500 TL")));
        // An unknown cargo type gives the same four columns with no rows.
        check(f.proxy->KargolarVer(42), companyColumns, companyTypes, {}, 1);
    }
};

QTEST_GUILESS_MAIN(BasketMethodsTest)
#include "tst_basket_methods.moc"
