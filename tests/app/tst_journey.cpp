// The ordering journey end to end against the reference server with its demo data: search the
// stock list, add two items, change one line, delete the other, send the order; the basket is
// emptied and the order is stored.
#include "app/main_window.h"
#include "basket/add_to_basket_dialog.h"
#include "basket/basket_tab.h"
#include "basket/choice_group.h"
#include "basket/order_submission.h"
#include "catalogue/stock_list.h"
#include "demo_seed.h"
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "methods_all.h"
#include "server/server_methods.h"
#include "support/fake_sources.h"
#include "support/main_window_fixture.h"
#include "support/modal_driver.h"
#include "support/test_server.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

// Answers the next add-to-basket dialog with `quantity` pieces and "Sipariş ekle".
std::unique_ptr<ModalDriver<Tstokayarinti>> answerNextLineDialog(int quantity)
{
    // The driver acts on the next such dialog that opens; callers check acted() afterwards to
    // confirm that one really appeared.
    return std::make_unique<ModalDriver<Tstokayarinti>>([quantity](Tstokayarinti *dialog) {
        dialog->adet->setValue(quantity);
        dialog->ParcaliTus1->click();
    });
}

// Scans for the first row whose integer in the named column equals value; returns -1 when no row
// matches.
qsizetype rowOf(const MemTable &t, const char *column, qint64 value)
{
    const int col = t.columnIndex(QString::fromLatin1(column));
    for (qsizetype row = 0; row < t.rowCount(); ++row)
        if (t.intValue(row, col) == value)
            return row;
    return -1;
}

// Reads a numeric cell by column name.
double cell(const MemTable &t, qsizetype row, const char *column)
{
    return t.doubleValue(row, t.columnIndex(QString::fromLatin1(column)));
}

} // namespace

class JourneyTest : public QObject {
    Q_OBJECT

private:
    // Stands in for the machine's sources; initTestCase sets its serial before the environment is
    // built from it.
    FakeSources m_sources;
    // A server run for this test with every method registered and the demo data seeded.
    std::unique_ptr<TestServer> m_server;
    // Scripted answers for message dialogs that also records each dialog shown.
    std::unique_ptr<DialogScript> m_dialogs;
    // Points the client side at the test server's port.
    std::unique_ptr<ClientTestEnvironment> m_environment;

    // The login record the server gives the demo workstation, as the login window would take it.
    TSonucBilgisi demoLogin()
    {
        // A separate connection with the test server's settings, closed before returning.
        RemoteConnection connection;
        connection.settings() = m_server->settings();
        TSonucBilgisi record;
        // If the connection fails, the record stays default and the CARINO check in the test
        // fails.
        if (!connection.open())
            return record;
        TServerMethods1Client proxy(connection);
        if (const TSonucBilgisi *found = proxy.BuyukGetir(QString(demo::kComputerId)))
            record.Kopyala(*found);
        connection.close();
        record.Disip = QStringLiteral("127.0.0.1");
        return record;
    }

    void activate(DataGrid &grid, qsizetype tableRow)
    {
        // The row is made current before rowActivated is emitted, so handlers that read the
        // current row see the same one.
        grid.setCurrentTableRow(tableRow);
        emit grid.rowActivated(tableRow);
    }

private slots:
    void initTestCase()
    {
        m_sources.serial = QStringLiteral("journey-1");
        MethodRegistry registry;
        registerAllMethods(registry);
        // seedDemo fills the server's database with the demo data the journey relies on.
        m_server = std::make_unique<TestServer>(std::move(registry), [](QSqlDatabase &db) { seedDemo(db); });
        m_environment = std::make_unique<ClientTestEnvironment>(m_sources, m_server->settings().Port);
        m_dialogs = std::make_unique<DialogScript>();
    }

    // Resets dialogs and environment in the reverse of their creation order; the server goes with
    // the test object.
    void cleanupTestCase()
    {
        m_dialogs.reset();
        m_environment.reset();
    }

