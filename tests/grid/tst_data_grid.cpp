/*
 * Exercises DataGrid over the fixture's five-row MemTable with Turkish as the default locale. Each
 * test gets a fresh grid: init fills the table, attaches it, and shows the grid at 800x300;
 * cleanup destroys it, so no view state carries from one test to the next. The tests drive the
 * grid through its view with simulated keys and mouse clicks. They read the results back through
 * the grid, its model, the table's current row and the signals it emits. They cover
 * type-to-search, the mapping between view rows and table rows across sorts and detaching, header
 * filter popups, the column chooser, footer alignment and weight-based column sizing.
 */
#include "grid_fixture.h"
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

namespace {

// QTest::keyClicks aborts on non-ASCII text: Turkish letters go in one key event each.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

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

private:
    // Builds a fresh chooser menu on each call and lists every checkable action as its object name
    // plus "+" when checked or "-" when not, in menu order; the menu has no parent, so the
    // unique_ptr deletes it.
    QStringList chooserNames() const;

    MemTable table_;
    std::unique_ptr<DataGrid> grid_;
};

void TestDataGrid::initTestCase()
{
    // Case folding in the incremental search follows this locale, which pairs i with İ and ı with
    // I; the "i finds İzmir" and "ı finds ığdır" rows depend on it.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

void TestDataGrid::init()
{
    fill(table_);
    grid_ = std::make_unique<DataGrid>();
    grid_->setColumns(columns());
    grid_->setTable(&table_);
    grid_->resize(800, 300);
    grid_->show();
    // Waiting for exposure gives the view real geometry before tests read visual rects, section
    // positions or footer cells.
    QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
}

void TestDataGrid::cleanup()
{
    grid_.reset();
}

void TestDataGrid::incrementalSearch_data()
{
    QTest::addColumn<QString>("typed");       // "\b" is Backspace
    // A pause of -1 makes every letter start a new search, so typing "şu" leaves the prefix as "u"
    // alone.
    QTest::addColumn<int>("pause");           // ms after which the next letter starts anew
    QTest::addColumn<qsizetype>("row");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("i finds İzmir") << QStringLiteral("i") << 1500 << qsizetype(2) << QStringLiteral("i");
    QTest::newRow("ı finds ığdır") << QStringLiteral("ığ") << 1500 << qsizetype(1) << QStringLiteral("ığ");
    QTest::newRow("upper case Ş") << QStringLiteral("ŞA") << 1500 << qsizetype(0) << QStringLiteral("ŞA");
    // After "ç", the letter "x" matches nothing, so it is dropped from the prefix and the current
    // row stays where "ç" put it.
    QTest::newRow("unmatched letter dropped") << QStringLiteral("çx") << 1500 << qsizetype(3) << QStringLiteral("ç");
    // The two backspaces remove "m" and "a", so the prefix falls back to "ç" and its row.
    QTest::newRow("backspace shortens") << QStringLiteral("çam\b\b") << 1500 << qsizetype(3) << QStringLiteral("ç");
    QTest::newRow("pause starts anew") << QStringLiteral("şu") << -1 << qsizetype(4) << QStringLiteral("u");
}

void TestDataGrid::incrementalSearch()
{
    QFETCH(QString, typed);
    QFETCH(int, pause);
    QFETCH(qsizetype, row);
    QFETCH(QString, prefix);
    GridView *view = grid_->view();
    view->setSearchPause(pause);
    view->setFocus();
    // The search starts on the first row in the Adi column, and it must leave the current column
    // unchanged.
    view->setCurrentIndex(grid_->model()->index(0, Adi));
    for (const QChar ch : typed) {
        if (ch == QLatin1Char('\b'))
            QTest::keyClick(view, Qt::Key_Backspace);
        else
            typeText(view, QString(ch));
    }
    QCOMPARE(grid_->currentTableRow(), row);
    QCOMPARE(view->searchPrefix(), prefix);
    QCOMPARE(view->currentIndex().column(), int(Adi));
    // A navigation key ends the search.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->searchPrefix(), QString());
}

void TestDataGrid::currentRowFollowsSelectionAndSurvivesResets()
{
    QSignalSpy changed(grid_.get(), &DataGrid::currentTableRowChanged);
    QCOMPARE(grid_->currentTableRow(), 0);   // attaching focuses the first row
    QTest::keyClick(grid_->view(), Qt::Key_Down);
    QTest::keyClick(grid_->view(), Qt::Key_Down);
    QCOMPARE(grid_->currentTableRow(), 2);
    QCOMPARE(table_.currentRow(), 2);
    QCOMPARE(changed.last().at(0).value<qsizetype>(), 2);
    QVERIFY(grid_->view()->selectionModel()->isRowSelected(2, {}));

    // The current item, table row 2, stays current after the reset; as the middle of five rows it
    // is also view row 2 in descending order. End then reaches the last view row, which is table
    // row 3, and Home reaches the first, which is table row 4, which shows that table rows are
    // reported, not view rows.
    grid_->model()->sort(Adi, Qt::DescendingOrder);   // a reset: the focus stays on the same item
    QCOMPARE(grid_->currentTableRow(), 2);
    QCOMPARE(grid_->view()->currentIndex().row(), 2);
    QTest::keyClick(grid_->view(), Qt::Key_End);
    QCOMPARE(grid_->currentTableRow(), 3);
    QTest::keyClick(grid_->view(), Qt::Key_Home);
    QCOMPARE(grid_->currentTableRow(), 4);

    grid_->setCurrentTableRow(1);
    QCOMPARE(table_.currentRow(), 1);
    // Detaching clears the current row to -1 and empties the model; attaching again refills all
    // five rows and picks a current row.
    grid_->detach();
    QCOMPARE(grid_->currentTableRow(), -1);
    QCOMPARE(grid_->view()->model()->rowCount(), 0);
    grid_->setTable(&table_);
    QCOMPARE(grid_->view()->model()->rowCount(), 5);
    QVERIFY(grid_->currentTableRow() >= 0);
}

void TestDataGrid::activation()
{
    QSignalSpy activated(grid_.get(), &DataGrid::rowActivated);
    grid_->model()->sort(Fiyat, Qt::AscendingOrder);   // view row 3 is table row 4
    grid_->view()->setCurrentIndex(grid_->model()->index(3, Kod));
    // Return on view row 3 emits table row 4, as the sort comment states.
    QTest::keyClick(grid_->view(), Qt::Key_Return);
    const QRect cell = grid_->view()->visualRect(grid_->model()->index(1, Adi));
    // The single click only selects, and only the double click activates, so there are two signals
    // in all, the second for table row 1.
    QTest::mouseClick(grid_->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid_->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(activated.size(), 2);
    QCOMPARE(activated.at(0).at(0).value<qsizetype>(), 4);
    QCOMPARE(activated.at(1).at(0).value<qsizetype>(), 1);
}

void TestDataGrid::filterButtonOpensChecklist()
{
    auto *header = qobject_cast<FilterHeader *>(grid_->view()->horizontalHeader());
    QVERIFY(header);
    QVERIFY(header->buttonRect(Cizim).isNull());   // no field, no filter
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->buttonRect(Kod).center());
    QCOMPARE(grid_->model()->sortColumn(), -1);   // the button does not sort

    auto *popup = grid_->findChild<FilterPopup *>(QStringLiteral("gridFilterPopup"));
    QVERIFY(popup);
    auto *list = popup->findChild<QListWidget *>(QStringLiteral("gridFilterList"));
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    // "(Tümü)" stands for all values and comes first, "(Boş)" stands for empty values and comes
    // last, and each distinct value lies between them.
    QCOMPARE(texts, strings({"(Tümü)", "A-1", "B-2", "C-3", "(Boş)"}));

    list->item(0)->setCheckState(Qt::Unchecked);   // "(Tümü)" clears all
    list->item(2)->setCheckState(Qt::Checked);
    list->item(4)->setCheckState(Qt::Checked);
    // With only some items checked, the "(Tümü)" item shows the partial state.
    QCOMPARE(list->item(0)->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("gridFilterOk")), Qt::LeftButton);
    QCOMPARE(grid_->model()->rowCount(), 2);
    // The filter stores the checked values, with the empty item held as an empty QString; only the
    // rows matching either value remain, which is two here.
    QCOMPARE(grid_->model()->filter(Kod), (QSet<QString>{QStringLiteral("B-2"), QString()}));

    // Checking everything again removes the filter.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The popup is deleted later after OK. Flushing DeferredDelete before this check lets
    // findChild below return the newly opened popup instead of the closed one.
    QVERIFY(!grid_->findChild<FilterPopup *>());
    grid_->showFilterPopup(Kod);
    popup = grid_->findChild<FilterPopup *>(QStringLiteral("gridFilterPopup"));
    list = popup->findChild<QListWidget *>(QStringLiteral("gridFilterList"));
    // Checking "(Tümü)" checks every item, and a full selection is stored as no filter at all
    // rather than as a set of every value.
    list->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("gridFilterOk")), Qt::LeftButton);
    QVERIFY(!grid_->model()->hasFilter(Kod));
    QCOMPARE(grid_->model()->rowCount(), 5);
}

