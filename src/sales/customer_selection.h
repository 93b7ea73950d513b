#pragma once
#include "session/customer_choice.h"
#include "table/memtable.h"

#include <QDialog>

#include <functional>

class DataGrid;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class RemoteConnection;
class TServerMethods1Client;
class TSonucBilgisi;

// "Cari Seçimi": the salesperson searches their customers or lists them by order-workflow state,
// and chooses the one to act for; the choice is written into the opener's live login record.
// Every server call runs on the user-interface thread on `bag`.
class Tseccari : public QDialog {
    Q_OBJECT
public:
    Tseccari(QWidget *owner, RemoteConnection &bag, TSonucBilgisi &bilgim);
    ~Tseccari() override;

    RemoteConnection &bag;   // the opener's connection (not owned)
    TSonucBilgisi &bilgim;   // the opener's live login record (not owned)
    MemTable CARILER;        // the customer list the grid shows

    // The counters, which the opener loads before showing the window; false when the call failed
    // (the user has been told).
    bool SepetSayisiYaz();
    bool TusSonuclari();
    // Lists the customers matching NEdit1, or those in a workflow state (1 basket, 2-7 orders).
    void CariBul();
    void DurumListele(int n);
    // Takes the focused customer into bilgim and closes with OK; nothing without a chosen CARINO > 0.
    void SecimYap();
    // Fetches a report, saves it in the documents folder and opens it.
    void RaporAc(int raporno, qint32 carino, const QString &saticiadi, double tarih1, double tarih2);

    void C1Click();
    void CariAlSatTablosuSatcl1Click();
    void CariTopluAlacakVadeleri1Click();
    void B1Click();
    void Button2Click();

    QFrame *Panel1 = nullptr;
    QPushButton *sBitBtn2 = nullptr;
    QPushButton *sepettus = nullptr;
    QPushButton *alinditus = nullptr;
    QPushButton *onaylanditus = nullptr;
    QPushButton *goruldutus = nullptr;
    QPushButton *parcalihazirlandi = nullptr;
    QPushButton *hazirlanditus = nullptr;
    QPushButton *sevktus = nullptr;
    QLabel *Image2 = nullptr;
    QLineEdit *NEdit1 = nullptr;
    DataGrid *cxGrid1DBTableView1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *carikod = nullptr;
    QLabel *cariadi = nullptr;
    QLabel *yetkili = nullptr;
    QLabel *ozelkod = nullptr;
    QLabel *anagrup = nullptr;
    QLabel *altgrup = nullptr;
    QLabel *adres1 = nullptr;
    QLabel *adres2 = nullptr;
    QLabel *ilce = nullptr;
    QLabel *vergi = nullptr;
    QLabel *telefon1 = nullptr;
    QLabel *telefon2 = nullptr;
    QLabel *fax1 = nullptr;
    QLabel *fax2 = nullptr;
    QLabel *gsm = nullptr;
    QLabel *email = nullptr;
    QLabel *indirim = nullptr;
    QLabel *vade = nullptr;
    QLabel *bakiye = nullptr;
    QFrame *Panel2 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *C1 = nullptr;
    QAction *B1 = nullptr;
    QAction *CariAlSatTablosuSatcl1 = nullptr;
    QAction *CariTopluAlacakVadeleri1 = nullptr;

signals:
    // "Bakiyelerini Göster": the order balances of this customer, without changing bilgim.
    void balancesRequested(qint32 carino);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildButtons();
    void buildGrid();
    void buildDetails(QWidget *side);
    // Fills CARILER from the call's table and focuses its first row; the list stays when it fails.
    void listCustomers(const std::function<MemTable *(TServerMethods1Client &)> &call);
    void showDetails(qsizetype row);
    void searchAgain();
    // The focused row's CARINO when it is above 0 (a customer report needs one), else 0.
    qint32 focusedCustomer() const;
    QString focusedText(const char *column) const;
    // Asks the report dates; false when the dialog was closed without "Seç".
    bool askDates(bool twoDates, double &tarih1, double &tarih2);
};

// Opens the selection the way both openers do: the counters first, then the window modally.
// `prepare` runs on the window before that (the opener connects its signals there).
CustomerChoice chooseCustomer(QWidget *owner, RemoteConnection &bag, TSonucBilgisi &bilgim,
                              const std::function<void(Tseccari &)> &prepare = {});
