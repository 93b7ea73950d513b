#pragma once
#include "history/history_columns.h"
#include "login/login_record.h"
#include "server/transfer_objects.h"
#include "table/memtable.h"

#include <QDialog>

class DataGrid;
class OrderFooterPanel;
class QAction;
class QMenu;
class Session;

// "Bakiye Siparişler": the open balances of an account, line by line, with the footer information
// of the focused line's order; deleting a balance, changing its quantity and (user type 2) its
// price. A modal window, or embedded without frame in the balances tab.
class Tbakiyesiparisler : public QDialog {
    Q_OBJECT
public:
    // Acts for customer `carino` with the session's user; the login record itself is not touched.
    Tbakiyesiparisler(Session &session, qint32 carino, history::LinePlace place, QWidget *parent);
    ~Tbakiyesiparisler() override;

    // Reloads bakiyesepet, the totals and the footer. False (and the list kept) when the load failed.
    bool BakiyeAlalim();
    // The modal window's place: 50 from the left and top, the screen less 100 wide and 150 high.
    void Goster();
    // "Bakiyeyi Sil", "Bakiye Değiştir", "Fiyat Değiştir".
    void B1Click();
    void B2Click();
    void F1Click();
    // Loads and shows the footer information of the focused line's order.
    void cxGridDBTableView1FocusedRecordChanged();

    MemTable bakiyesepet;
    TSiparisDipAyrinti asagi;
    DataGrid *cxGridDBTableView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *B1 = nullptr;
    QAction *B2 = nullptr;
    QAction *F1 = nullptr;
    OrderFooterPanel *panel = nullptr;

public slots:
    // Escape does not close the window while it is embedded in its tab.
    void reject() override;

private:
    struct Line;
    bool focusedLine(Line &line) const;
    void showFooter();
    std::unique_ptr<TSonucBilgisi> record() const;

    Session &m_session;
    TSonucBilgisi m_bilgi;   // the session's login record acting for the chosen customer
    qint64 m_footerOrder = -1;
    bool m_embedded;
};

// "Sipariş Bakiyeleriniz": the balances of customer `carino` as a modal window over `parent`.
// A salesperson opens it for the customer of a row without changing the login record.
void openBalances(Session &session, QWidget *parent, qint32 carino);
