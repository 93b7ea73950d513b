/*
 * Tests a DataGrid shown on screen over the fixture table, under a Turkish default locale. init
 * refills the table, builds a grid, sets its columns, attaches the table, shows it and waits until
 * it is exposed. cleanup destroys the grid, so each test starts from a new grid. The tests drive
 * the view with key and mouse events, then check current rows, filters, the column chooser, the
 * footer and the header section widths. Several tests call QTRY_COMPARE or processEvents because
 * width corrections are checked only after events run.
 */
#include "grid_fixture.h"
#include "support/typing.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_footer.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/header_filter.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <numeric>

using namespace fixture;

class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void incrementalSearch_data();
    void incrementalSearch();
    void currentRowFollowsSelectionAndSurvivesResets();
    void activation();
    void filterButtonOpensChecklist();
    void chooserListsOfferedColumns();
    void footerFollowsColumns();
    void weightedSizing_data();
    void weightedSizing();
    void sizingSkippedWhileDisabled();
    void columnsKeepTheirCaptions_data();
    void columnsKeepTheirCaptions();
    void datesAndFiguresStayWhole_data();
    void datesAndFiguresStayWhole();
    void drawnCellsGiveOnlyTheirSpareRoom_data();
    void drawnCellsGiveOnlyTheirSpareRoom();

private:
    // Builds a throwaway chooser menu and lists its checkable actions as object name plus "+" for
    // shown or "-" for hidden.
    QStringList chooserNames() const;

    // Shared by every test; init resets it through fill before a new grid attaches it.
    MemTable m_table;
    std::unique_ptr<DataGrid> m_grid;
};

