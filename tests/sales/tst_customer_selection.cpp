// The customer selection against the real server: counters, search and details, the choice, the
// reports saved and opened, and both ways in (after login, and "Başka Cari Seç" in the main window).
#include "app/main_window.h"
#include "basket/basket_tab.h"
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "methods_all.h"
#include "server/json_form.h"
#include "sales/customer_selection.h"
#include "sales/date_dialog.h"
#include "sales/report_file.h"
#include "sales/sales_fixture.h"
#include "support/fake_sources.h"
#include "support/main_window_fixture.h"
#include "support/modal_driver.h"
#include "support/typing.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"
#include "ui/shell_open.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace sales_fixture;

namespace {

// Builds a registry with every server method registered; TestServer takes it by value.
MethodRegistry allMethods()
{
    MethodRegistry r;
    registerAllMethods(r);
    return r;
}

// The login record a salesperson has before choosing a customer.
TSonucBilgisi salespersonRecord(const TestLogin &login)
{
    // CARINO is left at its default, as before any choice. chooseByButtonDoubleClickOrNot copies
    // this record and expects only CARINO, carikod and CariAdi to change.
    TSonucBilgisi r;
    r.ADI = login.user;
    r.SIFRE = login.password;
    r.BILGISAYARID = login.computerId;
    r.MusteriTipi = login.userType;
    r.Sirano = 77;
    r.SaticiAdi = u"Murat Yıldırım"_s;
    r.Disip = u"127.0.0.1"_s;
    r.Version = 6;
    return r;
}

// Clears the box first so earlier text is not prepended, types the text key by key, then presses
// Return to run the search.
void search(Tseccari &w, const QString &text)
{
    w.NEdit1->clear();
    typeText(w.NEdit1, text);
    QTest::keyClick(w.NEdit1, Qt::Key_Return);
}

// The seven counter captions in a fixed order; counters_data lists its expected values in this
// same order.
QList<QString> captions(const Tseccari &w)
{
    return {w.sepettus->text(),   w.alinditus->text(),         w.onaylanditus->text(), w.goruldutus->text(),
            w.parcalihazirlandi->text(), w.hazirlanditus->text(), w.sevktus->text()};
}

} // namespace

// One server and one documents folder serve every test, so files and rows one test leaves behind
// are seen by the next.
class CustomerSelectionTest : public QObject {
    Q_OBJECT

    FakeSources m_sources;
    // Given to the client as its documents folder; saved reports land here under reportFileName's
    // names.
    QTemporaryDir m_documents;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<ClientTestEnvironment> m_environment;
    std::unique_ptr<DialogScript> m_dialogs;
    // Exit codes the environment reports through its callback instead of ending the process.
    QList<int> m_exits;
    // Local paths passed to the shell-open hook, which records them instead of opening anything.
    QStringList m_opened;

    RemoteConnection m_bag;
    TSonucBilgisi m_bilgim;

    // Copies the server's settings back into the connection each time. This undoes
    // connectionLostKeepsTheList's port and timeout changes before the next test.
    void connectAs(const TestLogin &login)
    {
        m_bag.settings() = m_server->settings();
        m_bag.setIdentity(m_server->addLogin(login));
        m_bilgim = salespersonRecord(login);
    }

    // Opens the selection as the openers do and runs `act` on the open window.
    CustomerChoice open(const std::function<void(Tseccari &)> &act,
                        const std::function<void(Tseccari &)> &prepare = {})
    {
        // The driver runs act on the selection window once it is shown modally, and chooseCustomer
        // blocks until that window closes. If the result is Failed the window may never have
        // opened, so no warning is given then.
        ModalDriver<Tseccari> driver([&](Tseccari *w) { act(*w); });
        const CustomerChoice choice = chooseCustomer(nullptr, m_bag, m_bilgim, prepare);
        if (choice != CustomerChoice::Failed && !driver.acted())
            qWarning("the selection window was not acted on");
        return choice;
    }

