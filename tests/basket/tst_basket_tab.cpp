// The basket tab and sending the order, in the main window, against scripted server methods.
#include "app/main_window.h"
#include "basket/basket_tab.h"
#include "basket/choice_group.h"
#include "basket/order_submission.h"
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "methods_core.h"
#include "server/json_form.h"
#include "support/fake_sources.h"
#include "support/main_window_fixture.h"
#include "support/test_server.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>

namespace {

// One basket row as the scripted server holds it. sec goes to the SEC column, where 1 marks a line
// that counts in the totals and is sent; kTwoSelectedOneNot uses 0 for the line left out.
struct Line {
    qint32 sirano;
    int sec;
    QString barkod;
    QString stokadi;
    double tutar;
    double indirim;
};

// A cargo company that KargolarVer lists for one cargo type. uyari is the notice text that
// uyarikargo shows while this company is the current one in kargocombo.
struct Company {
    qint32 sirano;
    QString adi;
    QString uyari;
};

// The arguments of one SiparisKaydet call, kept so tests can compare what the client sent. adi
// stays empty when the call carries no BB record.
struct SentOrder {
    QString adi;
    qint32 carino, teslim, kargo, verenid, kargoyeni;
    QString aciklama;
};

// What the scripted server holds and what it was asked.
struct BasketServer {
    // Every handler and every test-side change takes this lock before touching the fields below.
    QMutex mutex;
    QList<Line> lines;
    // Id and caption pairs served by TeslimVer and KargoVer, in the order the client lists them.
    QList<std::pair<int, QString>> teslim, turler;
    // Keyed by cargo type id, the gn argument of KargolarVer. A type with no entry gets an empty
    // table; init gives type 20 none.
    QMap<int, QList<Company>> companies;
    // SiparisKaydet's answer. When true, the handler also empties lines, as a placed order does.
    bool orderResult = true;
    bool orderReplyLost = false;   // SiparisKaydet does its work, then fails
    int outcome = -1;              // SiparisSonucu's answer; -1 fails too
    QStringList asked;             // the request ids SiparisSonucu was asked for
    QStringList requestIds;        // those SiparisKaydet carried
    // Row number and description of each SepetSatirSil call, in call order.
    QList<std::pair<qint32, QString>> deleted;
    // Number of SepetHepsiniSil calls.
    int allDeleted = 0;
    QList<SentOrder> orders;
};

// Builds a table with Int ID and Text ADI columns, one row per pair. An empty list still yields
// both columns with no rows, which is what BalonGetir answers.
std::unique_ptr<MemTable> idCaptionTable(const QList<std::pair<int, QString>> &rows)
{
    auto t = std::make_unique<MemTable>();
    t->reset({{QStringLiteral("ID"), ColumnType::Int}, {QStringLiteral("ADI"), ColumnType::Text}});
    for (const auto &[id, caption] : rows) {
        const qsizetype r = t->appendRow();
        t->setInt(r, 0, id);
        t->setText(r, 1, caption);
    }
    return t;
}

// Builds the basket table the client reads. KDV is fixed at 18 and DURUM at 1 on every row, so VAT
// in these tests is always 18 % of the net: 140.00 net gives 25.20.
std::unique_ptr<MemTable> basketTable(const QList<Line> &lines)
{
    auto t = std::make_unique<MemTable>();
    t->reset({{QStringLiteral("SIRANO"), ColumnType::Int}, {QStringLiteral("SEC"), ColumnType::Int},
              {QStringLiteral("BARKOD"), ColumnType::Text}, {QStringLiteral("STOKADI"), ColumnType::Text},
              {QStringLiteral("TUTAR"), ColumnType::Double}, {QStringLiteral("INDIRIMTUTAR"), ColumnType::Double},
              {QStringLiteral("KDV"), ColumnType::Double}, {QStringLiteral("DURUM"), ColumnType::Int}});
    for (const Line &l : lines) {
        const qsizetype r = t->appendRow();
        t->setInt(r, 0, l.sirano);
        t->setInt(r, 1, l.sec);
        t->setText(r, 2, l.barkod);
        t->setText(r, 3, l.stokadi);
        t->setDouble(r, 4, l.tutar);
        t->setDouble(r, 5, l.indirim);
        t->setDouble(r, 6, 18);
        t->setInt(r, 7, 1);
    }
    return t;
}

// Adds the core methods plus scripted handlers that capture s by reference. s is a member of the
// test object, so it outlives the server built from this registry. Handlers that take a customer
// call ctx.customerFor before answering.
MethodRegistry registryWith(BasketServer &s)
{
    MethodRegistry r;
    registerCoreMethods(r);
    // bil may be absent; the customer is then 0. The answer is always an empty ID/ADI table.
    r.add([](CallContext &ctx, rpc::BalonGetir &args) {
        ctx.customerFor(args.bil ? args.bil->CARINO : 0);
        args.result = idCaptionTable({});
    });
    r.add([&s](CallContext &ctx, rpc::SepetVer &args) {
        ctx.customerFor(args.carino);
        const QMutexLocker lock(&s.mutex);
        args.result = basketTable(s.lines);
    });
    // Records the call first, then removes every line with that sirano. It answers 1 even when no
    // line matched.
    r.add([&s](CallContext &ctx, rpc::SepetSatirSil &args) {
        ctx.customerFor(args.bilgi ? args.bilgi->CARINO : 0);
        const QMutexLocker lock(&s.mutex);
        const qint32 sirano = args.satirno;
        s.deleted.append({sirano, args.aciklamam});
        s.lines.removeIf([sirano](const Line &l) { return l.sirano == sirano; });
        args.result = 1;
    });
    r.add([&s](CallContext &ctx, rpc::SepetHepsiniSil &args) {
        ctx.customerFor(args.bilgi ? args.bilgi->CARINO : 0);
        const QMutexLocker lock(&s.mutex);
        ++s.allDeleted;
        s.lines.clear();
        args.result = 1;
    });
    r.add([&s](CallContext &, rpc::TeslimVer &args) {
        const QMutexLocker lock(&s.mutex);
        args.result = idCaptionTable(s.teslim);
    });
    r.add([&s](CallContext &, rpc::KargoVer &args) {
        const QMutexLocker lock(&s.mutex);
        args.result = idCaptionTable(s.turler);
    });
    r.add([&s](CallContext &, rpc::KargolarVer &args) {
        const QMutexLocker lock(&s.mutex);
        auto t = std::make_unique<MemTable>();
        t->reset({{QStringLiteral("SIRANO"), ColumnType::Int}, {QStringLiteral("ADI"), ColumnType::Text},
                  {QStringLiteral("UYARI"), ColumnType::Text}});
        for (const Company &c : s.companies.value(args.gn)) {
            const qsizetype row = t->appendRow();
            t->setInt(row, 0, c.sirano);
            t->setText(row, 1, c.adi);
            t->setText(row, 2, c.uyari);
        }
        args.result = std::move(t);
    });
    // The call and its request id are recorded before anything can fail. Lines are cleared before
    // the throw, so a lost reply with orderResult true leaves the server basket empty, just as a
    // placed order would.
    r.add([&s](CallContext &ctx, rpc::SiparisKaydet &args) {
        ctx.customerFor(args._carino);
        const QMutexLocker lock(&s.mutex);
        s.orders.append({args.BB ? args.BB->ADI : QString(), args._carino, args._teslim, args._kargo, args._verenid,
                         args._kargoyeni, args._aciklama});
        s.requestIds.append(args.istekno);
        if (s.orderResult)
            s.lines.clear();
        if (s.orderReplyLost)
            throw RemoteError(QStringLiteral("Bağlantı ileti ortasında kesildi."));
        args.result = s.orderResult;
    });
    // Logs which request id was asked about. A negative outcome throws; otherwise outcome is the
    // answer, 1 for placed and 0 for not placed in the data rows below.
    r.add([&s](CallContext &, rpc::SiparisSonucu &args) {
        const QMutexLocker lock(&s.mutex);
        s.asked.append(args.istekno);
        if (s.outcome < 0)
            throw RemoteError(QStringLiteral("Sunucuya ulaşılamadı."));
        args.result = s.outcome;
    });
    return r;
}

// Login record of user DEMO for customer 1001. Sirano 7 reaches SiparisKaydet as verenid, and
// musteriTipi decides which grid columns are offered.
TSonucBilgisi record(int musteriTipi)
{
    TSonucBilgisi r;
    r.ADI = QStringLiteral("DEMO");
    r.SIFRE = QStringLiteral("DEMO123");
    r.CariAdi = QStringLiteral("Anadolu Oto");
    r.CARINO = 1001;
    r.Sirano = 7;
    r.AKTIF = 1;
    r.Varmi = true;
    r.Version = 6;
    r.Disip = QStringLiteral("127.0.0.1");
    r.MusteriTipi = musteriTipi;
    return r;
}

const QList<Line> kTwoSelectedOneNot = {
    {11, 1, QStringLiteral("BRK-1"), QStringLiteral("Fren Balatası"), 100.00, 10.00},
    {12, 0, QStringLiteral("BRK-2"), QStringLiteral("Yağ Filtresi"), 70.00, 0.00},
    {13, 1, QStringLiteral("BRK-3"), QStringLiteral("Silecek"), 50.00, 0.00},
};

// Texts of every dialog the script recorded, in the order they were shown.
QStringList messages(const DialogScript &script)
{
    QStringList texts;
    for (const ShownDialog &d : script.shown())
        texts << d.text;
    return texts;
}

} // namespace

