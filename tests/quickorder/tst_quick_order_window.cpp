// "Hızlı Sipariş" in the main window against the real in-process server: Ctrl+Q opens it, a paste
// or a file is previewed, an ambiguous code is resolved from its menu, and "Sepete Ekle" fills the
// basket; a refused request keeps every typed line.
#include "app/main_window.h"
#include "basket/basket_tab.h"
#include "demo_ordering.h"
#include "login/dialog_script.h"
#include "methods_all.h"
#include "quickorder/quick_order_window.h"
#include "support/fake_sources.h"
#include "support/main_window_fixture.h"
#include "support/test_server.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// The customer id shared by the seeded customer row and the login record's CARINO, so the basket
// the main window fills is this customer's.
constexpr qint32 kCustomer = 1001;

// Items 2 and 3 share the OEM number ORT-7.
void prepareData(QSqlDatabase &db)
{
    runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name) VALUES (1001, '120.01', 'Anadolu Oto')"));
    // FR-100 has 12 in stock and KY-300 only 4, so a request for 9 KY-300 is refused as "Stok
    // yetersiz". OE-1 is FR-100's OEM number, so a line typed as OE-1 resolves to FR-100. The list
    // prices give the preview totals: FR-100 at 100 times 2,5 is the 250 the CSV test expects.
    runQuery(db, QStringLiteral("INSERT INTO stock_items (id, code, name, brand, oem1, quantity, status, vat_rate,"
                                " list_price, search_text) VALUES"
                                " (1, 'FR-100', 'Fren Balatası Ön', 'Bosch', 'OE-1', 12, 1, 20, 100, 'a'),"
                                " (2, 'YF-200', 'Yağ Filtresi', 'Mann', 'ORT-7', 5, 1, 20, 50, 'b'),"
                                " (3, 'KY-300', 'V Kayışı', 'Gates', 'ORT-7', 4, 1, 20, 20, 'c')"));
    seedDemoOrdering(db);
}

// Builds a registry with every server method registered; TestServer takes it by value.
MethodRegistry allMethods()
{
    MethodRegistry r;
    registerAllMethods(r);
    return r;
}

// The main window's login record; CARINO is kCustomer, so basket requests go to the customer
// inserted in prepareData.
TSonucBilgisi record()
{
    TSonucBilgisi r;
    r.ADI = QStringLiteral("DEMO");
    r.CARINO = kCustomer;
    r.AKTIF = 1;
    r.Varmi = true;
    r.Version = 6;
    r.Disip = QStringLiteral("127.0.0.1");
    r.MusteriTipi = 0;
    return r;
}

// Reads one column's text top to bottom, looking the column up by name on each call, so tests can
// compare a whole column with one QStringList.
QStringList column(const MemTable &t, const char *name)
{
    QStringList out;
    const int col = t.columnIndex(QString::fromLatin1(name));
    for (qsizetype row = 0; row < t.rowCount(); ++row)
        out << t.text(row, col);
    return out;
}

// Converts literals with fromUtf8 so expected texts with Turkish letters such as "ü" compare equal
// to the window's QStrings.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

} // namespace

// Each test gets a fresh main window on one server that lives for the whole case, so rows a test
// changes directly in the database must be put back.
class QuickOrderWindowTest : public QObject {
    Q_OBJECT

    FakeSources m_sources;
    std::unique_ptr<TestServer> m_test;
    // Added to the server once; init sets it on every new main window's connection before the
    // window starts.
    wire::Identity m_login;
    std::unique_ptr<ClientTestEnvironment> m_environment;
    std::unique_ptr<DialogScript> m_dialogs;
    // Created in init and destroyed in cleanup, so no quick order window or basket tab carries
    // over between tests.
    std::unique_ptr<TForm1> m_form;

    // A database handle for the calling thread on the server's configuration, used to change or
    // count rows behind the client's back.
    QSqlDatabase db() { return openThreadDatabase(m_test->config()); }