void TestDataGrid::initTestCase()
{
    // The search tests rely on Turkish case rules for i, İ and ı, so that a typed "i" matches
    // "İzmir" and not "ığdır".
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

void TestDataGrid::init()
{
    fill(m_table);
    m_grid = std::make_unique<DataGrid>();
    m_grid->setColumns(columns());
    m_grid->setTable(&m_table);
    m_grid->resize(800, 300);
    m_grid->show();
    // The geometry checks need a mapped window; a false return fails init.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void TestDataGrid::cleanup()
{
    // Destroying the grid here keeps the next init from attaching a refilled table to an old grid.
    m_grid.reset();
}

void TestDataGrid::incrementalSearch_data()
{
    // A row is typed one character at a time, and the test expects the current row and the search
    // prefix that are left afterwards.
    QTest::addColumn<QString>("typed");       // "\b" is Backspace
    QTest::addColumn<int>("pause");           // ms after which the next letter starts anew
    QTest::addColumn<qsizetype>("row");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("i finds İzmir") << QStringLiteral("i") << 1500 << qsizetype(2) << QStringLiteral("i");
    QTest::newRow("ı finds ığdır") << QStringLiteral("ığ") << 1500 << qsizetype(1) << QStringLiteral("ığ");
    QTest::newRow("upper case Ş") << QStringLiteral("ŞA") << 1500 << qsizetype(0) << QStringLiteral("ŞA");
    // "ç" lands on çamurluk, row 3; "x" matches no name, so it is dropped and the prefix stays
    // "ç".
    QTest::newRow("unmatched letter dropped") << QStringLiteral("çx") << 1500 << qsizetype(3) << QStringLiteral("ç");
    // "çam" then two Backspaces shortens the prefix back to "ç", still on row 3.
    QTest::newRow("backspace shortens") << QStringLiteral("çam\b\b") << 1500 << qsizetype(3) << QStringLiteral("ç");
    // With pause -1 the second letter starts anew: "ş" first lands on Şaft, then "u" alone lands
    // on Ustalık, row 4, with prefix "u".
    QTest::newRow("pause starts anew") << QStringLiteral("şu") << -1 << qsizetype(4) << QStringLiteral("u");
}

void TestDataGrid::incrementalSearch()
{
    QFETCH(QString, typed);
    QFETCH(int, pause);
    QFETCH(qsizetype, row);
    QFETCH(QString, prefix);
    GridView *view = m_grid->view();
    view->setSearchPause(pause);
    view->setFocus();
    // The search starts from row 0 in the Adi column, and the test expects the cursor to stay in
    // that column.
    view->setCurrentIndex(m_grid->model()->index(0, Adi));
    for (const QChar ch : typed) {
        // Backspace goes out as a key event; every other character goes through typeText.
        if (ch == QLatin1Char('\b'))
            QTest::keyClick(view, Qt::Key_Backspace);
        else
            typeText(view, QString(ch));
    }
    QCOMPARE(m_grid->currentTableRow(), row);
    QCOMPARE(view->searchPrefix(), prefix);
    QCOMPARE(view->currentIndex().column(), int(Adi));
    // A navigation key ends the search.
    QTest::keyClick(view, Qt::Key_Down);
    // Key_Down ends the search, so the prefix is empty afterwards.
    QCOMPARE(view->searchPrefix(), QString());
}

void TestDataGrid::currentRowFollowsSelectionAndSurvivesResets()
{
    QSignalSpy changed(m_grid.get(), &DataGrid::currentTableRowChanged);
    // Two Down presses from row 0 must move the grid, the table's own current row and the signal
    // to row 2, with that view row selected.
    QCOMPARE(m_grid->currentTableRow(), 0);   // attaching focuses the first row
    QTest::keyClick(m_grid->view(), Qt::Key_Down);
    QTest::keyClick(m_grid->view(), Qt::Key_Down);
    QCOMPARE(m_grid->currentTableRow(), 2);
    QCOMPARE(m_table.currentRow(), 2);
    QCOMPARE(changed.last().at(0).value<qsizetype>(), 2);
    QVERIFY(m_grid->view()->selectionModel()->isRowSelected(2, {}));

    m_grid->model()->sort(Adi, Qt::DescendingOrder);   // a reset: the focus stays on the same item
    // After the sort's model reset the current row is still table row 2. The test expects it at
    // view row 2 in this descending order, with Ustalık first and çamurluk last, so End gives row
    // 3 and Home gives row 4.
    QCOMPARE(m_grid->currentTableRow(), 2);
    QCOMPARE(m_grid->view()->currentIndex().row(), 2);
    QTest::keyClick(m_grid->view(), Qt::Key_End);
    QCOMPARE(m_grid->currentTableRow(), 3);
    QTest::keyClick(m_grid->view(), Qt::Key_Home);
    QCOMPARE(m_grid->currentTableRow(), 4);

    m_grid->setCurrentTableRow(1);
    // setCurrentTableRow also moves the table's own current row.
    QCOMPARE(m_table.currentRow(), 1);
    m_grid->detach();
    // Detaching empties the model and clears the current row to -1. Reattaching brings back all 5
    // rows and some current row.
    QCOMPARE(m_grid->currentTableRow(), -1);
    QCOMPARE(m_grid->view()->model()->rowCount(), 0);
    m_grid->setTable(&m_table);
    QCOMPARE(m_grid->view()->model()->rowCount(), 5);
    QVERIFY(m_grid->currentTableRow() >= 0);
}

void TestDataGrid::activation()
{
    QSignalSpy activated(m_grid.get(), &DataGrid::rowActivated);
    // In ascending price order the row without a price comes first, then the two 0.006 rows, then
    // 100 and 1234.5. So view row 3 holds table row 4, and view row 1 holds table row 1.
    m_grid->model()->sort(Fiyat, Qt::AscendingOrder);   // view row 3 is table row 4
    m_grid->view()->setCurrentIndex(m_grid->model()->index(3, Kod));
    QTest::keyClick(m_grid->view(), Qt::Key_Return);
    const QRect cell = m_grid->view()->visualRect(m_grid->model()->index(1, Adi));
    // A single click only selects, so the spy counts two activations: Return on view row 3 (table
    // row 4) and the double click on view row 1 (table row 1).
    QTest::mouseClick(m_grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(m_grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(activated.size(), 2);
    QCOMPARE(activated.at(0).at(0).value<qsizetype>(), 4);
    QCOMPARE(activated.at(1).at(0).value<qsizetype>(), 1);
}

void TestDataGrid::filterButtonOpensChecklist()
{
    auto *header = qobject_cast<FilterHeader *>(m_grid->view()->horizontalHeader());
    QVERIFY(header);
    // Cizim has no field, so it has no button and its rect is null.
    QVERIFY(header->buttonRect(Cizim).isNull());   // no field, no filter
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->buttonRect(Kod).center());
    // A click on the filter button must not sort, so the sort column stays -1.
    QCOMPARE(m_grid->model()->sortColumn(), -1);   // the button does not sort

    auto *popup = m_grid->findChild<FilterPopup *>(QStringLiteral("gridFilterPopup"));
    QVERIFY(popup);
    auto *list = popup->findChild<QListWidget *>(QStringLiteral("gridFilterList"));
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    // Each distinct code is listed once (the two A-1 rows give one entry), in order, between the
    // all item and the empty item for row 4.
    QCOMPARE(texts, strings({"(Tümü)", "A-1", "B-2", "C-3", "(Boş)"}));

    // Unchecking the all item clears every entry. Checking two entries then leaves the all item
    // partly checked.
    list->item(0)->setCheckState(Qt::Unchecked);   // "(Tümü)" clears all
    list->item(2)->setCheckState(Qt::Checked);
    list->item(4)->setCheckState(Qt::Checked);
    QCOMPARE(list->item(0)->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("gridFilterOk")), Qt::LeftButton);
    QCOMPARE(m_grid->model()->rowCount(), 2);
    // The filter keeps B-2 and the empty string for the empty entry, so rows 0 and 4 remain.
    QCOMPARE(m_grid->model()->filter(Kod), (QSet<QString>{QStringLiteral("B-2"), QString()}));

    // Checking everything again removes the filter.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The OK click left the popup for deferred deletion. Running those events first means the next
    // lookup finds only the new popup.
    QVERIFY(!m_grid->findChild<FilterPopup *>());
    m_grid->showFilterPopup(Kod);
    popup = m_grid->findChild<FilterPopup *>(QStringLiteral("gridFilterPopup"));
    list = popup->findChild<QListWidget *>(QStringLiteral("gridFilterList"));
    list->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("gridFilterOk")), Qt::LeftButton);
    QVERIFY(!m_grid->model()->hasFilter(Kod));
    QCOMPARE(m_grid->model()->rowCount(), 5);
}