// Each test opens a fresh main window against the one TestServer started in initTestCase; init
// restores the server data beforehand.
class BasketTabTest : public QObject {
    Q_OBJECT

private:
    FakeSources m_sources;
    BasketServer m_server;
    std::unique_ptr<TestServer> m_test;
    wire::Identity m_login;   // the DEMO user of customer 1001
    std::unique_ptr<DialogScript> m_dialogs;
    std::unique_ptr<TForm1> m_form;
    // Each summary handed to the confirmation callback, in order.
    QStringList m_summaries;
    // What the confirmation callback returns. true lets the order go to the server.
    bool m_confirmAnswer = true;
    std::unique_ptr<ClientTestEnvironment> m_environment;

    BasketTab &tab() { return *m_form->basketTab; }
    OrderSubmission &order() { return tab().order(); }

    // The identity is set on bagc inside the open callback, so it is in place before the window
    // starts. The confirmation dialog is replaced by a callback that logs the summary, and dialogs
    // shown while starting are cleared so tests see only their own.
    void openWindow(int musteriTipi = 0)
    {
        bool started = false;
        m_form = openMainWindow(
            record(musteriTipi), [this](TForm1 &f) { f.bagc.setIdentity(m_login); }, &started);
        QVERIFY(started);
        order().setConfirmation([this](const QString &summary) {
            m_summaries << summary;
            return m_confirmAnswer;
        });
        m_dialogs->clearShown();
    }