    // The Ctrl+Q shortcut only reaches an active window, so the main window is shown and activated
    // first. A failed activation only warns; the shortcut click still follows. The reference
    // returned is the quickOrder member as it stands after the key press.
    QuickOrderWindow &openQuickOrder()
    {
        m_form->show();
        m_form->activateWindow();
        if (!QTest::qWaitForWindowActive(m_form.get()))
            qWarning("the main window did not become active");
        QTest::keyClick(m_form.get(), Qt::Key_Q, Qt::ControlModifier);
        return *m_form->quickOrder;
    }

    // Preview, add and import finish asynchronously, so checks after them poll isBusy for up to 10
    // seconds.
    static void waitIdle(QuickOrderWindow &w)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!w.isBusy(), 10000);
    }

private slots:
    // The server comes first, because the login is added to it and the client environment needs
    // its port.
    void initTestCase()
    {
        m_sources.serial = QStringLiteral("wd-1");
        m_test = std::make_unique<TestServer>(allMethods(), prepareData);
        m_login = m_test->addLogin({});
        m_environment = std::make_unique<ClientTestEnvironment>(m_sources, m_test->settings().Port);
        m_dialogs = std::make_unique<DialogScript>();
    }

    // Emptying basket_lines first keeps an earlier test's additions out of the new window's
    // basket. The identity is set in the callback before the window starts, and clearShown makes
    // shown().last() refer to this test's dialogs.
    void init()
    {
        QSqlDatabase database = db();
        runQuery(database, QStringLiteral("DELETE FROM basket_lines"));
        bool started = false;
        m_form = openMainWindow(record(), [this](TForm1 &f) { f.bagc.setIdentity(m_login); }, &started);
        QVERIFY(started);
        m_dialogs->clearShown();
    }

    void cleanup() { m_form.reset(); }

    void menuItemOpensTheWindow()
    {
        QAction *item = m_form->Genelmenu->actions().value(0);
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Hızlı Sipariş"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QuickOrderWindow &w = openQuickOrder();
        QTRY_VERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Hızlı Sipariş"));
    }

    // Trace of the pasted lines: the header is skipped, and "fr-100" matches FR-100 regardless of
    // case. ORT-7 matches items 2 and 3, so it gets no code and EKLE 0. XX-1 matches nothing, and
    // KY-300 asks 9 of 4 in stock. OE-1 resolves to FR-100. Only the first and last lines can be
    // added.
    void pasteThenPreviewThenAddFillsTheBasket()
    {
        QuickOrderWindow &w = openQuickOrder();
        w.linesEdit->setPlainText(QStringLiteral("Kod\tMiktar\nfr-100\t2\nORT-7\t1\nXX-1\t3\nKY-300\t9\nOE-1\t1"));
        QTest::mouseClick(w.previewButton, Qt::LeftButton);
        waitIdle(w);
        QCOMPARE(column(w.previewTable(), "BARKOD"), texts({"FR-100", "", "", "KY-300", "FR-100"}));
        QCOMPARE(column(w.previewTable(), "EKLE"), texts({"1", "0", "0", "0", "1"}));
        QCOMPARE(column(w.previewTable(), "UYARI"),
                 texts({"", "2 ürün eşleşti: seçiniz (Enter)", "Bilinmeyen kod", "Stok yetersiz", ""}));
        QVERIFY(w.addButton->isEnabled());

        // The ambiguous line: Enter opens its items (by name: V Kayışı, then Yağ Filtresi); the
        // second is picked with the keyboard.
        w.previewGrid->setCurrentTableRow(1);
        // Enter opens the item menu modally, so the key presses are queued on a zero timer. That
        // timer fires once the popup's own event loop runs, and it sends the presses to whichever
        // popup is then active.
        QTimer::singleShot(0, this, [] {
            QWidget *menu = QApplication::activePopupWidget();
            QVERIFY(menu);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(w.previewGrid->view(), Qt::Key_Return);
        // QTRY because the chosen item is written into the row only after the menu closes.
        QTRY_COMPARE(column(w.previewTable(), "BARKOD").value(1), QStringLiteral("YF-200"));
        QCOMPARE(column(w.previewTable(), "EKLE").value(1), QStringLiteral("1"));

        // Three lines go in: FR-100 2, YF-200 1 and FR-100 1 via OE-1. The two FR-100 lines merge
        // into one basket line of 3. XX-1 and KY-300 are the two left behind.
        QTest::mouseClick(w.addButton, Qt::LeftButton);
        waitIdle(w);
        QCOMPARE(m_dialogs->shown().last().text,
                 QStringLiteral("3 satır sepete eklendi. Eklenemeyen 2 satır listede kaldı."));
        // FR-100 twice: one basket line of 3.
        MemTable &basket = m_form->basketTab->table();
        QCOMPARE(basket.rowCount(), 2);
        QCOMPARE(column(basket, "BARKOD"), texts({"FR-100", "YF-200"}));
        QCOMPARE(column(basket, "MIKTAR"), texts({"3", "1"}));
        // A successful add switches the main window to the basket page.
        QCOMPARE(m_form->sPageControl1->currentWidget(), m_form->ssepet);
        // What was not added stays to be corrected, the header with it.
        QCOMPARE(w.linesEdit->toPlainText(), QStringLiteral("Kod\tMiktar\nXX-1\t3\nKY-300\t9"));
        // Add stays off for the leftover lines until they are previewed again.
        QVERIFY(!w.addButton->isEnabled());
    }

    void refusedRequestKeepsEverything()
    {
        QuickOrderWindow &w = openQuickOrder();
        const QString typed = QStringLiteral("FR-100 2\nKY-300 1");
        w.linesEdit->setPlainText(typed);
        w.preview();
        waitIdle(w);
        QCOMPARE(column(w.previewTable(), "EKLE"), texts({"1", "1"}));
        // The item goes out of the catalogue between the preview and the request.
        QSqlDatabase database = db();
        // Id 3 is KY-300.
        runQuery(database, QStringLiteral("DELETE FROM stock_items WHERE id = 3"));
        w.addToBasket();
        waitIdle(w);
        QCOMPARE(m_dialogs->shown().last().text,
                 QStringLiteral("2. satır: Stok kartı bulunamadı. Hiçbir satır sepete eklenmedi."));
        QCOMPARE(w.linesEdit->toPlainText(), typed);
        QCOMPARE(w.previewTable().rowCount(), 2);
        // Counting in the database rather than in the basket tab shows that the server stored
        // nothing, not merely that the client showed nothing.
        QSqlQuery count = runQuery(database, QStringLiteral("SELECT COUNT(*) FROM basket_lines"));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 0);
        // Puts KY-300 back, since the server is shared across tests and the ORT-7 ambiguity
        // depends on it. The brand column is left out of this insert.
        runQuery(database, QStringLiteral("INSERT INTO stock_items (id, code, name, oem1, quantity, status, vat_rate,"
                                      " list_price, search_text) VALUES (3, 'KY-300', 'V Kayışı', 'ORT-7', 4, 1, 20, 20, 'c')"));
    }

    // Import turns the semicolon-separated, CRLF-ended file into tab-separated lines and keeps the
    // decimal comma. It also previews by itself: TUTAR 250 is 2,5 times FR-100's list price of
    // 100.
    void importsACsvFileIntoThePasteBox()
    {
        QTemporaryDir dir;
        // The file lives in a temporary folder that is removed when the test returns.
        QFile file(dir.filePath(QStringLiteral("siparis.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Stok Kodu;Miktar\r\nFR-100;2,5\r\n");
        file.close();
        QuickOrderWindow &w = openQuickOrder();
        // The script answers the next file dialog with this path, so no real dialog opens.
        m_dialogs->answerNextFile(file.fileName());
        QTest::mouseClick(w.importButton, Qt::LeftButton);
        waitIdle(w);
        QCOMPARE(w.linesEdit->toPlainText(), QStringLiteral("Stok Kodu\tMiktar\nFR-100\t2,5"));
        QCOMPARE(column(w.previewTable(), "TUTAR"), texts({"250"}));
        // An edit makes the preview stale: nothing can be added until it is previewed again.
        w.linesEdit->appendPlainText(QStringLiteral("YF-200 1"));
        QVERIFY(!w.addButton->isEnabled());
        QCOMPARE(w.previewTable().rowCount(), 0);
    }
};

QTEST_MAIN(QuickOrderWindowTest)
#include "tst_quick_order_window.moc"
