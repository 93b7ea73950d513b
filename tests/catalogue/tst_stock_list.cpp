// The stock search and the new-item and campaign tabs of the main window against the reference
// server in-process, with scripted Pelvander / YenilerVer / KampanyaliVer.
#include "app/main_window.h"
#include "basket/add_to_basket_dialog.h"
#include "catalogue/item_lists.h"
#include "catalogue/stock_list.h"
#include "catalogue/stock_rows.h"
#include "login/dialog_script.h"
#include "methods_core.h"
#include "server/remote_error.h"
#include "support/fake_sources.h"
#include "support/main_window_fixture.h"
#include "support/modal_driver.h"
#include "support/test_server.h"
#include "support/typing.h"
#include "ui/busy_indicator.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"

#include <QFrame>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

namespace {

// What the scripted methods answer, and what they were asked.
struct Script {
    // Guards every field below, because the scripted methods may run off the test thread while the
    // test resets or reads them.
    QMutex mutex;
    int rows = 0;
    bool fail = false;
    QStringList searched;                  // Pelvander's kod, as received
    QList<QPair<qint32, qint32>> listCalls;  // YenilerVer / KampanyaliVer arguments (carino, satici)
    // Starts with 1000 permits. YenilerVer takes one and returns it at once, so it passes freely
    // until a test acquires all 1000.
    QSemaphore gate{1000};                 // the lists wait here; a test empties it to hold them
};

// Core methods plus scripted answers for the three list methods. Each lambda captures the Script
// by reference, so the Script must outlive the server that uses this registry.
MethodRegistry registryWith(Script &script)
{
    MethodRegistry r;
    registerCoreMethods(r);
    // Shared by the three methods: under the lock it either throws the scripted failure or returns
    // stockRows with the current row count.
    const auto answer = [&script] {
        const QMutexLocker lock(&script.mutex);
        if (script.fail)
            throw RemoteError(QStringLiteral("Sunucu hatası"));
        return stockRows(script.rows);
    };
    r.add([&script, answer](CallContext &ctx, rpc::Pelvander &args) {
        ctx.customerFor(args.bilgi ? args.bilgi->CARINO : 0);
        {
            const QMutexLocker lock(&script.mutex);
            // Recorded before answer() runs, so a search that fails still appears in searched.
            script.searched << args.kod;
        }
        args.result = answer();
    });
    r.add([&script, answer](CallContext &ctx, rpc::YenilerVer &args) {
        ctx.customerFor(args.carino);
        // Acquire and release at once: the call blocks while a test holds every permit, and it
        // leaves the permit count unchanged.
        script.gate.acquire();
        script.gate.release();
        {
            const QMutexLocker lock(&script.mutex);
            // YenilerVer takes no seller, so its pair records -1 as the second value;
            // listTabsLoadOnEveryShow expects exactly that for the new-items tab.
            script.listCalls << qMakePair(args.carino, qint32(-1));
        }
        args.result = answer();
    });
    r.add([&script, answer](CallContext &ctx, rpc::KampanyaliVer &args) {
        ctx.customerFor(args.cario);
        {
            const QMutexLocker lock(&script.mutex);
            script.listCalls << qMakePair(args.cario, args.satici);
        }
        args.result = answer();
    });
    return r;
}

} // namespace

class StockListTest : public QObject {
    Q_OBJECT

private:
    FakeSources m_sources;
    // The server and the script last for the whole test case, while the dialog script is made
    // again for each test in init.
    Script m_script;
    std::unique_ptr<TestServer> m_server;
    wire::Identity m_login;   // the DEMO user of customer 1001
    std::unique_ptr<DialogScript> m_dialogs;
    std::unique_ptr<ClientTestEnvironment> m_environment;

    // Opens the main window as customer 1001 with the given customer type and the login added in
    // initTestCase. It then clears the dialogs shown while opening, so messages() sees only those
    // the test itself causes.
    std::unique_ptr<TForm1> openWindow(int musteriTipi = 0)
    {
        TSonucBilgisi record;
        record.ADI = QStringLiteral("DEMO");
        record.CARINO = 1001;
        record.MusteriTipi = musteriTipi;
        record.Disip = QStringLiteral("127.0.0.1");
        auto form = openMainWindow(record, [this](TForm1 &f) { f.bagc.setIdentity(m_login); });
        m_dialogs->clearShown();
        return form;
    }

    // Sets the answer and clears the recorded calls under the lock, so earlier tests leave nothing
    // behind.
    void setScript(int rows, bool fail = false)
    {
        const QMutexLocker lock(&m_script.mutex);
        m_script.rows = rows;
        m_script.fail = fail;
        m_script.searched.clear();
        m_script.listCalls.clear();
    }

