#pragma once
#include "table/memtable.h"
#include "ui/tab_load.h"

#include <QObject>

class BusyIndicator;
class DataGrid;
class QWidget;
class Session;
class TabHost;

// The files tab tabdosyalar: the documents the dealer offers (DosyaListesi into dosyatable), loaded
// in the background every time the tab is shown. Each row's "İndir" button (or Enter, or a
// double-click) asks to download that document into the desktop folder.
class DocumentsScreen : public QObject {
    Q_OBJECT
public:
    DocumentsScreen(Session &session, TabHost &tabs, QWidget *sheet, BusyIndicator *gifdosyalar);
    ~DocumentsScreen() override;

    MemTable &table() { return dosyatable; }
    DataGrid *grid() const { return cxgriddosyalar; }

    // tabdosyalarShow: ignored while the previous load still runs.
    void tabdosyalarShow();
    bool isLoading() const { return m_load.running(); }
    // The download button of the focused row: confirmation, then Tbelgeindir.
    void cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick();

signals:
    void loadFinished();

private:
    void loadCompleted(bool failed, std::shared_ptr<MemTable> rows);

    Session &m_session;
    TabHost &m_tabs;
    QWidget *m_sheet;
    DataGrid *cxgriddosyalar;
    MemTable dosyatable;
    TabLoad m_load;
};
