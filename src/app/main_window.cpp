#include "main_window.h"

#include "app/app_config.h"
#include "app/login_window.h"
#include "app/process_exit.h"
#include "app/style.h"
#include "basket/basket_line_editor.h"
#include "basket/basket_tab.h"
#include "catalogue/item_lists.h"
#include "catalogue/stock_list.h"
#include "info/announcements.h"
#include "info/documents.h"
#include "info/startup_info.h"
#include "history/balances_tab.h"
#include "history/previous_orders.h"
#include "history/statement_tab.h"
#include "login/account_request.h"
#include "login/gui_thread.h"
#include "login/message_dialog.h"
#include "login/workstation.h"
#include "quickorder/quick_order_window.h"
#include "server/remote_call.h"
#include "server/server_methods.h"
#include "ui/background_task.h"
#include "ui/marquee.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The logout must never hold the program open: its connection gives up quickly, and the program
// ends at this deadline even when the connection check is still retrying.
constexpr int kLogoutConnectTimeoutMs = 1500;
constexpr int kLogoutCallTimeoutMs = 3000;
constexpr int kLogoutDeadlineMs = 5000;

bool showLoginWindow(TForm1 &form)
{
    Tgirisform giris(&form, form.bagc, form.sbilgi);
    giris.customerSelection = [&form](QWidget *owner) { return form.CariSecimiAc(owner); };
    return giris.exec() == QDialog::Accepted;
}


// Start-up step `BalonYaz`, on the start-up worker: BalonGetir on a clone of the connection, then
// every row's counters onto the tab captions, in order, on the user-interface thread.
void BalonYaz(const QPointer<TForm1> &form, const RemoteConnection &connection, const TSonucBilgisi &bilgi)
{
    const std::unique_ptr<RemoteConnection> clone = connection.clone();
    // Start-up steps fail quietly: the captions keep what they show.
    callRemote(*clone, true, [&](TServerMethods1Client &proxy) {
        const MemTable *rows = proxy.BalonGetir(copyOfRecord(bilgi));
        if (!rows || rows->columnCount() < 5)
            return;
        for (qsizetype row = 0; row < rows->rowCount(); ++row) {
            const TabCounters counters{rows->intValue(row, 0), rows->intValue(row, 1), rows->intValue(row, 2),
                                       rows->intValue(row, 3), rows->doubleValue(row, 4)};
            runOnGuiThread([&] {
                if (form)
                    form->BalonSatiriYaz(counters);
            });
        }
    });
}

// The logout notice, on a worker: any failure is ignored, the program ends either way.
void sendLogout(RemoteConnection &connection, const TSonucBilgisi &bilgi)
{
    callRemote(connection, false, [&](TServerMethods1Client &proxy) { proxy.CikisGonder(copyOfRecord(bilgi)); });
}

} // namespace

TForm1::TForm1(LoginRunner runLogin, QWidget *parent)
    : QMainWindow(parent), m_runLogin(runLogin ? std::move(runLogin) : LoginRunner(showLoginWindow))
{
    loadAppResources();
    buildWindow();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    _USDKUR = 1.0;
    _EURKUR = 1.0;
    buildScreens();   // the grids of the tabs, each in the common light style
    _acilisadet = 0;
    setMessageFontPointSize(15);
    // The application's own name, not its display name: Qt appends a display name to every
    // window title.
    QCoreApplication::setApplicationName(QStringLiteral("Morvatek  Online Sipariş"));
    setWindowTitle(QStringLiteral("Morvatek  Sipariş Programı"));

    sbilgi.BilgiSayarAdi = BilgisayarAdiAl();
    sbilgi.BilgisayarKullanici = KullaniciAdiAl();
    sbilgi.Icip = IcIpAl();
    sbilgi.BILGISAYARID = BilgisayarIdAl();

    const AppConfig &config = appConfig();
    bagc.settings().HostName = config.serverPublicAddress;
    bagc.settings().Port = config.port;
    bagc.settings().useTls = config.useTls;
    if (!config.tlsCaFile.isEmpty())
        bagc.settings().caCertificates = QSslCertificate::fromPath(config.tlsCaFile);

    websitesi1->setText(config.webSite);

    if (!GirisFormuAc())
        return;
    araedit->setFocus();
    startStartupTask();
}

bool TForm1::GirisFormuAc()
{
    if (!m_runLogin(*this)) {
        endProcess(0);
        return false;
    }
    if (sbilgi.Disip.trimmed().isEmpty()) {
        endProcess(0);
        return false;
    }
    MusteriTipineUyarla();
    return true;
}

void TForm1::MusteriTipineUyarla()
{
    // Column adaptations join here as their grids arrive: type 2 shows KALAN, ALINANSIPARIS and
    // VERILENSIPARIS in the stock, new-item and campaign grids and the basket's "Kalan"; type 3
    // hides the basket's "Durum"; type 4 hides the campaign columns of the stock and new-item grids.
    adaptScreensToCustomerType();
    switch (sbilgi.MusteriTipi) {
    case 1:
    case 2:
        musteritus->show();
        break;
    case 4:
        sPageControl1->setTabVisible(sPageControl1->indexOf(skampanyali), false);
        break;
    default:
        break;
    }
}