    QStringList messages() const
    {
        QStringList out;
        for (const ShownDialog &d : m_dialogs->shown())
            out << d.text;
        return out;
    }

private slots:
    // The Turkish locale gives "400,00" in the details and the dotted capital İ in the search box.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        m_sources.serial = u"SALES-TEST"_s;
        m_sources.documents = m_documents.path();
        m_server = std::make_unique<TestServer>(allMethods(), prepare);
        m_environment = std::make_unique<ClientTestEnvironment>(m_sources, m_server->settings().Port,
                                                                [this](int code) { m_exits << code; });
        setShellOpenHook([this](const QUrl &url) {
            m_opened << url.toLocalFile();
            return true;
        });
    }
    // The hook is removed before the environment that the tests ran under is torn down.
    void cleanupTestCase()
    {
        setShellOpenHook({});
        m_environment.reset();
    }
    // connectAs gives every test a fresh record and a connection with the server's own settings.
    void init()
    {
        m_dialogs.reset();   // one script at a time: the old one goes before the new one is made
        m_dialogs = std::make_unique<DialogScript>();
        m_exits.clear();
        m_opened.clear();
        connectAs(kSales1);
    }

    // The counters as the buttons show them: the basket count empty below 1, the others plain.
    void counters_data()
    {
        // "who" indexes the logins array in counters.
        QTest::addColumn<int>("who");
        QTest::addColumn<QList<QString>>("expected");
        // For salesperson 1 only customer 2 has a basket, so the first counter is 1. For the type
        // 2 login, customers 2 and 3 both do, giving 2.
        QTest::newRow("salesperson 1") << 0 << QList<QString>{u"1"_s, u"2"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s};
        QTest::newRow("type 2") << 1 << QList<QString>{u"2"_s, u"2"_s, u"0"_s, u"1"_s, u"0"_s, u"1"_s, u"1"_s};
        QTest::newRow("nobody's salesperson") << 2
                                              << QList<QString>{QString(), u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    }
    void counters()
    {
        QFETCH(int, who);
        QFETCH(QList<QString>, expected);
        // Must stay in the order of counters_data's "who" values.
        const TestLogin logins[] = {kSales1, kBoss, kNobodysSales};
        connectAs(logins[who]);
        QList<QString> shown;
        bool emptyAtStart = false;
        open([&](Tseccari &w) {
            shown = captions(w);
            // Checked while the window is open: it starts with no rows, the details hidden and the
            // search box focused.
            emptyAtStart = w.CARILER.rowCount() == 0 && !w.GroupBox1->isVisible()
                           && w.focusWidget() == w.NEdit1;
        });
        QCOMPARE(shown, expected);
        QVERIFY(emptyAtStart);
    }

    void layout()
    {
        // As the program runs: under an application style sheet, which stops palettes spreading.
        qApp->setStyleSheet(u"QLineEdit { padding: 1px 4px; }"_s);
        // Restores the empty style sheet however the test ends.
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        open([](Tseccari &w) {
            // The grid's dark base colour must survive the application style sheet.
            QVERIFY(w.cxGrid1DBTableView1->view()->viewport()->palette().color(QPalette::Base).lightness() < 80);
            QCOMPARE(w.windowTitle(), u"Cari Seçimi"_s);
            QCOMPARE(w.sepettus->toolTip(), u"Sipariş sepetinde \r\nstok olan carileri listeler."_s);
            QCOMPARE(w.sBitBtn2->toolTip(), u"Tüm Carileri Listeler"_s);
            QCOMPARE(w.sepettus->maximumSize(), QSize(155, 60));
            QCOMPARE(w.sepettus->font().pixelSize(), 27);
            QVERIFY(w.sepettus->font().bold());
            QCOMPARE(w.cxGrid1DBTableView1->look(), GridLook::Darkroom);
            QStringList menu;
            for (QAction *a : w.PopupMenu1->actions())
                menu << (a->isSeparator() ? u"-"_s : a->text());
            QCOMPARE(menu, (QStringList{u"Cari Özeti Göster"_s, u"-"_s, u"Bakiyelerini Göster"_s, u"-"_s,
                                        u"Cari Alış Satış Tablosu (Satıcılı)"_s, u"Cari Toplu Alacak Vadeleri"_s}));
            w.sBitBtn2->click();
            // "Tüm" lists only the logged-in salesperson's customers.
            QCOMPARE(w.CARILER.rowCount(), 2);   // salesperson 1's two customers
            QCOMPARE(w.focusWidget(), w.NEdit1);
        });
    }

    // "label" is a QLabel's object name. Customer 1 has no tax office, so only "/1110001" shows.
    // Its balance 500 − 100 = 400 is shown with its side.
    void detailsPanel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code") << u"carikod"_s << u"C.001"_s;
        QTest::newRow("name") << u"cariadi"_s << u"ÇUKUROVA OTO"_s;
        QTest::newRow("district/city") << u"ilce"_s << u"Seyhan/ADANA"_s;
        QTest::newRow("tax office/number") << u"vergi"_s << u"/1110001"_s;
        QTest::newRow("phone") << u"telefon1"_s << u"0322 111 22 33"_s;
        QTest::newRow("empty field") << u"gsm"_s << QString();
        QTest::newRow("balance with its side") << u"bakiye"_s << u"400,00 B"_s;
        QTest::newRow("terms") << u"vade"_s << u"30"_s;
        QTest::newRow("discount") << u"indirim"_s << u"0"_s;
    }
    void detailsPanel()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QString shown;
        bool visible = false;
        open([&](Tseccari &w) {
            // "çukurova" matches customer 1 alone, which fills the details panel.
            search(w, u"çukurova"_s);
            visible = w.GroupBox1->isVisible();
            shown = w.findChild<QLabel *>(label)->text();
        });
        QVERIFY(visible);
        QCOMPARE(shown, expected);
    }

    // The choice changes exactly CARINO, carikod and CariAdi, and closes with OK.
    void chooseByButtonDoubleClickOrNot_data()
    {
        // how values: 0 Seç, 1 double click, 2 no match then Seç, 3 CARINO 0, 4 title bar.
        QTest::addColumn<int>("how");   // 0 Seç, 1 double click, 2 no match then Seç, 3 CARINO 0, 4 title bar
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Seç") << 0 << true;
        QTest::newRow("double click") << 1 << true;
        QTest::newRow("no match: Seç does nothing") << 2 << false;
        QTest::newRow("a row with CARINO 0 cannot be chosen") << 3 << false;
        QTest::newRow("closed without choosing") << 4 << false;
    }
    void chooseByButtonDoubleClickOrNot()
    {
        QFETCH(int, how);
        QFETCH(bool, chosen);
        TSonucBilgisi before;
        // A copy taken before the window opens, compared as JSON afterwards to show nothing else
        // changed.
        before.Kopyala(m_bilgim);
        bool stayedOpen = false;
        const CustomerChoice choice = open([&](Tseccari &w) {
            // With the Turkish locale, lower-case i upper-cases to İ, so "isik" shows as "İSİK".
            // The search still finds customer 2, the one the chosen rows expect.
            typeText(w.NEdit1, how == 2 ? u"yoktur"_s : u"isik"_s);
            QTest::keyClick(w.NEdit1, Qt::Key_Return);
            QCOMPARE(w.NEdit1->text(), how == 2 ? u"YOKTUR"_s : u"İSİK"_s);   // upper case as typed
            // The whole text is selected after a search, so the next typing replaces it.
            QCOMPARE(w.NEdit1->selectedText(), w.NEdit1->text());
            if (how == 3)
                w.CARILER.setInt(0, w.CARILER.columnIndex(u"CARINO"), 0);
            if (how == 1)
                emit w.cxGrid1DBTableView1->rowActivated(0);
            else if (how != 4)
                w.Button1->click();
            // Read right after the click: a choice closes the window at once.
            stayedOpen = w.isVisible();
            if (how == 2)
                QVERIFY(!w.GroupBox1->isVisible());
        });
        QCOMPARE(choice == CustomerChoice::Chosen, chosen);
        QCOMPARE(stayedOpen, !chosen);
        TSonucBilgisi expected;
        expected.Kopyala(before);
        if (chosen) {
            expected.CARINO = 2;
            expected.carikod = u"C.002"_s;
            expected.CariAdi = u"Işık Yedek Parça"_s;
        }
        QCOMPARE(toJsonText(&m_bilgim), toJsonText(&expected));
        QVERIFY(m_exits.isEmpty());
    }

    void vazgecEndsTheProgram()
    {
        // Vazgeç asks the environment to exit with code 0, and CARINO stays at 0.
        open([](Tseccari &w) { w.Button2->click(); });
        QCOMPARE(m_exits, QList<int>{0});
        QCOMPARE(m_bilgim.CARINO, 0);
    }

    void balancesOfTheFocusedCustomer()
    {
        // The record's customer is 2 while the focused row will be 1, so the signal shows the id
        // it carries comes from the focused row.
        m_bilgim.CARINO = 2;
        QList<qint32> asked;
        open([&](Tseccari &w) {
            connect(&w, &Tseccari::balancesRequested, &w, [&asked](qint32 carino) { asked << carino; });
            w.B1->trigger();   // nothing focused yet
            search(w, u"çukurova"_s);
            w.B1->trigger();
        });
        QCOMPARE(asked, QList<qint32>{1});
        QCOMPARE(m_bilgim.CARINO, 2);
    }

    // A connection lost while the window is open: the message, and the list stays as it was.
    void connectionLostKeepsTheList()
    {
        // -1 tells apart a window that was never acted on from an empty list.
        qsizetype rows = -1;
        open([&](Tseccari &w) {
            w.sBitBtn2->click();
            // The connection error message is answered in advance.
            m_dialogs->answerNext(ButtonCode::Ok);
            m_bag.settings().Port = 1;   // nothing listens there
            // A short timeout keeps the failed connection attempt fast.
            m_bag.settings().connectTimeoutMs = 200;
            search(w, u"ışık"_s);
            rows = w.CARILER.rowCount();
        });
        // The two rows from the earlier listing survive the failed search, and exactly one message
        // is shown.
        QCOMPARE(rows, 2);
        QCOMPARE(messages().size(), 1);
    }

    // Names are "rapor", the report number, "_", the customer number and ".pdf"; for example 7 and
    // 0 give rapor7_0.pdf.
    void reportFileNames_data()
    {
        QTest::addColumn<int>("raporno");
        QTest::addColumn<qint32>("carino");
        QTest::addColumn<QString>("name");
        QTest::newRow("summary of customer 1") << 6 << 1 << u"rapor6_1.pdf"_s;
        QTest::newRow("table for customer 0: not the same file") << 7 << 0 << u"rapor7_0.pdf"_s;
        QTest::newRow("bulk receivables") << 6 << 0 << u"rapor6_0.pdf"_s;
        QTest::newRow("large customer number") << 6 << 1234 << u"rapor6_1234.pdf"_s;
    }
    void reportFileNames()
    {
        QFETCH(int, raporno);
        QFETCH(qint32, carino);
        QFETCH(QString, name);
        QCOMPARE(reportFileName(raporno, carino), name);
    }

    // Each menu item asks its dates, fetches its report and opens the saved PDF.
    void reportsFromTheMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("twoDates");
        QTest::addColumn<QString>("file");
        // The focused customer (1), the record's customer (2) and customer 0 each give a different
        // file name. That shows which customer each menu item used. Only the sales table asks for
        // a second date.
        QTest::newRow("customer summary: the focused customer") << u"C1"_s << false << u"rapor6_1.pdf"_s;
        QTest::newRow("sales table: the login record's customer")
            << u"CariAlSatTablosuSatcl1"_s << true << u"rapor7_2.pdf"_s;
        QTest::newRow("bulk receivables: customer 0") << u"CariTopluAlacakVadeleri1"_s << false << u"rapor6_0.pdf"_s;
    }
    void reportsFromTheMenu()
    {
        QFETCH(QString, item);
        QFETCH(bool, twoDates);
        QFETCH(QString, file);
        // Differs from the focused customer, so the file name shows whether the record or the grid
        // was used.
        m_bilgim.CARINO = 2;
        QString secondLabel;
        bool secondShown = !twoDates;
        open([&](Tseccari &w) {
            search(w, u"çukurova"_s);
            // Set up before the trigger, because the date dialog opens modally inside it. The
            // first date is moved back 30 days before OK is pressed.
            ModalDriver<Ttarihsec> dates([&](Ttarihsec *d) {
                QCOMPARE(d->windowTitle(), u"Tarih Seç"_s);
                QCOMPARE(d->DateTimePicker1->date(), QDate::currentDate());
                secondLabel = d->Label2->text();
                secondShown = d->DateTimePicker2->isVisible();
                d->DateTimePicker1->setDate(QDate::currentDate().addDays(-30));
                d->Button1->click();
            });
            w.findChild<QAction *>(item)->trigger();
        });
        QCOMPARE(secondLabel, u"Tarih 2:"_s);
        QCOMPARE(secondShown, twoDates);
        const QString path = m_documents.filePath(file);
        // Exactly one file opened: the one just saved in the documents folder.
        QCOMPARE(m_opened, QStringList{path});
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QCOMPARE(messages(), QStringList());
    }

    // A report the server cannot make, or one that cannot be saved: the reason, no file opened.
    void reportFailures()
    {
        // The documents folder outlives each test, so a file left by reportsFromTheMenu is removed
        // before the folder takes its name.
        QFile::remove(m_documents.filePath(u"rapor6_1.pdf"_s));
        QVERIFY(QDir(m_documents.path()).mkdir(u"rapor6_1.pdf"_s));   // a folder where the file should go
        const auto folder = qScopeGuard([this] { QDir(m_documents.path()).rmdir(u"rapor6_1.pdf"_s); });
        // Two answers, one for each failure message.
        m_dialogs->answerNext(ButtonCode::Ok);
        m_dialogs->answerNext(ButtonCode::Ok);
        open([&](Tseccari &w) {
            const double today = std::floor(MemTable::daysFromDateTime(QDateTime::currentDateTime()));
            // Report 5 is one the server cannot make. Report 6 for customer 1 fails when saving,
            // because a folder holds its name.
            w.RaporAc(5, 1, QString(), today, today);
            w.RaporAc(6, 1, QString(), today, today);
        });
        QCOMPARE(m_opened, QStringList());
        const QStringList shown = messages();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.at(0).contains(u"rapor"_s, Qt::CaseInsensitive), qPrintable(shown.at(0)));
        QVERIFY2(shown.at(1).startsWith(u"Rapor kaydedilemedi"_s), qPrintable(shown.at(1)));
        QVERIFY(!QFile::exists(m_documents.filePath(u"rapor5_1.pdf"_s)));
    }

    // After login a salesperson chooses; the main window then acts for that customer.
    void loginPath_data()
    {
        QTest::addColumn<int>("who");
        QTest::newRow("type 1") << 0;
        QTest::newRow("type 2") << 1;
    }
    void loginPath()
    {
        QFETCH(int, who);
        // "type 1" connects as kSales1, "type 2" as kBoss.
        const TestLogin login = who == 0 ? kSales1 : kBoss;
        m_server->addLogin(login);
        CustomerChoice choice = CustomerChoice::Failed;
        // Made before the main window, because the selection opens modally while the window is
        // being set up.
        ModalDriver<Tseccari> driver([](Tseccari *w) {
            search(*w, u"ışık"_s);
            w->Button1->click();
        });
        const auto window = openMainWindow(salespersonRecord(login), [&](TForm1 &f) {
            f.bagc.setIdentity({login.computerId, login.user, login.password, {}});
            // CariSecimiAc runs in the setup callback, as it does after login.
            choice = f.CariSecimiAc(&f);
        });
        QCOMPARE(choice, CustomerChoice::Chosen);
        QCOMPARE(window->sbilgi.CARINO, 2);
        QVERIFY(window->musteritus->isVisibleTo(window.get()));
        QCOMPARE(window->cariadilbl->text(), u"Işık Yedek Parça"_s);
        // Customer 2 has one basket line.
        QCOMPARE(window->tabCaption(window->ssepet), u"1=Sepet"_s);   // customer 2's basket
    }

    // "Başka Cari Seç": whatever the window's outcome, the header, basket, stock list and search
    // box follow the login record.
    void mainWindowPath_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("another customer chosen") << true;
        QTest::newRow("closed: the old customer stays") << false;
    }
    void mainWindowPath()
    {
        QFETCH(bool, choose);
        m_server->addLogin(kSales1);
        TSonucBilgisi record = salespersonRecord(kSales1);
        // The window starts with customer 1 already chosen.
        record.CARINO = 1;
        record.CariAdi = u"ÇUKUROVA OTO"_s;
        const auto window = openMainWindow(record, [](TForm1 &f) {
            f.bagc.setIdentity({kSales1.computerId, kSales1.user, kSales1.password, {}});
        });
        TForm1 &form = *window;
        form.activateTab(form.ssepet);
        // Set to a stale count so the check below shows the selection resets it.
        form.setTabCaption(form.sstoklistesi, u"12=Stok Listesi"_s);
        ModalDriver<Tseccari> driver([choose](Tseccari *w) {
            search(*w, u"ışık"_s);
            if (choose)
                w->Button1->click();
        });
        // musteritus opens the selection modally, and the driver acts on it before the click
        // returns.
        form.musteritus->click();
        QVERIFY(driver.acted());
        QCOMPARE(form.sbilgi.CARINO, choose ? 2 : 1);
        QCOMPARE(form.cariadilbl->text(), choose ? u"Işık Yedek Parça"_s : u"ÇUKUROVA OTO"_s);
        // Customer 2 has one basket line, customer 1 none.
        QCOMPARE(form.basketTab->table().rowCount(), choose ? 1 : 0);
        // Whether or not a customer was chosen, the stock list caption resets to 0, the stock list
        // page is shown and the search box takes focus.
        QCOMPARE(form.tabCaption(form.sstoklistesi), u"0=Stok Listesi"_s);
        QCOMPARE(form.sPageControl1->currentWidget(), form.sstoklistesi);
        QCOMPARE(form.focusWidget(), form.araedit);
    }
};

QTEST_MAIN(CustomerSelectionTest)
#include "tst_customer_selection.moc"