    void searchAddChangeDeleteSend()
    {
        const TSonucBilgisi login = demoLogin();
        // 1001 is the demo customer; the stored-order and basket queries at the end check the same
        // number.
        QCOMPARE(login.CARINO, 1001);
        bool started = false;
        const auto window = openMainWindow(
            login, [](TForm1 &f) { f.bagc.setIdentity({f.sbilgi.BILGISAYARID, f.sbilgi.ADI, f.sbilgi.SIFRE}); },
            &started);
        QVERIFY(started);
        TForm1 &form = *window;
        QStringList confirmed;
        // Replaced by a confirmation that records the summary and always accepts, so sending needs
        // no user answer.
        form.basketTab->order().setConfirmation([&confirmed](const QString &summary) {
            confirmed << summary;
            return true;
        });

        // Search.
        QSignalSpy searched(form.stockList.get(), &StockListScreen::searchFinished);
        // The search finishes asynchronously, so searchFinished is awaited for up to 10 seconds.
        form.araedit->setText(QStringLiteral("FREN"));
        form.stockList->Ara();
        QVERIFY(searched.wait(10000));
        const MemTable &stok = form.stockList->table();
        QVERIFY2(stok.rowCount() >= 2, "the demo search finds at least two items");
        // Two items with enough pieces available for the quantities below.
        QList<qsizetype> chosen;
        // Takes the first two rows with KALAN of at least 3, which is enough for the later change
        // to 3 pieces.
        for (qsizetype row = 0; row < stok.rowCount() && chosen.size() < 2; ++row)
            if (cell(stok, row, "KALAN") >= 3)
                chosen << row;
        QCOMPARE(chosen.size(), 2);
        const qint64 first = stok.intValue(chosen[0], stok.columnIndex(u"STOK_STOKNO"));
        const qint64 second = stok.intValue(chosen[1], stok.columnIndex(u"STOK_STOKNO"));

        // Add both from the stock list.
        DataGrid &stockGrid = *form.stockList->cxGrid1DBTableView1;
        // Activating a stock row opens the add-to-basket dialog, which the driver answers: 2
        // pieces of the first item and 1 of the second.
        for (const auto &[row, quantity] : {std::pair{chosen[0], 2}, std::pair{chosen[1], 1}}) {
            const auto answer = answerNextLineDialog(quantity);
            activate(stockGrid, row);
            QVERIFY(answer->acted());
        }
        const MemTable &sepet = form.basketTab->table();
        QCOMPARE(sepet.rowCount(), 2);
        QCOMPARE(cell(sepet, rowOf(sepet, "STOKNO", first), "MIKTAR"), 2.0);
        // The basket tab's caption puts the line count before "=Sepet".
        QCOMPARE(form.tabCaption(form.ssepet), QStringLiteral("2=Sepet"));

        // The basket tab: change the first line to 3 pieces, delete the second.
        form.sPageControl1->setCurrentWidget(form.ssepet);
        BasketTab &tab = *form.basketTab;
        DataGrid &basketGrid = *tab.cxGridDBTableView1;
        // Activating an existing basket line opens the same dialog; the quantity 3 replaces the
        // old one, so the row count stays 2.
        const auto answer = answerNextLineDialog(3);
        activate(basketGrid, rowOf(sepet, "STOKNO", first));
        QVERIFY(answer->acted());
        QCOMPARE(sepet.rowCount(), 2);
        QCOMPARE(cell(sepet, rowOf(sepet, "STOKNO", first), "MIKTAR"), 3.0);

        basketGrid.setCurrentTableRow(rowOf(sepet, "STOKNO", second));
        // Deleting asks for confirmation, so a Yes is queued before the click.
        m_dialogs->answerNext(ButtonCode::Yes);
        tab.SatrSil1Click();
        QCOMPARE(sepet.rowCount(), 1);
        QCOMPARE(sepet.intValue(0, sepet.columnIndex(u"STOKNO")), first);
        // Read after the delete, so this is the remaining line's amount; the end of the test
        // checks that it is positive.
        const double netTutar = cell(sepet, 0, "NETTUTAR");

        // Send with the first cargo type and its first company.
        OrderSubmission &order = tab.order();
        QVERIFY(order.teslimbox->itemIndex() >= 0);
        QVERIFY(order.boxkargo->count() > 0);
        // Choosing a cargo type fills kargocombo, which must then offer at least one company.
        order.boxkargo->button(0)->click();
        QVERIFY(order.kargocombo->count() > 0);
        order.aciklamagir->setPlainText(QStringLiteral("Yolculuk testi"));
        const QString total = tab.geneltoplaml->text();
        // Cleared so that the only dialog counted is the one the send itself shows.
        m_dialogs->clearShown();
        order.Button1->click();
        QCOMPARE(confirmed.size(), 1);
        // The summary must carry the same total string the basket tab displays.
        QVERIFY(confirmed.first().contains(QStringLiteral("Tutar    : ") + total));
        QCOMPARE(m_dialogs->shown().size(), 1);
        QCOMPARE(m_dialogs->shown().first().text, QStringLiteral("Siparişiniz Gönderildi !"));
        QCOMPARE(sepet.rowCount(), 0);
        QCOMPARE(form.tabCaption(form.ssepet), QStringLiteral("0=Sepet"));
        QVERIFY(order.aciklamagir->toPlainText().isEmpty());

        // What the server stored.
        QSqlDatabase db = openThreadDatabase(m_server->config());
        // Joins the newest order to its lines; the fifth column counts that order's lines, which
        // must be 1 after the delete.
        QSqlQuery stored = runQuery(db, QStringLiteral("SELECT o.message, o.customer_id, l.stock_id, l.quantity,"
                                                       " (SELECT COUNT(*) FROM order_lines WHERE order_id = o.id)"
                                                       " FROM orders o JOIN order_lines l ON l.order_id = o.id"
                                                       " WHERE o.id = (SELECT MAX(id) FROM orders)"));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), QStringLiteral("Yolculuk testi"));
        QCOMPARE(stored.value(1).toInt(), 1001);
        QCOMPARE(stored.value(2).toLongLong(), first);
        QCOMPARE(stored.value(3).toDouble(), 3.0);
        QCOMPARE(stored.value(4).toInt(), 1);
        // Only one joined row exists, matching the single line.
        QVERIFY(!stored.next());
        // Sending must also have emptied the customer's basket on the server side.
        QSqlQuery left = runQuery(db, QStringLiteral("SELECT COUNT(*) FROM basket_lines WHERE customer_id = 1001"));
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toInt(), 0);
        QVERIFY(netTutar > 0);
    }
};

QTEST_MAIN(JourneyTest)
#include "tst_journey.moc"