QStringList TestDataGrid::chooserNames() const
{
    // The caller owns the menu that createColumnChooser returns; the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(m_grid->createColumnChooser(nullptr));
    QStringList names;
    for (QAction *action : menu->actions()) {
        // Only the column entries are checkable, so other actions are skipped.
        if (action->isCheckable())
            names << action->objectName() + (action->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
    }
    return names;
}

void TestDataGrid::chooserListsOfferedColumns()
{
    // TARIH is missing because it is not offered. EKSIK is listed unchecked because it starts
    // hidden.
    QCOMPARE(chooserNames(), strings({"gDURUM+", "gKOD+", "gADI+", "gSEC+", "gFIYAT+", "gEKSIK-", "gCIZIM+"}));
    {
        // Triggering an entry toggles that column, so EKSIK is shown and KOD hidden. The menu is
        // deleted at the end of the block.
        std::unique_ptr<QMenu> menu(m_grid->createColumnChooser(nullptr));
        menu->findChild<QAction *>(QStringLiteral("gEKSIK"))->trigger();
        menu->findChild<QAction *>(QStringLiteral("gKOD"))->trigger();
    }
    QVERIFY(m_grid->isColumnShown(Eksik));
    QVERIFY(!m_grid->isColumnShown(Kod));
    // Run-time rule changes: a column leaves the chooser, one is hidden by the program.
    m_grid->setColumnOffered(m_grid->columnIndex(u"gSEC"), false);
    m_grid->setColumnShown(m_grid->columnIndex(u"fiyat"), false);   // by field, any case
    m_grid->view()->horizontalHeader()->moveSection(Durum, 4);     // listed in screen order
    // After moving Durum from screen place 0 to 4, the screen order is Kod, Adi, Sec, Fiyat,
    // Durum, Tarih, Eksik, Cizim. With Sec and Tarih not offered, this list remains.
    QCOMPARE(chooserNames(), strings({"gKOD-", "gADI+", "gFIYAT-", "gDURUM+", "gEKSIK+", "gCIZIM+"}));
}

void TestDataGrid::footerFollowsColumns()
{
    GridFooter *footer = m_grid->footer();
    QVERIFY(footer->isVisible());
    QHeaderView *header = m_grid->view()->horizontalHeader();
    // For Kod and Fiyat, the two columns with footers, the footer cell's left edge in grid
    // coordinates and its width must match the header section.
    const auto check = [&] {
        for (int column : {int(Kod), int(Fiyat)}) {
            const QPoint atHeader = header->viewport()->mapTo(m_grid.get(), QPoint(header->sectionViewportPosition(column), 0));
            const QRect cell = footer->cellRect(column);
            QCOMPARE(footer->mapTo(m_grid.get(), cell.topLeft()).x(), atHeader.x());
            QCOMPARE(cell.width(), header->sectionSize(column));
        }
    };
    check();
    header->resizeSection(Adi, 400);
    // moveSection takes screen places, hence visualIndex for Fiyat.
    header->moveSection(header->visualIndex(Fiyat), 0);
    check();
    m_grid->view()->horizontalScrollBar()->setValue(120);
    // Widening Adi to 400 made the header longer than the view, so the scroll can take effect;
    // processEvents lets the footer follow it.
    QCoreApplication::processEvents();
    QVERIFY(m_grid->view()->horizontalScrollBar()->value() > 0);
    check();
    m_grid->setColumnShown(Fiyat, false);
    // A hidden column has no footer cell.
    QVERIFY(footer->cellRect(Fiyat).isNull());
}

void TestDataGrid::weightedSizing_data()
{
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("unit");

    // The expected units leave part of the width as a margin: 630 over total weight 6 gives 100,
    // not 105. 635 still gives 100 because the unit is truncated.
    QTest::newRow("1,2,3 at 630") << QList<int>{1, 2, 3} << 630 << 100;
    QTest::newRow("truncated") << QList<int>{1, 2, 3} << 635 << 100;
    QTest::newRow("weight 0 gets no width") << QList<int>{0, 2, 3} << 530 << 100;
    // A width of 20 leaves nothing for the columns, so the unit is 0.
    QTest::newRow("narrower than the margin") << QList<int>{1, 1} << 20 << 0;
}

void TestDataGrid::weightedSizing()
{
    QFETCH(QList<int>, weights);
    QFETCH(int, gridWidth);
    QFETCH(int, unit);
    GridColumns cols;
    for (int i = 0; i < weights.size(); ++i)
        cols.append(GridColumn(QStringLiteral("c%1").arg(i), QStringLiteral("KOD"), QString(), weights[i]));
    // Column 1 is hidden before sizing, so the unit is worked out from the other weights. Once
    // shown, its width is still its weight times that unit.
    cols[1].shown = false;   // hidden columns share nothing but get their width for later
    m_grid->setColumns(cols);
    const int all = std::accumulate(weights.begin(), weights.end(), 0);
    QCOMPARE(DataGrid::weightUnit(gridWidth, all), unit);
    const int shownUnit = DataGrid::weightUnit(gridWidth, all - weights[1]);
    // With a unit of 0 the widths are not checked.
    if (shownUnit == 0)
        return;
    m_grid->resize(gridWidth, 300);
    QCOMPARE(m_grid->width(), gridWidth);
    // 1366 is passed as the screen width at which weighted sizing applies; 1024 below makes the
    // columns fit their content instead.
    m_grid->applyWeightedSizing(1366);
    m_grid->setColumnShown(1, true);
    for (int i = 0; i < weights.size(); ++i)
        QCOMPARE(m_grid->view()->columnWidth(i), weights[i] * shownUnit);
}

void TestDataGrid::sizingSkippedWhileDisabled()
{
    QHeaderView *header = m_grid->view()->horizontalHeader();
    // Adding 7 to the minimum keeps the set width from being raised back to the minimum.
    const int set = m_grid->minimumColumnWidth(Adi) + 7;
    header->resizeSection(Adi, set);
    m_grid->setEnabled(false);
    m_grid->applyWeightedSizing(1366);
    m_grid->applyWeightedSizing(1024);
    // Both sizing calls are skipped while the grid is disabled, so the width set by hand stays.
    QCOMPARE(header->sectionSize(Adi), set);
    // A small screen fits the columns to their content instead.
    m_grid->setEnabled(true);
    m_grid->applyWeightedSizing(1024);
    const int fitted = header->sectionSize(Adi);
    // Fitted to content, Adi must be wider than its longest name.
    QVERIFY(fitted > m_grid->view()->fontMetrics().horizontalAdvance(QStringLiteral("İzmir filtresi")));
}

void TestDataGrid::columnsKeepTheirCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("headerHeight");   // 0: sized by its contents (one line)
    QTest::addColumn<bool>("wraps");

    QTest::newRow("one word is never cut") << QStringLiteral("Kampanya") << 40 << false;
    QTest::newRow("two words wrap in a tall header") << QStringLiteral("İndirim Oranı") << 40 << true;
    QTest::newRow("two words on one line in a low header") << QStringLiteral("İndirim Oranı") << 0 << false;
}

