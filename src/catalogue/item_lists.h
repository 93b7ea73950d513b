#pragma once
#include "basket/basket_line_editor.h"
#include "catalogue/list_load.h"

#include <QObject>

class BusyIndicator;
class DataGrid;
class MemTable;
class QWidget;
class TForm1;

// A tab that lists items without a search (new items, campaign items): loaded in the background
// every time its tab is shown, one load at a time; a double-click hands the row to the basket.
class ItemListScreen : public QObject {
    Q_OBJECT
public:
    // The new-items tab syeniler (YenilerVer into YENILER) and the campaign tab skampanyali
    // (KampanyaliVer into kampstok).
    static std::unique_ptr<ItemListScreen> newItems(TForm1 &form);
    static std::unique_ptr<ItemListScreen> campaignItems(TForm1 &form);
    ~ItemListScreen() override;

    // syenilerShow / skampanyaliShow: ignored while this tab's previous load still runs.
    void show();
    bool isLoading() const { return m_loading; }
    void adaptToCustomerType(int musteriTipi);

    DataGrid *grid() const { return m_grid; }

signals:
    void loadFinished();

private:
    struct Setup {
        ItemSource source;
        QWidget *sheet;
        BusyIndicator *indicator;
        MemTable *table;
        QString suffix;
        // The remote call, given the login record's CARINO and MusteriTipi.
        std::function<MemTable *(TServerMethods1Client &, qint32 carino, qint32 musteriTipi)> call;
        bool campaignColumnsForType;
        bool weighted;   // weighted column sizing on resize and after a load
    };
    ItemListScreen(TForm1 &form, Setup setup, DataGrid *grid);
    void loadCompleted(bool hata, MemTable &result);

    TForm1 &m_form;
    Setup m_setup;
    DataGrid *m_grid;
    bool m_loading = false;
};
