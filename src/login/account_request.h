#pragma once
#include <QDialog>

#include <memory>

class RemoteConnection;
class TSonucBilgisi;

// The request form for a new account (Yeni) or a password change (Ac). The filled-in form goes to
// the server with MailGonserCari for the dealer's staff; the window keeps its contents, so the same
// request can be sent again. It works on its own clone of the connection and its own copy of the
// login record, both released with it.
class Tkullanicikayit : public QDialog {
public:
    enum class TIstek { tyeni, teski };

    static std::unique_ptr<Tkullanicikayit> Yeni(QWidget *owner, RemoteConnection &c, const TSonucBilgisi &b);
    // Prefilled with the user's name and company and the address block the server holds for this
    // computer identity. Null when the server's answer to the prefill failed: its error has been
    // shown and the window is not to be shown.
    static std::unique_ptr<Tkullanicikayit> Ac(QWidget *owner, RemoteConnection &c, const TSonucBilgisi &b);
    ~Tkullanicikayit() override;

    TIstek durum() const;

private:
    Tkullanicikayit(QWidget *owner, RemoteConnection &c, const TSonucBilgisi &b);
    bool CariBilgisiDoldur();
    bool AlanlarTamamMi();
    void Button2Click();
    void Button1Click();
    void YeniKullaniciIstegiGonder();
    void SifreIstegiGonder();
    void IstekGonder(const QString &baslik);

    struct Private;
    std::unique_ptr<Private> d;
};
