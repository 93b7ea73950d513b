/*
 * Tests the update download window Tdosyaindir against an in-process TestServer whose DosyaIndir
 * handler answers from a shared Script. Each test sets that script, opens the window on a
 * RemoteConnection to the server and activates it, because activation starts the download. It then
 * polls the window's bilgi label, its progress bar and a per-test temporary documents folder.
 * Process exit and installer launching are replaced by hooks that only record exit codes and
 * command lines, and a DialogScript records dialogs instead of showing them. The last test calls
 * the server-side update method directly through a MethodRegistry.
 */
#include "app/app_config.h"
#include "app/process_exit.h"
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "login/update_download.h"
#include "login/update_launcher.h"
#include "methods_update.h"
#include "support/fake_sources.h"
#include "support/test_server.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <mutex>

namespace {

// What the scripted DosyaIndir answers: an announced length and the bytes actually sent, or an error.
struct Script {
    // The lock guards announced, bytes and error, which are shared between the test body and the
    // server's handler; calls is atomic so that tests can poll it without taking the lock.
    std::mutex lock;
    qint64 announced = 0;
    QByteArray bytes;
    QString error;
    std::atomic<int> calls{0};
};

// The registry holds only DosyaIndir. Its handler counts the call, then either throws a
// RemoteError of kind "FileError" carrying the scripted message, or reports the announced size
// together with the bytes. These two are set separately, so a test can make them disagree.
MethodRegistry scriptedRegistry(Script &script)
{
    MethodRegistry registry;
    registry.add([&script](CallContext &, rpc::DosyaIndir &args) {
        ++script.calls;
        std::lock_guard guard(script.lock);
        if (!script.error.isEmpty())
            throw RemoteError(script.error, QStringLiteral("FileError"));
        args.size = script.announced;
        args.result = script.bytes;
    });
    return registry;
}

// Byte i is i*7+3 truncated to a char, so the data runs 3, 10, 17, ...; a dropped or misplaced
// block changes the file, and the readAll comparison catches it.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

} // namespace

class TestUpdateDownload : public QObject {
    Q_OBJECT

    Script m_script;
    // Created once in initTestCase and shared by all tests; only m_script changes from test to
    // test.
    std::unique_ptr<TestServer> m_server;
    // Replaced in init for every test and installed as the documents folder through m_sources and
    // m_sourcesScope, so target() always lies inside a fresh, empty folder.
    std::unique_ptr<QTemporaryDir> m_documents;
    FakeSources m_sources;
    std::unique_ptr<SourcesScope> m_sourcesScope;
    std::unique_ptr<DialogScript> m_dialogs;
    // Codes handed to the process-exit hook; m_launched gets one entry for each installer start.
    QList<int> m_exits;
    QStringList m_launched;   // "file arguments"
    // What the launcher hook reports. It is reset to Started in init, and any other outcome comes
    // with the error text "imza yok".
    InstallerLaunch::Outcome m_outcome = InstallerLaunch::Outcome::Started;

    // Takes the same lock the handler uses, so the handler never reads a half-updated script.
    void script(qint64 announced, const QByteArray &bytes, const QString &error = {})
    {
        std::lock_guard guard(m_script.lock);
        m_script.announced = announced;
        m_script.bytes = bytes;
        m_script.error = error;
    }

    // Opens the window on a connection to the test server and activates it: the download runs
    // inside the activation.
    std::unique_ptr<Tdosyaindir> openWindow(RemoteConnection &bag)
    {
        // The 7 is the new version the window announces; the announcement test shows it as
        // "Version: 7-6" when the client version is 6.
        auto w = Tdosyaindir::Yeni(nullptr, 7);
        w->bag = &bag;
        activate(w.get());
        return w;
    }

    static void activate(Tdosyaindir *w)
    {
        // setActiveWindow makes the window active without a window manager, and that activation is
        // what starts the download.
        w->show();
        QApplication::setActiveWindow(w);
    }