    // Switching to the stock page first turns the second call into a real page change, so each
    // call shows the basket anew. The reshown case relies on this.
    void showBasket()
    {
        m_form->sPageControl1->setCurrentWidget(m_form->sstoklistesi);
        m_form->sPageControl1->setCurrentWidget(m_form->ssepet);
    }

    void setServer(const QList<Line> &lines)
    {
        const QMutexLocker lock(&m_server.mutex);
        m_server.lines = lines;
    }

    // Index 0 is type 10, which has two companies; index 1 is type 20, which has none, following
    // turler as init sets it.
    void chooseCargoType(int index)
    {
        order().boxkargo->button(index)->click();
    }

    // A basket ready to send: shown, a cargo type with companies chosen, a message written.
    void prepareOrder()
    {
        setServer(kTwoSelectedOneNot);
        openWindow();
        showBasket();
        // Type 0 fills kargocombo with Yurtiçi and Aras, with Yurtiçi current.
        chooseCargoType(0);
        // Written with \n; sendSucceeds expects the sent text to carry \r\n.
        order().aciklamagir->setPlainText(QStringLiteral("Acil\nteslim"));
    }

private slots:
    // The server, the login and the client environment are made once for the whole run. The serial
    // is set before the environment is built from m_sources.
    void initTestCase()
    {
        m_sources.serial = QStringLiteral("wd-1");
        m_test = std::make_unique<TestServer>(registryWith(m_server));
        m_login = m_test->addLogin({});
        m_environment = std::make_unique<ClientTestEnvironment>(m_sources, m_test->settings().Port);
    }

