/*
 * Builds and runs the login dialog: widgets at fixed positions over a drawn background, filled at
 * construction from the settings file and the credential store. Enter in the name field moves to
 * the password, and Enter in the password clicks the login button. Button1Click finds the public
 * IP on a worker, and Devamet chooses the server address and runs BilgiGetir on a worker against a
 * clone of the shared connection. loginTaskDone then chooses between retry, version update,
 * account request, customer choice and accept, and a failed attempt re-enables the button that
 * Button1Click disabled.
 */
#include "login_window.h"

#include "app_config.h"
#include "credential_store.h"
#include "login_art.h"
#include "login_settings.h"
#include "process_exit.h"
#include "public_ip.h"

#include "login/account_request.h"
#include "login/login_record.h"
#include "login/message_dialog.h"
#include "login/update_download.h"
#include "login/workstation.h"
#include "server/baglanti_kur.h"
#include "server/connection.h"
#include "server/server_methods.h"
#include "ui/background_task.h"
#include "ui/busy_indicator.h"
#include "ui/upper_case.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <utility>

namespace {

// Also the size of the background pixmap; its light card at y 270..410 holds the checkbox, fields
// and buttons, which are placed between y 280 and 404.
constexpr QSize kClientSize(368, 550);

// Shows every character of a password as "*". A style hint rather than a style sheet: an
// application style sheet drops a widget's own password character.
class PasswordStars final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Used for both the name and the password field, so both get forceUpperCase.
QLineEdit *upperCaseEdit(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    forceUpperCase(edit);
    return edit;
}

QLabel *fieldLabel(QWidget *parent, const QString &name, const QString &caption, const QRect &geometry)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, const QRect &geometry)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

// Return is the main keyboard key and Enter the keypad key; both count.
bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// The widgets must exist before FormCreate, because AyarOku fills adi, sifre and benihatirla.
Tgirisform::Tgirisform(QWidget *owner, RemoteConnection &bagim_, TSonucBilgisi &Bilgim_)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      bagim(bagim_), Bilgim(Bilgim_)
{
    buildWidgets();
    FormCreate();
}

Tgirisform::~Tgirisform() = default;

void Tgirisform::buildWidgets()
{
    setWindowTitle(QStringLiteral("Giriş"));
    setFixedSize(kClientSize);
    // Tahoma, 13 px bold, for every child that sets no font of its own; RxLabel1 sets its own.
    setFont(sansFont(QStringLiteral("Tahoma"), 13, true));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Created first and covering the whole client area, so the widgets created later stack above
    // it.
    Image1->setGeometry(QRect(QPoint(), kClientSize));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(loginBackground(kClientSize, devicePixelRatioF()));

    RxLabel1 = new QLabel(this);
    RxLabel1->setObjectName(QStringLiteral("RxLabel1"));
    // y 413..525 lies on the dark ground below the card, which is why the text is white.
    RxLabel1->setGeometry(32, 413, 305, 112);
    RxLabel1->setAlignment(Qt::AlignCenter);
    RxLabel1->setFont(sansFont(QStringLiteral("Arial"), 15, true));
    RxLabel1->setStyleSheet(QStringLiteral("color: white;"));
    // Six lines in 112 pixels: lines closer than the font's own leading, which clips the last one.
    RxLabel1->setTextFormat(Qt::RichText);
    RxLabel1->setText(QStringLiteral("<div style=\"line-height: 82%\">"
                                     "Morvatek Otomotiv Yedek Parça<br>"
                                     "Demirtaş Sanayi, 4. Cad. No: 18<br>"
                                     "Osmangazi / BURSA<br>"
                                     "Tel: 0 (224) 261 45 67<br>"
                                     "Faks: 0 (224) 261 45 68<br>"
                                     "siparis@morvatek.com.tr</div>"));

    benihatirla = new QCheckBox(QStringLiteral("Beni hatırla"), this);
    benihatirla->setObjectName(QStringLiteral("benihatirla"));
    benihatirla->move(42, 280);
    benihatirla->adjustSize();
    // Checked by default; AyarOku replaces this with the file's value when a file exists.
    benihatirla->setChecked(true);

    Label1 = fieldLabel(this, QStringLiteral("Label1"), QStringLiteral(" Kullanıcı Adı:"), QRect(42, 303, 104, 24));
    adi = upperCaseEdit(this, QStringLiteral("adi"), QRect(152, 303, 171, 24));
    Label2 = fieldLabel(this, QStringLiteral("Label2"), QStringLiteral(" Şifre:"), QRect(42, 333, 104, 24));
    sifre = upperCaseEdit(this, QStringLiteral("sifre"), QRect(152, 334, 171, 24));
    // Parented to the edit so that it is deleted with it, since QWidget::setStyle does not take
    // ownership of the style.
    auto *stars = new PasswordStars;
    stars->setParent(sifre);
    sifre->setStyle(stars);
    sifre->setEchoMode(QLineEdit::Password);

    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("Giriş"), QRect(46, 363, 100, 41));
    Button2 = button(this, QStringLiteral("Button2"), QStringLiteral("Vazgeç"), QRect(223, 362, 100, 41));

    RxGIFAnimator1 = new BusyIndicator(this);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->move(311, 235);
    QPalette light = RxGIFAnimator1->palette();   // it turns on the dark ground
    light.setColor(QPalette::Highlight, Qt::white);
    RxGIFAnimator1->setPalette(light);

    // The card behind the fields is light: dark text there.
    for (QWidget *w : {static_cast<QWidget *>(benihatirla), static_cast<QWidget *>(Label1),
                       static_cast<QWidget *>(Label2)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, QColor(0x1B, 0x2A, 0x3A));
        w->setPalette(pal);
    }

    setTabOrder(Button1, Button2);
    setTabOrder(Button2, benihatirla);
    setTabOrder(benihatirla, adi);
    setTabOrder(adi, sifre);
    // Focus starts in the name field even though the tab chain begins at Button1.
    adi->setFocus();

    connect(Button1, &QPushButton::clicked, this, &Tgirisform::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tgirisform::Button2Click);
    // The filter sees key presses before the edits do; adiKeyDown and sifreKeyDown return true to
    // consume Enter.
    adi->installEventFilter(this);
    sifre->installEventFilter(this);
}

