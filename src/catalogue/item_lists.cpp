/*
 * Builds the two server-fed item list screens, new items and campaign items, each a grid on a tab
 * sheet bound to its own table. Showing the sheet starts a background load through a cloned
 * connection. The result fills a separate table that replaces the grid's table only on success,
 * and the grid stays detached and disabled until the load ends. Activating a row emits itemChosen
 * with the list's source, table and stock number, and adaptToCustomerType applies the
 * customer-type column rules.
 */
#include "catalogue/item_lists.h"

#include "catalogue/item_columns.h"
#include "catalogue/item_dispatch.h"
#include "login/message_dialog.h"
#include "server/server_methods.h"
#include "session/session.h"
#include "session/tab_host.h"
#include "ui/count_caption.h"
#include "ui/background_task.h"
#include "ui/busy_indicator.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"

#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <utility>

namespace {

// Adds the grid to the sheet's layout, so the sheet must already have one.
DataGrid *makeGrid(QWidget *sheet, const char *container, const char *name, const char *family, int pixels,
                   const GridColumns &columns)
{
    auto *grid = new DataGrid(sheet);
    grid->setObjectName(QLatin1String(name));
    grid->view()->setObjectName(QLatin1String(container));
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixels);
    grid->setFont(font);
    grid->setColumns(columns);
    grid->view()->setWordWrap(true);
    sheet->layout()->addWidget(grid);
    return grid;
}

} // namespace

std::unique_ptr<ItemListScreen> ItemListScreen::newItems(Session &session, TabHost &tabs, QWidget *sheet,
                                                         BusyIndicator *busy)
{
    DataGrid *grid = makeGrid(sheet, "cxGrid6", "cxGridDBTableView5", "Tahoma", 13, newItemsColumns());
    // The columns share the grid's width as their contents ask; rows grow to their text (the
    // list is short).
    grid->setFitToViewOnResize(u"ADI");
    grid->view()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->setHeaderHeight(55);
    // The new-items call ignores the customer type; the campaign call below passes it to the
    // server.
    Setup setup{ItemSource::NewItems, sheet, busy, QStringLiteral("=Yeni Stoklar"),
                [](TServerMethods1Client &proxy, qint32 carino, qint32) { return proxy.YenilerVer(carino); }, true, false};
    return std::unique_ptr<ItemListScreen>(new ItemListScreen(session, tabs, std::move(setup), grid));
}

std::unique_ptr<ItemListScreen> ItemListScreen::campaignItems(Session &session, TabHost &tabs, QWidget *sheet,
                                                              BusyIndicator *busy)
{
    DataGrid *grid = makeGrid(sheet, "cxkampanyali", "cxGridDBTableViewkampanyali", "Arial", 11, campaignItemsColumns());
    grid->setRowHeight(55);
    grid->setHeaderHeight(40);
    grid->setWeightedSizingOnResize(true);   // cxkampanyaliResize
    Setup setup{ItemSource::Campaign, sheet, busy, QStringLiteral("=Kampanyalı"),
                [](TServerMethods1Client &proxy, qint32 carino, qint32 customerType) {
                    return proxy.KampanyaliVer(carino, customerType);
                },
                false, true};
    return std::unique_ptr<ItemListScreen>(new ItemListScreen(session, tabs, std::move(setup), grid));
}

ItemListScreen::ItemListScreen(Session &session, TabHost &tabs, Setup setup, DataGrid *grid)
    : m_session(session), m_tabs(tabs), m_setup(std::move(setup)), m_grid(grid)
{
    // Binds the grid to the member table at once, so it has a table before the first load
    // finishes.
    m_grid->setTable(&m_table);
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        dispatchFocusedRow(*m_grid, [this](MemTable &table, qint32 stokno) { emit itemChosen(m_setup.source, table, stokno); });
    });
    m_tabs.whenShown(m_setup.sheet, this, [this] { show(); });
}

ItemListScreen::~ItemListScreen()
{
    // A load still waiting for a worker never starts; one running finishes on its own copies.
    m_load.cancel();
}

void ItemListScreen::show()
{
    // Two loads must never fill one table at once; a show during a load reloads after it.
    if (m_loading) {
        m_reloadQueued = true;
        return;
    }
    m_loading = true;
    m_setup.indicator->show();
    m_grid->setEnabled(false);
    // The grid lets go of the table while the worker fills a separate one, and loadCompleted
    // reattaches it whether or not the load failed.
    m_grid->detach();
    m_grid->setUpdatesEnabled(false);

    // The worker gets only copies: a cloned connection, CARINO, the customer type, the call and a
    // shared result table, so it touches no member of this screen.
    std::shared_ptr<RemoteConnection> connection = m_session.bagc.clone();
    const qint32 carino = m_session.sbilgi.CARINO;
    const qint32 customerType = m_session.sbilgi.MusteriTipi;
    auto call = m_setup.call;
    auto result = std::make_shared<MemTable>();
    m_load = startTask<bool>(
        this,
        [connection, carino, customerType, call, result] {
            const ListCall bound = [&](TServerMethods1Client &proxy) { return call(proxy, carino, customerType); };
            return loadList(*connection, bound, *result);
        },
        [this, result](bool failed) { loadCompleted(failed, *result); });
}

void ItemListScreen::loadCompleted(bool failed, MemTable &result)
{
    // On failure the previous rows and tab caption stay, so a failed reload keeps showing the last
    // good list.
    if (!failed) {
        m_table = std::move(result);
        // The tab caption is rebuilt from the new row count and the setup's suffix.
        m_tabs.setTabCaption(m_setup.sheet, countCaption(double(m_table.rowCount()), m_setup.suffix));
    }
    m_grid->setTable(&m_table);
    m_grid->setUpdatesEnabled(true);
    m_grid->setEnabled(true);
    // Weighted sizing uses the width of the screen the grid is on; with no screen yet, or when the
    // setup is not weighted, the columns are fitted to the view.
    if (m_setup.weighted && m_grid->screen())
        m_grid->applyWeightedSizing(m_grid->screen()->geometry().width());
    else
        m_grid->fitToView();
    m_setup.indicator->hide();
    m_loading = false;
    // The error notice comes after the grid is usable again and the indicator is hidden;
    // loadFinished is emitted on failure too.
    if (failed)
        showNotice(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"), MessageKind::Error);
    emit loadFinished();
    // exchange clears the flag before show(), so any number of shows during the load cause only
    // one reload.
    if (std::exchange(m_reloadQueued, false))
        show();
}

void ItemListScreen::adaptToCustomerType(int customerType)
{
    adaptItemGrid(*m_grid, customerType, m_setup.campaignColumnsForType);
}
