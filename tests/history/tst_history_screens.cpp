// The account-history windows in the main window against the real in-process server: an order
// sent through the basket is followed through its detail, its balances (delivered in part by the
// back office, changed, deleted), the statement with its invoice and collection, and the lines of
// all items.
#include "app/main_window.h"
#include "demo_ordering.h"
#include "history/all_orders_window.h"
#include "history/balance_change_dialog.h"
#include "history/balances_tab.h"
#include "history/balances_window.h"
#include "history/collection_window.h"
#include "history/invoice_window.h"
#include "history/order_detail_window.h"
#include "history/order_footer_panel.h"
#include "history/previous_orders.h"
#include "history/statement_tab.h"
#include "history_backoffice.h"
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "methods_all.h"
#include "server/server_methods.h"
#include "support/fake_sources.h"
#include "support/main_window_fixture.h"
#include "support/modal_driver.h"
#include "support/test_server.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// This is the customer id that prepareData inserts, and it is also the account in every login
// record.
constexpr qint32 kCustomer = 1001;

// Seeds the server database with the customer and two stock items: item 1 at a list price of 100
// with 20 % VAT, and item 2 at 50 with 10 %. It then adds the demo ordering data.
void prepareData(QSqlDatabase &db)
{
    runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name) VALUES (1001, '120.01', 'Anadolu Oto')"));
    runQuery(db, QStringLiteral("INSERT INTO stock_items (id, code, name, brand, quantity, status, vat_rate,"
                                " list_price, search_text) VALUES"
                                " (1, 'FR-100', 'Fren Balatası Ön', 'Bosch', 12, 1, 20, 100, 'fren'),"
                                " (2, 'YF-200', 'Yağ Filtresi', 'Mann', 0, 3, 10, 50, 'yag')"));
    seedDemoOrdering(db);
}

// Registers every server method, so that any call the windows make can be served.
MethodRegistry allMethods()
{
    MethodRegistry r;
    registerAllMethods(r);
    return r;
}

// Builds the login record of user DEMO on the customer's account; tests vary only the user type,
// and the server reads the type from its own users table.
TSonucBilgisi record(int musteriTipi)
{
    TSonucBilgisi r;
    r.ADI = QStringLiteral("DEMO");
    r.SIFRE = QStringLiteral("DEMO123");
    r.CARINO = kCustomer;
    r.AKTIF = 1;
    r.Varmi = true;
    r.Version = 6;
    r.Disip = QStringLiteral("127.0.0.1");
    r.MusteriTipi = musteriTipi;
    return r;
}

double cell(const MemTable &t, qsizetype row, const char *column)
{
    return t.doubleValue(row, t.columnIndex(QString::fromLatin1(column)));
}

QString text(const MemTable &t, qsizetype row, const char *column)
{
    return t.text(row, t.columnIndex(QString::fromLatin1(column)));
}

// Collects the text of each dialog the script has recorded since it was last cleared, in the order
// they appeared.
QStringList messages(const DialogScript &script)
{
    QStringList texts;
    for (const ShownDialog &d : script.shown())
        texts << d.text;
    return texts;
}

} // namespace

class HistoryScreensTest : public QObject {
    Q_OBJECT

private:
    FakeSources m_sources;
    std::unique_ptr<TestServer> m_test;
    wire::Identity m_login;
    std::unique_ptr<ClientTestEnvironment> m_environment;
    std::unique_ptr<DialogScript> m_dialogs;
    std::unique_ptr<TForm1> m_form;
    // The order and its line ids are filled once by placeOrder and then shared by every test.
    qint32 m_order = 0;
    QList<qint32> m_lines;

    void openWindow(int musteriTipi = 0)
    {
        bool started = false;
        // The main window's connection uses the identity registered with the test server.
        m_form = openMainWindow(record(musteriTipi), [this](TForm1 &f) { f.bagc.setIdentity(m_login); }, &started);
        QVERIFY(started);
        // Dropping the messages shown at startup means each test's checks see only its own
        // dialogs.
        m_dialogs->clearShown();
    }

    void showTab(QWidget *sheet, QObject *screen, const char *finished)
    {
        // Switching to the stock list first makes the switch to the sheet a real change, so the
        // screen loads again. The spy is created before that switch, so it catches only this
        // load's finish signal.
        m_form->sPageControl1->setCurrentWidget(m_form->sstoklistesi);
        QSignalSpy done(screen, finished);
        m_form->sPageControl1->setCurrentWidget(sheet);
        QVERIFY(done.wait(10000));
    }