    // Both helpers look the child widgets up by object name, so renaming "bilgi" or "ProgressBar1"
    // in the window breaks every test.
    static QString bilgi(QWidget *w) { return w->findChild<QLabel *>(QStringLiteral("bilgi"))->text(); }
    static QProgressBar *bar(QWidget *w) { return w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1")); }
    // The fixed file name the window saves the download to, inside the per-test documents folder.
    QString target() const { return m_documents->filePath(QStringLiteral("Morvatek.exe")); }

private slots:
    // The hooks stay installed for the whole run and are removed in cleanupTestCase. The launcher
    // hook records "file arguments" and returns m_outcome, with an error text only when the
    // outcome is not Started.
    void initTestCase()
    {
        m_server = std::make_unique<TestServer>(scriptedRegistry(m_script));
        setProcessExitHookForTest([this](int code) { m_exits << code; });
        setInstallerLauncherForTest([this](const QString &file, const QStringList &arguments) {
            m_launched << file + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
            return InstallerLaunch{m_outcome, m_outcome == InstallerLaunch::Outcome::Started
                                                  ? QString()
                                                  : QStringLiteral("imza yok")};
        });
    }

    void init()
    {
        m_documents = std::make_unique<QTemporaryDir>();
        m_sources.documents = m_documents->path();
        m_sourcesScope = std::make_unique<SourcesScope>(m_sources);
        m_dialogs = std::make_unique<DialogScript>();
        m_exits.clear();
        m_launched.clear();
        m_outcome = InstallerLaunch::Outcome::Started;
        // Resetting the counter lets QTRY_COMPARE(calls, 1) count only this test's request.
        m_script.calls = 0;
    }

    void cleanup()
    {
        // Released after each test so that the next init installs fresh ones.
        m_dialogs.reset();
        m_sourcesScope.reset();
    }

    void cleanupTestCase()
    {
        setInstallerLauncherForTest({});
        setProcessExitHookForTest({});
    }

    void announcement()
    {
        // The announcement is four lines separated by CRLF, ending in "Version: new-client".
        QCOMPARE(updateAnnouncement(7, 6),
                 QStringLiteral("Morvatek Online Sipariş Programının\r\nYeni versiyonu indirilecektir\r\n"
                                "Lütfen Bekleyiniz...!\r\nVersion: 7-6"));
        // This sets the global client version, and it stays set for the tests that follow.
        appConfig().clientVersion = 6;
        const auto w = Tdosyaindir::Yeni(nullptr, 7);
        const QString shown = w->findChild<QLabel *>(QStringLiteral("sLabel1"))->text();
        // Splitting on '\n' alone gives 4 parts; the '\r's stay at the ends of the first three,
        // and the last part is clean.
        QCOMPARE(shown.split(QLatin1Char('\n')).size(), 4);
        QCOMPARE(shown.split(QLatin1Char('\n')).last(), QStringLiteral("Version: 7-6"));
        // Before any download, the label still shows its placeholder text "bilgi".
        QCOMPARE(bilgi(w.get()), QStringLiteral("bilgi"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Dosya İndir"));
    }

    // Worked example for the truncation row: 1289748 / 2873098 = 0.4489, shown as %44; 1289748 /
    // 1048576 = 1.2300 and 2873098 / 1048576 = 2.7400, shown with two decimals and the locale's
    // decimal separator, without thousands grouping.
    void progressText_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        const QLocale tr(QLocale::Turkish, QLocale::Turkey);
        // Mb here means 1024 * 1024 bytes.
        const qint64 mb = 1024 * 1024;
        QTest::newRow("half of 2.5 MB, Turkish") << mb * 5 / 4 << mb * 5 / 2 << tr
                                                 << QStringLiteral("Bilgi: %50  İndirilen: 1,25/2,50 Mb");
        QTest::newRow("percent truncated") << qint64(1289748) << qint64(2873098) << tr
                                           << QStringLiteral("Bilgi: %44  İndirilen: 1,23/2,74 Mb");
        QTest::newRow("no thousands separator") << mb * 1536 << mb * 3072 << tr
                                                << QStringLiteral("Bilgi: %50  İndirilen: 1536,00/3072,00 Mb");
        QTest::newRow("English separators") << mb << mb << QLocale(QLocale::English, QLocale::UnitedStates)
                                            << QStringLiteral("Bilgi: %100  İndirilen: 1.00/1.00 Mb");
    }

    void progressText()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, size);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QCOMPARE(downloadProgressText(received, size, locale), expected);
    }

