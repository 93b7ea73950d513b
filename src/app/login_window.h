#pragma once
#include "session/customer_choice.h"
#include "server/wire_codec.h"

#include <QDialog>
#include <QString>
#include <memory>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QKeyEvent;
class RemoteConnection;
class TSonucBilgisi;
class BusyIndicator;

// The login window. It works directly on the main window's connection and login record: exec()
// returns QDialog::Accepted only after a successful login; every other way out ends the process
// (here, or in the caller when the window is closed).
class Tgirisform : public QDialog {
    Q_OBJECT
public:
    Tgirisform(QWidget *owner, RemoteConnection &bagim, TSonucBilgisi &Bilgim);
    ~Tgirisform() override;

    QString idsi;              // computer identity, the key of the login call
    RemoteConnection &bagim;   // the main window's connection (not owned)
    TSonucBilgisi &Bilgim;     // the main window's login record (not owned)

    void FormCreate();
    void AyarOku();
    void AyarKaydet();
    bool adiKeyDown(QKeyEvent *event);   // true when the key was handled
    bool sifreKeyDown(QKeyEvent *event);
    void Button1Click();
    void Button2Click();
    // Public IP of the workstation; empty after the bounded retries fail. Runs on a worker.
    static QString DisIpAl();
    // What the login needs to know before it connects: the public IP, and whether it is one of the
    // server's public addresses (then the workstation sits in the server's network and uses its
    // LAN address).
    struct PublicEndpoint {
        QString ip;
        bool serverNetwork = false;
    };
    void Devamet(const QString &ip, bool serverNetwork);
    // What the login call proves besides fetching the record: the typed name and password go to
    // the server in the hello of the call's connection, never in an argument.
    struct LoginAttempt {
        QString name;
        QString password;
        wire::Identity proven;   // the session the server granted; empty when it did not
        QString refusal;         // the server's reason for not checking the password at all
    };
    // The login call; runs on a worker and touches only the connection, the record, the id and the
    // attempt it is given, all of which outlive this window.
    static bool BilgiGetir(RemoteConnection &connection, TSonucBilgisi &record, const QString &computerId,
                           LoginAttempt &attempt);
    // Salesperson users choose the customer to act for, in the window the main window opens over
    // `owner`. Unset: no choice is possible.
    std::function<CustomerChoice(QWidget *owner)> customerSelection;
    // False when no customer was chosen: the process was ended, or (the selection could not be
    // opened) the login can be tried again.
    bool CariSec();
    void VersiyonGuncelle();
    void IstekFormuAc();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildWidgets();
    void loginTaskDone(bool dogrusonuc, const LoginAttempt &attempt);
    void enterRetryState();
    void showBusy(bool on);
    bool refuseEmpty(QLineEdit *edit, const QString &message);

    QLabel *Image1 = nullptr;
    QLabel *RxLabel1 = nullptr;
    QCheckBox *benihatirla = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *adi = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *sifre = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    BusyIndicator *RxGIFAnimator1 = nullptr;
};