    // One order of two lines sent through the basket by dealer staff (only they may give a line its
    // own discount): 2 x 100 at 10 % off (20 % VAT), 1 x 50 (10 %).
    void placeOrder()
    {
        const auto connection = m_test->connectAs(
            {QStringLiteral("PC-MERKEZ"), QStringLiteral("MERKEZ"), QStringLiteral("MRK123"), 2, 0});
        TServerMethods1Client proxy(*connection);
        auto login = [] { return copyOfRecord(record(0)); };
        // The first line is 2 × 100 = 200 less 10 %, which is 180 with 36 VAT; the second is 50
        // with 5 VAT. That gives a net of 230, VAT of 41 and 271 in all, the figures the detail
        // test expects.
        proxy.SepetEkle(login(), kCustomer, 1, {}, {}, 2, 20, 100, 10, 0, 0);
        proxy.SepetEkle(login(), kCustomer, 2, {}, {}, 1, 10, 50, 0, 0, 0);
        QVERIFY(proxy.SiparisKaydet(login(), kCustomer, 2, 1, QStringLiteral("Acil lütfen"), 0, 1, QUuid::createUuid().toString()));
        QSqlDatabase db = openThreadDatabase(m_test->config());
        // Only one order exists, so the loop leaves m_order at its id. The line ids follow line id
        // order, making the first entry the brake pad line and the second the filter line.
        QSqlQuery q = runQuery(db, QStringLiteral("SELECT o.id, l.id FROM orders o JOIN order_lines l"
                                                  " ON l.order_id = o.id ORDER BY l.id"));
        m_lines.clear();
        while (q.next()) {
            m_order = q.value(0).toInt();
            m_lines << q.value(1).toInt();
        }
    }

    // Each call opens a database handle for the calling thread, using the server's config.
    QSqlDatabase db() { return openThreadDatabase(m_test->config()); }

private slots:
    void initTestCase()
    {
        m_sources.serial = QStringLiteral("wd-1");
        m_test = std::make_unique<TestServer>(allMethods(), prepareData);
        m_login = m_test->addLogin({});
        m_environment = std::make_unique<ClientTestEnvironment>(m_sources, m_test->settings().Port);
        m_dialogs = std::make_unique<DialogScript>();
        // The order is placed once. QtTest runs the slots in declaration order, so each later test
        // builds on the back-office changes made by the earlier ones.
        placeOrder();
    }

    void cleanup() { m_form.reset(); }

    void sentOrderOpensWithItsDetailAndTotals()
    {
        openWindow();
        PreviousOrdersScreen &orders = *m_form->previousOrders;
        showTab(m_form->sonceki, &orders, SIGNAL(loadFinished()));
        QCOMPARE(orders.table().rowCount(), 1);
        QCOMPARE(cell(orders.table(), 0, "TUTAR"), 271.0);
        // A customer user, type 0, does not see the seller's note column.
        QVERIFY(!orders.cxGridDBTableView2->isColumnShown(orders.cxGridDBTableView2->columnIndex(u"SATICINOTU")));

        QString total, tax, state, mine;
        int rows = -1;
        // The values are copied out inside the callback, because the detail window is only
        // reachable there; the checks run after acted() confirms that the callback ran.
        ModalDriver<Tayrinti_siparis> driver([&](Tayrinti_siparis *w) {
            total = w->panel->geneltoplaml->text();
            tax = w->panel->vergil->text();
            state = w->panel->_sipdurun->text();
            mine = w->panel->_sizin->toPlainText();
            rows = int(w->sepet.rowCount());
        });
        orders.cxGridDBTableView2->setCurrentTableRow(0);
        orders.S1->trigger();
        QVERIFY(driver.acted());
        QCOMPARE(rows, 2);
        QCOMPARE(tax, QStringLiteral("41.00"));
        QCOMPARE(total, QStringLiteral("271.00"));
        QCOMPARE(state, QStringLiteral("Alındı"));
        QCOMPARE(mine, QStringLiteral("Acil lütfen"));
    }

