#pragma once
#include "server/transfer_objects.h"
#include "table/memtable.h"

#include <QDialog>

class DataGrid;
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

    MemTable sepet;
    TSiparisDipAyrinti asagi;
    DataGrid *cxGridDBTableView1 = nullptr;
    OrderFooterPanel *panel = nullptr;

private:
    Session &m_session;
};

// Opens the detail of order `idno` modally; nothing is shown when its lines cannot be loaded.
void openOrderDetail(Session &session, QWidget *parent, qint32 idno);