void Tgirisform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog on its screen's available area each time it is shown; when there is no
    // screen, the position is left as it is.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void Tgirisform::FormCreate()
{
    // Read once here and later copied by value into the login task.
    idsi = BilgisayarIdAl();
    AyarOku();
}

void Tgirisform::AyarOku()
{
    // With no file the widget defaults stay; with remembering off nothing is filled, not even the
    // name.
    const std::optional<LoginSettings> settings = readLoginSettings(loginSettingsPath());
    if (!settings)
        return;
    benihatirla->setChecked(settings->hatirla);
    if (!benihatirla->isChecked())
        return;
    adi->setText(settings->isim);
    if (settings->sifre) {
        // A file of an earlier version: its plain-text password is used once; AyarKaydet moves it
        // into the credential store and drops it from the file.
        sifre->setText(*settings->sifre);
        return;
    }
    // The password arrives asynchronously. It is filled in only if the name is unchanged and no
    // password has been typed since, so a late answer never overwrites the user's input.
    credentialStore().readPassword(settings->isim, this, [this, isim = settings->isim](const QString &password) {
        if (adi->text() == isim && sifre->text().isEmpty())
            sifre->setText(password);
    });
}

void Tgirisform::AyarKaydet()
{
    // Name and password are kept whatever the box says; the box only decides whether they are
    // filled in next time. The password never goes into the file.
    writeLoginSettings(loginSettingsPath(), adi->text(), benihatirla->isChecked());
    // Left empty when the box is unchecked: no warning is set up for that case.
    CredentialStore::WriteFailed failed;
    if (benihatirla->isChecked()) {
        failed = [] {
            // Once per run: the user asked to be remembered and should know it did not happen.
            static bool told = false;
            // std::exchange sets told and returns its old value, which is false only on the first
            // call.
            if (std::exchange(told, true))
                return;
            showNotice(QStringLiteral("Şifreniz bu bilgisayarda hatırlanamadı: sistemin parola deposu kullanılamıyor."),
                       MessageKind::Warning);
        };
    }
    credentialStore().writePassword(adi->text(), sifre->text(), std::move(failed));
}

bool Tgirisform::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the two edits are routed here; every other event goes to QDialog.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == adi)
            return adiKeyDown(key);
        if (watched == sifre)
            return sifreKeyDown(key);
    }
    return QDialog::eventFilter(watched, event);
}

