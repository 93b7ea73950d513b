// The main window frame: creation, layout, tab counters from the server, customer types, closing.
#include "app/app_config.h"
#include "app/main_window.h"
#include "app/process_exit.h"
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "methods_core.h"
#include "server/baglanti_kur.h"
#include "sql_table.h"
#include "support/fake_sources.h"
#include "support/fault_server.h"
#include "support/main_window_fixture.h"
#include "support/test_server.h"
#include "support/typing.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include <vector>

namespace {

// What BalonGetir answers: the test sets the rows before the window starts.
struct CounterScript {
    // The test thread writes rows in init and balonYazSetsCounters while a server thread reads
    // them in BalonGetir, so both sides lock this.
    QMutex mutex;
    std::vector<TabCounters> rows;
};

// The handler holds script by reference, so the CounterScript must outlive the server. m_script is
// declared before m_server in MainWindowTest, so it is destroyed after it.
MethodRegistry registryWith(CounterScript &script)
{
    MethodRegistry r;
    registerCoreMethods(r);   // CikisGonder records the logout in session_events
    r.add([&script](CallContext &ctx, rpc::BalonGetir &args) {
        // The call's customer is taken from the record's CARINO, or 0 when no record came with the
        // call.
        ctx.selectedCustomer(args.bil ? args.bil->CARINO : 0);
        auto table = std::make_unique<MemTable>();
        // The column order fixes the indices setInt and setDouble use below: 0 SEPET, 1 YENISTOK,
        // 2 KAMPANYALI, 3 DUYURU, 4 BAKIYE.
        table->reset({{QStringLiteral("SEPET"), ColumnType::Int}, {QStringLiteral("YENISTOK"), ColumnType::Int},
                      {QStringLiteral("KAMPANYALI"), ColumnType::Int}, {QStringLiteral("DUYURU"), ColumnType::Int},
                      {QStringLiteral("BAKIYE"), ColumnType::Double}});
        const QMutexLocker lock(&script.mutex);
        // One table row is added per scripted entry. With no entries the table is empty, and
        // layoutFollowsTheDesign expects the design captions to stay.
        for (const TabCounters &c : script.rows) {
            const qsizetype row = table->appendRow();
            table->setInt(row, 0, c.sepet);
            table->setInt(row, 1, c.yeniler);
            table->setInt(row, 2, c.kampanyali);
            table->setInt(row, 3, c.duyurular);
            table->setDouble(row, 4, c.bakiye);
        }
        args.result = std::move(table);
    });
    return r;
}

// musteriTipi defaults to 0, the plain customer. The non-blank Disip lets start-up run, and
// failedLoginEndsTheProcess blanks it to force an exit.
TSonucBilgisi demoRecord(int musteriTipi = 0)
{
    TSonucBilgisi r;
    r.ADI = QStringLiteral("DEMO");
    r.SIFRE = QStringLiteral("DEMO123");
    r.CariAdi = QStringLiteral("Anadolu Oto Yedek Parça Ltd. Şti.");
    r.SaticiAdi = QStringLiteral("Murat Yıldırım");
    r.SaticiTelefon = QStringLiteral("0212 555 01 02");
    r.SaticiMail = QStringLiteral("murat@morvatek.com.tr");
    r.CARINO = 1001;
    r.AKTIF = 1;
    r.Varmi = true;
    r.Version = 6;
    r.Disip = QStringLiteral("127.0.0.1");
    r.MusteriTipi = musteriTipi;
    return r;
}

// Literals are decoded as UTF-8 so Turkish letters in expected lists compare equal to the widgets'
// texts.
QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

QStringList tabCaptions(const TForm1 &form)
{
    QStringList captions;
    for (int i = 0; i < form.sPageControl1->count(); ++i)
        captions << form.sPageControl1->tabText(i);
    return captions;
}

// children() keeps creation order, so this checks the order widgets were created in, not where
// they appear on screen.
QStringList layoutOrder(const QWidget *panel)
{
    QStringList names;
    for (const QObject *child : panel->children())
        if (child->isWidgetType() && !child->objectName().isEmpty())
            names << child->objectName();
    return names;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    FakeSources m_sources;
    CounterScript m_script;
    std::unique_ptr<TestServer> m_server;
    QList<int> m_exits;
    std::unique_ptr<DialogScript> m_dialogs;
    std::unique_ptr<ClientTestEnvironment> m_environment;

    wire::Identity m_login;   // the DEMO user of customer 1001, with the password the login window sends

    // A session of its own for each window: closing one logs out and ends its session.
    wire::Identity session() const { return m_server->logIn(m_login); }

    // A window whose login fills sbilgi with `record`; waits for its start-up task.
    // A window whose login fills sbilgi with `record`; waits for its start-up task.
    std::unique_ptr<TForm1> openWindow(const TSonucBilgisi &record)
    {
        // Each window's login copies the record and installs a fresh server session, so closing
        // one window ends only its own session.
        return openMainWindow(record, [this](TForm1 &f) { f.bagc.setIdentity(session()); });
    }

    int logoutsOf(const QString &user)
    {
        // The count is read from the server's own database. It returns -1 if the query yields no
        // row, which no comparison in the tests expects.
        QSqlDatabase db = openThreadDatabase(m_server->config());
        QSqlQuery q = runQuery(db, QStringLiteral("SELECT COUNT(*) FROM session_events WHERE event = 'logout'"
                                                  " AND user_name = ?"), {user});
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        // The serial has blanks and lower case. creationPreparesLoginAndFrame expects BILGISAYARID
        // "WD-12345", so the client strips the blanks and upper-cases.
        m_sources.serial = QStringLiteral("wd-123 45");
        m_sources.computer = QStringLiteral("MAGAZA-PC");
        m_sources.user = QStringLiteral("kasiyer");
        m_sources.address = QStringLiteral("192.168.1.44");
        // One server and one client environment serve every test in the class. init resets only
        // exits, dialogs and counter rows, so server data such as logouts builds up across tests.
        m_server = std::make_unique<TestServer>(registryWith(m_script));
        m_login = m_server->createLogin({});
        m_environment = std::make_unique<ClientTestEnvironment>(m_sources, m_server->settings().Port,
                                                                [this](int code) { m_exits << code; });
        // The web site setting becomes the text of the websitesi1 menu entry.
        appConfig().webSite = QStringLiteral("www.ornek-bayi.com.tr");
    }

    void init()
    {
        m_exits.clear();
        m_dialogs = std::make_unique<DialogScript>();
        const QMutexLocker lock(&m_script.mutex);
        m_script.rows.clear();
    }

    void cleanup() { m_dialogs.reset(); }

    void cleanupTestCase() { m_environment.reset(); }

    void creationPreparesLoginAndFrame()
    {
        QString hostAtLogin, idAtLogin, nameAtLogin, userAtLogin, ipAtLogin;
        quint16 portAtLogin = 0;
        // The login callback runs inside the constructor and captures the connection and
        // workstation fields as they were before login. Returning true reports the login as OK.
        TForm1 form([&](TForm1 &f) {
            hostAtLogin = f.bagc.settings().HostName;
            portAtLogin = f.bagc.settings().Port;
            idAtLogin = f.sbilgi.BILGISAYARID;
            nameAtLogin = f.sbilgi.BilgiSayarAdi;
            userAtLogin = f.sbilgi.BilgisayarKullanici;
            ipAtLogin = f.sbilgi.Icip;
            f.sbilgi.Kopyala(demoRecord());
            f.bagc.setIdentity(session());
            return true;
        });
        // The spy is attached after the constructor has returned and still catches the signal, so
        // start-up finishes later, on the event loop.
        QSignalSpy started(&form, &TForm1::startupFinished);
        QVERIFY(started.wait(10000));

        QCOMPARE(form.windowTitle(), QStringLiteral("Morvatek  Sipariş Programı"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Morvatek  Online Sipariş"));
        QCOMPARE(messageFontPointSize(), 15);
        QCOMPARE(hostAtLogin, QStringLiteral("127.0.0.1"));
        QCOMPARE(portAtLogin, m_server->settings().Port);
        QCOMPARE(idAtLogin, QStringLiteral("WD-12345"));
        QCOMPARE(nameAtLogin, QStringLiteral("MAGAZA-PC"));
        QCOMPARE(userAtLogin, QStringLiteral("kasiyer"));
        QCOMPARE(ipAtLogin, QStringLiteral("192.168.1.44"));
        // Both exchange rates start at 1.0 and the opening count at 0.
        QCOMPARE(form._USDKUR, 1.0);
        QCOMPARE(form._EURKUR, 1.0);
        QCOMPARE(form._acilisadet, 0);
        QVERIFY(m_exits.isEmpty());

        // The start-up task fills the header from the login record.
        QCOMPARE(form.kullanicilbl->text(), QStringLiteral("DEMO"));
        QCOMPARE(form.cariadilbl->text(), QStringLiteral("Anadolu Oto Yedek Parça Ltd. Şti."));
        QCOMPARE(form.saticilbl->text(), QStringLiteral("Murat Yıldırım Telefonu: 0212 555 01 02 email: "
                                                        "murat@morvatek.com.tr"));
        QCOMPARE(form.focusWidget(), form.araedit);

        // Menu entries are listed as objectName:text, with separators written as "-".
        QStringList menu;
        for (const QAction *a : form.Genelmenu->actions())
            menu << a->objectName() + u':' + (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, QStringList({QStringLiteral("quickOrderAction:Hızlı Sipariş"), QStringLiteral("quickOrderSeparator:-"),
                                    QStringLiteral("M1:İstek ve Görüşlerinizi Gönderin"), QStringLiteral("N8:-"),
                                    QStringLiteral("N4:Şifre Değiştirme İsteği"), QStringLiteral("N3:-"),
                                    QStringLiteral("websitesi1:www.ornek-bayi.com.tr"), QStringLiteral("N2:-"),
                                    QStringLiteral("G1:Çıkış")}));
    }

    void layoutFollowsTheDesign()
    {
        const auto form = openWindow(demoRecord());
        QStringList sheets;
        for (int i = 0; i < form->sPageControl1->count(); ++i) {
            sheets << form->sPageControl1->widget(i)->objectName();
            QVERIFY(!form->sPageControl1->tabIcon(i).isNull());
            QVERIFY(form->sPageControl1->widget(i)->layout());
        }
        QCOMPARE(sheets, strings({"sstoklistesi", "ssepet", "sonceki", "sccariekstre", "syeniler", "skampanyali",
                                      "sTabSheetduyuru", "sTabbakiyeler", "tabdosyalar"}));
        // No counters arrived (BalonGetir gave no rows): the design captions stay.
        QCOMPARE(tabCaptions(*form),
                 strings({"Stok Listesi", "Sepet", "Önceki Siparişler", "Cari Ekstre", "Yeni Stoklar",
                              "Kampanyalı Stoklar", "Duyurular", "Bakiyeler", "Dosyalar"}));
        // The stock list is the current tab after start-up.
        QCOMPARE(form->sPageControl1->currentWidget(), form->sstoklistesi);

        QCOMPARE(layoutOrder(form->Panel2),
                 strings({"Image2", "araedit", "SpeedButton2", "SpeedButton1", "musteritus", "gifstokara",
                              "gifyeniler", "gifkampanyali", "gifduyuru", "gifoncekiler", "gifekstre",
                              "gifdosyalar", "kurlabel"}));
        QCOMPARE(form->SpeedButton2->toolTip(), QStringLiteral("Ara"));
        QCOMPARE(form->SpeedButton1->toolTip(), QStringLiteral("Temizle"));
        QCOMPARE(form->musteritus->text(), QStringLiteral("Başka Cari Seç"));
        // isVisible is false for every widget of a window that is not shown, so the hidden checks
        // are meaningful only after show.
        form->show();
        for (const char *hidden : {"musteritus", "gifstokara", "gifdosyalar", "kurlabel"})
            QVERIFY2(!form->findChild<QWidget *>(QLatin1String(hidden))->isVisible(), hidden);

        QStringList legend;
        for (const QLabel *label : form->Panel3->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                legend << label->text();
        QCOMPARE(legend, strings({"Durum Açıklaması:    ", " Stok mevcut  ", " Telefon Açınız  ", " Yolda  ",
                                      " Tedarik Sürecinde ", " Özel Sipariş  ", " Yok  "}));
        QCOMPARE(form->Panel1->height(), 116);
        QCOMPARE(form->Panel5->height(), 40);
    }

    // Turkish letters fold to Latin ones as typed (ş, ç, ı), and a plain i becomes I, not İ.
    void searchEditFoldsAndUpperCases()
    {
        const auto form = openWindow(demoRecord());
        typeText(form->araedit, QStringLiteral("işçi ılık"));
        // "işçi ılık" becomes "ISCI ILIK": ş gives S, ç gives C, and both ı and i give I.
        QCOMPARE(form->araedit->text(), QStringLiteral("ISCI ILIK"));
    }

    void countCaptionHasNoBlanks_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("caption");
        // countCaption puts the count in its shortest form before the suffix: 0 gives "0", 1250.5
        // stays as it is, 2500000 has no exponent, and a negative sign is kept.
        QTest::newRow("emptied stock list") << 0.0 << "=Stok Listesi" << "0=Stok Listesi";
        QTest::newRow("whole count") << 17.0 << "=Sepet" << "17=Sepet";
        QTest::newRow("balance, shortest form") << 1250.5 << "=Bakiyeler" << "1250.5=Bakiyeler";
        QTest::newRow("large balance, no exponent") << 2500000.0 << "=Bakiyeler" << "2500000=Bakiyeler";
        QTest::newRow("negative balance") << -0.1 << "=Bakiyeler" << "-0.1=Bakiyeler";
    }

    void countCaptionHasNoBlanks()
    {
        QFETCH(double, count);
        QFETCH(QString, suffix);
        QFETCH(QString, caption);
        QCOMPARE(countCaption(count, suffix), caption);
    }

    void balonYazSetsCounters_data()
    {
        QTest::addColumn<std::vector<TabCounters>>("rows");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("one row")
            << std::vector<TabCounters>{{3, 12, 7, 2, 1250.75}}
            << strings({"Stok Listesi", "3=Sepet", "Önceki Siparişler", "Cari Ekstre", "12=Yeni Stoklar",
                            "7=Kampanyalı", "2=Duyurular", "1250.75=Bakiyeler", "Dosyalar"});
        // Only the last row counts. Zero values are still written, as in "0=Sepet", and the
        // campaign tab's caption becomes "7=Kampanyalı" instead of its design caption.
        QTest::newRow("a later row overwrites")
            << std::vector<TabCounters>{{3, 12, 7, 2, 1250.75}, {0, 1, 0, 5, -40}}
            << strings({"Stok Listesi", "0=Sepet", "Önceki Siparişler", "Cari Ekstre", "1=Yeni Stoklar",
                            "0=Kampanyalı", "5=Duyurular", "-40=Bakiyeler", "Dosyalar"});
    }

    void balonYazSetsCounters()
    {
        QFETCH(std::vector<TabCounters>, rows);
        QFETCH(QStringList, captions);
        {
            const QMutexLocker lock(&m_script.mutex);
            // The rows are set before the window opens, since BalonGetir runs during start-up.
            m_script.rows = rows;
        }
        const auto form = openWindow(demoRecord());
        QCOMPARE(tabCaptions(*form), captions);
        QVERIFY(m_dialogs->shown().isEmpty());
    }

    void customerTypeAdaptsTheWindow_data()
    {
        QTest::addColumn<int>("musteriTipi");
        QTest::addColumn<bool>("customerButton");
        QTest::addColumn<bool>("campaignTab");
        // Only types 1 and 2 show the "Başka Cari Seç" button, and only type 4 hides the campaign
        // tab.
        QTest::newRow("customer") << 0 << false << true;
        QTest::newRow("salesperson") << 1 << true << true;
        QTest::newRow("salesperson with stock figures") << 2 << true << true;
        QTest::newRow("no basket status") << 3 << false << true;
        QTest::newRow("no campaigns") << 4 << false << false;
    }

    void customerTypeAdaptsTheWindow()
    {
        QFETCH(int, musteriTipi);
        QFETCH(bool, customerButton);
        QFETCH(bool, campaignTab);
        const auto form = openWindow(demoRecord(musteriTipi));
        form->show();
        QCOMPARE(form->musteritus->isVisible(), customerButton);
        QCOMPARE(form->sPageControl1->isTabVisible(form->sPageControl1->indexOf(form->skampanyali)), campaignTab);
    }

    void failedLoginEndsTheProcess_data()
    {
        QTest::addColumn<bool>("loginOk");
        QTest::addColumn<QString>("disip");
        // A callback that reports failure ends the process with code 0.
        QTest::newRow("login not OK") << false << "127.0.0.1";
        // An OK login whose Disip is only blanks also ends the process.
        QTest::newRow("no public address") << true << "  ";
    }

    void failedLoginEndsTheProcess()
    {
        QFETCH(bool, loginOk);
        QFETCH(QString, disip);
        TSonucBilgisi record = demoRecord();
        record.Disip = disip;
        TForm1 form([&](TForm1 &f) {
            f.sbilgi.Kopyala(record);
            return loginOk;
        });
        QSignalSpy started(&form, &TForm1::startupFinished);
        // The exit is already recorded when the constructor returns.
        QCOMPARE(m_exits, QList<int>{0});
        // A 300 ms wait with no signal is taken to mean start-up never began. The header label
        // stays empty.
        QVERIFY(!started.wait(300));   // no start-up task after a failed login
        QCOMPARE(form.kullanicilbl->text(), QString());
    }

    void closingAsksFirst_data()
    {
        QTest::addColumn<bool>("throughMenu");
        QTest::addColumn<int>("answer");
        QTest::newRow("title bar, Hayır") << false << ButtonCode::No;
        QTest::newRow("Çıkış, Hayır") << true << ButtonCode::No;
        QTest::newRow("title bar, Evet") << false << ButtonCode::Yes;
        QTest::newRow("Çıkış, Evet") << true << ButtonCode::Yes;
    }

    void closingAsksFirst()
    {
        QFETCH(bool, throughMenu);
        QFETCH(int, answer);
        const auto form = openWindow(demoRecord());
        form->show();
        // The database is shared across tests, so the logout count is measured relative to its
        // value before closing.
        const int logoutsBefore = logoutsOf(QStringLiteral("DEMO"));
        m_dialogs->answerNext(answer);
        if (throughMenu)
            form->G1->trigger();
        else
            form->close();

        QCOMPARE(m_dialogs->shown().size(), 1);
        const ShownDialog &question = m_dialogs->shown().first();
        QCOMPARE(question.text, QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"));
        QCOMPARE(question.kind, MessageKind::Confirmation);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);

        if (answer == ButtonCode::No) {
            // With No, the test waits 100 ms so any deferred close or exit would have time to show
            // up.
            QTest::qWait(100);
            QVERIFY(form->isVisible());
            QVERIFY(m_exits.isEmpty());
            QCOMPARE(logoutsOf(QStringLiteral("DEMO")), logoutsBefore);
            return;
        }
        QVERIFY(!form->isVisible());
        // The exit can arrive after close returns, so QTRY is used.
        QTRY_COMPARE(m_exits, QList<int>{0});
        // Yes records exactly one logout for DEMO in session_events.
        QCOMPARE(logoutsOf(QStringLiteral("DEMO")), logoutsBefore + 1);
    }

    void logoutNeverHoldsTheProgram()
    {
        // A peer that accepts and then says nothing: every open waits for its hello until it times out.
        FaultServer silent([](QTcpSocket &s) { s.waitForDisconnected(4000); });
        const auto form = openWindow(demoRecord());
        form->show();
        // After start-up the connection's port points at the silent peer, so the logout's
        // connection attempts only ever reach a peer that never answers.
        form->bagc.settings().Port = silent.port();
        m_dialogs->answerNext(ButtonCode::Yes);
        form->close();
        // The process must still exit within 15 s even though the logout cannot connect.
        QTRY_COMPARE_WITH_TIMEOUT(m_exits, QList<int>{0}, 15000);
        // The program ended while the logout's connection check was still retrying.
        QVERIFY(silent.connections() < kBaglantiKurAttempts);
    }
};


QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