QStringList TestDataGrid::chooserNames() const
{
    std::unique_ptr<QMenu> menu(grid_->createColumnChooser(nullptr));
    QStringList names;
    for (QAction *action : menu->actions()) {
        if (action->isCheckable())
            names << action->objectName() + (action->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
    }
    return names;
}

void TestDataGrid::chooserListsOfferedColumns()
{
    // gEKSIK is offered but starts hidden, so it is listed with "-".
    QCOMPARE(chooserNames(), strings({"gDURUM+", "gKOD+", "gADI+", "gSEC+", "gFIYAT+", "gEKSIK-", "gCIZIM+"}));
    {
        std::unique_ptr<QMenu> menu(grid_->createColumnChooser(nullptr));
        // Triggering a checkable action toggles its column: gEKSIK becomes shown and gKOD becomes
        // hidden. The menu is destroyed at the end of this block.
        menu->findChild<QAction *>(QStringLiteral("gEKSIK"))->trigger();
        menu->findChild<QAction *>(QStringLiteral("gKOD"))->trigger();
    }
    QVERIFY(grid_->isColumnShown(Eksik));
    QVERIFY(!grid_->isColumnShown(Kod));
    // Run-time rule changes: a column leaves the chooser, one is hidden by the program.
    grid_->setColumnOffered(grid_->columnIndex(u"gSEC"), false);
    grid_->setColumnShown(grid_->columnIndex(u"fiyat"), false);   // by field, any case
    // moveSection takes visual positions; the chooser follows the new screen order, so gDURUM
    // moves from first place to after gFIYAT.
    grid_->view()->horizontalHeader()->moveSection(Durum, 4);     // listed in screen order
    QCOMPARE(chooserNames(), strings({"gKOD-", "gADI+", "gFIYAT-", "gDURUM+", "gEKSIK+", "gCIZIM+"}));
}

void TestDataGrid::footerFollowsColumns()
{
    GridFooter *footer = grid_->footer();
    QVERIFY(footer->isVisible());
    QHeaderView *header = grid_->view()->horizontalHeader();
    // For Kod and Fiyat, compares each footer cell's left edge in grid coordinates with its header
    // section's left edge, and the cell's width with the section's size.
    const auto check = [&] {
        for (int column : {int(Kod), int(Fiyat)}) {
            const QPoint atHeader = header->viewport()->mapTo(grid_.get(), QPoint(header->sectionViewportPosition(column), 0));
            const QRect cell = footer->cellRect(column);
            QCOMPARE(footer->mapTo(grid_.get(), cell.topLeft()).x(), atHeader.x());
            QCOMPARE(cell.width(), header->sectionSize(column));
        }
    };
    check();
    // Widening Adi to 400 pushes the columns past the 800-pixel grid, which gives the horizontal
    // scrollbar a range; moving Fiyat to the front checks that the footer follows visual order.
    header->resizeSection(Adi, 400);
    header->moveSection(header->visualIndex(Fiyat), 0);
    check();
    grid_->view()->horizontalScrollBar()->setValue(120);
    // Lets pending events run before the scrolled positions are compared.
    QCoreApplication::processEvents();
    QVERIFY(grid_->view()->horizontalScrollBar()->value() > 0);
    check();
    grid_->setColumnShown(Fiyat, false);
    // A hidden column has no footer cell, so its rect is null.
    QVERIFY(footer->cellRect(Fiyat).isNull());
}

void TestDataGrid::weightedSizing_data()
{
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("unit");

    // Every row fits unit = (width − 30) / sum of weights, truncated. (630 − 30) / 6 = 100; (635 −
    // 30) / 6 = 100.8, which becomes 100; (530 − 30) / 5 = 100; and a width of 20 gives 0.
    QTest::newRow("1,2,3 at 630") << QList<int>{1, 2, 3} << 630 << 100;
    QTest::newRow("truncated") << QList<int>{1, 2, 3} << 635 << 100;
    QTest::newRow("weight 0 gets no width") << QList<int>{0, 2, 3} << 530 << 100;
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
    // Column c1 is hidden, so it takes no share of the width.
    cols[1].shown = false;   // hidden columns share nothing but get their width for later
    grid_->setColumns(cols);
    const int all = std::accumulate(weights.begin(), weights.end(), 0);
    QCOMPARE(DataGrid::weightUnit(gridWidth, all), unit);
    // Only shown columns share the width. With c1 hidden, {1, 2, 3} at 630 shares by weight 4, so
    // the unit is (630 − 30) / 4 = 150 and the widths become 150, 300 and 450, with c1's 300 set
    // even while it is hidden.
    const int shownUnit = DataGrid::weightUnit(gridWidth, all - weights[1]);
    // A zero unit leaves no room to share, so there are no widths to check.
    if (shownUnit == 0)
        return;
    grid_->resize(gridWidth, 300);
    QCOMPARE(grid_->width(), gridWidth);
    grid_->applyWeightedSizing(1366);
    // Showing c1 only after sizing proves that it kept the width it was given while hidden.
    grid_->setColumnShown(1, true);
    for (int i = 0; i < weights.size(); ++i)
        QCOMPARE(grid_->view()->columnWidth(i), weights[i] * shownUnit);
}

void TestDataGrid::sizingSkippedWhileDisabled()
{
    QHeaderView *header = grid_->view()->horizontalHeader();
    header->resizeSection(Adi, 37);
    grid_->setEnabled(false);
    // While the grid is disabled, neither call touches the hand-set width of 37.
    grid_->applyWeightedSizing(1366);
    grid_->applyWeightedSizing(1024);
    QCOMPARE(header->sectionSize(Adi), 37);
    // A small screen fits the columns to their content instead.
    grid_->setEnabled(true);
    grid_->applyWeightedSizing(1024);
    const int fitted = header->sectionSize(Adi);
    // With the grid enabled, the 1024 call fits Adi to its content, making it wider than the
    // advance of this text in the view's font.
    QVERIFY(fitted > grid_->view()->fontMetrics().horizontalAdvance(QStringLiteral("İzmir filtresi")));
}

QTEST_MAIN(TestDataGrid)
#include "tst_data_grid.moc"