void TestDataGrid::columnsKeepTheirCaptions()
{
    QFETCH(QString, caption);
    QFETCH(int, headerHeight);
    QFETCH(bool, wraps);
    GridColumns cols = columns();
    cols[Kod].caption = caption;
    m_grid->setColumns(cols);
    // A height of 0 leaves the header sized by its contents.
    if (headerHeight > 0)
        m_grid->setHeaderHeight(headerHeight);
    auto *header = static_cast<FilterHeader *>(m_grid->view()->horizontalHeader());
    const QFontMetrics metrics = header->fontMetrics();
    // The filter button's width is counted in the room a caption needs.
    const int button = header->buttonRect(Kod).width();
    const int oneLine = metrics.horizontalAdvance(caption);
    int longestWord = 0;
    for (const QString &word : caption.split(u' '))
        longestWord = qMax(longestWord, metrics.horizontalAdvance(word));

    // However narrow a window's sizing makes it, the column gets its caption back, from the
    // other columns' room: the total stays.
    const auto total = [header] {
        // Hidden sections add nothing to the total.
        int sum = 0;
        for (int c = 0; c < header->count(); ++c)
            sum += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
        return sum;
    };
    // Every section starts 200 wide, so the other columns have room to give.
    for (int c = 0; c < header->count(); ++c)
        header->resizeSection(c, 200);
    QCoreApplication::processEvents();
    for (int narrow : {5, 40}) {
        // Both 5 and 40 are below Kod's minimum. The grid widens Kod back to the minimum by taking
        // from the others, so the total right after the resize is kept.
        const int before = total() - header->sectionSize(Kod);
        header->resizeSection(Kod, narrow);
        const int sized = before + header->sectionSize(Kod);
        // The widening may come after the resize returns, so the check is retried while events
        // run.
        QTRY_COMPARE(header->sectionSize(Kod), m_grid->minimumColumnWidth(Kod));
        QCOMPARE(total(), sized);
        const int width = header->sectionSize(Kod);
        // The longest word plus the button always fits.
        QVERIFY(width >= longestWord + button);
        // The minimum is shorter than the caption on one line only when the caption wraps, which
        // here is two words in a 40 high header.
        QCOMPARE(width < oneLine + button, wraps);
    }
    // A grid without room enough scrolls sideways rather than cut a caption.
    m_grid->resize(150, 300);
    // At 150 wide the grid cannot hold every minimum, so the header grows longer than the viewport
    // and scrolls.
    m_grid->applyWeightedSizing(1366);
    QCoreApplication::processEvents();
    QVERIFY(header->length() > m_grid->view()->viewport()->width());
    for (int c = 0; c < header->count(); ++c) {
        // Cizim is skipped in this check.
        if (!header->isSectionHidden(c) && c != Cizim)
            QVERIFY2(header->sectionSize(c) >= m_grid->minimumColumnWidth(c), qPrintable(QString::number(c)));
    }
    // Wider is the user's choice.
    header->resizeSection(Kod, 400);
    // A width above the minimum is kept as set.
    QCOMPARE(header->sectionSize(Kod), 400);
}

