#pragma once
#include "table/memtable.h"

#include <QDialog>

class DataGrid;
class Session;

// "Evrak Ayrıntı": the items of one collection or payment (TAH).
class Tayrinti_tahsilat : public QDialog {
    Q_OBJECT
public:
    Tayrinti_tahsilat(Session &session, QWidget *parent);
    ~Tayrinti_tahsilat() override;

    // Loads TAH; false when the server answered with an error (the window is then not shown). A
    // connection that cannot be made leaves the grid empty and the window still opens.
    bool load(qint32 idno);
    void EnIyile();

    MemTable TAH;
    DataGrid *cxGridDBTableView1 = nullptr;

private:
    Session &m_session;
};

void openCollection(Session &session, QWidget *parent, qint32 idno);
