// Choosing an item in a list against a scripted basket server: an item already in the basket
// changes its line, a new one is added with the list row's values, and the checks in between.
#include "app/main_window.h"
#include "basket/add_to_basket_dialog.h"
#include "basket/basket_line_editor.h"
#include "basket/basket_tab.h"
#include "basket/picture_server.h"
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "support/fake_sources.h"
#include "support/main_window_fixture.h"
#include "support/modal_driver.h"
#include "support/test_server.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>

namespace {

// What the basket methods received; SepetVer answers the lines in `lines`.
struct BasketScript {
    // Locked by the server thread in every method and by the test when it resets or reads the
    // counters.
    QMutex mutex;
    // Each entry is one basket line, in the order STOKNO, SIRANO, MIKTAR.
    QList<QVariantList> lines;   // STOKNO, SIRANO, MIKTAR
    // Name and values of the last SepetEkle or SepetGuncelle call; both stay empty when no line
    // was written.
    QString method;
    QVariantList args;
    // Counts SepetVer calls since the last setBasket.
    int loads = 0;
    // When set, both line methods throw instead of recording.
    bool failAdd = false;
};

// SepetEkle and SepetGuncelle record what they were sent after the login record: the line's values,
// then `last` (the campaign flag or the line number).
template <class Args, class Last>
void addLineMethod(MethodRegistry &r, BasketScript &script, const char *name, Last last)
{
    // The handler captures the script by reference, so the script must outlive the server.
    r.add([&script, name, last](CallContext &ctx, Args &args) {
        ctx.customerFor(args.carino);
        const QMutexLocker lock(&script.mutex);
        // The RemoteError text is what the test later expects the user to see.
        if (script.failAdd)
            throw RemoteError(QStringLiteral("Sepete yazılamadı."));
        script.method = QLatin1String(name);
        // Recorded order: customer, stock number, barcode, name, quantity, VAT, price, discount,
        // the giver's number (verenid), then `last`.
        script.args = {args.carino, args.stokno, args.barkod, args.stokadi, args.miktar, args.kdv, args.fiyat,
                       args.indirim, args.verenid, last(args)};
        // A result of 1 is what each successful write answers.
        args.result = 1;
    });
}

MethodRegistry registryWith(BasketScript &script, PictureScript &picture)
{
    MethodRegistry r;
    addPictureMethod(r, picture);
    r.add([&script](CallContext &ctx, rpc::SepetVer &args) {
        ctx.customerFor(args.carino);
        auto t = std::make_unique<MemTable>();
        QList<ColumnDesc> cols;
        // Integer, double and text columns in this order; values are set by column index, so the
        // list below must keep the same order.
        for (const char *name : {"SIRANO", "STOKNO", "MIKTAR", "KALAN", "SEC"})
            cols.append({QLatin1String(name), ColumnType::Int});
        for (const char *name : {"KDV", "BIRIMFIYAT", "NETBIRIMFIYAT", "INDIRIMORANI1"})
            cols.append({QLatin1String(name), ColumnType::Double});
        for (const char *name : {"BARKOD", "STOKADI", "MARKA", "FINISHKOD", "MODEL"})
            cols.append({QLatin1String(name), ColumnType::Text});
        t->reset(cols);
        const QMutexLocker lock(&script.mutex);
        ++script.loads;
        for (const QVariantList &line : script.lines) {
            const qsizetype row = t->appendRow();
            // For the line {7, 55, 2} this gives SIRANO 55, STOKNO 7, MIKTAR 2, KALAN 10, SEC 1,
            // KDV 18, prices 100 and 87.5, discount 12.5 and barcode BRK7.
            const QVariantList values{line[1], line[0], line[2], 10, 1, 18.0, 100.0, 87.5, 12.5,
                                      QStringLiteral("BRK%1").arg(line[0].toInt()), QStringLiteral("Fren balatası"),
                                      QStringLiteral("MORVA"), QStringLiteral("F1"), QStringLiteral("M1")};
            for (int c = 0; c < values.size(); ++c)
                t->setValue(row, c, values[c]);
        }
        args.result = std::move(t);
    });
    // For an add the last value is the campaign flag k; for an update it is the basket line
    // number.
    addLineMethod<rpc::SepetEkle>(r, script, "SepetEkle", [](const rpc::SepetEkle &a) { return a.k; });
    addLineMethod<rpc::SepetGuncelle>(r, script, "SepetGuncelle",
                                      [](const rpc::SepetGuncelle &a) { return a._sepetsirano; });
    return r;
}

// One row of an item list: price 100, 12.5 % off, VAT 18.
void listRow(MemTable &t, qint32 stokno, double k, double kalan, const QString &maliyet = {})
{
    // Columns are set by index, so the values below follow this exact order, from STOK_STOKNO to
    // MALIYET.
    QList<ColumnDesc> cols;
    for (const char *name : {"STOK_STOKNO"})
        cols.append({QLatin1String(name), ColumnType::Int});
    for (const char *name : {"KDV", "K", "FIYAT", "KDVDAHIL", "INDIRIM", "NETFIYAT", "KALAN"})
        cols.append({QLatin1String(name), ColumnType::Double});
    for (const char *name : {"BARKOD", "ADI", "MARKA", "FINISHKOD", "MODEL", "MALIYET"})
        cols.append({QLatin1String(name), ColumnType::Text});
    // reset clears the table first, so m_list only ever holds the two rows written here.
    t.reset(cols);
    // The asked-for item comes second, behind a row for stokno + 100, so it is not simply the
    // first row of the list.
    for (const qint32 n : {stokno + 100, stokno}) {
        const qsizetype row = t.appendRow();
        const QVariantList values{n, 18.0, k, 100.0, 103.25, 12.5, 87.5, kalan, QStringLiteral("BRK%1").arg(n),
                                  QStringLiteral("Fren balatası"), QStringLiteral("MORVA"), QStringLiteral("F1"),
                                  QStringLiteral("M1"), maliyet};
        for (int c = 0; c < values.size(); ++c)
            t.setValue(row, c, values[c]);
    }
}

// Sets the quantity and presses Enter in the quantity box, the same path a user takes to confirm.
void confirmWith(Tstokayarinti *d, int quantity)
{
    d->adet->setValue(quantity);
    d->adet->setFocus();
    QTest::keyClick(d->adet, Qt::Key_Return);
}

} // namespace

