#pragma once
#include <QDialog>
#include <QFuture>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RemoteConnection;
class TSonucBilgisi;

// "Mail Gönder": the user's message to the dealer, sent by the server (MailGonserCariNormal) with
// the customer's master data as the server holds it for this workstation. The form stays open
// after a send; it cannot be closed while one runs.
class Tmailform : public QDialog {
    Q_OBJECT
public:
    static std::unique_ptr<Tmailform> Ac(QWidget *owner, const RemoteConnection &_c, const TSonucBilgisi &_b);
    ~Tmailform() override;

    // Both fields filled; otherwise the warning, the focus in the empty field, false.
    bool MailKontrol();
    void Button2Click();   // "Gönder"
    void Button1Click();   // "Kapat"
    bool isSending() const;

    QLineEdit *baslik;
    QPlainTextEdit *konu;
    QPushButton *Button2;
    QPushButton *Button1;

signals:
    void sendFinished(bool failed);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    Tmailform(QWidget *owner, const RemoteConnection &_c, const TSonucBilgisi &_b);

    std::shared_ptr<RemoteConnection> con;
    std::unique_ptr<TSonucBilgisi> Bilgim;
    QFuture<bool> m_send;
};

// The send on a worker over `con`: the customer card for this workstation, then the mail. True
// when it failed. The card's password is never read: the mail carries none.
bool MailGonder(RemoteConnection &con, const QString &subject, const QString &text);
