/*
 * Builds the "Mail Gönder" dialog and sends its subject and body in the background. MailGonder
 * runs on a worker: it reads this workstation's customer card, then asks the server to mail it
 * with the text. While a send runs, the disabled "Gönder" button is the only busy flag. isSending
 * reads that flag, and every way of closing the window checks it.
 */
#include "info/mail_form.h"

#include "login/login_record.h"
#include "login/message_dialog.h"
#include "login/workstation.h"
#include "server/remote_call.h"
#include "ui/background_task.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

bool MailGonder(RemoteConnection &con, const QString &subject, const QString &text)
{
    // Stays true unless the lambda reaches its last line, so a failed connection check or an error
    // inside the calls both report failure.
    bool failed = true;
    callRemote(con, true, [&](TServerMethods1Client &cardProxy) {
        const QString id = BilgisayarIdAl();
        const TMobilCariBilgisi *card = cardProxy.MobilCariBilgisiGetir(0, id);
        // No card for this workstation: the mail still goes, with the sender known to the server.
        const TMobilCariBilgisi empty{};
        const TMobilCariBilgisi &c = card ? *card : empty;
        // A second proxy on the same connection carries the mail; the card pointer from the first
        // proxy is only read to fill the arguments.
        TServerMethods1Client mailProxy(con);
        mailProxy.MailGonserCariNormal(id, subject, c.CARIADI, c.ADRES1, c.ADRES2, c.ILCE, c.SEHIR, c.TEL1, c.FAX1,
                                       c.VERGIDAIRESI, c.VERGINO, c.YETKILI, c.KULLANICIADI, QString(), c.MAIL,
                                       QString(), text);
        failed = false;
    });
    return failed;
}

// The constructor is private, so every form comes from here and belongs to the caller's
// unique_ptr.
std::unique_ptr<Tmailform> Tmailform::Ac(QWidget *owner, const RemoteConnection &_c, const TSonucBilgisi &_b)
{
    return std::unique_ptr<Tmailform>(new Tmailform(owner, _c, _b));
}

// The connection is cloned into a shared pointer so a running send can keep using it after the
// form is gone; Bilgim is the form's own copy of the login record.
Tmailform::Tmailform(QWidget *owner, const RemoteConnection &_c, const TSonucBilgisi &_b)
    : QDialog(owner), con(_c.clone()), Bilgim(copyOfRecord(_b))
{
    setObjectName(QStringLiteral("mailform"));
    setWindowTitle(QStringLiteral("Mail Gönder"));
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    setFont(font);

    auto *Label1 = new QLabel(QStringLiteral("Konu:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    baslik = new QLineEdit(this);
    baslik->setObjectName(QStringLiteral("baslik"));
    auto *Label2 = new QLabel(QStringLiteral("Mail:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    konu = new QPlainTextEdit(this);
    konu->setObjectName(QStringLiteral("konu"));
    konu->setLineWrapMode(QPlainTextEdit::NoWrap);
    konu->setTabChangesFocus(true);
    Button2 = new QPushButton(QStringLiteral("Gönder"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedSize(131, 35);
    Button1 = new QPushButton(QStringLiteral("Kapat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(131, 35);
    // Without this, Enter in the subject field would press a button instead of staying in the
    // edit.
    Button2->setAutoDefault(false);
    Button1->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &Tmailform::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &Tmailform::Button1Click);
    Label1->setBuddy(baslik);
    Label2->setBuddy(konu);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(40, 21, 15, 8);
    fields->setHorizontalSpacing(12);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(baslik, 0, 1);
    fields->addWidget(Label2, 1, 0, Qt::AlignTop);
    fields->addWidget(konu, 1, 1);
    auto *Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(3, 3, 3, 3);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields, 1);
    layout->addWidget(Panel1);

    // "Kapat", "Gönder", baslik, konu.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, baslik);
    setTabOrder(baslik, konu);
    resize(671, 451);
    baslik->setFocus();
}

Tmailform::~Tmailform()
{
    // The send runs on its own shared clone; its completion is dropped with the window.
    m_send.cancel();
}

// Button2Click disables the button before starting, and the completion enables it again, so this
// is true exactly between the two.
bool Tmailform::isSending() const
{
    return !Button2->isEnabled();
}

bool Tmailform::MailKontrol()
{
    if (baslik->text().trimmed().isEmpty()) {
        baslik->selectAll();
        baslik->setFocus();
        showNotice(QStringLiteral("Lütfen Başlık Giriniz !"), MessageKind::Warning);
        return false;
    }
    if (konu->toPlainText().trimmed().isEmpty()) {
        konu->selectAll();
        konu->setFocus();
        showNotice(QStringLiteral("Lütfen Konu Giriniz !"), MessageKind::Warning);
        return false;
    }
    return true;
}

void Tmailform::Button2Click()
{
    // A second click during a send, or an empty field, starts nothing; MailKontrol has already
    // shown the warning and moved the focus.
    if (isSending() || !MailKontrol())
        return;
    Button2->setEnabled(false);
    // The texts as they are now: edits made during the send do not reach it.
    const QString subject = baslik->text();
    // Every line ends with CRLF, including the last: a body of "a" and "b" on two lines becomes
    // "a\r\nb\r\n".
    QString text;
    for (QTextBlock block = konu->document()->begin(); block.isValid(); block = block.next())
        text += block.text() + QStringLiteral("\r\n");
    // Copied by value into the worker lambda, so the worker holds the connection and never touches
    // the form.
    std::shared_ptr<RemoteConnection> connection = con;
    m_send = startTask<bool>(
        this, [connection, subject, text] { return MailGonder(*connection, subject, text); },
        [this](bool h) {
            if (h)
                showNotice(QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"), MessageKind::Error);
            else
                showNotice(QStringLiteral("Mail Gönderildi !"), MessageKind::Information);
            Button2->setEnabled(true);
            emit sendFinished(h);
        });
}

void Tmailform::Button1Click()
{
    // "Kapat" does nothing during a send; otherwise the dialog is accepted, not rejected.
    if (!isSending())
        accept();
}

void Tmailform::reject()
{
    // Escape and any other reject path are blocked during a send as well.
    if (!isSending())
        QDialog::reject();
}

void Tmailform::closeEvent(QCloseEvent *event)
{
    // The title-bar close is refused during a send, so the completion always finds the window.
    if (isSending())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
