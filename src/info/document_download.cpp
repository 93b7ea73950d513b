/*
 * Downloads one document into the desktop folder inside a dialog and opens it. The dialog starts
 * on its first activation: Indir wraps receiveAndSave, which opens the dialog's own connection
 * bag, calls BelgeIndir2, and reads the reply while updating a label and a progress bar. It then
 * saves the bytes through QSaveFile and hands the file to the system. Progress callbacks run the
 * event loop without socket notifiers, so Kapat and closing the window keep working. done raises
 * the cancel flag, and the next callback throws DownloadCancelled to unwind. Failures end as text
 * on the bilgi label, with the Kapat panel shown.
 */
#include "info/document_download.h"

#include "info/safe_file_name.h"
#include "login/login_record.h"
#include "login/update_download.h"
#include "server/connection.h"
#include "server/remote_error.h"
#include "server/server_methods.h"
#include "server/stream_result.h"
#include "ui/shell_open.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <climits>

namespace {

// Thrown from a progress callback to get out of the blocking read; Indir catches it and shows
// nothing more.
struct DownloadCancelled {};

// A failure to find the folder or write the file: shown as "Hata: <type>: <message>".
struct SaveFailed {
    QString message;
};

QFont tahoma(int pixels, bool bold = false)
{
    QFont font;
    // DejaVu Sans serves where Tahoma is not installed.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Labels break lines at "\n"; the texts keep the program's "\r\n".
QString shown(const QString &text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString errorLine(const QString &typeName, const QString &message)
{
    return QStringLiteral("Hata: ") % typeName % QStringLiteral(": ") % message;
}

// Written in one step into the folder: the target holds its old content or the complete document.
QString saveDocument(const QByteArray &data, const QString &serverName)
{
    // An empty folder stops the save before anything is written.
    const QString folder = documentTargetFolder();
    if (folder.isEmpty())
        throw SaveFailed{QStringLiteral("Masaüstü klasörü bulunamadı.")};
    // The server's name goes through safeDocumentFileName before it is joined to the folder.
    const QString path = QDir(folder).filePath(safeDocumentFileName(serverName));
    QSaveFile file(path);
    // Each step is checked in turn. Without commit, QSaveFile discards its temporary file, so an
    // existing file of that name keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw SaveFailed{QStringLiteral("%1 kaydedilemedi: %2").arg(QDir::toNativeSeparators(path), file.errorString())};
    return path;
}

} // namespace

QString documentTargetFolder()
{
    // Empty when the platform reports no desktop location.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        return {};
    // If creating the folder fails, the folder is still returned, and the failure shows up as a
    // SaveFailed when QSaveFile cannot open the file.
    if (!QFileInfo::exists(desktop))
        QDir().mkpath(desktop);
    return desktop;
}

struct Tbelgeindir::Private {
    // The document number sent to BelgeIndir2.
    qint32 _Siranosu = 0;
    // A copy of this record goes with the request.
    std::unique_ptr<TSonucBilgisi> s;
    QLabel *sLabel1 = nullptr;
    QLabel *bilgi = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *Button1 = nullptr;
    QString saved;
    // downloading is true only while Indir runs; cancelled is raised by done during that time and
    // reset at each start.
    bool downloading = false;
    bool cancelled = false;
    int barShift = 0;   // the bar counts in units of 2^barShift bytes so that its int range suffices
};

std::unique_ptr<Tbelgeindir> Tbelgeindir::Yeni(QWidget *owner, qint32 y, const QString &badi,
                                               std::unique_ptr<TSonucBilgisi> s)
{
    // The constructor is private, so this factory is the only way to create the dialog.
    return std::unique_ptr<Tbelgeindir>(new Tbelgeindir(owner, y, badi, std::move(s)));
}

Tbelgeindir::Tbelgeindir(QWidget *owner, qint32 y, const QString &badi, std::unique_ptr<TSonucBilgisi> s)
    : QDialog(owner), d(std::make_unique<Private>())
{
    d->_Siranosu = y;
    d->s = std::move(s);
    setObjectName(QStringLiteral("belgeindir"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    d->sLabel1 = new QLabel(this);
    d->sLabel1->setObjectName(QStringLiteral("sLabel1"));
    d->sLabel1->setAlignment(Qt::AlignCenter);
    d->sLabel1->setWordWrap(true);
    d->sLabel1->setFont(tahoma(20));
    d->sLabel1->setText(shown(QStringLiteral("Belge: ") % badi % QStringLiteral("\r\nİndiriliyor\r\nLütfen Bekleyiniz...!")));

    d->bilgi = new QLabel(this);
    d->bilgi->setObjectName(QStringLiteral("bilgi"));
    d->bilgi->setFont(tahoma(13, true));
    d->bilgi->setWordWrap(true);
    d->ProgressBar1 = new QProgressBar(this);
    d->ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    d->ProgressBar1->setTextVisible(false);
    // A placeholder range until a size is known; setBarRange replaces the maximum.
    d->ProgressBar1->setRange(0, 100);
    d->ProgressBar1->setValue(0);

    d->Panel1 = new QFrame(this);
    d->Panel1->setObjectName(QStringLiteral("Panel1"));
    d->Button1 = new QPushButton(QStringLiteral("Kapat"), d->Panel1);
    d->Button1->setObjectName(QStringLiteral("Button1"));
    connect(d->Button1, &QPushButton::clicked, this, &QDialog::reject);
    auto *panelRow = new QHBoxLayout(d->Panel1);
    panelRow->setContentsMargins(8, 4, 8, 4);
    panelRow->addStretch(1);
    panelRow->addWidget(d->Button1);
    // Hidden until the attempt ends, so during the download the only way out is closing the
    // window.
    d->Panel1->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addWidget(d->sLabel1, 1);
    layout->addWidget(d->bilgi);
    layout->addWidget(d->ProgressBar1);
    layout->addWidget(d->Panel1);
    resize(494, 272);
    // Centred on the desktop, not on the opener.
    if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Tbelgeindir::~Tbelgeindir() = default;

QString Tbelgeindir::savedPath() const
{
    return d->saved;
}

bool Tbelgeindir::event(QEvent *e)
{
    // The base class handles the event first, so FormActivate runs with the window already active.
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void Tbelgeindir::done(int result)
{
    // During a download this only raises the flag; the read notices it at its next progress or
    // cancel callback.
    if (d->downloading)
        d->cancelled = true;
    QDialog::done(result);
}

void Tbelgeindir::FormActivate()
{
    // indirildi is set at the end of every attempt, including failed ones, so a later activation
    // never starts a second download.
    if (!indirildi && !d->downloading && isVisible())
        Indir();
}

void Tbelgeindir::setBarRange(qint64 total)
{
    d->barShift = 0;
    // Example: a total of 5368709120 bytes is above INT_MAX, and so is half of it (2684354560).
    // barShift therefore ends at 2, and the bar's maximum is 1342177280.
    while ((total >> d->barShift) > INT_MAX)
        ++d->barShift;
    d->ProgressBar1->setMaximum(int(total >> d->barShift));
}

void Tbelgeindir::showProgress(qint64 received, qint64 size)
{
    d->bilgi->setText(downloadProgressText(received, size));
    d->ProgressBar1->setValue(int(received >> d->barShift));
    // Socket notifiers stay out, so the blocking read keeps the socket to itself.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    // Read after the events were processed, so a close clicked during this pump stops the read at
    // once.
    if (d->cancelled)
        throw DownloadCancelled{};
}

void Tbelgeindir::Indir()
{
    d->ProgressBar1->setValue(0);
    d->downloading = true;
    d->cancelled = false;
    // The guard runs on every exit from Indir, so the connection is closed and Kapat is shown
    // after both success and failure.
    const auto finished = qScopeGuard([this] {
        if (bag)
            bag->close();
        d->Panel1->show();
        indirildi = true;
        d->downloading = false;
    });
    try {
        receiveAndSave();
    } catch (const DownloadCancelled &) {
    } catch (const RemoteError &e) {
        // An error that comes from a cancel is not shown.
        if (!d->cancelled)
            d->bilgi->setText(errorLine(e.errorClass(), e.message()));
    } catch (const SaveFailed &e) {
        // Save failures are shown under the type name EFCreateError.
        d->bilgi->setText(errorLine(QStringLiteral("EFCreateError"), e.message));
    }
}

void Tbelgeindir::receiveAndSave()
{
    // bag is assigned by the caller after Yeni; without it the attempt ends as a connection error.
    if (!bag)
        throw RemoteError(QStringLiteral("Bağlantı yok."), QStringLiteral("ConnectionError"));
    // The window's own connection, opened directly: no connection check, no retry.
    QString openError;
    if (!bag->open(&openError))
        throw RemoteError(openError, QStringLiteral("ConnectionError"));
    TServerMethods1Client proxy(*bag);
    // The reply travels as one frame: show its arrival on the same line and bar. While the server is
    // silent the window still answers, and closing it abandons the reply.
    bool arriving = false;
    // The bar is resized on each call because the frame's total becomes known only once it starts
    // arriving.
    bag->setProgressHandler([this, &arriving](qint64 received, qint64 total) {
        arriving = true;
        setBarRange(total);
        showProgress(received, total);
    });
    // Lets the blocking call check for a cancel even while the server sends nothing.
    bag->setCancelCheck([this] {
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        return d->cancelled;
    });
    // Both handlers capture this and the local arriving, so they are removed on every exit from
    // this function.
    const auto noHandler = qScopeGuard([this] {
        bag->setProgressHandler({});
        bag->setCancelCheck({});
    });
    qint64 size = 0;
    QString adi;
    QIODevice *stream = nullptr;
    try {
        stream = proxy.BelgeIndir2(d->_Siranosu, size, adi, copyOfRecord(*d->s));
    } catch (const RemoteError &e) {
        // The connection broke off inside the reply: a stream shorter than announced.
        if (arriving && e.errorClass() == QLatin1String("RemoteError")) {
            // Reached only if some bytes had already arrived and the error class is RemoteError;
            // any other error is rethrown to Indir.
            d->bilgi->setText(QStringLiteral("Belge İndirimede Hata"));
            return;
        }
        throw;
    }
    if (stream)
        stream->seek(0);
    // A size of 0 ends without saving, with the bar and the label cleared.
    if (size == 0) {
        d->ProgressBar1->setValue(0);
        d->bilgi->clear();
        return;
    }
    setBarRange(size);
    // The callbacks report progress against the announced size and stop on the cancel flag. An
    // empty result is shown as a download error.
    const std::optional<QByteArray> data = readStreamedResult(
        stream, size, {[this, size](qint64 received) { showProgress(received, size); }, [this] { return d->cancelled; }});
    // Checked before the result, so a cancel during the read never saves a partial document.
    if (d->cancelled)
        throw DownloadCancelled{};
    if (!data) {
        d->bilgi->setText(QStringLiteral("Belge İndirimede Hata"));
        return;
    }
    d->saved = saveDocument(*data, adi);
    indirildi = true;
    bag->close();
    d->sLabel1->setText(shown(QStringLiteral("Belge: ") % QFileInfo(d->saved).fileName()
                              % QStringLiteral("\r\nMasaüstüne\r\nİndirildi")));
    QApplication::beep();
    // A program or script is never started from here: the user finds it where it was saved.
    if (isProgramFile(d->saved)) {
        d->bilgi->setText(QStringLiteral("Bu dosya bir program olduğu için açılmadı. Kaydedildiği yer: ")
                          % QDir::toNativeSeparators(d->saved));
        return;
    }
    openWithSystem(QUrl::fromLocalFile(d->saved));
    // Only this path closes the dialog by itself; every other ending leaves it open with Kapat.
    accept();
}
