#pragma once
#include "table/memtable.h"

#include <QDialog>

class DataGrid;
class RemoteConnection;
class Session;

// "Sipariş Hareketleri": every order line of the account for one stock item, or for all items.
class Ttumsiparisler : public QDialog {
    Q_OBJECT
public:
    Ttumsiparisler(Session &session, qint32 stokno, QWidget *parent);
    ~Ttumsiparisler() override;

    // Loads bakiyesepet on the window's own connection; false when it failed.
    bool Getir();
    void Goster();

    qint32 stokno = 0;
    MemTable bakiyesepet;
    DataGrid *cxGridDBTableView1 = nullptr;

private:
    Session &m_session;
    std::shared_ptr<RemoteConnection> bagim;
};

// Opens the order lines of item `stokno` (0: all items) modally; nothing is shown when they
// cannot be loaded.
void openAllOrders(Session &session, QWidget *parent, qint32 stokno);
