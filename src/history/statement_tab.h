#pragma once
#include "table/memtable.h"
#include "ui/tab_load.h"

#include <QObject>

class BusyIndicator;
class DataGrid;
class QAction;
class QLabel;
class QMenu;
class QWidget;
class Session;
class TabHost;

// The tab "Cari Ekstre" (sccariekstre): the account's movements with the running balance the
// client computes, loaded in the background every time the tab is shown; the invoice or
// collection behind a movement on a double-click or "Hareket İncele".
class StatementScreen : public QObject {
    Q_OBJECT
public:
    StatementScreen(Session &session, TabHost &tabs, QWidget *sheet, BusyIndicator *busy);
    ~StatementScreen() override;

    // EKSTRE, which the grid shows.
    MemTable &table() { return m_statement; }

    // sccariekstreShow: ignored while the previous load still runs.
    void sccariekstreShow();
    bool isLoading() const { return m_load.running(); }
    // "Hareket İncele" and a double-click.
    void H1Click();

    DataGrid *cxGridDBTableView4;
    QMenu *popekstre = nullptr;
    QAction *H1 = nullptr;
    // The open debit by overdue age, over the grid.
    QLabel *yaslandirma = nullptr;

signals:
    void loadFinished();

private:
    void loadCompleted(bool failed, MemTable &result);
    void showAgeing();

    Session &m_session;
    QWidget *m_sheet;
    MemTable m_statement;
    TabLoad m_load;
};
