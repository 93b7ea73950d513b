#pragma once
#include "ui/list_load.h"
#include "session/item_source.h"
#include "table/memtable.h"

#include <QFuture>
#include <QObject>

class BusyIndicator;
class DataGrid;
class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;
class Session;
class TabHost;

// The widgets of the main window's search bar and stock tab that the stock list works with.
struct StockListWidgets {
    QWidget *sheet = nullptr;              // sstoklistesi, whose layout takes the grid
    QLineEdit *searchEdit = nullptr;       // araedit
    QToolButton *searchButton = nullptr;   // SpeedButton2, "Ara"
    QToolButton *clearButton = nullptr;    // SpeedButton1, "Temizle"
    BusyIndicator *busy = nullptr;         // gifstokara
};

// The stock tab: the search from araedit into its table stok, the stock grid with its price cell
// and layout rule, and its popup menu.
class StockListScreen : public QObject {
    Q_OBJECT
public:
    StockListScreen(Session &session, TabHost &tabs, const StockListWidgets &widgets);
    ~StockListScreen() override;

    // The table stok the grid shows.
    MemTable &table() { return m_stock; }
    const MemTable &table() const { return m_stock; }

    // Enter in araedit, and "Ara" while araedit is enabled.
    void Ara();
    void SpeedButton2Click();
    // "Temizle": empties the list, while araedit is enabled.
    void SpeedButton1Click();
    // Another customer was chosen: the list priced for the previous one goes ("0=Stok Listesi").
    void clearForNewCustomer();
    void sstoklistesiShow();
    // Price columns or price cell, row heights and column widths for the window's current width.
    void applyLayoutRule();
    void adaptToCustomerType(int customerType);

    bool isSearching() const { return m_searching; }
    // The phases of the last search; display is from the completion to the grid painted.
    const LoadPhases &lastPhases() const { return m_phases; }
    qint64 lastDisplayNs() const { return m_displayNs; }

    DataGrid *cxGrid1DBTableView1 = nullptr;
    QMenu *popstok = nullptr;
    QAction *S2 = nullptr;
    QAction *N5 = nullptr;
    QAction *B1 = nullptr;
    QAction *N9 = nullptr;
    QAction *s3 = nullptr;

signals:
    // The completion of a search has run (after its message, if any).
    void searchFinished();
    // "Sipariş Bakiyeleriniz" and "Siparişleri Göster" (the windows they open come later).
    void balancesRequested();
    void itemOrdersRequested(qint32 stokno);
    // A row was chosen for the basket ("Sepete Ekle", double-click, Enter).
    void itemChosen(ItemSource source, MemTable &table, qint32 stokno);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGrid();
    void buildMenu();
    void searchCompleted(bool failed, MemTable &result);
    void emptyList();
    void s3Click();
    void dispatchFocusedRow();

    Session &m_session;
    TabHost &m_tabs;
    StockListWidgets m_widgets;
    MemTable m_stock;
    QFuture<bool> m_search;
    bool m_searching = false;
    int m_customerType = 0;
    LoadPhases m_phases;
    qint64 m_displayNs = 0;
};
