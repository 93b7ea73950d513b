// The reference server's account-history methods through the client's proxy, and the back-office
// verbs that move an account's history on.
#include "admin.h"
#include "demo_ordering.h"
#include "history_backoffice.h"
#include "methods_all.h"
#include "server/server_methods.h"
#include "support/test_server.h"

namespace {

// kCustomer owns the fixture's order; kOther is the second customer, used to test refusals.
constexpr qint32 kCustomer = 1001;
constexpr qint32 kOther = 1002;

// Item 1 lists at 100 with 20 VAT and item 2 at 50 with 10 VAT; the order totals checked below
// follow from these prices.
void prepareData(QSqlDatabase &db)
{
    runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name) VALUES"
                                " (1001, '120.01', 'Anadolu Oto'), (1002, '120.02', 'Ege Rulman')"));
    runQuery(db, QStringLiteral("INSERT INTO stock_items (id, code, name, brand, quantity, status, vat_rate,"
                                " list_price, search_text) VALUES"
                                " (1, 'FR-100', 'Fren Balatası Ön', 'Bosch', 12, 1, 20, 100, 'fren'),"
                                " (2, 'YF-200', 'Yağ Filtresi', 'Mann', 0, 3, 10, 50, 'yag')"));
    seedDemoOrdering(db);
}

// Every method is registered, so the proxy can reach any of them.
MethodRegistry allMethods()
{
    MethodRegistry r;
    registerAllMethods(r);
    return r;
}

// An unknown column stops the whole run with qFatal instead of a failed compare, so a renamed
// column cannot pass quietly.
double cell(const MemTable &t, qsizetype row, const char *column)
{
    const int col = t.columnIndex(QString::fromLatin1(column));
    if (col < 0)
        qFatal("no column %s", column);
    return t.doubleValue(row, col);
}

QString text(const MemTable &t, qsizetype row, const char *column)
{
    const int col = t.columnIndex(QString::fromLatin1(column));
    if (col < 0)
        qFatal("no column %s", column);
    return t.text(row, col);
}

// Only CARINO is filled; the refusal tests vary it to be someone else's record.
std::unique_ptr<TSonucBilgisi> recordFor(qint32 carino)
{
    auto r = std::make_unique<TSonucBilgisi>();
    r->CARINO = carino;
    return r;
}

// A customer user, a user of the other customer and dealer staff (type 2), each logged in; one
// order of two lines placed through the basket by the staff: 2 x 100 at 10 % off and 20 % VAT,
// 1 x 50 at 10 % VAT.
struct Fixture {
    // Members are built in declaration order: the server first, then the connections, the proxies
    // on them and the database on the server's config; reordering them would use objects before
    // they exist.
    TestServer server{allMethods(), prepareData};
    // The last two values of each login are the user type and the customer: 0 with a customer
    // number for customer users, 2 with 0 for staff.
    std::unique_ptr<RemoteConnection> customerConnection = server.connectAs(
        {QStringLiteral("PC-ANADOLU"), QStringLiteral("ANADOLU"), QStringLiteral("ANA123"), 0, kCustomer});
    std::unique_ptr<RemoteConnection> otherConnection =
        server.connectAs({QStringLiteral("PC-EGE"), QStringLiteral("EGE"), QStringLiteral("EGE123"), 0, kOther});
    std::unique_ptr<RemoteConnection> staffConnection =
        server.connectAs({QStringLiteral("PC-MERKEZ"), QStringLiteral("MERKEZ"), QStringLiteral("MRK123"), 2, 0});
    TServerMethods1Client customer{*customerConnection};
    TServerMethods1Client other{*otherConnection};
    TServerMethods1Client staff{*staffConnection};
    // A direct connection on the server's config, used by admin verbs and backoffice calls that
    // bypass the proxy.
    QSqlDatabase db = openThreadDatabase(server.config());
    qint32 order = 0;
    QList<qint32> lines;   // the order's line numbers (SIRANO), in order

