#include "catalogue/item_lists.h"

#include "app/main_window.h"
#include "catalogue/item_columns.h"
#include "catalogue/item_dispatch.h"
#include "login/message_dialog.h"
#include "server/server_methods.h"
#include "ui/background_task.h"
#include "ui/busy_indicator.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"

#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QTabWidget>

namespace {

DataGrid *makeGrid(QWidget *sheet, const char *name, const char *family, int pixels, const GridColumns &columns)
{
    auto *grid = new DataGrid(sheet);
    grid->setObjectName(QLatin1String(name));
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixels);
    grid->setFont(font);
    grid->setColumns(columns);
    grid->view()->setWordWrap(true);
    sheet->layout()->addWidget(grid);
    return grid;
}

} // namespace

std::unique_ptr<ItemListScreen> ItemListScreen::newItems(TForm1 &form)
{
    DataGrid *grid = makeGrid(form.syeniler, "cxGridDBTableView5", "Tahoma", 13, newItemsColumns());
    // The columns share the grid's width; rows grow to their text (the list is short).
    grid->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->view()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->setHeaderHeight(55);
    Setup setup{ItemSource::NewItems, form.syeniler, form.gifyeniler, &form.YENILER, QStringLiteral("=Yeni Stoklar"),
                [](TServerMethods1Client &proxy, qint32 carino, qint32) { return proxy.YenilerVer(carino); }, true, false};
    return std::unique_ptr<ItemListScreen>(new ItemListScreen(form, std::move(setup), grid));
}

std::unique_ptr<ItemListScreen> ItemListScreen::campaignItems(TForm1 &form)
{
    DataGrid *grid = makeGrid(form.skampanyali, "cxGridDBTableViewkampanyali", "Arial", 11, campaignItemsColumns());
    grid->setRowHeight(55);
    grid->setHeaderHeight(40);
    grid->setWeightedSizingOnResize(true);   // cxkampanyaliResize
    Setup setup{ItemSource::Campaign, form.skampanyali, form.gifkampanyali, &form.kampstok,
                QStringLiteral("=Kampanyalı"),
                [](TServerMethods1Client &proxy, qint32 carino, qint32 musteriTipi) {
                    return proxy.KampanyaliVer(carino, musteriTipi);
                },
                false, true};
    return std::unique_ptr<ItemListScreen>(new ItemListScreen(form, std::move(setup), grid));
}

ItemListScreen::ItemListScreen(TForm1 &form, Setup setup, DataGrid *grid)
    : m_form(form), m_setup(std::move(setup)), m_grid(grid)
{
    m_grid->setTable(m_setup.table);
    connect(m_grid, &DataGrid::rowActivated, this, [this] { dispatchFocusedRow(m_form, m_setup.source, *m_grid); });
    connect(form.sPageControl1, &QTabWidget::currentChanged, this, [this] {
        if (m_form.sPageControl1->currentWidget() == m_setup.sheet)
            show();
    });
}

ItemListScreen::~ItemListScreen() = default;

void ItemListScreen::show()
{
    // Two loads must never fill one table at once.
    if (m_loading)
        return;
    m_loading = true;
    m_setup.indicator->show();
    m_grid->setEnabled(false);
    m_grid->detach();
    m_grid->setUpdatesEnabled(false);

    std::shared_ptr<RemoteConnection> connection = m_form.bagc.clone();
    const qint32 carino = m_form.sbilgi.CARINO;
    const qint32 musteriTipi = m_form.sbilgi.MusteriTipi;
    auto call = m_setup.call;
    auto result = std::make_shared<MemTable>();
    startTask<bool>(
        this,
        [connection, carino, musteriTipi, call, result] {
            const ListCall bound = [&](TServerMethods1Client &proxy) { return call(proxy, carino, musteriTipi); };
            return loadList(*connection, bound, *result);
        },
        [this, result](bool hata) { loadCompleted(hata, *result); });
}

void ItemListScreen::loadCompleted(bool hata, MemTable &result)
{
    if (!hata) {
        *m_setup.table = std::move(result);
        m_form.setTabCaption(m_setup.sheet, countCaption(double(m_setup.table->rowCount()), m_setup.suffix));
    }
    m_grid->setTable(m_setup.table);
    m_grid->setUpdatesEnabled(true);
    m_grid->setEnabled(true);
    if (m_setup.weighted && m_grid->screen())
        m_grid->applyWeightedSizing(m_grid->screen()->geometry().width());
    m_setup.indicator->hide();
    m_loading = false;
    if (hata)
        showNotice(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"), MessageKind::Error);
    emit loadFinished();
}

void ItemListScreen::adaptToCustomerType(int musteriTipi)
{
    adaptItemGrid(*m_grid, musteriTipi, m_setup.campaignColumnsForType);
}