// Always returns true so that the key handlers can return its result and consume the Enter key.
bool Tgirisform::refuseEmpty(QLineEdit *edit, const QString &message)
{
    QApplication::beep();
    showPlainMessage(message);
    edit->selectAll();
    edit->setFocus();
    return true;
}

bool Tgirisform::adiKeyDown(QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    // Whitespace-only text counts as empty here, but the untrimmed text is what gets saved and
    // sent.
    if (adi->text().trimmed().isEmpty())
        return refuseEmpty(adi, QStringLiteral("Lütfen kullanıcı adını giriniz !"));
    sifre->selectAll();
    sifre->setFocus();
    return true;
}

bool Tgirisform::sifreKeyDown(QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    if (sifre->text().trimmed().isEmpty())
        return refuseEmpty(sifre, QStringLiteral("Lütfen kullanıcı şifresini giriniz !"));
    Button1->click();   // a disabled button (login running) ignores it
    return true;
}

void Tgirisform::Button1Click()
{
    // The button stays disabled until a later step enables it: Devamet when there is no IP, or
    // enterRetryState after a failed login or a failed customer selection.
    Button1->setText(QStringLiteral("Bağlanıyor..."));
    Button1->setEnabled(false);
    showBusy(true);
    // Whatever goes wrong in the work reaches the completion as a failure, so the button never
    // stays disabled behind an error.
    startTask<PublicEndpoint>(this, [serverHost = appConfig().serverPublicAddress] {
        PublicEndpoint found;
        try {
            found.ip = DisIpAl();
            // With no IP, no host lookup is made and serverNetwork stays false.
            found.serverNetwork = !found.ip.isEmpty() && hostHasAddress(serverHost, found.ip);
        } catch (const std::exception &) {
            // A throw leaves an empty IP, which Devamet reports as a connection failure.
            found = {};
        }
        return found;
    }, [this](const PublicEndpoint &found) {
        // The caption changes but the button stays disabled; Devamet decides whether to enable it.
        Button1->setText(QStringLiteral("Giriş!"));
        showBusy(false);
        Devamet(found.ip, found.serverNetwork);
    });
}

void Tgirisform::Button2Click()
{
    endProcess(0);
}

QString Tgirisform::DisIpAl()
{
    // The :: prefix calls the free function of the same name, not this static member, which would
    // recurse.
    return ::DisIpAl();
}

