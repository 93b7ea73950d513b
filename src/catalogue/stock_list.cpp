/*
 * Runs the stock tab: the grid over m_stock with its context menu, the background search from the
 * edit, and the layout rule that switches between separate price columns and one price cell by
 * window width. A search disables the edit, detaches and freezes the grid, and starts a worker on
 * copies of the connection and login record. Its completion moves the result into m_stock,
 * re-attaches the grid and re-enables the edit. The edit's enabled state therefore marks a running
 * search; the search button, the clear button and the resize-driven layout all check it.
 */
#include "catalogue/stock_list.h"

#include "catalogue/item_columns.h"
#include "catalogue/item_dispatch.h"
#include "catalogue/search_text.h"
#include "login/message_dialog.h"
#include "server/server_methods.h"
#include "session/session.h"
#include "session/tab_host.h"
#include "ui/count_caption.h"
#include "ui/background_task.h"
#include "ui/busy_indicator.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace {

// Windows wider than this get separate price columns in 60 px rows; narrower ones get the combined
// price cell in 100 px rows.
constexpr int kWideWindow = 1152;
const QString kStockListCaption = QStringLiteral("Stok Listesi");

} // namespace

StockListScreen::StockListScreen(Session &session, TabHost &tabs, const StockListWidgets &widgets)
    : m_session(session), m_tabs(tabs), m_widgets(widgets)
{
    buildGrid();
    buildMenu();
    installSearchFolding(m_widgets.searchEdit);
    // The edit now has two filters, the folding one and this object's, which handles Down to enter
    // the grid.
    m_widgets.searchEdit->installEventFilter(this);
    connect(m_widgets.searchEdit, &QLineEdit::returnPressed, this, &StockListScreen::Ara);
    connect(m_widgets.searchButton, &QToolButton::clicked, this, &StockListScreen::SpeedButton2Click);
    connect(m_widgets.clearButton, &QToolButton::clicked, this, &StockListScreen::SpeedButton1Click);
    // Each time the tab is shown, the grid's look is set again.
    m_tabs.whenShown(m_widgets.sheet, this, [this] { sstoklistesiShow(); });
}

StockListScreen::~StockListScreen()
{
    // A search still waiting for a worker never starts; one running finishes on its own copies.
    m_search.cancel();
}

// Hands the focused row, tagged as coming from the stock list, to itemChosen; double-click or
// Enter and the menu's Sepete Ekle all end here.
void StockListScreen::dispatchFocusedRow()
{
    ::dispatchFocusedRow(*cxGrid1DBTableView1,
                         [this](MemTable &table, qint32 stokno) { emit itemChosen(ItemSource::StockList, table, stokno); });
}

