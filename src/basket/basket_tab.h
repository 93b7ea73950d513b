#pragma once
#include "table/memtable.h"

#include <QObject>

#include <memory>

class DataGrid;
class OrderSubmission;
class QLabel;
class QMenu;
class QAction;
class QFrame;
class QPushButton;
class QWidget;
class Session;
class TabHost;

// The basket tab "Sepet": the account's basket as the server keeps it, its totals over the
// selected lines, line change and deletion, spreadsheet export, and (through OrderSubmission)
// the delivery/cargo choices and sending the order. Everything runs on the user-interface
// thread, the remote calls included.
class BasketTab : public QObject {
    Q_OBJECT
public:
    // `sheet` is the tab's page (ssepet); the grid and the bottom panel go into its layout.
    BasketTab(Session &session, TabHost &tabs, QWidget *sheet);
    ~BasketTab() override;

    // The basket as last loaded (sepet), which the grid shows.
    MemTable &table() { return m_basket; }
    QWidget *sheet() const { return m_sheet; }

    // Reloads sepet with SepetVer, sets the tab caption and recomputes the totals. On a
    // failed connection the basket and the totals stay as they were (and false is returned).
    bool reload();
    // True once the basket has been loaded at least once.
    bool isLoaded() const;

    // The tab is shown: basket load, then the delivery and cargo options.
    void ssepetShow();
    // The totals labels from the selected lines of sepet.
    void showTotals();
    // The customer-type rules of the basket grid (after login).
    void adaptToCustomerType(int customerType);

    void Deitir1Click();
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button2Click();

    DataGrid *cxGridDBTableView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Deitir1 = nullptr;
    QAction *SatrSil1 = nullptr;
    QAction *HepsiniSil1 = nullptr;
    QFrame *Panel4 = nullptr;
    QFrame *Panel6 = nullptr;
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;
    QPushButton *Button2 = nullptr;

    OrderSubmission &order() const { return *m_order; }

signals:
    // "Satır Değiştir" or a double-click on the line with this SIRANO.
    void lineChangeRequested(qint32 sirano);

private:
    void buildGrid();
    void buildBottomPanel();
    // The SIRANO of the focused grid line, made the current line of sepet; -1 when none.
    qint32 focusedLine();

    Session &m_session;
    TabHost &m_tabs;
    QWidget *m_sheet;
    MemTable m_basket;
    std::unique_ptr<OrderSubmission> m_order;
    bool m_loaded = false;
};
