/*
 * Builds the B2B request form for this computer's identity. The form sends either a new-user
 * request or a password-change request as a mail through the server. Yeni opens it empty; Ac fills
 * the user name and company from the login record and the address block from the server, and gives
 * nullptr when the server's answer fails. Private holds the form's fields and its own connection
 * clone. durum, fixed by the factory, decides which request Button2Click sends once AlanlarTamamMi
 * passes.
 */
#include "login/account_request.h"

#include "login/login_record.h"
#include "login/message_dialog.h"
#include "login/workstation.h"
#include "server/baglanti_kur.h"
#include "server/connection.h"
#include "server/server_methods.h"
#include "server/remote_call.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Two half edits plus the row spacing fill one wide edit: 2*233 + 36 = 502.
constexpr int kWideEdit = 502;
constexpr int kHalfEdit = 233;
// Button1Click ends the dialog with this code rather than QDialog::Rejected, which is 0.
constexpr int kModalResultCancel = 2;

// The fixed width, together with FieldsStayAtSizeHint, keeps the columns aligned.
QLineEdit *makeEdit(QWidget *parent, const char *name, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedWidth(width);
    return edit;
}

QLabel *makeHeading(QWidget *parent, const char *name, const QString &text)
{
    auto *heading = new QLabel(text, parent);
    heading->setObjectName(QLatin1String(name));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("QLabel { color: #1f4e79; padding: 6px 0 2px 0; }"));
    return heading;
}

// Two edits that share one row and one label, together as wide as a single edit.
QWidget *pairRow(QWidget *parent, QLineEdit *left, QLineEdit *right)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kWideEdit - 2 * kHalfEdit);
    layout->addWidget(left);
    layout->addWidget(right);
    // The stretch keeps the pair at the left, lined up with the wide edits above and below.
    layout->addStretch();
    return row;
}

} // namespace

// Owns the connection clone and the copy of the login record for the form's lifetime; _idsi is
// read once and both shown and sent.
struct Tkullanicikayit::Private {
    TIstek durum = TIstek::tyeni;
    QString _idsi;
    std::unique_ptr<RemoteConnection> con;
    TSonucBilgisi Bilgim;

    QLabel *lblid = nullptr;
    QLineEdit *firmaadi = nullptr, *adres1 = nullptr, *adres2 = nullptr, *ilce = nullptr, *sehir = nullptr,
              *telefon = nullptr, *fax = nullptr, *vd = nullptr, *vn = nullptr, *yetkili = nullptr,
              *kullaniciadi = nullptr, *sifre = nullptr, *mail = nullptr, *kargoambar = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
};

// A new-user request: every field starts empty.
std::unique_ptr<Tkullanicikayit> Tkullanicikayit::Yeni(QWidget *owner, RemoteConnection &c, const TSonucBilgisi &b)
{
    std::unique_ptr<Tkullanicikayit> w(new Tkullanicikayit(owner, c, b));
    w->setWindowTitle(QStringLiteral("B2B İstek Formu"));
    w->d->durum = TIstek::tyeni;
    return w;
}

// The caller must check for nullptr: it means the server's answer to the card query failed and its
// error has already been shown. The name fields are filled before the server is asked, and durum
// is set only on success.
std::unique_ptr<Tkullanicikayit> Tkullanicikayit::Ac(QWidget *owner, RemoteConnection &c, const TSonucBilgisi &b)
{
    std::unique_ptr<Tkullanicikayit> w(new Tkullanicikayit(owner, c, b));
    w->d->kullaniciadi->setText(w->d->Bilgim.ADI);
    w->d->firmaadi->setText(w->d->Bilgim.CariAdi);
    if (!w->CariBilgisiDoldur())
        return nullptr;
    w->setWindowTitle(QStringLiteral("Şifre Değiştirme İsteği"));
    w->d->durum = TIstek::teski;
    return w;
}