// One main window serves every test; each test scripts the basket, writes m_list and answers the
// modal dialog through a ModalDriver.
class BasketLineEditorTest : public QObject {
    Q_OBJECT

    FakeSources m_sources;
    BasketScript m_basket;
    PictureScript m_picture;
    std::unique_ptr<TestServer> m_server;
    // Registered on m_server in initTestCase; openWindow puts it on the window's connection.
    wire::Identity m_login;   // the DEMO user of customer 1001
    std::unique_ptr<DialogScript> m_dialogs;
    std::unique_ptr<TForm1> m_form;
    // Rewritten by listRow in each test before the window reads it.
    MemTable m_list;

    // The callback makes a test fail if the program tries to end, reporting the exit code.
    std::unique_ptr<ClientTestEnvironment> m_environment;

    std::unique_ptr<TForm1> openWindow(const QString &carikod)
    {
        TSonucBilgisi record;
        record.ADI = QStringLiteral("DEMO");
        record.CARINO = 1001;
        // Sirano 12 is the number that comes back as verenid in the recorded calls.
        record.Sirano = 12;
        record.MusteriTipi = 1;
        record.carikod = carikod;
        record.AKTIF = 1;
        record.Varmi = true;
        record.Disip = QStringLiteral("127.0.0.1");
        auto form = openMainWindow(record, [this](TForm1 &f) { f.bagc.setIdentity(m_login); });
        // Messages raised while opening the window do not count towards any test.
        m_dialogs->clearShown();
        return form;
    }

    void setBasket(QList<QVariantList> lines)
    {
        // Resetting loads and failAdd here keeps a test's counts and faults from reaching the next
        // one.
        const QMutexLocker lock(&m_basket.mutex);
        m_basket.lines = std::move(lines);
        m_basket.method.clear();
        m_basket.args.clear();
        m_basket.loads = 0;
        m_basket.failAdd = false;
    }

