#include "login/update_download.h"

#include "app/app_config.h"
#include "app/process_exit.h"
#include "login/message_dialog.h"
#include "login/update_launcher.h"
#include "login/workstation.h"
#include "server/connection.h"
#include "server/server_methods.h"
#include "server/stream_result.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

#include <climits>

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

// Thrown from the progress hooks when the window was closed during a download.
struct DownloadCancelled {};

// A failure to write the downloaded file.
struct SaveFailed {
    QString message;
};

QString errorLine(const QString &typeName, const QString &message)
{
    return QStringLiteral("Hata: ") % typeName % QStringLiteral(": ") % message;
}

// Written in one step: the target holds either its old content or the complete new file.
void saveFile(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw SaveFailed{QStringLiteral("%1 kaydedilemedi: %2").arg(QDir::toNativeSeparators(path), file.errorString())};
}

QFont pixelFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

QString updateAnnouncement(int serverVersion, int clientVersion)
{
    return QStringLiteral("Morvatek Online Sipariş Programının\r\nYeni versiyonu indirilecektir\r\n"
                          "Lütfen Bekleyiniz...!\r\nVersion: ")
           % QString::number(serverVersion) % QLatin1Char('-') % QString::number(clientVersion);
}

QString downloadProgressText(qint64 received, qint64 size, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const qint64 percent = size > 0 ? 100 * received / size : 0;
    return QStringLiteral("Bilgi: %") % QString::number(percent) % QStringLiteral("  İndirilen: ")
           % plain.toString(double(received) / kMegabyte, 'f', 2) % QLatin1Char('/')
           % plain.toString(double(size) / kMegabyte, 'f', 2) % QStringLiteral(" Mb");
}

struct Tdosyaindir::Private {
    QLabel *sLabel1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *bilgi = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    bool downloading = false;
    bool cancelled = false;
    // Our own message box takes the activation away and gives it back: that return is not a
    // request for a new download (it would repeat a failing one for ever).
    bool noticeOpen = false;
    bool deactivatedByNotice = false;
    int barShift = 0;   // the bar counts in units of 2^barShift bytes so that its int range suffices
};

std::unique_ptr<Tdosyaindir> Tdosyaindir::Yeni(QWidget *owner, int y)
{
    return std::unique_ptr<Tdosyaindir>(new Tdosyaindir(owner, y));
}

