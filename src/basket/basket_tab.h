#pragma once
#include <QObject>

#include <memory>

class DataGrid;
class OrderSubmission;
class QLabel;
class QMenu;
class QAction;
class QFrame;
class QPushButton;
class TForm1;

// The basket tab "Sepet": the account's basket as the server keeps it, its totals over the
// selected lines, line change and deletion, spreadsheet export, and (through OrderSubmission)
// the delivery/cargo choices and sending the order. Everything runs on the user-interface
// thread, the remote calls included.
class BasketTab : public QObject {
    Q_OBJECT
public:
    explicit BasketTab(TForm1 &form);
    ~BasketTab() override;

    // Reloads form.sepet with SepetVer, sets the tab caption and recomputes the totals. On a
    // failed connection the basket and the totals stay as they were (and false is returned).
    bool SepetYukle();
    // True once the basket has been loaded at least once.
    bool isLoaded() const;

    // The tab is shown: basket load, then the delivery and cargo options.
    void ssepetShow();
    // The totals labels from the selected lines of form.sepet.
    void Toplamlar();
    // The customer-type rules of the basket grid (after login).
    void MusteriTipineUyarla(int musteriTipi);

    void Deitir1Click();
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button2Click();

    DataGrid *cxGridDBTableView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Deitir1 = nullptr;
    QAction *SatrSil1 = nullptr;
    QAction *HepsiniSil1 = nullptr;
    QFrame *Panel4 = nullptr;
    QFrame *Panel6 = nullptr;
    QLabel *aratoplaml = nullptr;
    QLabel *indiriml = nullptr;
    QLabel *nettutarl = nullptr;
    QLabel *vergil = nullptr;
    QLabel *geneltoplaml = nullptr;
    QPushButton *Button2 = nullptr;

    OrderSubmission &order() const { return *m_order; }

private:
    void buildGrid();
    void buildBottomPanel();
    // The SIRANO of the focused grid line, made the current line of form.sepet; -1 when none.
    qint32 focusedLine();

    TForm1 &m_form;
    std::unique_ptr<OrderSubmission> m_order;
    bool m_loaded = false;
};