    // A fresh dialog script, and the server data reset under its lock, so no test sees rows, ids
    // or orders left by another.
    void init()
    {
        m_dialogs = std::make_unique<DialogScript>();
        m_summaries.clear();
        m_confirmAnswer = true;
        const QMutexLocker lock(&m_server.mutex);
        m_server.lines.clear();
        m_server.teslim = {{1, QStringLiteral("Gel Al")}, {2, QStringLiteral("Adrese Teslim")}, {3, QStringLiteral("Kargo ile")}};
        m_server.turler = {{10, QStringLiteral("Anlaşmalı")}, {20, QStringLiteral("Alıcı Ödemeli")}};
        m_server.companies = {{10, {{501, QStringLiteral("Yurtiçi"), QStringLiteral("Saat 16:00'ya kadar")},
                                    {502, QStringLiteral("Aras"), QStringLiteral("Cumartesi yok")}}}};
        m_server.orderResult = true;
        m_server.orderReplyLost = false;
        m_server.outcome = -1;
        m_server.asked.clear();
        m_server.requestIds.clear();
        m_server.deleted.clear();
        m_server.allDeleted = 0;
        m_server.orders.clear();
    }

    void cleanup()
    {
        m_form.reset();
        m_dialogs.reset();
    }

    void cleanupTestCase() { m_environment.reset(); }

    // The basket loads on first show, not when the window opens.
    void showLoadsBasketTotalsAndOptions()
    {
        setServer(kTwoSelectedOneNot);
        openWindow();
        QVERIFY(!tab().isLoaded());
        showBasket();
        QVERIFY(tab().isLoaded());
        QCOMPARE(m_form->tabCaption(m_form->ssepet), QStringLiteral("3=Sepet"));
        QCOMPARE(m_form->basketTab->table().rowCount(), 3);
        // Gross, discount, net, VAT and total of kTwoSelectedOneNot, as traced at its definition.
        const QStringList expected{QStringLiteral("150.00"), QStringLiteral("10.00"), QStringLiteral("140.00"),
                                   QStringLiteral("25.20"), QStringLiteral("165.20")};
        QStringList shown;
        for (const char *name : {"aratoplaml", "indiriml", "nettutarl", "vergil", "geneltoplaml"})
            shown << m_form->findChild<QLabel *>(QLatin1String(name))->text();
        QCOMPARE(shown, expected);

        // Delivery: the second option preselected; cargo types: none chosen.
        QCOMPARE(order().teslimbox->count(), 3);
        // Index 1 is "Adrese Teslim", id 2, which sendSucceeds sends as teslim.
        QCOMPARE(order().teslimbox->itemIndex(), 1);
        QCOMPARE(order().boxkargo->count(), 2);
        QCOMPARE(order().boxkargo->itemIndex(), -1);
        QVERIFY(m_dialogs->shown().isEmpty());

        // The grid: 50 columns, the design's visible ones in order.
        const DataGrid *grid = m_form->findChild<DataGrid *>(QStringLiteral("cxGridDBTableView1"));
        QVERIFY(grid);
        QCOMPARE(grid->columns().size(), 50);
        QStringList visible;
        for (int c = 0; c < grid->columns().size(); ++c)
            if (grid->isColumnShown(c))
                visible << grid->columns().at(c).field;
        QCOMPARE(visible.join(QLatin1Char(' ')),
                 QStringLiteral("VERILISTARIHI BARKOD STOKADI MIKTAR BIRIMFIYAT TUTAR INDIRIMORANI1 NETBIRIMFIYAT KDV "
                                "VERGITUTARI NETTUTAR VEREN DURUM"));
        // The 50 column weights add up to 50.
        int weights = 0;
        for (const GridColumn &c : grid->columns())
            weights += c.weight;
        QCOMPARE(weights, 50);
    }

