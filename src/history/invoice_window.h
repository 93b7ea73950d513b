#pragma once
#include "table/memtable.h"

#include <QDialog>

class DataGrid;
class QLabel;
class Session;

// "Evrak Ayrıntısı": the lines of one invoice (fatura), its header and its totals (alt).
class Tayrinti_fatura : public QDialog {
    Q_OBJECT
public:
    Tayrinti_fatura(Session &session, QWidget *parent);
    ~Tayrinti_fatura() override;

    // Loads the lines and the totals; false when either could not be loaded.
    bool load(qint32 idno);
    // Columns fitted, header and totals filled, the window placed.
    void EnIyile();

    MemTable fatura;
    MemTable alt;
    DataGrid *cxGridDBTableView1 = nullptr;
    QLabel *_tarih = nullptr;
    QLabel *_evrakcinsi = nullptr;
    QLabel *_saticiadi = nullptr;
    QLabel *_evrakno = nullptr;
    QLabel *_vadegun = nullptr;
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;

private:
    Session &m_session;
};

// Opens invoice `idno` modally; nothing is shown when it cannot be loaded.
void openInvoice(Session &session, QWidget *parent, qint32 idno);
