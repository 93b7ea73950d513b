#pragma once
#include "ui/list_load.h"
#include "session/item_source.h"
#include "table/memtable.h"

#include <QFuture>
#include <QObject>

#include <memory>

class BusyIndicator;
class DataGrid;
class QWidget;
class Session;
class TabHost;
class TServerMethods1Client;

// A tab that lists items without a search (new items, campaign items): loaded in the background
// every time its tab is shown, one load at a time; a double-click hands the row to the basket.
class ItemListScreen : public QObject {
    Q_OBJECT
public:
    // The new-items tab syeniler (YenilerVer into YENILER) and the campaign tab skampanyali
    // (KampanyaliVer into kampstok). `sheet` takes the grid; `busy` shows while a load runs.
    static std::unique_ptr<ItemListScreen> newItems(Session &session, TabHost &tabs, QWidget *sheet,
                                                    BusyIndicator *busy);
    static std::unique_ptr<ItemListScreen> campaignItems(Session &session, TabHost &tabs, QWidget *sheet,
                                                         BusyIndicator *busy);
    ~ItemListScreen() override;

    // The list the grid shows (YENILER or kampstok).
    MemTable &table() { return m_table; }

    // syenilerShow / skampanyaliShow: ignored while this tab's previous load still runs.
    void show();
    bool isLoading() const { return m_loading; }
    void adaptToCustomerType(int customerType);

    DataGrid *grid() const { return m_grid; }

signals:
    void loadFinished();
    // A row was chosen for the basket (double-click, Enter).
    void itemChosen(ItemSource source, MemTable &table, qint32 stokno);

private:
    struct Setup {
        ItemSource source;
        QWidget *sheet;
        BusyIndicator *indicator;
        QString suffix;
        // The remote call, given the login record's CARINO and MusteriTipi.
        std::function<MemTable *(TServerMethods1Client &, qint32 carino, qint32 customerType)> call;
        bool campaignColumnsForType;
        bool weighted;   // weighted column sizing on resize and after a load
    };
    ItemListScreen(Session &session, TabHost &tabs, Setup setup, DataGrid *grid);
    void loadCompleted(bool failed, MemTable &result);

    Session &m_session;
    TabHost &m_tabs;
    Setup m_setup;
    DataGrid *m_grid;
    MemTable m_table;
    QFuture<bool> m_load;
    bool m_loading = false;
    bool m_reloadQueued = false;   // shown again while loading: load once more afterwards
};
