#pragma once
#include "table/memtable.h"
#include "ui/tab_load.h"

#include <QObject>

class BusyIndicator;
class DataGrid;
class QAction;
class QMenu;
class QWidget;
class Session;
class TabHost;

// The tab "Önceki Siparişler" (sonceki): the account's orders, loaded in the background every time
// the tab is shown; the detail of an order on a double-click or "Siparişi İncele".
class PreviousOrdersScreen : public QObject {
    Q_OBJECT
public:
    PreviousOrdersScreen(Session &session, TabHost &tabs, QWidget *sheet, BusyIndicator *busy);
    ~PreviousOrdersScreen() override;

    // ONCEKILER, which the grid shows.
    MemTable &table() { return m_orders; }

    // soncekiShow: ignored while the previous load still runs.
    void soncekiShow();
    bool isLoading() const { return m_load.running(); }
    void adaptToCustomerType(int customerType);
    // "Siparişi İncele" and a double-click: the detail of the focused order.
    void S1Click();
    // "Tekrar Sipariş Ver": the focused order's lines back into the basket.
    void TekrarSiparisClick();

    DataGrid *cxGridDBTableView2;
    QMenu *poponceki = nullptr;
    QAction *S1 = nullptr;
    QAction *TekrarSiparis1 = nullptr;
    QAction *SipariBakiyeleriniz1 = nullptr;
    QAction *T1 = nullptr;

signals:
    void loadFinished();
    // "Sipariş Bakiyeleriniz" and "Tüm Siparişler" (all items).
    void balancesRequested();
    void allOrdersRequested();
    // Lines went into the basket (a reorder).
    void basketChanged();

private:
    void loadCompleted(bool failed, MemTable &result);
    void widenNotes();

    Session &m_session;
    TabHost &m_tabs;
    QWidget *m_sheet;
    MemTable m_orders;
    TabLoad m_load;
    int m_customerType = 0;
};
