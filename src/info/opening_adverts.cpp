/*
 * Shows the opening adverts one at a time in a frameless dialog. REsimGoster fetches the advert
 * count and one advert on a worker and passes each result to the user-interface thread. Until its
 * completion runs, m_loading is true and the arrow buttons are disabled. The arrow buttons, the
 * arrow keys and a click on the picture all act on the shared sirasi, adet and arama. The dialog
 * ends with accept only for a picture that has a jump text; every other way out rejects.
 */
#include "info/opening_adverts.h"

#include "info/hex_picture.h"
#include "login/gui_thread.h"
#include "login/login_record.h"
#include "server/remote_call.h"
#include "ui/background_task.h"
#include "ui/busy_indicator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// With NoFocus, no button takes keyboard focus, so keys go to the dialog's keyPressEvent.
QPushButton *arrowButton(const char *name, QStyle::StandardPixmap arrow, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QApplication::style()->standardIcon(arrow));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(48, 36);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Pressing only Shift, Ctrl, Alt, Meta or AltGr must not close the dialog; every other unhandled
// key does.
bool isModifierOnly(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr;
}

} // namespace

// The window is set to advert 1 before its first load, so the server is first asked for advert
// index 0.
std::unique_ptr<Tacilisreklam> Tacilisreklam::Ac(QWidget *owner, const RemoteConnection &_c, const TSonucBilgisi &_b)
{
    std::unique_ptr<Tacilisreklam> window(new Tacilisreklam(owner, _c, _b));
    window->sirasi = 1;
    window->REsimGoster(1);
    return window;
}

Tacilisreklam::Tacilisreklam(QWidget *owner, const RemoteConnection &_c, const TSonucBilgisi &_b)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), con(_c.clone()), Bilgim(copyOfRecord(_b))
{
    setObjectName(QStringLiteral("acilisreklam"));
    setWindowTitle(QStringLiteral("Duyurular"));
    setFocusPolicy(Qt::StrongFocus);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label1->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    Label1->setFont(titleFont);

    cxImage1 = new QLabel(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setFixedSize(600, 400);
    cxImage1->setAlignment(Qt::AlignCenter);
    cxImage1->setCursor(Qt::PointingHandCursor);
    cxImage1->installEventFilter(this);

    Button1 = arrowButton("Button1", QStyle::SP_ArrowLeft, this);
    Button2 = arrowButton("Button2", QStyle::SP_ArrowRight, this);
    gifstokara = new BusyIndicator(this);
    gifstokara->setObjectName(QStringLiteral("gifstokara"));
    gifstokara->hide();
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Button1xxx = new QPushButton(QStringLiteral("Kapat"), this);
    Button1xxx->setObjectName(QStringLiteral("Button1xxx"));
    Button1xxx->setFocusPolicy(Qt::NoFocus);
    connect(Button1, &QPushButton::clicked, this, &Tacilisreklam::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tacilisreklam::Button2Click);
    connect(Button1xxx, &QPushButton::clicked, this, &Tacilisreklam::Button1xxxClick);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(gifstokara);
    bottom->addWidget(Label2, 1);
    bottom->addWidget(Button1xxx);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    layout->addWidget(Label1);
    layout->addWidget(cxImage1, 1);
    layout->addLayout(bottom);
    setFixedSize(606, 480);
    // Centres the fixed 606×480 window over its owner; without an owner the window system places
    // it.
    if (owner)
        move(owner->geometry().center() - rect().center());
}

Tacilisreklam::~Tacilisreklam()
{
    // A load still waiting for a worker never starts; one running ends on its own clone and finds
    // the window gone.
    m_load.cancel();
}

// For example, "2 / 5" means the second of five adverts as last counted.
void Tacilisreklam::showPosition()
{
    Label2->setText(QString::number(sirasi) % QStringLiteral(" / ") % QString::number(adet));
}

void Tacilisreklam::REsimGoster(qint32 i)
{
    // The flag and the disabled buttons block the navigation that would start a second load over
    // this one.
    m_loading = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    gifstokara->show();
    // The worker only reaches the window through this guarded pointer, so each step first checks
    // that the window still exists.
    const QPointer<Tacilisreklam> window(this);
    std::shared_ptr<RemoteConnection> connection = con;
    m_load = startTask<bool>(
        this,
        [window, connection, i] {
            // Each step's change happens on the user-interface thread; the first failure ends the
            // steps silently, so the window keeps what it showed.
            callRemote(*connection, true, [&](TServerMethods1Client &proxy) {
                // The count is refreshed on every load, so the bound Button2Click checks follows
                // the server.
                const qint32 count = proxy.AcilisReklamAdet();
                runOnGuiThread([&] {
                    if (window)
                        window->adet = count;
                });
                // The server counts adverts from 0, the window from 1.
                const TAcilisEkran *advert = proxy.AcilisREklamVer(i - 1);
                // With no advert, the window keeps the title, picture, jump text and position it
                // had.
                if (!advert)
                    return;
                const QString title = advert->Baslik;
                const QString jump = advert->Arama;
                runOnGuiThread([&] {
                    if (window)
                        window->Label1->setText(title);
                });
                // Bad hex or bytes that QImage cannot read stop here. The new title is already
                // shown, but the old picture, jump text and position stay.
                const std::optional<QByteArray> bytes = decodeHexPicture(advert->Resim);
                const QImage picture = bytes ? QImage::fromData(*bytes) : QImage();
                if (picture.isNull())
                    return;
                runOnGuiThread([&] {
                    if (!window)
                        return;
                    // Only a picture larger than the 600×400 label in some direction is scaled.
                    // For example, 800×300 bounds to 600×300, which differs from its own size, so
                    // it is scaled keeping its aspect to 600×225. A 500×300 picture is shown as it
                    // is.
                    window->cxImage1->setPixmap(QPixmap::fromImage(
                        picture.size().boundedTo(window->cxImage1->size()) == picture.size()
                            ? picture
                            : picture.scaled(window->cxImage1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                    window->arama = jump;
                    window->showPosition();
                });
            });
            // The result is not used; the completion runs the same way whichever step ended the
            // work.
            return true;
        },
        [this](bool) {
            Button1->setEnabled(true);
            Button2->setEnabled(true);
            gifstokara->hide();
            m_loading = false;
            emit loadFinished();
        });
}

void Tacilisreklam::Button1Click()
{
    // Blocked during a load and at the first advert.
    if (m_loading || sirasi <= 1)
        return;
    // The index moves before the load, so the label shows the new number at once, even if the load
    // then fails.
    --sirasi;
    REsimGoster(sirasi);
    showPosition();
}

void Tacilisreklam::Button2Click()
{
    // With adet still 0, because the count is unknown or its call failed, there is no next advert.
    if (m_loading || sirasi >= adet)
        return;
    ++sirasi;
    REsimGoster(sirasi);
    showPosition();
}

// A picture without a jump text closes the dialog just like "Kapat"; with one, accept tells the
// opener to act on arama.
void Tacilisreklam::cxImage1Click()
{
    if (arama.trimmed().isEmpty())
        reject();
    else
        accept();
}

void Tacilisreklam::Button1xxxClick()
{
    reject();
}

// Escape and Enter are among the "other" keys that reject. Every key is accepted so none of them
// reaches the owner.
void Tacilisreklam::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        Button1Click();
    else if (event->key() == Qt::Key_Right)
        Button2Click();
    else if (!isModifierOnly(event->key()))
        reject();
    event->accept();
}

// Only a left-button release on the picture counts as a click; it is consumed so the label does
// not also handle it.
bool Tacilisreklam::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxImage1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        cxImage1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