    void detailShowsTheSellerNoteByUserType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("noteShown");
        QTest::newRow("customer") << 0 << false;
        QTest::newRow("type 3") << 3 << false;
        QTest::newRow("dealer staff") << 2 << true;
    }

    void detailShowsTheSellerNoteByUserType()
    {
        QFETCH(int, type);
        QFETCH(bool, noteShown);
        QSqlDatabase database = db();
        backoffice::setOrderNote(database, m_order, false, QStringLiteral("Yarın sevk"));
        // Going by the expected text, the note stored with false is shown to everyone, while the
        // one stored with true is added under the "Satıcı Notu" heading for dealer staff only.
        backoffice::setOrderNote(database, m_order, true, QStringLiteral("Öncelikli"));
        // The server knows the user's type from its own records, not from the client's.
        runQuery(database, QStringLiteral("UPDATE users SET user_type = ? WHERE login_name = 'DEMO'"), {type});
        openWindow(type);
        QString bizim;
        ModalDriver<Tayrinti_siparis> driver([&](Tayrinti_siparis *w) { bizim = w->panel->_bizim->toPlainText(); });
        openOrderDetail(m_form->session, m_form.get(), m_order);
        QVERIFY(driver.acted());
        // The user type goes back to 0 so that later tests log in as a customer again.
        runQuery(database, QStringLiteral("UPDATE users SET user_type = 0 WHERE login_name = 'DEMO'"));
        // The server withholds the note from customer users; a salesperson's window shows it.
        QCOMPARE(bizim, noteShown ? QStringLiteral("Yarın sevk\n----------------------\nSatıcı Notu:\nÖncelikli")
                                  : QStringLiteral("Yarın sevk"));
    }

    void balancesFollowDeliveryChangeAndDeletion()
    {
        QSqlDatabase database = db();
        // One of the two brake pads is delivered, so the first row shows 1 in both KALAN and
        // TESLIMEDILEN.
        backoffice::deliverLine(database, m_lines.at(0), 1);
        openWindow();
        bool acted = false;
        ModalDriver<Tbakiyesiparisler> driver([&](Tbakiyesiparisler *w) {
            const MemTable &t = w->bakiyesepet;
            QCOMPARE(t.rowCount(), 2);
            QCOMPARE(cell(t, 0, "KALAN"), 1.0);
            QCOMPARE(cell(t, 0, "TESLIMEDILEN"), 1.0);
            QCOMPARE(w->panel->_sipdurun->text(), QStringLiteral("Alındı"));
            // F1 stays hidden in this standalone window; the embedded balances tab shows it.
            QVERIFY(!w->F1->isVisible());
            w->cxGridDBTableView1->setCurrentTableRow(0);

            // "Hayır" to the change: nothing is sent.
            m_dialogs->answerNext(ButtonCode::No);
            // B2Click asks for confirmation first, and answerNext scripts the reply to that next
            // question.
            w->B2Click();
            QCOMPARE(cell(t, 0, "KALAN"), 1.0);

            m_dialogs->answerNext(ButtonCode::Yes);
            QString eski;
            bool elimizdeShown = true;
            // This driver is nested: the change dialog opens as a modal over the balances window,
            // which is already modal itself.
            ModalDriver<Tbakiyedegistir> change([&](Tbakiyedegistir *d) {
                eski = d->eskibakiye->text();
                elimizdeShown = d->elimizde->isVisible();
                d->adet->setValue(4);
                // Return accepts the dialog with the new quantity of 4, and the list then shows 4
                // remaining.
                QTest::keyClick(d->adet, Qt::Key_Return);
            });
            w->B2Click();
            QVERIFY(change.acted());
            QCOMPARE(eski, QStringLiteral("1"));
            QVERIFY(!elimizdeShown);
            QCOMPARE(cell(w->bakiyesepet, 0, "KALAN"), 4.0);
            QVERIFY(messages(*m_dialogs).contains(QStringLiteral("Bakiye Değiştirildi !")));

            // Deletion asks with "Hayır" preselected; "Evet" closes the balance and the list follows.
            m_dialogs->clearShown();
            m_dialogs->answerNext(ButtonCode::Yes);
            w->cxGridDBTableView1->setCurrentTableRow(0);
            w->B1Click();
            // After clearShown, the first recorded dialog is the deletion question, whose default
            // button is No.
            QCOMPARE(m_dialogs->shown().first().defaultButton, QMessageBox::No);
            QCOMPARE(w->bakiyesepet.rowCount(), 1);
            // Closing the brake pad balance leaves only the filter line.
            QCOMPARE(text(w->bakiyesepet, 0, "BARKOD"), QStringLiteral("YF-200"));
            acted = true;
        });
        m_form->previousOrders->SipariBakiyeleriniz1->trigger();
        QVERIFY(driver.acted());
        QVERIFY(acted);
    }

    void statementOpensItsInvoiceAndCollection()
    {
        QSqlDatabase database = db();
        // The filter is now delivered too, followed by an invoice for the order and a collection
        // of 100.
        backoffice::deliverLine(database, m_lines.at(1), 1);
        backoffice::postInvoice(database, m_order, 30);
        backoffice::postCollection(database, kCustomer, false, 100, QStringLiteral("Çek"), 60);
        openWindow();
        StatementScreen &statement = *m_form->statement;
        showTab(m_form->sccariekstre, &statement, SIGNAL(loadFinished()));
        const MemTable &t = statement.table();
        QCOMPARE(t.rowCount(), 2);
        // Invoiced: the delivered brake pad (1 x 90 + 20 %) and the filter (50 + 10 %).
        QCOMPARE(cell(t, 0, "BORC"), 163.0);
        QCOMPARE(text(t, 0, "D"), QStringLiteral("B"));
        // 163 invoiced less 100 collected leaves 63, which is also the balance footer, still
        // marked "B".
        QCOMPARE(cell(t, 1, "BAKIYE"), 63.0);
        const DataGrid &grid = *statement.cxGridDBTableView4;
        QCOMPARE(grid.model()->footerText(grid.columnIndex(u"BAKIYE")), QStringLiteral("63.00"));
        QCOMPARE(grid.model()->footerText(grid.columnIndex(u"D")), QStringLiteral("B"));

        QString invoiceTotal, invoiceNo;
        ModalDriver<Tayrinti_fatura> invoice([&](Tayrinti_fatura *w) {
            invoiceTotal = w->geneltoplaml->text();
            invoiceNo = w->_evrakno->text();
        });
        statement.cxGridDBTableView4->setCurrentTableRow(0);
        // H1 opens the window that matches the current row's document: the invoice window on row 0
        // and the collection window on row 1.
        statement.H1->trigger();
        QVERIFY(invoice.acted());
        QCOMPARE(invoiceTotal, QStringLiteral("163.00"));
        QCOMPARE(invoiceNo, text(t, 0, "EVRAK"));

        int collectionRows = -1;
        ModalDriver<Tayrinti_tahsilat> collection([&](Tayrinti_tahsilat *w) { collectionRows = int(w->TAH.rowCount()); });
        statement.cxGridDBTableView4->setCurrentTableRow(1);
        statement.H1->trigger();
        QVERIFY(collection.acted());
        QCOMPARE(collectionRows, 1);

        // A load that cannot connect says so once and keeps what the list had.
        m_dialogs->clearShown();
        const quint16 port = m_form->bagc.settings().Port;
        // Port 1 makes the load fail to connect; the real port is restored straight after, so
        // later tests can connect.
        m_form->bagc.settings().Port = 1;
        showTab(m_form->sccariekstre, &statement, SIGNAL(loadFinished()));
        m_form->bagc.settings().Port = port;
        QCOMPARE(messages(*m_dialogs), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
        // The failed load leaves both rows and their balances as they were.
        QCOMPARE(statement.table().rowCount(), 2);
        QCOMPARE(cell(statement.table(), 1, "BAKIYE"), 63.0);
    }

    void allOrdersAndTheBalancesTab()
    {
        // User type 2 is the one for which the all-orders window shows ELDEKI.
        openWindow(2);
        int rows = -1;
        bool eldekiShown = false;
        ModalDriver<Ttumsiparisler> driver([&](Ttumsiparisler *w) {
            rows = int(w->bakiyesepet.rowCount());
            eldekiShown = w->cxGridDBTableView1->isColumnShown(w->cxGridDBTableView1->columnIndex(u"ELDEKI"));
        });
        m_form->previousOrders->T1->trigger();
        QVERIFY(driver.acted());
        QCOMPARE(rows, 2);
        QVERIFY(eldekiShown);

        BalancesTab &tab = *m_form->balancesTab;
        // The embedded balances window exists only while its tab is current: switching to the tab
        // creates it, and leaving the tab removes it.
        QVERIFY(!tab.benimbakiyesiparisler());
        m_form->sPageControl1->setCurrentWidget(m_form->sTabbakiyeler);
        Tbakiyesiparisler *embedded = tab.benimbakiyesiparisler();
        QVERIFY(embedded);
        QVERIFY(embedded->F1->isVisible());
        QVERIFY(embedded->cxGridDBTableView1->isColumnShown(embedded->cxGridDBTableView1->columnIndex(u"ALINANSIPARIS")));
        // Every line is delivered or closed by now.
        QVERIFY(embedded->bakiyesepet.isOpen());
        // The brake pad balance was closed by deletion and the filter was delivered, so no open
        // balance remains.
        QCOMPARE(embedded->bakiyesepet.rowCount(), 0);
        m_form->sPageControl1->setCurrentWidget(m_form->sstoklistesi);
        QVERIFY(!tab.benimbakiyesiparisler());
    }

    // "Tekrar Sipariş Ver": the order's lines go back into the basket at today's catalogue prices; an
    // item no longer sold is named in the one message and the rest are still added. (Last: it
    // removes an item.)
    void reorderPutsTheLinesBackIntoTheBasket()
    {
        QSqlDatabase db = openThreadDatabase(m_test->config());
        // Reads the basket straight from the server's table, listing each line as stock id x
        // quantity @ unit price, sorted by stock id.
        const auto basket = [&db] {
            QStringList lines;
            QSqlQuery q = runQuery(db, QStringLiteral("SELECT stock_id, quantity, unit_price FROM basket_lines"
                                                      " WHERE customer_id = ? ORDER BY stock_id"), {kCustomer});
            while (q.next())
                lines << QStringLiteral("%1x%2@%3").arg(q.value(0).toInt()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
            return lines;
        };
        runQuery(db, QStringLiteral("DELETE FROM basket_lines"));
        // Raising item 1's list price shows that reordering uses today's price of 110, not the 100
        // the order was placed at.
        runQuery(db, QStringLiteral("UPDATE stock_items SET list_price = 110 WHERE id = 1"));   // today's price
        openWindow();
        PreviousOrdersScreen &orders = *m_form->previousOrders;
        showTab(m_form->sonceki, &orders, SIGNAL(loadFinished()));
        orders.cxGridDBTableView2->setCurrentTableRow(0);
        m_dialogs->clearShown();
        m_dialogs->answerNext(ButtonCode::Ok);
        orders.TekrarSiparis1->trigger();
        QCOMPARE(basket(), (QStringList{QStringLiteral("1x2@110"), QStringLiteral("2x1@50")}));
        QCOMPARE(m_dialogs->shown().last().text, QStringLiteral("Siparişin 2 satırı sepete eklendi."));
        // The tab caption, which carries the basket's line count, is updated after the trigger
        // returns, so the check retries until it matches.
        QTRY_COMPARE(m_form->tabCaption(m_form->ssepet), QStringLiteral("2=Sepet"));

        // From the order's detail: the focused line only.
        runQuery(db, QStringLiteral("DELETE FROM basket_lines"));
        m_dialogs->answerNext(ButtonCode::Ok);
        ModalDriver<Tayrinti_siparis> detail([](Tayrinti_siparis *w) {
            // Row 1 of the detail is the filter line, so only that line goes back into the basket.
            w->cxGridDBTableView1->setCurrentTableRow(1);
            w->TekrarSiparis2->trigger();
        });
        orders.S1->trigger();
        QVERIFY(detail.acted());
        QCOMPARE(basket(), QStringList{QStringLiteral("2x1@50")});
        QTRY_COMPARE(m_form->tabCaption(m_form->ssepet), QStringLiteral("1=Sepet"));

        runQuery(db, QStringLiteral("DELETE FROM basket_lines"));
        // Foreign-key enforcement is turned off on this connection before the stock item is
        // deleted.
        runQuery(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
        runQuery(db, QStringLiteral("DELETE FROM stock_items WHERE id = 2"));
        m_dialogs->answerNext(ButtonCode::Ok);
        orders.TekrarSiparis1->trigger();
        QCOMPARE(basket(), QStringList{QStringLiteral("1x2@110")});
        // The warning names YF-200, and the brake pad line is still added.
        QCOMPARE(m_dialogs->shown().last().kind, MessageKind::Warning);
        QVERIFY2(m_dialogs->shown().last().text.startsWith(QStringLiteral("Şu satırlar sepete eklenemedi:\nYF-200 - ")),
                 qPrintable(m_dialogs->shown().last().text));
    }
};

QTEST_MAIN(HistoryScreensTest)
#include "tst_history_screens.moc"