// The connection is cloned and the record copied, so the form does not depend on the caller's
// objects after construction.
Tkullanicikayit::Tkullanicikayit(QWidget *owner, RemoteConnection &c, const TSonucBilgisi &b)
    : QDialog(owner), d(std::make_unique<Private>())
{
    d->con = c.clone();
    d->Bilgim.Kopyala(b);
    d->_idsi = BilgisayarIdAl();

    setObjectName(QStringLiteral("kullanicikayit"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);

    // Selectable so the user can copy the ID.
    d->lblid = new QLabel(QStringLiteral("Bilgisayar ID: ") + d->_idsi, this);
    d->lblid->setObjectName(QStringLiteral("lblid"));
    d->lblid->setTextInteractionFlags(Qt::TextSelectableByMouse);

    d->firmaadi = makeEdit(this, "firmaadi", kWideEdit);
    d->adres1 = makeEdit(this, "adres1", kWideEdit);
    d->adres2 = makeEdit(this, "adres2", kWideEdit);
    d->ilce = makeEdit(this, "ilce", kHalfEdit);
    d->sehir = makeEdit(this, "sehir", kHalfEdit);
    d->telefon = makeEdit(this, "telefon", kHalfEdit);
    d->fax = makeEdit(this, "fax", kHalfEdit);
    d->vd = makeEdit(this, "vd", kHalfEdit);
    d->vn = makeEdit(this, "vn", kHalfEdit);
    d->yetkili = makeEdit(this, "yetkili", kWideEdit);
    d->kullaniciadi = makeEdit(this, "kullaniciadi", kWideEdit);
    d->sifre = makeEdit(this, "sifre", kWideEdit);
    d->mail = makeEdit(this, "mail", kWideEdit);
    d->kargoambar = makeEdit(this, "kargoambar", kWideEdit);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignHCenter | Qt::AlignTop);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(7);
    const auto row = [&](const QString &caption, QWidget *field) { form->addRow(caption, field); };
    form->addRow(makeHeading(this, "Label1", QStringLiteral("Firma Bilgileri")));
    row(QStringLiteral("Firma Adı:"), d->firmaadi);
    row(QStringLiteral("Adres:"), d->adres1);
    row(QStringLiteral("Adres2:"), d->adres2);
    row(QStringLiteral("İlçe/Şehir:"), pairRow(this, d->ilce, d->sehir));
    row(QStringLiteral("Telefon/Fax:"), pairRow(this, d->telefon, d->fax));
    row(QStringLiteral("Vergi Dairesi / No:"), pairRow(this, d->vd, d->vn));
    row(QStringLiteral("Yetkili:"), d->yetkili);
    form->addRow(makeHeading(this, "Label8", QStringLiteral("Kullanıcı Bilgileri")));
    row(QStringLiteral("Kullanıcı Adı:"), d->kullaniciadi);
    row(QStringLiteral("Şifre:"), d->sifre);
    row(QStringLiteral("Mail:"), d->mail);
    row(QStringLiteral("Kargo Ambar:"), d->kargoambar);

    d->Button2 = new QPushButton(QStringLiteral("Gönder"), this);
    d->Button2->setObjectName(QStringLiteral("Button2"));
    d->Button1 = new QPushButton(QStringLiteral("Kapat"), this);
    d->Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in an edit must neither send nor close the form.
    for (QPushButton *button : {d->Button2, d->Button1}) {
        button->setAutoDefault(false);
        button->setMinimumSize(110, 32);
    }
    connect(d->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(d->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(d->Button2);
    buttons->addStretch();
    buttons->addWidget(d->Button1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(d->lblid);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    // "Kapat" comes before "Gönder" in the tab order, unlike their places on screen.
    QWidget *order[] = {d->firmaadi, d->adres1, d->adres2, d->ilce, d->sehir, d->telefon, d->fax, d->vd, d->vn,
                        d->yetkili, d->kullaniciadi, d->sifre, d->mail, d->kargoambar, d->Button1, d->Button2};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    d->firmaadi->setFocus();

    resize(705, 514);
}

// Defined here, where Private is complete, as unique_ptr needs for the member d.
Tkullanicikayit::~Tkullanicikayit() = default;

Tkullanicikayit::TIstek Tkullanicikayit::durum() const
{
    return d->durum;
}

// The address block as the server holds it for this computer identity. A failed connection check
// leaves the block empty; false only when the server's answer failed (its error has been shown).
bool Tkullanicikayit::CariBilgisiDoldur()
{
    bool answerFailed = false;
    // Only the address, phone and tax fields are filled; company name, contact and user fields
    // keep what they had. A missing card returns without an error, so the result stays true.
    callRemote(*d->con, true, [this](TServerMethods1Client &proxy) {
        const TMobilCariBilgisi *cari = proxy.MobilCariBilgisiGetir(0, BilgisayarIdAl());
        if (!cari)
            return;
        d->adres1->setText(cari->ADRES1);
        d->adres2->setText(cari->ADRES2);
        d->ilce->setText(cari->ILCE);
        d->sehir->setText(cari->SEHIR);
        d->telefon->setText(cari->TEL1);
        d->fax->setText(cari->FAX1);
        d->vd->setText(cari->VERGIDAIRESI);
        d->vn->setText(cari->VERGINO);
    }, [&answerFailed](const QString &message) {
        answerFailed = true;
        showNotice(message, MessageKind::Error);
    });
    return !answerFailed;
}

bool Tkullanicikayit::AlanlarTamamMi()
{
    // Checked in this order, and only the first empty field is reported. The second address line,
    // fax, tax office and number, and the cargo depot may stay empty.
    const std::pair<QLineEdit *, const char16_t *> required[] = {
        {d->firmaadi, u"Firma Adı boş olamaz !"},  {d->adres1, u"Adres boş olamaz !"},
        {d->ilce, u"İlçe Adı boş olamaz !"},       {d->sehir, u"Şehir Adı boş olamaz !"},
        {d->telefon, u"Telefon  boş olamaz !"},    {d->yetkili, u"Yetkili  boş olamaz !"},
        {d->kullaniciadi, u"Kullanıcı  boş olamaz !"}, {d->sifre, u"Şifre  boş olamaz !"},
        {d->mail, u"Mail  boş olamaz !"},
    };
    for (const auto &[edit, message] : required) {
        if (edit->text().trimmed().isEmpty()) {
            edit->selectAll();
            edit->setFocus();
            MesajVer(QString::fromUtf16(message), MessageKind::Warning, QMessageBox::Ok, QMessageBox::Ok);
            return false;
        }
    }
    return true;
}

void Tkullanicikayit::Button2Click()
{
    if (!AlanlarTamamMi())
        return;
    // durum comes from Yeni or Ac and decides which subject the request mail carries.
    if (d->durum == TIstek::tyeni)
        YeniKullaniciIstegiGonder();
    else
        SifreIstegiGonder();
}

void Tkullanicikayit::Button1Click()
{
    // The dialog closes at once, with no question, even with filled fields.
    done(kModalResultCancel);
}

void Tkullanicikayit::YeniKullaniciIstegiGonder()
{
    IstekGonder(QStringLiteral("B2B Yeni Kullanıcı İstek"));
}

void Tkullanicikayit::SifreIstegiGonder()
{
    IstekGonder(QStringLiteral("Şifre Değiştirme İsteği"));
}

// The fields go as typed, untrimmed; the returned request number is not shown.
void Tkullanicikayit::IstekGonder(const QString &baslik)
{
    // On failure callServer reports nothing back here, so no notice appears. On success the form
    // stays open, and a second click sends a second request.
    const bool sent = callServer(*d->con, [&](TServerMethods1Client &proxy) {
        proxy.MailGonserCari(d->_idsi, baslik, d->firmaadi->text(), d->adres1->text(), d->adres2->text(),
                             d->ilce->text(), d->sehir->text(), d->telefon->text(), d->fax->text(), d->vd->text(),
                             d->vn->text(), d->yetkili->text(), d->kullaniciadi->text(), d->sifre->text(),
                             d->mail->text(), d->kargoambar->text());
    });
    if (sent)
        showNotice(QStringLiteral("İsteğiniz Gönderildi!"), MessageKind::Information);
}