void TestDataGrid::datesAndFiguresStayWhole_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("date") << int(Tarih);
    QTest::newRow("amount") << int(Fiyat);
}

void TestDataGrid::datesAndFiguresStayWhole()
{
    QFETCH(int, column);
    // 987654321.99 in row 0 makes the price text wider than its caption. Attaching the table again
    // lets the grid take the new value into account.
    m_table.setDouble(0, m_table.columnIndex(u"FIYAT"), 987654321.99);   // wider than its caption
    m_grid->setTable(&m_table);
    QHeaderView *header = m_grid->view()->horizontalHeader();
    header->resizeSection(column, 5);
    // After being squeezed to 5, the column comes back to its minimum, and that must be wider than
    // any text it displays.
    QTRY_COMPARE(header->sectionSize(column), m_grid->minimumColumnWidth(column));
    int widest = 0;
    for (int row = 0; row < m_grid->model()->rowCount(); ++row)
        widest = qMax(widest, m_grid->view()->fontMetrics().horizontalAdvance(
                                  m_grid->model()->index(row, column).data().toString()));
    QVERIFY2(header->sectionSize(column) > widest, qPrintable(QString::number(header->sectionSize(column))));
    // A hidden column stays hidden.
    m_grid->setColumnShown(column, false);
    // Attaching the table again does not show the column again.
    m_grid->setTable(&m_table);
    QVERIFY(header->isSectionHidden(column));
}