void StockListScreen::buildGrid()
{
    auto *grid = new DataGrid(m_widgets.sheet);
    grid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    grid->view()->setObjectName(QStringLiteral("cxGrid1"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    grid->setFont(font);
    grid->setColumns(stockListColumns());
    grid->setHeaderHeight(40);
    grid->setRowHeight(60);
    grid->view()->setWordWrap(true);
    // The grid keeps the address of m_stock, so m_stock's contents are only replaced while the
    // grid is detached, and setTable is called again afterwards.
    grid->setTable(&m_stock);
    m_widgets.sheet->layout()->addWidget(grid);
    // Grid resizes reach eventFilter, which reapplies the layout rule.
    grid->installEventFilter(this);
    connect(grid, &DataGrid::rowActivated, this, &StockListScreen::dispatchFocusedRow);
    cxGrid1DBTableView1 = grid;
}

void StockListScreen::buildMenu()
{
    // Parented to the grid, so the menu is destroyed with it.
    popstok = new QMenu(cxGrid1DBTableView1);
    popstok->setObjectName(QStringLiteral("popstok"));
    const auto item = [this](const char *name, const char *caption) {
        QAction *action = popstok->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        return action;
    };
    S2 = item("S2", "Sepete Ekle");
    N5 = popstok->addSeparator();
    N5->setObjectName(QStringLiteral("N5"));
    B1 = item("B1", "Sipariş Bakiyeleriniz");
    N9 = popstok->addSeparator();
    N9->setObjectName(QStringLiteral("N9"));
    s3 = item("s3", "Siparişleri Göster");
    connect(S2, &QAction::triggered, this, &StockListScreen::dispatchFocusedRow);
    connect(B1, &QAction::triggered, this, &StockListScreen::balancesRequested);
    connect(s3, &QAction::triggered, this, &StockListScreen::s3Click);

    GridView *view = cxGrid1DBTableView1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click point is in viewport coordinates and is mapped to the screen for popup.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { popstok->popup(view->viewport()->mapToGlobal(at)); });
}

void StockListScreen::s3Click()
{
    const MemTable *table = cxGrid1DBTableView1->table();
    const qsizetype row = cxGrid1DBTableView1->currentTableRow();
    const int col = table ? table->columnIndex(u"STOK_STOKNO") : -1;
    // No table, no STOK_STOKNO column or no current row: nothing is requested.
    if (row < 0 || col < 0)
        return;
    emit itemOrdersRequested(qint32(table->intValue(row, col)));
}

void StockListScreen::SpeedButton2Click()
{
    // The button does nothing while a search runs, because the edit stays disabled for the whole
    // of a search.
    if (m_widgets.searchEdit->isEnabled())
        Ara();
}

void StockListScreen::Ara()
{
    // The stock tab comes to the front first, even when the text turns out too short.
    m_tabs.activateTab(m_widgets.sheet);
    // Length is counted after trimming, so "  ab " counts as 2 letters and shows the warning; the
    // untrimmed text is what is sent.
    if (m_widgets.searchEdit->text().trimmed().size() < 3) {
        showNotice(QStringLiteral("Lütfen en az 3 harf giriniz !"), MessageKind::Warning);
        return;
    }
    m_searching = true;
    m_widgets.searchEdit->setEnabled(false);
    m_widgets.busy->show();
    // Detached and frozen until the completion, so the grid never paints m_stock while it is being
    // replaced.
    cxGrid1DBTableView1->detach();
    cxGrid1DBTableView1->setUpdatesEnabled(false);
    cxGrid1DBTableView1->clearFilters();

    // The worker gets copies only; the result is handed over in the completion, so a window
    // closed meanwhile never has its table written by a late worker.
    std::shared_ptr<RemoteConnection> connection = m_session.bagc.clone();
    std::shared_ptr<const TSonucBilgisi> record = copyOfRecord(m_session.sbilgi);
    const QString text = m_widgets.searchEdit->text();
    auto result = std::make_shared<MemTable>();
    auto phases = std::make_shared<LoadPhases>();
    m_search = startTask<bool>(
        this,
        [connection, record, text, result, phases] {
            const ListCall call = [&](TServerMethods1Client &proxy) {
                return proxy.Pelvander(text, copyOfRecord(*record));
            };
            // loadList returns true on failure, and the completion receives this as `failed`.
            return loadList(*connection, call, *result, phases.get());
        },
        [this, result, phases](bool failed) {
            // Timings are copied first, so lastPhases belongs to the search whose searchFinished
            // is about to be emitted.
            m_phases = *phases;
            searchCompleted(failed, *result);
        });
}

void StockListScreen::searchCompleted(bool failed, MemTable &result)
{
    QElapsedTimer display;
    display.start();
    if (failed) {
        // A failed search leaves an empty list rather than the previous results; the caption is
        // reset further down.
        m_stock = MemTable();
    } else {
        // On success the result's rows move into m_stock and the caption is built from the row
        // count with "=Stok Listesi".
        m_stock = std::move(result);
        m_tabs.setTabCaption(m_widgets.sheet,
                             countCaption(double(m_stock.rowCount()), QStringLiteral("=Stok Listesi")));
    }
    // From here, new searches, the clear button and resize layouts work again.
    m_widgets.searchEdit->setEnabled(true);
    cxGrid1DBTableView1->setTable(&m_stock);
    cxGrid1DBTableView1->setUpdatesEnabled(true);
    m_widgets.searchEdit->selectAll();
    m_widgets.searchEdit->setFocus();
    m_widgets.busy->hide();
    // The flag drops before any error notice is shown.
    m_searching = false;
    if (failed) {
        m_tabs.setTabCaption(m_widgets.sheet, kStockListCaption);
        showNotice(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"), MessageKind::Error);
    }
    // Resizes were ignored while the edit was disabled, so widths and visibility are reapplied
    // once after each search.
    applyLayoutRule();
    // Painted at once, so the display time measured next includes drawing the grid.
    cxGrid1DBTableView1->view()->viewport()->repaint();
    m_displayNs = display.nsecsElapsed();
    emit searchFinished();
}

void StockListScreen::emptyList()
{
    // Detached before m_stock is replaced, then attached to the empty table.
    cxGrid1DBTableView1->detach();
    m_stock = MemTable();
    cxGrid1DBTableView1->setTable(&m_stock);
}

void StockListScreen::SpeedButton1Click()
{
    if (!m_widgets.searchEdit->isEnabled())
        return;
    // Only an open table is emptied and its caption reset; the edit is cleared in any case.
    if (m_stock.isOpen()) {
        emptyList();
        m_tabs.setTabCaption(m_widgets.sheet, kStockListCaption);
    }
    m_tabs.activateTab(m_widgets.sheet);
    cxGrid1DBTableView1->clearFilters();
    m_widgets.searchEdit->clear();
    m_widgets.searchEdit->selectAll();
    m_widgets.searchEdit->setFocus();
}

void StockListScreen::clearForNewCustomer()
{
    if (m_stock.isOpen())
        emptyList();
    // The caption shows zero rows whether or not a list was open.
    m_tabs.setTabCaption(m_widgets.sheet, countCaption(0, QStringLiteral("=Stok Listesi")));
}

void StockListScreen::sstoklistesiShow()
{
    cxGrid1DBTableView1->setLook(GridLook::Whiteprint);
}

void StockListScreen::applyLayoutRule()
{
    DataGrid &grid = *cxGrid1DBTableView1;
    grid.setUpdatesEnabled(false);
    // For example, at 1280 px the five price columns show and the price cell hides with 60 px
    // rows; at 1024 px the price cell shows with 100 px rows.
    const bool wide = m_widgets.sheet->window()->width() > kWideWindow;
    for (const char *field : {"KDVDAHIL", "NETFIYAT", "INDIRIM", "KAMPFIYAT", "LISTEFIYAT1"}) {
        // Type 4 never sees the campaign price, whatever the width.
        const bool hiddenForType = m_customerType == 4 && qstrcmp(field, "KAMPFIYAT") == 0;
        grid.setColumnShown(grid.columnIndex(QString::fromLatin1(field)), wide && !hiddenForType);
    }
    const int priceCell = grid.columnIndex(u"cxGrid1DBTableView1FiyatBilgisi");
    grid.setColumnShown(priceCell, !wide);
    grid.setRowHeight(wide ? 60 : 100);

    const int h = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    const GridColumns &columns = grid.columns();
    // One weight unit is the grid width minus the scroll bar and 10 px, divided by the sum of all
    // weights. For example, 1000 px, a 17 px bar and weights summing to 20 give 973 / 20 = 48 px
    // per unit; negative space gives 0.
    const int u = qMax(0, (grid.width() - h - 10) / weightSum(columns));
    QHeaderView *header = grid.view()->horizontalHeader();
    for (int c = 0; c < columns.size(); ++c)
        header->resizeSection(c, columns.at(c).weight * u);
    // Narrow layout only: fixed widths for the OEM and OZELKOD columns, and the price cell gets
    // 150 px minus the scroll bar width.
    if (!wide) {
        header->resizeSection(grid.columnIndex(u"OEM1"), 80);
        header->resizeSection(grid.columnIndex(u"OEM2"), 70);
        header->resizeSection(grid.columnIndex(u"OEM3"), 70);
        header->resizeSection(grid.columnIndex(u"OZELKOD"), 60);
        header->resizeSection(priceCell, 150 - h);
    }
    // The weights count the hidden columns too, so the shown ones would leave most of the grid
    // empty and their figures cut off: like the grid toolkit's automatic column width, the shown
    // columns are widened in proportion until they fill the grid. Hidden columns keep the rule's
    // widths.
    grid.fillViewWidth(grid.columnIndex(u"ADI"), false);
    grid.setUpdatesEnabled(true);
}

void StockListScreen::adaptToCustomerType(int customerType)
{
    // Stored for the layout rule, which hides KAMPFIYAT for type 4 the next time it runs.
    m_customerType = customerType;
    adaptItemGrid(*cxGrid1DBTableView1, customerType, true);
}

bool StockListScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Down in the search box enters the list, so that ordering needs no mouse.
    if (watched == m_widgets.searchEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && cxGrid1DBTableView1->isEnabled()
        && cxGrid1DBTableView1->view()->model()->rowCount() > 0) {
        GridView *view = cxGrid1DBTableView1->view();
        if (!view->currentIndex().isValid())
            view->setCurrentIndex(view->model()->index(0, qMax(view->horizontalHeader()->logicalIndex(0), 0)));
        view->setFocus(Qt::TabFocusReason);
        // The Down press is consumed, so the edit never handles it too.
        return true;
    }
    // Resizes during a search are skipped; the completion applies the rule once.
    if (watched == cxGrid1DBTableView1 && event->type() == QEvent::Resize && m_widgets.searchEdit->isEnabled())
        applyLayoutRule();
    return QObject::eventFilter(watched, event);
}
