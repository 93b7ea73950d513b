#pragma once
#include "table/memtable.h"
#include "ui/tab_load.h"

#include <QObject>

class BusyIndicator;
class DataGrid;
class QWidget;
class Session;
class TabHost;
class TAcilisEkranlariki;

// The rows of the announcement grid from AcilisEkranlarVer2, in the server's order: duyuru (the
// picture's bytes when its hexadecimal text is valid and a picture; null otherwise), baslik, arama.
MemTable announcementRows(const TAcilisEkranlariki &screens);

// The announcements tab sTabSheetduyuru: a column of large pictures, loaded in the background every
// time the tab is shown; a double-click (or Enter) on one asks for its jump.
class AnnouncementsScreen : public QObject {
    Q_OBJECT
public:
    AnnouncementsScreen(Session &session, TabHost &tabs, QWidget *sheet, BusyIndicator *gifduyuru);
    ~AnnouncementsScreen() override;

    MemTable &table() { return m_table; }
    DataGrid *grid() const { return cxGridduyuru; }

    // sTabSheetduyuruShow: ignored while the previous load still runs.
    void sTabSheetduyuruShow();
    bool isLoading() const { return m_load.running(); }
    // The focused row's jump text goes to jumpRequested unless it is blank.
    void cxGridduyuruBandedDuyuruDblClick();

signals:
    void loadFinished();
    void jumpRequested(const QString &text);

private:
    void loadCompleted(bool failed, std::shared_ptr<MemTable> rows);

    Session &m_session;
    TabHost &m_tabs;
    QWidget *m_sheet;
    DataGrid *cxGridduyuru;
    MemTable m_table;
    TabLoad m_load;
};
