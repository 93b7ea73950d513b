#pragma once
#include "server/transfer_objects.h"
#include "table/memtable.h"

#include <QDialog>

class DataGrid;
class QAction;
class QMenu;
class OrderFooterPanel;
class Session;

// "Sipariş Ayrıntısı": the lines of one order, its footer information and the totals the window
// computes itself. Loaded on the user-interface thread before it is shown.
class Tayrinti_siparis : public QDialog {
    Q_OBJECT
public:
    Tayrinti_siparis(Session &session, QWidget *parent);
    ~Tayrinti_siparis() override;

    // Loads the order's lines and its footer; false when the lines could not be loaded (the
    // window is then not to be shown). A failed footer load leaves the footer fields empty.
    bool load(qint32 idno);
    // Totals, footer information and the window's place on the screen.
    void SepetHesapla();

    // "Tekrar Sipariş Ver" from the grid's menu: every line of the order, or the focused one.
    void reorderAll();
    void reorderFocused();
    bool basketChanged() const { return m_basketChanged; }

    MemTable sepet;
    TSiparisDipAyrinti asagi;
    DataGrid *cxGridDBTableView1 = nullptr;
    OrderFooterPanel *panel = nullptr;
    QMenu *popdetay = nullptr;
    QAction *TekrarSiparis1 = nullptr;
    QAction *TekrarSiparis2 = nullptr;

private:
    Session &m_session;
    qint32 m_idno = 0;
    bool m_basketChanged = false;
};

// Opens the detail of order `idno` modally; nothing is shown when its lines cannot be loaded.
// True when lines of it went back into the basket from the window.
bool openOrderDetail(Session &session, QWidget *parent, qint32 idno);