    // Each scripted answer of DosyaIndir: what bilgi, the bar and the documents folder show afterwards.
    void download_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("expectedBilgi");
        QTest::addColumn<bool>("saved");
        const QString failed = QStringLiteral("Dosya İndirimede Hata");
        // An announced size of 0 leaves the label empty, writes no file and keeps the bar at 0.
        QTest::newRow("announced 0") << qint64(0) << 0 << QString() << QString() << false;
        // 5 * 1024 = 5120 bytes is 0.0049 Mb, so both numbers round to 0.00; in these rows the
        // text uses '.' as its separator.
        QTest::newRow("exactly 1024 x n") << qint64(5 * 1024) << 5 * 1024 << QString()
                                          << QStringLiteral("Bilgi: %100  İndirilen: 0.00/0.00 Mb") << true;
        // 300000 is not a multiple of 1024 (292 full blocks plus 992 bytes); 300000 / 1048576 =
        // 0.286, shown as 0.29.
        QTest::newRow("short last block") << qint64(300000) << 300000 << QString()
                                          << QStringLiteral("Bilgi: %100  İndirilen: 0.29/0.29 Mb") << true;
        // A mismatch in either direction, with fewer or more bytes than announced, ends in the
        // same fixed error text and no file.
        QTest::newRow("one byte short") << qint64(4097) << 4096 << QString() << failed << false;
        QTest::newRow("one byte long") << qint64(4096) << 4097 << QString() << failed << false;
        // The server error reaches the label as "Hata: kind: message".
        QTest::newRow("server error") << qint64(0) << 0 << QStringLiteral("Güncelleme dosyası okunamadı")
                                      << QStringLiteral("Hata: FileError: Güncelleme dosyası okunamadı") << false;
    }

    // Waits for exactly one server call and for the expected label text. Afterwards the connection
    // must be closed in every row, and the folder must hold exactly the target file or nothing at
    // all, hidden files counted.
    void download()
    {
        QFETCH(qint64, announced);
        QFETCH(int, sent);
        QFETCH(QString, error);
        QFETCH(QString, expectedBilgi);
        QFETCH(bool, saved);
        const QByteArray bytes = pattern(sent);
        script(announced, bytes, error);
        RemoteConnection bag(m_server->settings());
        const auto w = openWindow(bag);
        QTRY_COMPARE(m_script.calls.load(), 1);
        QTRY_COMPARE(bilgi(w.get()), expectedBilgi);
        QVERIFY(!bag.isOpen());
        QCOMPARE(QFileInfo::exists(target()), saved);
        QCOMPARE(QDir(m_documents->path()).entryList(QDir::Files | QDir::Hidden).size(), saved ? 1 : 0);
        if (saved) {
            QFile file(target());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
            // On success the bar's maximum is the byte count and the bar is full; the installer is
            // started with "/silent", and exit code 0 is recorded.
            QCOMPARE(bar(w.get())->value(), bar(w.get())->maximum());
            QCOMPARE(bar(w.get())->maximum(), sent);
            QCOMPARE(m_launched, QStringList{target() + QStringLiteral(" /silent")});
            QCOMPARE(m_exits, QList<int>{0});
        } else {
            QVERIFY(m_launched.isEmpty());
            QVERIFY(m_exits.isEmpty());
        }
        if (announced == 0 && error.isEmpty())
            QCOMPARE(bar(w.get())->value(), 0);
        // No row shows a dialog: download errors appear only in the label.
        QVERIFY(m_dialogs->shown().isEmpty());
    }

    // A failed attempt leaves the window open; activating it again downloads again from the start.
    void reactivationRetries()
    {
        // One byte short, so the first attempt fails.
        script(4097, pattern(4096));
        RemoteConnection bag(m_server->settings());
        const auto w = openWindow(bag);
        QTRY_COMPARE(bilgi(w.get()), QStringLiteral("Dosya İndirimede Hata"));
        script(4096, pattern(4096));
        // Clearing the active window first turns the second call into a real change of active
        // window, which starts the download again.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(w.get());
        QTRY_VERIFY(QFileInfo::exists(target()));
        // Two calls in total: the failed first attempt and the successful retry.
        QCOMPARE(m_script.calls.load(), 2);
    }

    void unwritableFolder()
    {
        // The documents folder is changed to a nested path that does not exist, after init has
        // installed the scope; the test expects the window to see this path and fail to save.
        m_sources.documents = m_documents->filePath(QStringLiteral("gone/deeper"));
        script(2048, pattern(2048));
        RemoteConnection bag(m_server->settings());
        const auto w = openWindow(bag);
        QTRY_VERIFY(bilgi(w.get()).startsWith(QStringLiteral("Hata: FileError: ")));
        QVERIFY(m_launched.isEmpty());
        QVERIFY(m_exits.isEmpty());
        // Not even the missing folders are created inside the temporary folder.
        QVERIFY(QDir(m_documents->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QVERIFY(w->isVisible());
    }

    // Without a verified signature the file is kept, the user is told where, the program goes on.
    void notStartedWithoutSignature_data()
    {
        QTest::addColumn<InstallerLaunch::Outcome>("outcome");
        QTest::addColumn<int>("kind");
        QTest::newRow("platform cannot verify") << InstallerLaunch::Outcome::Unverifiable << 2;
        QTest::newRow("signature rejected") << InstallerLaunch::Outcome::Rejected << 0;
    }

    // The DialogScript answers the notice with Ok. The notice starts with "Yeni sürüm indirildi: "
    // followed by the native path and includes the launcher's error text; the file stays, no exit
    // is recorded, and the window closes as Accepted.
    void notStartedWithoutSignature()
    {
        QFETCH(InstallerLaunch::Outcome, outcome);
        QFETCH(int, kind);
        m_outcome = outcome;
        m_dialogs->answerNext(ButtonCode::Ok);
        script(1024, pattern(1024));
        RemoteConnection bag(m_server->settings());
        const auto w = openWindow(bag);
        QTRY_COMPARE(m_dialogs->shown().size(), 1);
        const ShownDialog &notice = m_dialogs->shown().first();
        QCOMPARE(notice.kind, kind);
        QVERIFY(notice.text.startsWith(QStringLiteral("Yeni sürüm indirildi: ") + QDir::toNativeSeparators(target())));
        QVERIFY(notice.text.contains(QStringLiteral("imza yok")));
        QVERIFY(QFileInfo::exists(target()));
        QVERIFY(m_exits.isEmpty());
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }

    // Closing the window while bytes arrive cancels the download; nothing is written or started.
    void closeDuringDownload()
    {
        // 16 MB keep the download running long enough for the timer to see the progress text.
        script(16 * 1024 * 1024, pattern(16 * 1024 * 1024));
        RemoteConnection bag(m_server->settings());
        // openWindow is not used because the timer has to run before activation starts the
        // download.
        const auto w = Tdosyaindir::Yeni(nullptr, 7);
        w->bag = &bag;
        bool closedWhileRunning = false;
        QTimer closer;
        closer.setInterval(1);
        // The 1 ms timer can only fire if the download keeps the event loop running, and this test
        // relies on that.
        connect(&closer, &QTimer::timeout, this, [&] {
            // Closes only once the progress text appears, that is, while bytes are arriving.
            if (bilgi(w.get()).startsWith(QStringLiteral("Bilgi: %"))) {
                closer.stop();
                closedWhileRunning = true;
                w->close();
            }
        });
        closer.start();
        activate(w.get());
        QTRY_VERIFY(closedWhileRunning);
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(!bag.isOpen());
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(m_launched.isEmpty());
        QVERIFY(m_exits.isEmpty());
    }

    void unreachableServer()
    {
        ConnectionSettings dead = m_server->settings();
        // Port 1 makes the connection fail before any request is sent.
        dead.Port = 1;
        RemoteConnection bag(dead);
        m_dialogs->answerNext(ButtonCode::Ok);
        const auto w = openWindow(bag);
        QTRY_COMPARE(m_dialogs->shown().size(), 1);
        // One dialog is shown and answered with Ok; the label stays untouched, the window stays
        // open, and the handler is never called.
        QCOMPARE(m_dialogs->shown().first().kind, 1);
        QCOMPARE(bilgi(w.get()), QStringLiteral("bilgi"));
        QVERIFY(w->isVisible());
        QCOMPARE(m_script.calls.load(), 0);
    }

    // The server serves the configured file whole, or an empty stream when none is configured.
    void serverServesConfiguredFile()
    {
        MethodRegistry registry;
        registerUpdateMethods(registry);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("setup.exe")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pattern(3000));
        file.close();
        // A default QSqlDatabase without a connection is enough, since the update method needs no
        // database.
        QSqlDatabase none;
        ServerConfig config;
        const wire::MethodSpec &method = wire::methodSpec(wire::MethodId::DosyaIndir);
        // First pass: no file configured gives size 0 and no bytes. Second pass: the real file
        // gives its 3000 bytes and size 3000. Slot 0 holds the size and slot 1 holds the bytes.
        for (const QString &configured : {QString(), file.fileName()}) {
            config.updateFile = configured;
            CallContext ctx(none, config);   // before login: the download is open to all
            wire::Values values(2);
            registry.dispatch(ctx, method, values);
            const QByteArray served = std::get<QByteArray>(values.at(1));
            QCOMPARE(std::get<qint64>(values.at(0)), served.size());
            QCOMPARE(served, configured.isEmpty() ? QByteArray() : pattern(3000));
        }
        // A configured file that does not exist makes dispatch throw a RemoteError.
        config.updateFile = dir.filePath(QStringLiteral("missing.exe"));
        CallContext ctx(none, config);
        wire::Values values(2);
        QVERIFY_THROWS_EXCEPTION(RemoteError, registry.dispatch(ctx, method, values));
    }
};

QTEST_MAIN(TestUpdateDownload)
#include "tst_update_download.moc"