void Tgirisform::Devamet(const QString &ip, bool serverNetwork)
{
    // A blank IP ends the attempt here and re-enables the button directly, without moving focus.
    if (ip.trimmed().isEmpty()) {
        showNotice(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !"), MessageKind::Error);
        Button1->setEnabled(true);
        return;
    }
    Bilgim.Disip = ip;
    // A workstation behind the server's own public address sits in the server's network.
    const AppConfig &config = appConfig();
    // These settings are changed on the main window's connection itself, so the choice holds for
    // later calls and for the clone that BilgiGetir makes.
    bagim.settings().HostName = serverNetwork ? config.serverLanAddress : config.serverPublicAddress;
    bagim.settings().Port = config.port;

    // The work uses only what the main window owns, so a closed login window cannot pull
    // anything from under it.
    RemoteConnection &connection = bagim;
    TSonucBilgisi &record = Bilgim;
    // Shared between the worker and the completion: the worker fills proven and refusal, and the
    // completion reads them once the worker has finished.
    auto attempt = std::make_shared<LoginAttempt>();
    attempt->name = adi->text();
    attempt->password = sifre->text();
    // The worker gets references to bagim and Bilgim, which belong to the main window, and copies
    // of the id and of the attempt pointer.
    startTask<bool>(
        this, [&connection, &record, id = idsi, attempt] { return BilgiGetir(connection, record, id, *attempt); },
        [this, attempt](bool dogrusonuc) { loginTaskDone(dogrusonuc, *attempt); });
}

// Works on a clone that carries the typed name and password as its identity, so the shared
// connection is never given the password. Returns false on a failed connect, a refusal, a missing
// record or any exception, and true only after the record has been copied and its workstation
// fields refilled.
bool Tgirisform::BilgiGetir(RemoteConnection &connection, TSonucBilgisi &record, const QString &computerId,
                            LoginAttempt &attempt)
{
    const std::unique_ptr<RemoteConnection> klon = connection.clone();
    klon->setIdentity({computerId, attempt.name, attempt.password, {}});
    if (!BaglantiKur(*klon, false))
        return false;
    try {
        // The hello that proves the name and password goes out with this call.
        TServerMethods1Client proxy(*klon);
        const TSonucBilgisi *found = proxy.BuyukGetir(computerId);
        attempt.refusal = klon->loginRefusal();
        if (!attempt.refusal.isEmpty())
            return false;
        // The session is kept even when the record then turns out to be missing; loginTaskDone
        // applies it only after the name and password match and AKTIF is 1.
        if (!klon->identity().token.isEmpty())
            attempt.proven = klon->identity();
        if (!found)
            return false;
        // Overwrites the shared record; the workstation fields set below then replace whatever the
        // server sent for them.
        record.Kopyala(*found);
        klon->close();

        record.BilgiSayarAdi = BilgisayarAdiAl();
        record.BilgisayarKullanici = KullaniciAdiAl();
        record.Icip = IcIpAl();
        record.BILGISAYARID = BilgisayarIdAl();
        // Fetched again, replacing the Disip that Devamet stored; if this comes back empty,
        // GirisFormuAc in the main window ends the process after the dialog is accepted.
        record.Disip = ::DisIpAl();
    } catch (const std::exception &) {
        // Read from the clone before the clone is destroyed, so a refusal that ends in an
        // exception still reaches the completion.
        attempt.refusal = klon->loginRefusal();
        return false;   // the remote-call errors and any other: the login reports it failed
    }
    return true;
}

// Order matters: a server refusal is reported before a plain failure, and the version check runs
// before the record is used, whatever the outcome.
void Tgirisform::loginTaskDone(bool dogrusonuc, const LoginAttempt &attempt)
{
    showBusy(false);
    if (!attempt.refusal.isEmpty()) {
        showNotice(attempt.refusal, MessageKind::Warning);
        enterRetryState();
        return;
    }
    if (!dogrusonuc) {
        showNotice(QStringLiteral("Bağlantı Kurulamadı !"), MessageKind::Error);
        enterRetryState();
        return;
    }
    // The update window runs modally, and then the login continues with the same record.
    if (Bilgim.Version != appConfig().clientVersion)
        VersiyonGuncelle();
    // No such account: the request form opens, and the process ends whatever the form does.
    if (!Bilgim.Varmi) {
        IstekFormuAc();
        endProcess(0);
        return;
    }
    // The typed text is compared again, exactly and with case, against the record the server sent.
    // On a match the settings are saved even if the account is not active.
    if (adi->text() == Bilgim.ADI && sifre->text() == Bilgim.SIFRE) {
        AyarKaydet();
        if (Bilgim.AKTIF == 1) {
            // From now on every call carries the session the login earned, never the password.
            bagim.setIdentity(attempt.proven);
            // Customer types 1 and 2 must pick a customer; when CariSec returns false, it has
            // already ended the process or set the retry state.
            if ((Bilgim.MusteriTipi == 1 || Bilgim.MusteriTipi == 2) && !CariSec())
                return;
            accept();
            return;
        }
    }
    // Reached on a mismatch and on an account whose AKTIF is not 1.
    showNotice(QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !"), MessageKind::Warning);
    enterRetryState();
}

void Tgirisform::enterRetryState()
{
    // Re-enables login and selects the name for retyping; the caption stays "Giriş!".
    Button1->setEnabled(true);
    adi->selectAll();
    adi->setFocus();
}

void Tgirisform::showBusy(bool on)
{
    RxGIFAnimator1->setVisible(on);
}

bool Tgirisform::CariSec()
{
    // With no customerSelection set, NotChosen is assumed and the process ends.
    const CustomerChoice choice = customerSelection ? customerSelection(this) : CustomerChoice::NotChosen;
    if (choice == CustomerChoice::Chosen)
        return true;
    if (choice == CustomerChoice::Failed) {
        enterRetryState();
        return false;
    }
    endProcess(0);
    return false;
}

void Tgirisform::VersiyonGuncelle()
{
    // Given the shared connection as a raw pointer; the window is destroyed when exec returns.
    const std::unique_ptr<Tdosyaindir> pencere = Tdosyaindir::Yeni(this, Bilgim.Version);
    pencere->bag = &bagim;
    pencere->exec();
}

void Tgirisform::IstekFormuAc()
{
    // Works on the shared connection and record; the window is destroyed when exec returns.
    const std::unique_ptr<Tkullanicikayit> pencere = Tkullanicikayit::Yeni(this, bagim, Bilgim);
    pencere->exec();
}