void TForm1::startStartupTask()
{
    // Everything the worker needs is copied here: it never touches the window directly.
    const QPointer<TForm1> form(this);
    std::shared_ptr<const RemoteConnection> connection = bagc.clone();
    auto bilgi = std::shared_ptr<const TSonucBilgisi>(copyOfRecord(sbilgi));
    const QPointer<Marquee> band(kayanyazi);
    const QPointer<QLabel> banner(RxGIFAnimator1);
    _acilisadet = 0;
    startTask<qint32>(
        this,
        [form, connection, bilgi, band, banner] {
            runOnGuiThread([&] {
                if (form)
                    form->AnaBilgiAl();
            });
            KurlariYaz(
                *connection,
                [form](double usd, double eur) {
                    if (form) {
                        form->_USDKUR = usd;
                        form->_EURKUR = eur;
                    }
                },
                [form](const QString &text) {
                    if (form) {
                        form->kurlabel->setText(text);
                        form->kurlabel->show();
                    }
                });
            KayanYaziYukle(*connection, band);
            BannerREsimAl(*connection, banner);
            const qint32 adverts = AcilisReklamAdetAl(*connection, [form](qint32 count) {
                if (form)
                    form->setTabCaption(form->sTabSheetduyuru, QString::number(count) + QStringLiteral("=Duyurular"));
            });
            BalonYaz(form, *connection, *bilgi);
            return adverts;
        },
        [this](qint32 adverts) {
            _acilisadet = adverts;
            emit startupFinished();
            // After the signal, so that whoever waits for the start-up is not held by the modal window.
            QTimer::singleShot(0, this, &TForm1::AcilisReklamlariniGoster);
        });
}

void TForm1::AnaBilgiAl()
{
    kullanicilbl->setText(sbilgi.ADI);
    cariadilbl->setText(sbilgi.CariAdi);
    saticilbl->setText(sbilgi.SaticiAdi + QStringLiteral(" Telefonu: ") + sbilgi.SaticiTelefon
                       + QStringLiteral(" email: ") + sbilgi.SaticiMail);
}

void TForm1::BalonSatiriYaz(const TabCounters &counters)
{
    setTabCaption(ssepet, countCaption(double(counters.sepet), QStringLiteral("=Sepet")));
    setTabCaption(syeniler, countCaption(double(counters.yeniler), QStringLiteral("=Yeni Stoklar")));
    setTabCaption(skampanyali, countCaption(double(counters.kampanyali), QStringLiteral("=Kampanyalı")));
    setTabCaption(sTabSheetduyuru, countCaption(double(counters.duyurular), QStringLiteral("=Duyurular")));
    setTabCaption(sTabbakiyeler, countCaption(counters.bakiye, QStringLiteral("=Bakiyeler")));
}

QString TForm1::tabCaption(const QWidget *sheet) const
{
    return sPageControl1->tabText(sPageControl1->indexOf(sheet));
}

void TForm1::setTabCaption(QWidget *sheet, const QString &caption)
{
    sPageControl1->setTabText(sPageControl1->indexOf(sheet), caption);
}

void TForm1::activateTab(QWidget *sheet)
{
    sPageControl1->setCurrentWidget(sheet);
}

void TForm1::whenShown(QWidget *sheet, QObject *context, std::function<void()> handler)
{
    connect(sPageControl1, &QTabWidget::currentChanged, context, [this, sheet, handler = std::move(handler)] {
        if (sPageControl1->currentWidget() == sheet)
            handler();
    });
}

void TForm1::startSearch(const QString &text)
{
    araedit->setText(text);
    stockList->Ara();
}

void TForm1::Button3Click()
{
    Genelmenu->popup(Button3->mapToGlobal(QPoint(0, Button3->height())));
}

void TForm1::G1Click()
{
    close();
}

void TForm1::N4Click()
{
    if (const std::unique_ptr<Tkullanicikayit> istek = Tkullanicikayit::Ac(this, bagc, sbilgi))
        istek->exec();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_closing || !askQuestion(QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"))) {
        event->ignore();
        return;
    }
    m_closing = true;
    event->accept();
    CikisGonder();
}

void TForm1::CikisGonder()
{
    std::shared_ptr<RemoteConnection> connection = bagc.clone();
    connection->settings().connectTimeoutMs = kLogoutConnectTimeoutMs;
    connection->settings().callTimeoutMs = kLogoutCallTimeoutMs;
    auto bilgi = std::shared_ptr<const TSonucBilgisi>(copyOfRecord(sbilgi));
    startTask<bool>(
        this,
        [connection, bilgi] {
            sendLogout(*connection, *bilgi);
            return true;
        },
        [this](bool) { endProgramOnce(); });
    QTimer::singleShot(kLogoutDeadlineMs, this, &TForm1::endProgramOnce);
}

void TForm1::endProgramOnce()
{
    if (m_ended)
        return;
    m_ended = true;
    endProcess(0);
}