    // Types `text` into araedit, presses Enter and waits for the search's completion.
    static bool search(TForm1 &form, const QString &text)
    {
        // The spy exists before Enter is pressed, so a search that ends quickly is still caught;
        // wait returns false if nothing arrives within 10 s.
        QSignalSpy finished(form.stockList.get(), &StockListScreen::searchFinished);
        form.araedit->clear();
        typeText(form.araedit, text);
        QTest::keyClick(form.araedit, Qt::Key_Return);
        return finished.wait(10000);
    }

    static QString stockCaption(const TForm1 &form) { return form.tabCaption(form.sstoklistesi); }

    // Texts of the dialogs DialogScript captured, in the order they were shown.
    QStringList messages() const
    {
        QStringList texts;
        for (const ShownDialog &d : m_dialogs->shown())
            texts << d.text;
        return texts;
    }

private slots:
    void initTestCase()
    {
        // The script is a member of the test object, so it outlives the server whose registry
        // refers to it.
        m_server = std::make_unique<TestServer>(registryWith(m_script));
        m_login = m_server->addLogin({});
        m_environment = std::make_unique<ClientTestEnvironment>(m_sources, m_server->settings().Port);
    }

    void init() { m_dialogs = std::make_unique<DialogScript>(); }
    void cleanup() { m_dialogs.reset(); }

    // Only the environment is released here; the server goes with the test object afterwards.
    void cleanupTestCase() { m_environment.reset(); }

    void threeLetterRuleOnTheTrimmedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        // Six characters are typed, but only two letters remain after trimming, so nothing is
        // sent.
        QTest::newRow("two letters in blanks") << QStringLiteral("  ab  ") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("three letters and a blank") << QStringLiteral("fre ") << true;
        // ç, a and ğ fold to "CAG", which is three letters, so the search is sent.
        QTest::newRow("Turkish letters") << QStringLiteral("çağ") << true;
    }
    void threeLetterRuleOnTheTrimmedText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        setScript(2);
        const auto form = openWindow();
        // Starting on another tab shows that Enter switches to the stock list even when no search
        // goes out.
        form->sPageControl1->setCurrentWidget(form->syeniler);
        QSignalSpy finished(form->stockList.get(), &StockListScreen::searchFinished);
        typeText(form->araedit, typed);
        QTest::keyClick(form->araedit, Qt::Key_Return);
        QCOMPARE(form->sPageControl1->currentWidget(), form->sstoklistesi);
        if (!sent) {
            QCOMPARE(messages(), QStringList{QStringLiteral("Lütfen en az 3 harf giriniz !")});
            // Kind 0 is the warning here; failedSearchEmptiesTheList expects kind 1 for the error.
            QCOMPARE(m_dialogs->shown().constFirst().kind, 0);   // warning
            QVERIFY(form->araedit->isEnabled());
            QVERIFY(m_script.searched.isEmpty());
            return;
        }
        QVERIFY(finished.wait(10000));
        // The folded, upper-cased text goes out untrimmed.
        const QMutexLocker lock(&m_script.mutex);
        // The request equals what the edit shows after folding: "fre " goes out as "FRE " with its
        // blank, and "çağ" goes out as "CAG".
        QCOMPARE(m_script.searched, QStringList{form->araedit->text()});
        QCOMPARE(m_script.searched.constFirst(), typed == QStringLiteral("fre ") ? QStringLiteral("FRE ")
                                                                                 : QStringLiteral("CAG"));
    }

    void searchFillsTheGrid_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("matches") << 7;
        QTest::newRow("no matches") << 0;
    }
    void searchFillsTheGrid()
    {
        QFETCH(int, rows);
        setScript(rows);
        const auto form = openWindow();
        QVERIFY(search(*form, QStringLiteral("balata")));
        // The caption carries the count, for example "7=Stok Listesi", or "0=Stok Listesi" for no
        // matches, unlike the bare caption after a failure.
        QCOMPARE(stockCaption(*form), QString::number(rows) + QStringLiteral("=Stok Listesi"));
        DataGrid *grid = form->findChild<DataGrid *>(QStringLiteral("cxGrid1DBTableView1"));
        QVERIFY(grid);
        QCOMPARE(grid->table(), &form->stockList->table());
        QCOMPARE(grid->model()->rowCount(), rows);
        QVERIFY(messages().isEmpty());
        // Ready for the next search: enabled, its text selected, indicator hidden.
        QVERIFY(form->araedit->isEnabled());
        // "balata" was typed, and the edit holds and selects its upper-cased form.
        QCOMPARE(form->araedit->selectedText(), QStringLiteral("BALATA"));
        QVERIFY(form->gifstokara->isHidden());
        if (rows > 0) {
            // Float columns carry the display format.
            const MemTable &stok = form->stockList->table();
            QCOMPARE(stok.displayFormat(stok.columnIndex(u"KDVDAHIL")), QStringLiteral("#,###,##0.00"));
        }
    }

    // Keyboard only: Down leaves the search box for the first row; Enter there opens the row.
    void downArrowEntersTheList()
    {
        setScript(3);
        const auto form = openWindow();
        QVERIFY(search(*form, QStringLiteral("balata")));
        DataGrid *grid = form->stockList->cxGrid1DBTableView1;
        form->show();
        form->activateWindow();
        // Key clicks reach the focused widget only once the window is active, so activation is
        // awaited before pressing Down.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->araedit->setFocus();
        QTest::keyClick(form->araedit, Qt::Key_Down);
        QTRY_VERIFY(grid->view()->hasFocus());
        QCOMPARE(grid->view()->currentIndex().row(), 0);
        // The driver is set up before Enter, so it is waiting for the add-to-basket dialog that
        // opening the row brings up.
        ModalDriver<Tstokayarinti> basketDialog([](Tstokayarinti *) {});
        QTest::keyClick(grid->view(), Qt::Key_Return);
        QTRY_VERIFY(basketDialog.acted());
    }

    void failedSearchEmptiesTheList()
    {
        setScript(5);
        const auto form = openWindow();
        QVERIFY(search(*form, QStringLiteral("balata")));
        QCOMPARE(form->stockList->table().rowCount(), 5);
        // Same row count, but failing now: the five rows of the earlier search must be gone
        // afterwards, not left in place.
        setScript(5, true);
        QVERIFY(search(*form, QStringLiteral("disk")));
        QCOMPARE(messages(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
        QCOMPARE(m_dialogs->shown().constFirst().kind, 1);   // error
        QCOMPARE(form->stockList->table().rowCount(), 0);
        QCOMPARE(stockCaption(*form), QStringLiteral("Stok Listesi"));
        QVERIFY(form->araedit->isEnabled());
    }

    void clearEmptiesListAndEdit()
    {
        setScript(3);
        const auto form = openWindow();
        QVERIFY(search(*form, QStringLiteral("balata")));
        // Moving to the basket tab first shows that clearing brings the stock list tab back.
        form->sPageControl1->setCurrentWidget(form->ssepet);
        form->SpeedButton1->click();
        QCOMPARE(form->stockList->table().rowCount(), 0);
        QCOMPARE(stockCaption(*form), QStringLiteral("Stok Listesi"));
        QCOMPARE(form->sPageControl1->currentWidget(), form->sstoklistesi);
        QVERIFY(form->araedit->text().isEmpty());
        // "Ara" searches like Enter.
        typeText(form->araedit, QStringLiteral("disk"));
        QSignalSpy finished(form->stockList.get(), &StockListScreen::searchFinished);
        form->SpeedButton2->click();
        QVERIFY(finished.wait(10000));
        QCOMPARE(stockCaption(*form), QStringLiteral("3=Stok Listesi"));
    }

    void layoutRuleFollowsTheWindowWidth()
    {
        setScript(4);
        const auto form = openWindow();
        // The real window, header included, narrows as it would on a small screen.
        form->showNormal();
        QVERIFY(search(*form, QStringLiteral("balata")));
        DataGrid *grid = form->stockList->cxGrid1DBTableView1;
        const auto shown = [grid](const char *name) { return grid->isColumnShown(grid->columnIndex(QString::fromLatin1(name))); };
        const auto width = [grid](const char *name) {
            return grid->view()->horizontalHeader()->sectionSize(grid->columnIndex(QString::fromLatin1(name)));
        };
        const QStringList priceColumns{QStringLiteral("KDVDAHIL"), QStringLiteral("NETFIYAT"), QStringLiteral("INDIRIM"),
                                       QStringLiteral("KAMPFIYAT"), QStringLiteral("LISTEFIYAT1")};
        // The widths cover both sides of the 1152 threshold: 1153 is wide and 1152 narrow, and
        // 1024 between 1300 and 1153 makes the layout switch in both directions.
        for (const int windowWidth : {1300, 1024, 1153, 1152}) {
            form->resize(windowWidth, 700);
            const bool wide = windowWidth > 1152;
            QCOMPARE(form->width(), windowWidth);
            // The header gives way: the menu button stays on the window.
            QTRY_VERIFY(form->Button3->mapTo(form.get(), QPoint(form->Button3->width(), 0)).x() <= windowWidth);
            QTRY_COMPARE(shown("cxGrid1DBTableView1FiyatBilgisi"), !wide);
            for (const QString &field : priceColumns)
                QCOMPARE(grid->isColumnShown(grid->columnIndex(field)), wide);
            QCOMPARE(grid->view()->verticalHeader()->defaultSectionSize(), wide ? 60 : 100);
            const int h = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
            // The layout unit: grid width minus the scrollbar and 10 pixels, split into 58 parts.
            // For example, a 1200-pixel grid with a 16-pixel scrollbar gives (1200 − 16 − 10) / 58
            // = 20.
            const int u = (grid->width() - h - 10) / 58;
            // The shown columns keep the rule's proportions and fill the grid.
            GridView *view = grid->view();
            // Width the columns must fill: the view minus both frame sides, the row header and the
            // scrollbar.
            const int fill = view->width() - 2 * view->frameWidth() - view->verticalHeader()->width() - h;
            int shownTotal = 0;
            for (int c = 0; c < grid->columns().size(); ++c)
                shownTotal += grid->isColumnShown(c) ? grid->view()->horizontalHeader()->sectionSize(c) : 0;
            QCOMPARE(shownTotal, fill);
            // ADI must be at least 1.5 times as wide as BARKOD.
            QVERIFY(width("ADI") * 2 >= width("BARKOD") * 3);
            // In narrow mode the combined price column gets at least 150 pixels less the scrollbar
            // width.
            if (!wide)
                QVERIFY(width("cxGrid1DBTableView1FiyatBilgisi") >= 150 - h);
            // Hidden columns keep their width for when the user shows them.
            for (const char *name : {"OEM1", "OZELKOD"}) {
                grid->setColumnShown(grid->columnIndex(QString::fromLatin1(name)), true);
                // Wide mode gives a hidden column 2u; narrow mode gives OEM1 80 pixels and OZELKOD
                // 60.
                QCOMPARE(width(name), wide ? 2 * u : qstrcmp(name, "OEM1") == 0 ? 80 : 60);
                grid->setColumnShown(grid->columnIndex(QString::fromLatin1(name)), false);
            }
        }
    }

    void customerTypeColumns_data()
    {
        QTest::addColumn<int>("musteriTipi");
        QTest::addColumn<bool>("quantities");
        QTest::addColumn<bool>("campaign");
        // Type 0 hides the quantities but keeps the campaign columns, type 2 shows both, and type
        // 4 hides both.
        QTest::newRow("customer") << 0 << false << true;
        QTest::newRow("type 2") << 2 << true << true;
        QTest::newRow("type 4") << 4 << false << false;
    }
    void customerTypeColumns()
    {
        QFETCH(int, musteriTipi);
        QFETCH(bool, quantities);
        QFETCH(bool, campaign);
        setScript(1);
        const auto form = openWindow(musteriTipi);
        form->showNormal();
        // At 1300 the layout is wide, where the price columns, KAMPFIYAT among them, are otherwise
        // shown.
        form->resize(1300, 700);
        QVERIFY(search(*form, QStringLiteral("balata")));
        for (DataGrid *grid : {form->stockList->cxGrid1DBTableView1, form->newItems->grid()}) {
            for (const char *field : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"}) {
                const int c = grid->columnIndex(QString::fromLatin1(field));
                QCOMPARE(grid->isColumnShown(c), quantities);
                // Both the shown flag and offered must follow the customer type, in the stock grid
                // and in the new-items grid alike.
                QCOMPARE(grid->columns().at(c).offered, quantities);
            }
            // The layout rule of the wide stock grid must not bring the campaign price back.
            for (const char *field : {"KAMPFIYAT", "K"}) {
                const int c = grid->columnIndex(QString::fromLatin1(field));
                QCOMPARE(grid->isColumnShown(c), campaign);
                QCOMPARE(grid->columns().at(c).offered, campaign);
            }
        }
    }

    void popupMenuAndOrdersWithoutRow()
    {
        setScript(0);
        const auto form = openWindow();
        StockListScreen &screen = *form->stockList;
        QStringList captions;
        for (QAction *action : screen.popstok->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions, (QStringList{QStringLiteral("Sepete Ekle"), QStringLiteral("-"),
                                        QStringLiteral("Sipariş Bakiyeleriniz"), QStringLiteral("-"),
                                        QStringLiteral("Siparişleri Göster")}));
        QSignalSpy orders(&screen, &StockListScreen::itemOrdersRequested);
        // With no rows there is no current row, so triggering the orders action emits nothing.
        screen.s3->trigger();
        QCOMPARE(orders.count(), 0);
        setScript(3);
        QVERIFY(search(*form, QStringLiteral("balata")));
        // Row 1 of stockRows has STOK_STOKNO 1000 + 1 = 1001.
        screen.cxGrid1DBTableView1->setCurrentTableRow(1);
        screen.s3->trigger();
        QCOMPARE(orders.count(), 1);
        QCOMPARE(orders.constFirst().constFirst().toInt(), 1001);
    }

    void listTabsLoadOnEveryShow_data()
    {
        QTest::addColumn<bool>("campaign");
        QTest::addColumn<int>("rows");
        QTest::newRow("new items") << false << 6;
        QTest::newRow("new items, empty") << false << 0;
        QTest::newRow("campaign") << true << 3;
        QTest::newRow("campaign, empty") << true << 0;
    }
    void listTabsLoadOnEveryShow()
    {
        QFETCH(bool, campaign);
        QFETCH(int, rows);
        setScript(rows);
        // Customer type 2; the campaign call is expected below with 2 as its second value.
        const auto form = openWindow(2);
        ItemListScreen &screen = campaign ? *form->campaignItems : *form->newItems;
        QWidget *sheet = campaign ? form->skampanyali : form->syeniler;
        const QString suffix = campaign ? QStringLiteral("=Kampanyalı") : QStringLiteral("=Yeni Stoklar");
        // Each show loads again, so after two shows listCalls holds two identical pairs.
        for (int showing = 1; showing <= 2; ++showing) {
            QSignalSpy finished(&screen, &ItemListScreen::loadFinished);
            form->sPageControl1->setCurrentWidget(sheet);
            QVERIFY(finished.wait(10000));
            QCOMPARE(form->tabCaption(sheet), QString::number(rows) + suffix);
            QCOMPARE(screen.grid()->model()->rowCount(), rows);
            QVERIFY(screen.grid()->isEnabled());
            form->sPageControl1->setCurrentWidget(form->sstoklistesi);
        }
        const QMutexLocker lock(&m_script.mutex);
        const auto expected = qMakePair(qint32(1001), campaign ? qint32(2) : qint32(-1));
        QCOMPARE(m_script.listCalls, (QList<QPair<qint32, qint32>>{expected, expected}));
        QVERIFY(messages().isEmpty());
    }

    void oneLoadPerTabAtATime()
    {
        setScript(2);
        const auto form = openWindow();
        ItemListScreen &screen = *form->newItems;
        // Takes every permit, so YenilerVer blocks in the gate until they are released.
        m_script.gate.acquire(1000);   // hold YenilerVer
        QSignalSpy finished(&screen, &ItemListScreen::loadFinished);
        form->sPageControl1->setCurrentWidget(form->syeniler);
        QVERIFY(screen.isLoading());
        QVERIFY(!screen.grid()->isEnabled());
        // The indicator can be checked only when the form is on screen; a hidden form passes
        // either way.
        QVERIFY(form->gifyeniler->isVisible() || !form->isVisible());
        form->sPageControl1->setCurrentWidget(form->sstoklistesi);
        form->sPageControl1->setCurrentWidget(form->syeniler);
        // Released only after the second show, so that show came while the first load was still
        // running.
        m_script.gate.release(1000);
        QVERIFY(finished.wait(10000));
        // The show during the load started nothing beside it, but it is not lost: one more load
        // follows the first.
        QTRY_COMPARE(finished.count(), 2);
        // Gives a third load, had one started, time to finish and be counted.
        QTest::qWait(200);   // a third load, if one had started, would finish meanwhile
        QCOMPARE(finished.count(), 2);
        QCOMPARE(form->tabCaption(form->syeniler), QStringLiteral("2=Yeni Stoklar"));
        const QMutexLocker lock(&m_script.mutex);
        QCOMPARE(m_script.listCalls.size(), 2);
    }

    void failedListLoadShowsTheMessage()
    {
        setScript(2, true);
        const auto form = openWindow();
        QSignalSpy finished(form->campaignItems.get(), &ItemListScreen::loadFinished);
        form->sPageControl1->setCurrentWidget(form->skampanyali);
        QVERIFY(finished.wait(10000));
        QCOMPARE(messages(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!")});
        // After the failure the grid is enabled again and the loading indicator is hidden.
        QVERIFY(form->campaignItems->grid()->isEnabled());
        QVERIFY(form->gifkampanyali->isHidden());
    }
};

QTEST_MAIN(StockListTest)
#include "tst_stock_list.moc"