    int loads()
    {
        const QMutexLocker lock(&m_basket.mutex);
        return m_basket.loads;
    }

private slots:
    void initTestCase()
    {
        // Set before the server starts, so its thread never sees the bytes change.
        m_picture.bytes = redJpeg();
        m_server = std::make_unique<TestServer>(registryWith(m_basket, m_picture));
        m_login = m_server->addLogin({});
        m_environment = std::make_unique<ClientTestEnvironment>(m_sources, m_server->settings().Port, [](int code) {
            QFAIL(qPrintable(QStringLiteral("program ended: %1").arg(code)));
        });
        m_dialogs = std::make_unique<DialogScript>();
        // Opened once for all tests; cleanupTestCase destroys it before the dialogs and the
        // environment.
        m_form = openWindow(QStringLiteral("C-1"));
    }

    void cleanup()
    {
        // A picture task still running is waited for, so its completion cannot land in the next
        // test.
        if (const auto task = Tstokayarinti::currentPictureTask())
            QTRY_VERIFY_WITH_TIMEOUT(!task->running, 10000);
        m_dialogs->clearShown();
    }

    void cleanupTestCase()
    {
        // The window goes first, while the dialog script and environment it may use still exist.
        m_form.reset();
        m_dialogs.reset();
        m_environment.reset();
    }

    void itemInBasketChangesItsLine()
    {
        setBasket({{7, 55, 2}});
        listRow(m_list, 7, 0, 10);
        int shownQuantity = 0;
        ModalDriver<Tstokayarinti> driver([&](Tstokayarinti *d) {
            shownQuantity = d->adet->value();
            confirmWith(d, 4);
        });
        m_form->basketLines->openForItem(ItemSource::StockList, m_list, 7);
        QVERIFY(driver.acted());
        // The dialog opens with the basket's quantity of 2, not the list's.
        QCOMPARE(shownQuantity, 2);
        QCOMPARE(m_basket.method, QStringLiteral("SepetGuncelle"));
        // The update sends 0 as stock number, the new quantity 4, and the line number 55 last.
        QCOMPARE(m_basket.args, QVariantList({1001, 0, QStringLiteral("BRK7"), QStringLiteral("Fren balatası"), 4.0,
                                              18.0, 100.0, 12.5, 12, 55}));
        QVERIFY(loads() >= 2);   // before the dispatch (first load) and after the change
    }

