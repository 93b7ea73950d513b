#pragma once
#include <QDialog>

#include <memory>

class RemoteConnection;
class TSonucBilgisi;

// The request form for a new account (Yeni) or a password change (Ac), sent to the dealer's staff.
class Tkullanicikayit : public QDialog {
public:
    static std::unique_ptr<Tkullanicikayit> Yeni(QWidget *owner, RemoteConnection &c, const TSonucBilgisi &b);
    static std::unique_ptr<Tkullanicikayit> Ac(QWidget *owner, RemoteConnection &c, const TSonucBilgisi &b);
    ~Tkullanicikayit() override;

private:
    enum class Mode { NewAccount, PasswordChange };
    Tkullanicikayit(QWidget *owner, RemoteConnection &c, const TSonucBilgisi &b, Mode mode);
    struct Private;
    std::unique_ptr<Private> d;
};