void TestDataGrid::drawnCellsGiveOnlyTheirSpareRoom_data()
{
    // The drawn column starts 2000 wide, wider than the view, so Kod can only take room from it.
    QTest::addColumn<int>("content");   // the drawn cell's measured width; 0: it cannot measure itself
    QTest::addColumn<bool>("totalStays");

    // With 100 measured, most of the 2000 is spare, so Kod's room comes from Cizim and the total
    // stays.
    QTest::newRow("wide cell, little content") << 100 << true;
    // With 1995 measured, only 5 is spare, too little for Kod, so the grid gets wider instead.
    QTest::newRow("content fills the cell") << 1995 << false;
    // A cell without a measure gives nothing and stays at 2000.
    QTest::newRow("not measured") << 0 << false;
}

void TestDataGrid::drawnCellsGiveOnlyTheirSpareRoom()
{
    QFETCH(int, content);
    QFETCH(bool, totalStays);
    GridColumns cols = columns();
    // Only Kod and Cizim are shown, so Kod can take room from no other column.
    for (GridColumn &column : cols)
        column.shown = false;
    cols[Kod].shown = cols[Cizim].shown = true;
    cols[Kod].caption = QStringLiteral("Kampanyalı");
    // Without a measure function the drawn column cannot report its content width.
    if (content > 0)
        cols[Cizim].measure = [content](const QStyleOptionViewItem &, const MemTable &, qsizetype) { return content; };
    m_grid->setColumns(cols);
    QHeaderView *header = m_grid->view()->horizontalHeader();
    header->resizeSection(Cizim, 2000);   // wider than the view: no free room to take
    QCoreApplication::processEvents();
    header->resizeSection(Kod, 5);
    // The pair's width right after the squeeze, before the grid widens Kod.
    const int total = header->sectionSize(Kod) + header->sectionSize(Cizim);
    QTRY_COMPARE(header->sectionSize(Kod), m_grid->minimumColumnWidth(Kod));
    // The drawn cell gives what its content leaves; what it cannot give widens the grid.
    QVERIFY(header->sectionSize(Cizim) >= qMax(content, 100));
    // The total is kept only when Cizim had enough spare room to give.
    QCOMPARE(header->sectionSize(Kod) + header->sectionSize(Cizim) == total, totalStays);
    QCOMPARE(header->sectionSize(Cizim) == 2000, content == 0);
}

QTEST_MAIN(TestDataGrid)
#include "tst_data_grid.moc"
