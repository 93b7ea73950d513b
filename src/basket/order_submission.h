#pragma once
#include "table/memtable.h"

#include <QObject>
#include <QString>

#include <functional>

class BasketTab;
class QBoxLayout;
class ChoiceGroup;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Session;

// The seven lines of the order confirmation, in the order shown.
struct OrderSummary {
    QString user;           // sbilgi.ADI
    QString customer;       // sbilgi.CariAdi
    QString delivery;       // caption of the delivery option
    QString cargoType;      // caption of the cargo type
    QString amount;         // the grand total as the basket tab shows it
    QString cargoCompany;   // the cargo company
    QString message;        // the user's message
};

// The summary text: labels padded so that the colons line up in a fixed-pitch font, lines
// joined by CR LF, no line break after the last.
QString orderSummaryText(const OrderSummary &summary);

// What "Gönder" checks before anything is asked or sent.
struct OrderChoices {
    bool hasLines = false;             // the basket is loaded and has a selected line
    bool deliveryChosen = false;       // a delivery option is chosen
    bool cargoTypeChosen = false;      // a cargo type is chosen
    bool cargoCompanyChosen = false;   // a cargo company is chosen
};

// The warning of the first failed check, in the order the checks run; empty when all pass.
QString orderCheckMessage(const OrderChoices &choices);

// What became of an order sent to the server. Unknown: the request went out, no answer came back
// and the server could not be asked either.
enum class OrderOutcome { Saved, NotSaved, Unknown };

struct OrderSendResult {
    OrderOutcome outcome = OrderOutcome::NotSaved;
    QString message;   // why the call failed, when it did and the server gave or we have a text
};

struct OrderRequest {
    int deliveryId = 0;
    int cargoTypeId = 0;
    int cargoCompanyId = 0;
    QString message;
    QString requestId;   // unique for each order sent: the server places one order per id
};

class RemoteConnection;
class TSonucBilgisi;

// Sends the order (SiparisKaydet). When the call fails once the request may have gone out, a lost
// reply among others, the server is asked what became of the request id before anything is said:
// a placed order is never reported as failed, and the id is never placed after that answer.
OrderSendResult sendOrder(RemoteConnection &connection, const TSonucBilgisi &record, const OrderRequest &request);

// The lower part of the basket tab: delivery option, cargo type and company with its notice, the
// message for the order, and "Gönder". The client sends the choices and the message; the lines
// are the basket the server already holds.
class OrderSubmission : public QObject {
    Q_OBJECT
public:
    // Asks whether to send the order with this summary; true for "Evet".
    using Confirmation = std::function<bool(const QString &summary)>;

    OrderSubmission(Session &session, BasketTab &tab);
    ~OrderSubmission() override;

    // Delivery options (the second preselected) and cargo types (none chosen) from the server.
    void loadChoices();
    void boxkargoClick();
    // The cargo companies of the cargo type `cargoTypeId` into kargo and kargocombo.
    void loadCargoCompanies(int cargoTypeId);
    void kargocomboChange();
    void Button1Click();

    // Puts the choices into the basket tab's bottom panel, left to right: delivery, cargo type,
    // the group "Kargo" and the group "Mesaj".
    void addChoicesTo(QBoxLayout &row);

    // The default shows TONAYSIP over the window of the basket tab.
    void setConfirmation(Confirmation confirmation) { m_confirm = std::move(confirmation); }

    ChoiceGroup *teslimbox = nullptr;
    ChoiceGroup *boxkargo = nullptr;
    QComboBox *kargocombo = nullptr;
    QLabel *uyarikargo = nullptr;
    QPlainTextEdit *aciklamagir = nullptr;
    QPushButton *Button1 = nullptr;

private:
    QString messageText() const;

    Session &m_session;
    BasketTab &m_tab;
    // The cargo companies of the chosen cargo type (kargo).
    MemTable m_cargoCompanies;
    Confirmation m_confirm;
};