    // With one delivery option, that option is the one preselected, at index 0.
    void emptyBasketAndSingleDeliveryOption()
    {
        {
            const QMutexLocker lock(&m_server.mutex);
            m_server.teslim = {{4, QStringLiteral("Gel Al")}};
        }
        openWindow();
        showBasket();
        QCOMPARE(m_form->tabCaption(m_form->ssepet), QStringLiteral("0=Sepet"));
        QCOMPARE(tab().geneltoplaml->text(), QStringLiteral("0.00"));
        QCOMPARE(tab().vergil->text(), QStringLiteral("0.00"));
        QCOMPARE(order().teslimbox->itemIndex(), 0);
        // "Hepsini Sil" on an empty basket asks nothing.
        tab().HepsiniSil1Click();
        QVERIFY(m_dialogs->shown().isEmpty());
        QCOMPARE(m_server.allDeleted, 0);
    }

    void excelSaveWritesChosenFile()
    {
        setServer(kTwoSelectedOneNot);
        openWindow();
        showBasket();
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sepet.xlsx"));
        // Queued before the click, so the save dialog returns this path.
        m_dialogs->answerNextFile(path);
        tab().Button2->click();
        // The save dialog, then the message naming the written file.
        QCOMPARE(m_dialogs->shown().size(), 2);
        QCOMPARE(m_dialogs->shown().first().filter, QStringLiteral("Excel|*.xls*"));
        // The proposed file name carries today's date in ISO form.
        QVERIFY(m_dialogs->shown().first().folder.endsWith(
            QStringLiteral("/sepet-") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".xlsx")));
        QVERIFY(m_dialogs->shown().last().text.endsWith(QDir::toNativeSeparators(path)));
        QVERIFY(QFileInfo(path).size() > 0);
        // Cancelling the save dialog writes nothing.
        m_dialogs->clearShown();
        // No file answer is queued now, so the save dialog is cancelled and the directory still
        // holds only the first file.
        tab().Button2->click();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    // For each customer type: whether KALAN and DURUM are both shown and offered.
    void customerTypeColumns_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("kalan");
        QTest::addColumn<bool>("durum");
        QTest::newRow("ordinary") << 0 << false << true;
        QTest::newRow("type 2 shows Kalan") << 2 << true << true;
        QTest::newRow("type 3 hides Durum") << 3 << false << false;
    }

    // Both shown and offered are checked, so a hidden column also cannot be offered to the user.
    void customerTypeColumns()
    {
        QFETCH(int, type);
        QFETCH(bool, kalan);
        QFETCH(bool, durum);
        openWindow(type);
        const DataGrid *grid = tab().cxGridDBTableView1;
        const int k = grid->columnIndex(u"KALAN");
        const int d = grid->columnIndex(u"DURUM");
        QCOMPARE(grid->isColumnShown(k), kalan);
        QCOMPARE(grid->columns().at(k).offered, kalan);
        QCOMPARE(grid->isColumnShown(d), durum);
        QCOMPARE(grid->columns().at(d).offered, durum);
    }

    void deleteLine_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("byKey");   // the Delete key on the focused line instead of the menu
        QTest::newRow("Evet") << int(ButtonCode::Yes) << false;
        QTest::newRow("Hayır") << int(ButtonCode::No) << false;
        QTest::newRow("Delete key, Evet") << int(ButtonCode::Yes) << true;
    }

    void deleteLine()
    {
        QFETCH(int, answer);
        QFETCH(bool, byKey);
        const bool yes = answer == ButtonCode::Yes;
        setServer(kTwoSelectedOneNot);
        openWindow();
        showBasket();
        tab().cxGridDBTableView1->setCurrentTableRow(2);
        // Queued before the action, so the question dialog gets this answer.
        m_dialogs->answerNext(answer);
        if (byKey) {
            GridView *view = tab().cxGridDBTableView1->view();
            // A key press reaches the view only with real focus, so the window is shown and
            // activated first.
            m_form->show();
            m_form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
            view->setFocus();
            QTRY_VERIFY(view->hasFocus());
            QTest::keyClick(view, Qt::Key_Delete);
        } else {
            tab().SatrSil1Click();
        }

        QCOMPARE(m_dialogs->shown().first().text, QStringLiteral("Satırı silmek istiyor musunuz "));
        // No is the default button, so pressing Enter on the question keeps the line.
        QCOMPARE(m_dialogs->shown().first().defaultButton, QMessageBox::No);
        const QList<std::pair<qint32, QString>> expectedDeleted =
            yes ? QList<std::pair<qint32, QString>>{{13, QStringLiteral("BRK-3-Silecek")}} : QList<std::pair<qint32, QString>>{};
        QCOMPARE(m_server.deleted, expectedDeleted);
        QCOMPARE(m_form->basketTab->table().rowCount(), yes ? 2 : 3);
        QCOMPARE(tab().geneltoplaml->text(), yes ? QStringLiteral("106.20") : QStringLiteral("165.20"));
        // Yes gives the question and then "Satır silindi !"; No gives only the question.
        QCOMPARE(messages(*m_dialogs).size(), yes ? 2 : 1);
        if (yes)
            QCOMPARE(messages(*m_dialogs).last(), QStringLiteral("Satır silindi !"));
    }

    void deleteAll_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Evet") << int(ButtonCode::Yes);
        QTest::newRow("Hayır") << int(ButtonCode::No);
    }

    // The caption is re-read from the server after the deletion: "0=Sepet" after Yes, "3=Sepet"
    // after No.
    void deleteAll()
    {
        QFETCH(int, answer);
        const bool yes = answer == ButtonCode::Yes;
        setServer(kTwoSelectedOneNot);
        openWindow();
        showBasket();
        m_dialogs->answerNext(answer);
        tab().HepsiniSil1Click();

        QCOMPARE(m_dialogs->shown().first().text, QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "));
        QCOMPARE(m_dialogs->shown().first().defaultButton, QMessageBox::No);
        QCOMPARE(m_server.allDeleted, yes ? 1 : 0);
        QCOMPARE(m_form->tabCaption(m_form->ssepet), yes ? QStringLiteral("0=Sepet") : QStringLiteral("3=Sepet"));
        if (yes)
            QCOMPARE(messages(*m_dialogs).last(), QStringLiteral("Sepet Silindi !"));
    }

    // Choosing a type fetches its companies and shows the current company's notice; changing the
    // company changes the notice.
    void cargoChoiceFillsCompaniesAndNotice()
    {
        setServer(kTwoSelectedOneNot);
        openWindow();
        showBasket();
        chooseCargoType(0);
        QCOMPARE(order().kargocombo->count(), 2);
        QCOMPARE(order().kargocombo->currentText(), QStringLiteral("Yurtiçi"));
        QCOMPARE(order().uyarikargo->text(), QStringLiteral("Saat 16:00'ya kadar"));
        order().kargocombo->setCurrentIndex(1);
        QCOMPARE(order().uyarikargo->text(), QStringLiteral("Cumartesi yok"));
        // A type without companies empties the list and the notice.
        chooseCargoType(1);
        QCOMPARE(order().kargocombo->count(), 0);
        QCOMPARE(order().uyarikargo->text(), QString());
    }

    void sendStopsAtFirstMissingChoice_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no selected line") << QStringLiteral("unselected") << QStringLiteral("Gönderilecek Parça Yok ");
        QTest::newRow("basket not loaded") << QStringLiteral("unloaded") << QStringLiteral("Gönderilecek Parça Yok ");
        QTest::newRow("no delivery option") << QStringLiteral("nodelivery") << QStringLiteral("Lütfen Teslim Durumu Seçiniz !");
        QTest::newRow("no cargo type") << QStringLiteral("notype") << QStringLiteral("Lütfen Kargo Türünü Seçiniz !");
        QTest::newRow("type chosen again required after reshow") << QStringLiteral("reshown")
                                                                 << QStringLiteral("Lütfen Kargo Türünü Seçiniz !");
        QTest::newRow("type without companies") << QStringLiteral("nocompany") << QStringLiteral("Lütfen Kargo  Seçiniz !");
    }

    // setup names the one missing piece; each row must stop at its own message with a warning,
    // before any summary or order.
    void sendStopsAtFirstMissingChoice()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        // The unselected case has a single line with sec 0, so nothing is selected.
        setServer(setup == QLatin1String("unselected") ? QList<Line>{{11, 0, {}, {}, 5, 0}} : kTwoSelectedOneNot);
        if (setup == QLatin1String("nodelivery")) {
            const QMutexLocker lock(&m_server.mutex);
            m_server.teslim.clear();
        }
        openWindow();
        // "unloaded" never shows the basket, so the client has no lines to send.
        if (setup != QLatin1String("unloaded"))
            showBasket();
        if (setup == QLatin1String("reshown")) {
            chooseCargoType(0);
            showBasket();
            // After the page is shown again, the company list still reads Yurtiçi, yet the send is
            // refused for want of a chosen type.
            QCOMPARE(order().kargocombo->currentText(), QStringLiteral("Yurtiçi"));
        }
        if (setup == QLatin1String("nocompany"))
            chooseCargoType(1);
        // Clearing here leaves only the send's own dialogs to compare.
        m_dialogs->clearShown();
        order().Button1->click();
        QCOMPARE(messages(*m_dialogs), QStringList{message});
        QCOMPARE(m_dialogs->shown().first().kind, MessageKind::Warning);
        QVERIFY(m_summaries.isEmpty());
        QVERIFY(m_server.orders.isEmpty());
    }

    // Company index 1 is Aras, id 502, sent as kargoyeni. kargo is the type id 10, teslim is 2
    // from the preselected index 1, and verenid is the record's Sirano 7.
    void sendSucceeds()
    {
        prepareOrder();
        order().kargocombo->setCurrentIndex(1);
        order().Button1->click();

        QCOMPARE(m_summaries.size(), 1);
        QCOMPARE(m_summaries.first(),
                 QStringLiteral("Kullanıcı: DEMO\r\nCari     : Anadolu Oto\r\nTeslim   : Adrese Teslim\r\n"
                                "Kargo    : Anlaşmalı\r\nTutar    : 165.20\r\nKargo    : Aras\r\n"
                                "Açıklama : Acil\r\nteslim"));
        QCOMPARE(m_server.orders.size(), 1);
        const SentOrder &sent = m_server.orders.first();
        QCOMPARE(sent.adi, QStringLiteral("DEMO"));
        QCOMPARE(sent.carino, 1001);
        QCOMPARE(sent.teslim, 2);
        QCOMPARE(sent.kargo, 10);
        // The \n written in the text box reaches the server as \r\n.
        QCOMPARE(sent.aciklama, QStringLiteral("Acil\r\nteslim"));
        QCOMPARE(sent.verenid, 7);
        QCOMPARE(sent.kargoyeni, 502);
        QCOMPARE(messages(*m_dialogs), QStringList{QStringLiteral("Siparişiniz Gönderildi !")});
        QCOMPARE(m_dialogs->shown().first().kind, MessageKind::Information);
        // Success clears the message and reloads the basket from the server, which emptied it.
        QCOMPARE(order().aciklamagir->toPlainText(), QString());
        QCOMPARE(m_form->tabCaption(m_form->ssepet), QStringLiteral("0=Sepet"));
        QCOMPARE(tab().geneltoplaml->text(), QStringLiteral("0.00"));
    }

    // The reply is lost: nothing is said before the server has been asked about the request id,
    // and the order is not sent again.
    void sendWhoseReplyIsLost_data()
    {
        QTest::addColumn<bool>("placed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("placed") << true << 1 << QStringList{QStringLiteral("Siparişiniz Gönderildi !")};
        QTest::newRow("not placed") << false << 0
                                    << QStringList{QStringLiteral("Bağlantı ileti ortasında kesildi."),
                                                   QStringLiteral("Sipariş Göndermede Hata")};
        QTest::newRow("the server cannot say")
            << true << -1
            << QStringList{QStringLiteral("Sunucudan yanıt alınamadı; siparişinizin kaydedilip kaydedilmediği "
                                          "öğrenilemedi.\r\nLütfen tekrar göndermeden önce sepetinizi ve önceki "
                                          "siparişlerinizi kontrol ediniz.")};
    }

    // Each row sets whether SiparisKaydet places the order before its reply is lost, and what
    // SiparisSonucu then answers.
    void sendWhoseReplyIsLost()
    {
        QFETCH(bool, placed);
        QFETCH(int, outcome);
        QFETCH(QStringList, shown);
        prepareOrder();
        {
            const QMutexLocker lock(&m_server.mutex);
            m_server.orderResult = placed;
            m_server.orderReplyLost = true;
            m_server.outcome = outcome;
        }
        m_dialogs->clearShown();
        order().Button1->click();
        QCOMPARE(m_server.orders.size(), 1);
        // Every request id sent with an order was asked about, and only those.
        QCOMPARE(m_server.asked, m_server.requestIds);
        QVERIFY(!m_server.requestIds.first().isEmpty());
        QCOMPARE(messages(*m_dialogs), shown);
        // The basket shows what the server holds: emptied when the order was placed.
        QCOMPARE(m_form->basketTab->table().rowCount(), placed && outcome != 0 ? 0 : 3);
    }

    void sendRefusedOrDeclined_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("serverSaves");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("calls");
        QTest::newRow("user says Hayır") << false << true << QStringList{} << 0;
        QTest::newRow("server refuses") << true << false << QStringList{QStringLiteral("Sipariş Göndermede Hata")} << 1;
    }

    // A declined confirmation never reaches the server; a refused order reaches it once. Either
    // way the form keeps every choice.
    void sendRefusedOrDeclined()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, serverSaves);
        QFETCH(QStringList, shown);
        QFETCH(int, calls);
        prepareOrder();
        m_confirmAnswer = confirm;
        {
            const QMutexLocker lock(&m_server.mutex);
            m_server.orderResult = serverSaves;
        }
        m_dialogs->clearShown();
        order().Button1->click();
        // The summary is shown once in both rows, before the decision.
        QCOMPARE(m_summaries.size(), 1);
        QCOMPARE(m_server.orders.size(), calls);
        QCOMPARE(messages(*m_dialogs), shown);
        // Basket and choices as they were.
        QCOMPARE(m_form->basketTab->table().rowCount(), 3);
        QCOMPARE(order().aciklamagir->toPlainText(), QStringLiteral("Acil\nteslim"));
        QCOMPARE(order().teslimbox->itemIndex(), 1);
        QCOMPARE(order().boxkargo->itemIndex(), 0);
        QCOMPARE(order().kargocombo->currentText(), QStringLiteral("Yurtiçi"));
    }
};

QTEST_MAIN(BasketTabTest)
#include "tst_basket_tab.moc"
