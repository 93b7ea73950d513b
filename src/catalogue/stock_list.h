#pragma once
#include "catalogue/list_load.h"

#include <QObject>

class DataGrid;
class QAction;
class QMenu;
class TForm1;

// The stock tab: the search from araedit into the table stok, the stock grid with its price cell
// and layout rule, and its popup menu. Owned by TForm1; its widgets live in the form.
class StockListScreen : public QObject {
    Q_OBJECT
public:
    explicit StockListScreen(TForm1 &form);
    ~StockListScreen() override;

    // Enter in araedit, and "Ara" while araedit is enabled.
    void Ara();
    void SpeedButton2Click();
    // "Temizle": empties the list, while araedit is enabled.
    void SpeedButton1Click();
    void sstoklistesiShow();
    // Price columns or price cell, row heights and column widths for the window's current width.
    void applyLayoutRule();
    void adaptToCustomerType(int musteriTipi);

    bool isSearching() const { return m_searching; }
    // The phases of the last search; display is from the completion to the grid painted.
    const LoadPhases &lastPhases() const { return m_phases; }
    qint64 lastDisplayNs() const { return m_displayNs; }

    DataGrid *cxGrid1DBTableView1 = nullptr;
    QMenu *popstok = nullptr;
    QAction *S2 = nullptr;
    QAction *N5 = nullptr;
    QAction *B1 = nullptr;
    QAction *N9 = nullptr;
    QAction *s3 = nullptr;

signals:
    // The completion of a search has run (after its message, if any).
    void searchFinished();
    // "Sipariş Bakiyeleriniz" and "Siparişleri Göster" (the windows they open come later).
    void balancesRequested();
    void itemOrdersRequested(qint32 stokno);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGrid();
    void buildMenu();
    void searchCompleted(bool hata, MemTable &result);
    void emptyList();
    void s3Click();

    TForm1 &m_form;
    bool m_searching = false;
    int m_musteriTipi = 0;
    LoadPhases m_phases;
    qint64 m_displayNs = 0;
};
