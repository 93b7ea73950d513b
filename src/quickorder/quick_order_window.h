#pragma once
#include "quickorder/quick_order_preview.h"
#include "table/memtable.h"

#include <QFuture>
#include <QWidget>

class BusyIndicator;
class DataGrid;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Session;

// "Hızlı Sipariş": the user pastes lines of "code quantity" or imports a CSV or Excel file, sees
// each line's matched item, availability, price and amount, picks an item where a code matched
// several, and puts every ready line into the basket in one request. The calls run on a worker;
// on any failure the typed lines stay as they were.
class QuickOrderWindow : public QWidget {
    Q_OBJECT
public:
    QuickOrderWindow(Session &session, QWidget *parent);
    ~QuickOrderWindow() override;

    // "Önizle": the typed lines matched by the server (one call) into the preview.
    void preview();
    // "Dosyadan Al": a CSV or .xlsx file chosen in the file dialog into the paste box, then previewed.
    void importFile();
    void importFile(const QString &path);
    // "Sepete Ekle": the ready lines into the basket; the lines added leave the paste box.
    void addToBasket();
    // The item of an ambiguous line: the candidate menu of the focused line, or directly.
    void chooseForFocusedLine();
    void chooseCandidate(int line, int candidate);

    const QList<PreviewLine> &lines() const { return m_lines; }
    MemTable &previewTable() { return m_table; }
    // True while a call runs.
    bool isBusy() const { return m_busy; }

    QPlainTextEdit *linesEdit = nullptr;
    DataGrid *previewGrid = nullptr;
    QLabel *summary = nullptr;
    QPushButton *importButton = nullptr;
    QPushButton *previewButton = nullptr;
    QPushButton *chooseButton = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *closeButton = nullptr;

signals:
    // Lines went into the basket.
    void basketChanged();

private:
    void showPreview();
    void clearPreview(const QString &why);
    void setBusy(bool busy);
    void removeAddedLines(const QList<int> &numbers);

    Session &m_session;
    MemTable m_table;
    QList<PreviewLine> m_lines;
    BusyIndicator *m_busyIndicator = nullptr;
    bool m_busy = false;
    qint32 m_previewCustomer = 0;   // the account the preview was priced for
    bool m_filling = false;   // the window itself changes the paste box
    QFuture<void> m_task;
};