    Fixture()
    {
        // Dealer staff place it: only they may give a line its own discount.
        staff.SepetEkle(recordFor(kCustomer), kCustomer, 1, {}, {}, 2, 20, 100, 10, 0, 0);
        // The second line is stock 2, quantity 1, VAT 10, price 50 with no discount; the first was
        // quantity 2, VAT 20, price 100 with 10 off, giving 180 + 50 = 230 net and 36 + 5 = 41
        // VAT.
        staff.SepetEkle(recordFor(kCustomer), kCustomer, 2, {}, {}, 1, 10, 50, 0, 0, 0);
        // A fresh UUID string goes with each order; if the order is not saved, the run stops,
        // since every test needs this order.
        if (!staff.SiparisKaydet(recordFor(kCustomer), kCustomer, 2, 1, QStringLiteral("Acil lütfen"), 0, 1,
                                    QUuid::createUuid().toString()))
            qFatal("order not placed");
        // The fixture places only one order, so row 0 of the customer's order list is that order.
        const MemTable *orders = customer.OncekiSiparisler2(kCustomer);
        order = qint32(cell(*orders, 0, "IDNO"));
        const MemTable *detail = customer.SiparisAyrintisi(kCustomer, order);
        for (qsizetype r = 0; r < detail->rowCount(); ++r)
            lines << qint32(cell(*detail, r, "SIRANO"));
    }

    // Scans the open-orders list for the line's SIRANO and returns its KALAN; qFatal stops the run
    // if the line is not listed.
    double openBalance(qint32 line)
    {
        const MemTable *t = customer.TumSiparislerVer(kCustomer, 0);
        for (qsizetype r = 0; r < t->rowCount(); ++r)
            if (qint32(cell(*t, r, "SIRANO")) == line)
                return cell(*t, r, "KALAN");
        qFatal("line %d not listed", line);
    }

    // Runs a back-office verb as the command line would; the stream is flushed before its text is
    // copied out. The tests treat code 0 as done, 1 as refused, and 2 as badly formed arguments.
    int admin(const QStringList &args, QString *output = nullptr)
    {
        QString out;
        QTextStream stream(&out);
        const int code = runAdmin(db, server.config(), args, stream);
        stream.flush();
        if (output)
            *output = out;
        return code;
    }
};

} // namespace

class HistoryMethodsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test; the admin() calls below use the verbs registered here.
    void initTestCase() { registerAllAdminVerbs(); }

    void placedOrderIsListedWithTotalsLinesAndFooter()
    {
        // Each test builds its own Fixture, and so gets its own server, connections and order.
        Fixture f;
        const MemTable *orders = f.customer.OncekiSiparisler2(kCustomer);
        QCOMPARE(orders->rowCount(), 1);
        // Net 180 at 20 % and 50 at 10 %: VAT 36 + 5.
        QCOMPARE(cell(*orders, 0, "NETTUTAR"), 230.0);
        QCOMPARE(cell(*orders, 0, "VERGI"), 41.0);
        QCOMPARE(cell(*orders, 0, "TUTAR"), 271.0);
        QCOMPARE(text(*orders, 0, "DURUM"), QStringLiteral("Alındı"));
        QCOMPARE(text(*orders, 0, "TESLIM"), QStringLiteral("Kargo ile Gönderim"));
        QCOMPARE(text(*orders, 0, "VERENINNOTU"), QStringLiteral("Acil lütfen"));
        QCOMPARE(text(*orders, 0, "VEREN"), QStringLiteral("MERKEZ"));

        // Row 0 is the brake line: TUTAR 200 is 2 x 100 before discount, INDIRIMTUTAR 20 is 10 %
        // of it, and KALAN 2 means nothing has been delivered.
        const MemTable *detail = f.customer.SiparisAyrintisi(kCustomer, f.order);
        QCOMPARE(detail->rowCount(), 2);
        QCOMPARE(text(*detail, 0, "BARKOD"), QStringLiteral("FR-100"));
        QCOMPARE(cell(*detail, 0, "TUTAR"), 200.0);
        QCOMPARE(cell(*detail, 0, "INDIRIMTUTAR"), 20.0);
        QCOMPARE(cell(*detail, 0, "KALAN"), 2.0);
        QCOMPARE(cell(*detail, 0, "TESLIMEDILEN"), 0.0);
        QCOMPARE(cell(*detail, 1, "KDV"), 10.0);

        const TSiparisDipAyrinti *footer = f.customer.SiparisAytintisiDip(0, f.order);
        QCOMPARE(footer->Durumu, QStringLiteral("Alındı"));
        QCOMPARE(footer->SizinMesaj, QStringLiteral("Acil lütfen"));
        QCOMPARE(footer->KargoCinsi, QStringLiteral("Alıcı Ödemeli"));
        // Both lines are still open, so both are listed.
        QCOMPARE(f.customer.BakiyelerVer(kCustomer)->rowCount(), 2);
    }

    void deliveriesAndBalanceChangesMoveTheOpenBalance()
    {
        Fixture f;
        const qint32 brakes = f.lines.at(0);
        // Delivering 1 of the 2 ordered leaves 1 open.
        QCOMPARE(f.admin({QStringLiteral("deliver"), QString::number(brakes), QStringLiteral("1")}), 0);
        QCOMPARE(f.openBalance(brakes), 1.0);
        // More than is open is refused and changes nothing.
        QString out;
        // 5 is more than the 1 still open, so the verb returns 1, its output names the open
        // balance, and the balance stays at 1.
        QCOMPARE(f.admin({QStringLiteral("deliver"), QString::number(brakes), QStringLiteral("5")}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("açık bakiye")), qPrintable(out));
        QCOMPARE(f.openBalance(brakes), 1.0);

        // BakiyeDegistir with 5 turns the open balance from 1 into 5.
        QCOMPARE(f.customer.BakiyeDegistir(recordFor(kCustomer), 1, brakes, brakes, 2, 5, QStringLiteral("FR-100")), 1);
        QCOMPARE(f.openBalance(brakes), 5.0);
        // A delivery takes from a balance that was set, too.
        backoffice::deliverLine(f.db, brakes, 2);
        QCOMPARE(f.openBalance(brakes), 3.0);

        // BakiyeDuzenle with 3 on an open balance of 3 leaves 0, which closes the line.
        QCOMPARE(f.customer.BakiyeDuzenle(recordFor(kCustomer), 1, brakes, brakes, 2, 3, QStringLiteral("FR-100")), 1);
        QCOMPARE(f.openBalance(brakes), 0.0);
        // Only the second line is still open.
        const MemTable *open = f.customer.BakiyelerVer(kCustomer);
        QCOMPARE(open->rowCount(), 1);
        QCOMPARE(qint32(cell(*open, 0, "SIRANO")), f.lines.at(1));
        // A closed line cannot be changed again, and its balance stays 0.
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.customer.BakiyeDegistir(recordFor(kCustomer), 1, brakes, brakes, 2, 4, {}));
        QCOMPARE(f.openBalance(brakes), 0.0);
    }

    void balanceChangesAreRefusedOutsideTheirRules_data()
    {
        QTest::addColumn<int>("who");   // 0 the customer, 1 the other customer
        QTest::addColumn<qint32>("carino");
        QTest::addColumn<double>("quantity");
        // Quantities of 0 and above 1000 are refused for the customer's own line.
        QTest::newRow("zero") << 0 << kCustomer << 0.0;
        QTest::newRow("over 1000") << 0 << kCustomer << 1001.0;
        // The other customer is refused both when it sends kCustomer's record and when it sends
        // its own number for kCustomer's line.
        QTest::newRow("another customer's record") << 1 << kCustomer << 2.0;
        QTest::newRow("own record, another customer's line") << 1 << kOther << 2.0;
    }

    void balanceChangesAreRefusedOutsideTheirRules()
    {
        QFETCH(int, who);
        QFETCH(qint32, carino);
        QFETCH(double, quantity);
        Fixture f;
        TServerMethods1Client &proxy = who == 0 ? f.customer : f.other;
        const qint32 line = f.lines.at(0);
        QVERIFY_THROWS_EXCEPTION(RemoteError, proxy.BakiyeDegistir(recordFor(carino), 1, line, line, 2, quantity, {}));
        // Every refused row must leave the line at its ordered quantity of 2.
        QCOMPARE(f.openBalance(line), 2.0);
        if (who == 1) {
            QVERIFY_THROWS_EXCEPTION(RemoteError, proxy.BakiyeDuzenle(recordFor(carino), 1, line, line, 2, 2, {}));
            QCOMPARE(f.openBalance(line), 2.0);
        }
    }

    void onlyType2ChangesAPrice()
    {
        Fixture f;
        const qint32 line = f.lines.at(0);
        // A modified customer client asking anyway.
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.customer.BakiyeFiyatDegistir(recordFor(kCustomer), 0, line, line, 2, 2,
                                                                             {}, 1, 100));
        QCOMPARE(cell(*f.customer.BakiyelerVer(kCustomer), 0, "BIRIMFIYAT"), 100.0);
        // Staff are refused with 101 as the last value and accepted with 25 below; ILKFIYAT keeps
        // the first price of 100.
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.staff.BakiyeFiyatDegistir(recordFor(kCustomer), 0, line, line, 2, 2, {},
                                                                          80, 101));
        QCOMPARE(f.staff.BakiyeFiyatDegistir(recordFor(kCustomer), 0, line, line, 2, 2, {}, 80, 25), 1);
        const MemTable *open = f.staff.BakiyelerVer(kCustomer);
        QCOMPARE(cell(*open, 0, "BIRIMFIYAT"), 80.0);
        QCOMPARE(cell(*open, 0, "INDIRIMORANI1"), 25.0);
        QCOMPARE(cell(*open, 0, "ILKFIYAT"), 100.0);
        // 2 x 80 less 25 % = 120.
        QCOMPARE(cell(*open, 0, "NETTUTAR"), 120.0);
    }

    void statementInvoiceAndCollection()
    {
        Fixture f;
        QString out;
        // Nothing is delivered yet, so invoicing returns 1 and the statement stays empty.
        QCOMPARE(f.admin({QStringLiteral("invoice"), QString::number(f.order)}, &out), 1);   // nothing delivered yet
        QCOMPARE(f.customer.CariEkstreVer(kCustomer)->rowCount(), 0);
        f.admin({QStringLiteral("deliver"), QString::number(f.lines.at(0)), QStringLiteral("2")});
        f.admin({QStringLiteral("deliver"), QString::number(f.lines.at(1)), QStringLiteral("1")});
        // The 45 passed here comes back as STOKHAR_VADE on the invoice lines.
        QCOMPARE(f.admin({QStringLiteral("invoice"), QString::number(f.order), QStringLiteral("45")}, &out), 0);
        QCOMPARE(f.admin({QStringLiteral("collect"), QString::number(kCustomer), QStringLiteral("300"),
                          QStringLiteral("Çek")}),
                 0);
        // --payment records a Tediye on the BORC side instead of a Tahsilat on the ALACAK side.
        QCOMPARE(f.admin({QStringLiteral("collect"), QString::number(kCustomer), QStringLiteral("20"),
                          QStringLiteral("--payment")}),
                 0);

        const MemTable *ekstre = f.customer.CariEkstreVer(kCustomer);
        // Rows come in posting order: invoice, collection, payment.
        QCOMPARE(ekstre->rowCount(), 3);
        QCOMPARE(text(*ekstre, 0, "TURADI"), QStringLiteral("Satış Faturası"));
        QCOMPARE(cell(*ekstre, 0, "BORC"), 271.0);
        QCOMPARE(text(*ekstre, 1, "TURADI"), QStringLiteral("Tahsilat"));
        QCOMPARE(cell(*ekstre, 1, "ALACAK"), 300.0);
        QCOMPARE(text(*ekstre, 2, "TURADI"), QStringLiteral("Tediye"));
        QCOMPARE(cell(*ekstre, 2, "BORC"), 20.0);

        const qint32 invoice = qint32(cell(*ekstre, 0, "IDNO"));
        const MemTable *lines = f.customer.FaturaGetir(kCustomer, invoice);
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(cell(*lines, 0, "STOKHAR_MIKTAR"), 2.0);
        // 2 x 100 less 10 % = 180.
        QCOMPARE(cell(*lines, 0, "STOKHAR_NETTLTUTAR"), 180.0);
        QCOMPARE(text(*lines, 0, "EVRAKNO"), text(*ekstre, 0, "EVRAK"));
        QCOMPARE(cell(*lines, 0, "STOKHAR_VADE"), 45.0);
        const MemTable *alt = f.customer.FaturaAltGetir(invoice);
        // Gross 200 + 50 = 250, less 20 discount is 230, plus 41 VAT gives 271, the same as the
        // order total.
        QCOMPARE(cell(*alt, 0, "TOPLAM"), 250.0);
        QCOMPARE(cell(*alt, 0, "TOPLAMINDIRIM"), 20.0);
        QCOMPARE(cell(*alt, 0, "MATRAH"), 230.0);
        QCOMPARE(cell(*alt, 0, "KDVTUTAR"), 41.0);
        QCOMPARE(cell(*alt, 0, "KDVDAHIL"), 271.0);
        // Invoiced once: a second invoice finds nothing left.
        QCOMPARE(f.admin({QStringLiteral("invoice"), QString::number(f.order)}), 1);

        // The collection is looked up by its statement IDNO, and its EvrakNo must match the
        // statement's EVRAK.
        const MemTable *tah = f.customer.Tahsilat(qint32(cell(*ekstre, 1, "IDNO")));
        QCOMPARE(tah->rowCount(), 1);
        QCOMPARE(text(*tah, 0, "Cins"), QStringLiteral("Çek"));
        QCOMPARE(cell(*tah, 0, "Tutar"), 300.0);
        QCOMPARE(text(*tah, 0, "EvrakNo"), text(*ekstre, 1, "EVRAK"));
    }

    void anotherCustomersDocumentsAreRefused()
    {
        Fixture f;
        f.admin({QStringLiteral("deliver"), QString::number(f.lines.at(0)), QStringLiteral("1")});
        f.admin({QStringLiteral("invoice"), QString::number(f.order)});
        f.admin({QStringLiteral("collect"), QString::number(kCustomer), QStringLiteral("10")});
        const MemTable *ekstre = f.customer.CariEkstreVer(kCustomer);
        const qint32 invoice = qint32(cell(*ekstre, 0, "IDNO"));
        const qint32 collection = qint32(cell(*ekstre, 1, "IDNO"));
        // Calls that take only a document id throw for the other customer; calls that take kOther
        // return no rows for kCustomer's documents.
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.other.FaturaAltGetir(invoice));
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.other.Tahsilat(collection));
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.other.SiparisAytintisiDip(0, f.order));
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.other.CariEkstreVer(kCustomer));
        QCOMPARE(f.other.FaturaGetir(kOther, invoice)->rowCount(), 0);
        QCOMPARE(f.other.SiparisAyrintisi(kOther, f.order)->rowCount(), 0);
        QCOMPARE(f.other.OncekiSiparisler2(kOther)->rowCount(), 0);
        // An id with no document behind it is refused even for the owner.
        QVERIFY_THROWS_EXCEPTION(RemoteError, f.customer.FaturaAltGetir(invoice + 100));
    }

    void sellerNoteOnlyForStaffAndStatesByVerb()
    {
        Fixture f;
        // A satici note is seen only by staff, while an alan note reaches the customer as
        // BizimMesaj.
        QCOMPARE(f.admin({QStringLiteral("order-note"), QString::number(f.order), QStringLiteral("satici"),
                          QStringLiteral("İç not")}),
                 0);
        QCOMPARE(f.admin({QStringLiteral("order-note"), QString::number(f.order), QStringLiteral("alan"),
                          QStringLiteral("Onaylandı, yarın sevk")}),
                 0);
        // State 5 is accepted, 42 is refused with 1, and a non-number order id is rejected with 2.
        QCOMPARE(f.admin({QStringLiteral("order-state"), QString::number(f.order), QStringLiteral("5")}), 0);
        QCOMPARE(f.admin({QStringLiteral("order-state"), QString::number(f.order), QStringLiteral("42")}), 1);
        QCOMPARE(f.admin({QStringLiteral("order-state"), QStringLiteral("x")}), 2);

        const TSiparisDipAyrinti *mine = f.customer.SiparisAytintisiDip(0, f.order);
        QCOMPARE(mine->Durumu, QStringLiteral("Sevk Edildi"));
        QCOMPARE(mine->BizimMesaj, QStringLiteral("Onaylandı, yarın sevk"));
        // The seller note reaches the customer empty in both the footer and the order list, while
        // staff see it in both.
        QCOMPARE(mine->SaticiNotu, QString());
        QCOMPARE(text(*f.customer.OncekiSiparisler2(kCustomer), 0, "SATICINOTU"), QString());
        QCOMPARE(f.staff.SiparisAytintisiDip(0, f.order)->SaticiNotu, QStringLiteral("İç not"));
        QCOMPARE(text(*f.staff.OncekiSiparisler2(kCustomer), 0, "SATICINOTU"), QStringLiteral("İç not"));
    }

    void statementBetweenDates()
    {
        Fixture f;
        // The first entry is posted before the requested range and the second inside it; the
        // fixture issues no invoice, so only these two entries can appear.
        backoffice::postEntry(f.db, kCustomer, QStringLiteral("Devir"), 100, 0, {}, QStringLiteral("2026-01-10T09:00:00Z"));
        backoffice::postEntry(f.db, kCustomer, QStringLiteral("Virman"), 0, 40, {}, QStringLiteral("2026-02-10T09:00:00Z"));
        // Turns a date at midnight into the day number that CariEkstreVer2 takes as its bounds.
        const auto days = [](const char *date) {
            return MemTable::daysFromDateTime(QDateTime(QDate::fromString(QLatin1String(date), Qt::ISODate), QTime()));
        };
        const MemTable *t = f.customer.CariEkstreVer2(kCustomer, days("2026-02-01"), days("2026-02-28"));
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(text(*t, 0, "TURADI"), QStringLiteral("Virman"));
    }
};

QTEST_GUILESS_MAIN(HistoryMethodsTest)
#include "tst_history_methods.moc"