    void newItemIsAdded_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<double>("k");
        QTest::addColumn<double>("discountSent");
        // From the stock list a campaign item (k = 1) is sent without discount; from the new items
        // list the 12.5 % discount stays.
        QTest::newRow("stock list") << int(ItemSource::StockList) << 0.0 << 12.5;
        QTest::newRow("stock list, campaign item") << int(ItemSource::StockList) << 1.0 << 0.0;
        QTest::newRow("new items, campaign item") << int(ItemSource::NewItems) << 1.0 << 12.5;
    }
    void newItemIsAdded()
    {
        QFETCH(int, source);
        QFETCH(double, k);
        QFETCH(double, discountSent);
        setBasket({{7, 55, 2}});
        // Item 8 is not in the basket, so confirming adds a line.
        listRow(m_list, 8, k, 10);
        ModalDriver<Tstokayarinti> driver([](Tstokayarinti *d) { confirmWith(d, 2); });
        m_form->basketLines->openForItem(ItemSource(source), m_list, 8);
        QVERIFY(driver.acted());
        QCOMPARE(m_basket.method, QStringLiteral("SepetEkle"));
        QCOMPARE(m_basket.args, QVariantList({1001, 8, QStringLiteral("BRK8"), QStringLiteral("Fren balatası"), 2.0,
                                              18.0, 100.0, discountSent, 12, qint32(k)}));
        // setBasket zeroed the counter after the earlier load, so only the reload after the add is
        // counted.
        QCOMPARE(loads(), 1);   // the basket was loaded before: only the reload after the add
    }

    void availabilityOnlyForTheStockList_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("sent");
        QTest::newRow("stock list") << int(ItemSource::StockList) << false;
        QTest::newRow("new items") << int(ItemSource::NewItems) << true;
        QTest::newRow("campaign") << int(ItemSource::Campaign) << true;
    }
    void availabilityOnlyForTheStockList()
    {
        QFETCH(int, source);
        QFETCH(bool, sent);
        setBasket({});
        // 4 pieces available while 5 are ordered below.
        listRow(m_list, 8, 0, 4);
        // Too many for the stock list: the dialog says so and stays open with the entry; the user gives up.
        ModalDriver<Tstokayarinti> driver([sent](Tstokayarinti *d) {
            confirmWith(d, 5);
            // Only the stock list checks availability, so only there does the dialog stay open
            // with the 5.
            if (!sent) {
                QVERIFY(d->isVisible());
                QCOMPARE(d->adet->value(), 5);
            }
        });
        m_form->basketLines->openForItem(ItemSource(source), m_list, 8);
        // Nothing is written when the stock list refused the quantity.
        QCOMPARE(m_basket.method, sent ? QStringLiteral("SepetEkle") : QString());
        const QStringList texts = [&] {
            QStringList t;
            for (const ShownDialog &s : m_dialogs->shown())
                t << s.text;
            return t;
        }();
        QCOMPARE(texts, sent ? QStringList() : QStringList{QStringLiteral("Elimizde Bu Kadar Adet Yok !\r\nLütfen Tekrar Deneyiniz !")});
    }

    void failingCallLeavesTheBasket()
    {
        setBasket({});
        {
            const QMutexLocker lock(&m_basket.mutex);
            m_basket.failAdd = true;
        }
        listRow(m_list, 8, 0, 10);
        // This load sets the count to 1; the failed add must not add a reload.
        m_form->basketTab->reload();
        // Answers the error message the failed add raises.
        m_dialogs->answerNext(ButtonCode::Ok);
        ModalDriver<Tstokayarinti> driver([](Tstokayarinti *d) { confirmWith(d, 1); });
        m_form->basketLines->openForItem(ItemSource::StockList, m_list, 8);
        QCOMPARE(m_dialogs->shown().size(), 1);
        // The text is the RemoteError message thrown by the line method.
        QCOMPARE(m_dialogs->shown().first().text, QStringLiteral("Sepete yazılamadı."));   // the server's own words
        QCOMPARE(loads(), 1);
    }

    void bdmAccountBuysCampaignItemsAtCost()
    {
        m_form->sbilgi.carikod = QStringLiteral("BDM-01");
        // With a dollar rate of 30 a cost of 10.00 $ becomes 300 including VAT, and 300 / 1.18 =
        // 254.24 before VAT.
        m_form->_USDKUR = 30;
        setBasket({});
        listRow(m_list, 8, 1, 0, QStringLiteral("10.00 $"));
        QStringList shown;
        ModalDriver<Tstokayarinti> driver([&](Tstokayarinti *d) {
            shown = QStringList{d->birimfiyat->text(), d->indoran->text(), d->indtutar->text(), d->kdvdahiltutar->text(),
                                d->geneltutar->text(), d->indirimoran->text()};
            confirmWith(d, 1);
        });
        m_form->basketLines->openForItem(ItemSource::Campaign, m_list, 8);
        // The campaign price replaces the list price: no discount, so discounted and undiscounted
        // price are both 254.24 and one piece totals 300.
        QCOMPARE(shown, QStringList({QStringLiteral("254.24"), QStringLiteral("0.00"), QStringLiteral("254.24"),
                                     QStringLiteral("300.00"), QStringLiteral("300.00"), QStringLiteral("İndirim:  % 0")}));
        // The add sends the cost-based price and a discount of 0.
        QCOMPARE(m_basket.args.value(6), QVariant(254.24));
        QCOMPARE(m_basket.args.value(7), QVariant(0.0));

        // A cost that is not a number: told, no dialog, nothing sent.
        setBasket({});
        // A cost that does not parse as a number.
        listRow(m_list, 8, 1, 0, QStringLiteral("sorunuz"));
        m_dialogs->answerNext(ButtonCode::Ok);
        ModalDriver<Tstokayarinti> untouched([](Tstokayarinti *d) { confirmWith(d, 1); });
        m_form->basketLines->openForItem(ItemSource::Campaign, m_list, 8);
        // The dialog never opens, so the driver never acts.
        QVERIFY(!untouched.acted());
        QVERIFY(m_basket.method.isEmpty());
        QCOMPARE(m_dialogs->shown().size(), 1);
        QVERIFY(m_dialogs->shown().first().text.contains(QStringLiteral("sorunuz")));
        // Restores the account code, since the window is shared by the following tests.
        m_form->sbilgi.carikod = QStringLiteral("C-1");
    }
};

QTEST_MAIN(BasketLineEditorTest)
#include "tst_basket_line_editor.moc"