Tdosyaindir::Tdosyaindir(QWidget *owner, int y) : QDialog(owner), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("dosyaindir"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(pixelFont(11));

    d->sLabel1 = new QLabel(this);
    d->sLabel1->setObjectName(QStringLiteral("sLabel1"));
    d->sLabel1->setAlignment(Qt::AlignCenter);
    d->sLabel1->setWordWrap(true);
    d->sLabel1->setFont(pixelFont(27));
    QPalette slate = d->sLabel1->palette();
    slate.setColor(QPalette::WindowText, QColor(67, 76, 88));
    d->sLabel1->setPalette(slate);
    // The announcement keeps its "\r\n" line ends; a label breaks lines at "\n" alone.
    d->sLabel1->setText(updateAnnouncement(y, appConfig().clientVersion).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    d->Panel1 = new QFrame(this);
    d->Panel1->setObjectName(QStringLiteral("Panel1"));
    d->Panel1->setFrameShape(QFrame::NoFrame);
    d->Panel1->setFixedHeight(58);
    d->bilgi = new QLabel(QStringLiteral("bilgi"), d->Panel1);
    d->bilgi->setObjectName(QStringLiteral("bilgi"));
    d->bilgi->setFont(pixelFont(13, true));
    d->ProgressBar1 = new QProgressBar(d->Panel1);
    d->ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    d->ProgressBar1->setFixedHeight(30);
    d->ProgressBar1->setTextVisible(false);
    d->ProgressBar1->setRange(0, 100);
    d->ProgressBar1->setValue(0);

    auto *panelLayout = new QVBoxLayout(d->Panel1);
    panelLayout->setContentsMargins(8, 4, 8, 4);
    panelLayout->setSpacing(4);
    panelLayout->addWidget(d->bilgi);
    panelLayout->addWidget(d->ProgressBar1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->sLabel1, 1);
    layout->addWidget(d->Panel1);

    resize(543, 309);
    // Centred on the desktop, not on the opener.
    if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Tdosyaindir::~Tdosyaindir() = default;

QString Tdosyaindir::targetPath()
{
    return BelgelerKlasoruAl() % QStringLiteral("/Morvatek.exe");
}

bool Tdosyaindir::event(QEvent *e)
{
    if (e->type() == QEvent::WindowDeactivate && d->noticeOpen)
        d->deactivatedByNotice = true;
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void Tdosyaindir::done(int result)
{
    if (d->downloading)
        d->cancelled = true;
    QDialog::done(result);
}

void Tdosyaindir::FormActivate()
{
    if (std::exchange(d->deactivatedByNotice, false))
        return;
    if (!d->downloading && isVisible())
        Indir();
}

void Tdosyaindir::setBarRange(qint64 total)
{
    d->barShift = 0;
    while ((total >> d->barShift) > INT_MAX)
        ++d->barShift;
    d->ProgressBar1->setMaximum(int(total >> d->barShift));
}

void Tdosyaindir::showProgress(qint64 received, qint64 size)
{
    d->bilgi->setText(downloadProgressText(received, size));
    d->ProgressBar1->setValue(int(received >> d->barShift));
    // The download runs on this thread: let the window repaint and take input (the close button)
    // between blocks. Socket notifiers stay out, so the blocking read keeps the socket to itself.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    if (d->cancelled)
        throw DownloadCancelled{};
}

void Tdosyaindir::notify(const QString &text, int kind)
{
    d->noticeOpen = true;
    showNotice(text, kind);
    d->noticeOpen = false;
}

// Calls DosyaIndir on `bag` and reads its stream. nullopt for an announced length of 0 (bilgi
// emptied) and for a stream of the wrong length (bilgi says so).
std::optional<QByteArray> Tdosyaindir::receive()
{
    TServerMethods1Client proxy(*bag);
    // The reply travels as one frame: show its arrival on the same line and bar.
    bag->setProgressHandler([this](qint64 received, qint64 total) {
        setBarRange(total);
        showProgress(received, total);
    });
    const auto noHandler = qScopeGuard([this] { bag->setProgressHandler({}); });
    qint64 size = 0;
    QIODevice *stream = proxy.DosyaIndir(size);
    stream->seek(0);
    if (size == 0) {
        d->ProgressBar1->setValue(0);
        d->bilgi->clear();
        return std::nullopt;
    }
    setBarRange(size);
    std::optional<QByteArray> data = readStreamedResult(
        stream, size, {[this, size](qint64 received) { showProgress(received, size); }, [this] { return d->cancelled; }});
    if (d->cancelled)
        throw DownloadCancelled{};
    if (!data)
        d->bilgi->setText(QStringLiteral("Dosya İndirimede Hata"));
    return data;
}

void Tdosyaindir::Indir()
{
    if (!bag)
        return;
    const QString target = targetPath();
    d->ProgressBar1->setValue(0);
    d->downloading = true;
    d->cancelled = false;
    auto finished = qScopeGuard([this] {
        bag->close();
        d->downloading = false;
    });

    // The window's own connection, opened directly: no connection check, no retry.
    QString openError;
    if (!bag->open(&openError)) {
        notify(openError, MessageKind::Error);
        return;
    }
    try {
        const std::optional<QByteArray> data = receive();
        if (!data)
            return;
        saveFile(target, *data);
    } catch (const DownloadCancelled &) {
        return;
    } catch (const RemoteError &e) {
        d->bilgi->setText(errorLine(e.errorClass(), e.message()));
        return;
    } catch (const SaveFailed &e) {
        d->bilgi->setText(errorLine(QStringLiteral("FileError"), e.message));
        return;
    }
    finished.dismiss();
    bag->close();
    d->downloading = false;
    Calistir(target);
}

// Starts the saved installer with "/silent" and ends the program, but only once the platform has
// verified the installer's publisher signature. Otherwise the file stays where it is, the user is
// told where, and the window closes so that the login goes on with the current program.
void Tdosyaindir::Calistir(const QString &file)
{
    const InstallerLaunch launch = startVerifiedInstaller(file, {QStringLiteral("/silent")});
    if (launch.outcome == InstallerLaunch::Outcome::Started) {
        endProcess(0);
        return;
    }
    const QString saved = QStringLiteral("Yeni sürüm indirildi: ") % QDir::toNativeSeparators(file) % QLatin1Char('\n');
    if (launch.outcome == InstallerLaunch::Outcome::Unverifiable)
        notify(saved % launch.reason
                   % QStringLiteral("\nKurulumu bu dosyayı açarak kendiniz başlatabilirsiniz. "
                                    "Program şimdilik mevcut sürümle devam ediyor."),
               MessageKind::Information);
    else
        notify(saved % QStringLiteral("Dosya başlatılmadı: ") % launch.reason
                   % QStringLiteral("\nLütfen bayinize başvurun. Program şimdilik mevcut sürümle devam ediyor."),
               MessageKind::Warning);
    accept();
}
