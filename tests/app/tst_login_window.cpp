// The login window driven as a user would, against the reference server in-process with a
// scripted BuyukGetir, a scripted what-is-my-IP page, fake workstation sources and a credential
// store in memory.
#include "app/app_config.h"
#include "app/login_settings.h"
#include "app/login_window.h"
#include "app/memory_credential_store.h"
#include "app/process_exit.h"
#include "app/public_ip.h"
#include "login/account_request.h"
#include "login/dialog_script.h"
#include "login/login_record.h"
#include "login/message_dialog.h"
#include "login/update_download.h"
#include "methods_all.h"
#include "server/baglanti_kur.h"
#include "support/fake_sources.h"
#include "support/fault_server.h"
#include "support/test_server.h"
#include "support/typing.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <mutex>

namespace {

// The address the scripted IP page reports. The fixture also makes it the server's public address,
// so by default the login picks the LAN host. Tests expect sbilgi.Disip to equal it exactly.
const QString kReportedIp = QStringLiteral("203.0.113.7");

// What the scripted BuyukGetir answers, and the keys it was asked for (server threads).
struct Script {
    // The handler runs on server threads while the test thread sets record and reads askedFor, so
    // both fields are touched only while this mutex is held on the server side.
    std::mutex mutex;
    // This is copied into every BuyukGetir reply. The fixture fills in a valid type-3 user, and
    // outcomes and salespersonSelection overwrite fields before opening the window.
    TSonucBilgisi record;
    // One entry is appended per BuyukGetir call. outcomes expects exactly {"DISK123"}, so a second
    // call or an id that is not normalised makes it fail.
    QStringList askedFor;
};

MethodRegistry scriptedRegistry(const std::shared_ptr<Script> &script)
{
    MethodRegistry r;
    registerAllMethods(r);   // DosyaIndir and the request form's methods as the real server has them
    // Under the lock, the handler notes the requested id and answers with a fresh TSonucBilgisi
    // filled by Kopyala from the scripted record. Each call therefore gets its own object rather
    // than the shared one.
    r.add([script](CallContext &, rpc::BuyukGetir &args) {
        std::lock_guard lock(script->mutex);
        script->askedFor << args.idsi;
        args.result = std::make_unique<TSonucBilgisi>();
        args.result->Kopyala(script->record);
    });
    return r;
}

// Answers every GET with `body` (status 200), or with status 500 when `fail` is set.
FaultServer::Script ipPage(std::shared_ptr<std::atomic<bool>> fail)
{
    // The handler reads until the blank line that ends the headers, or until two seconds pass with
    // nothing new. It then writes one response without looking at the request, so every path and
    // method gets the same answer.
    return [fail](QTcpSocket &s) {
        QByteArray request;
        while (!request.contains("\r\n\r\n") && s.waitForReadyRead(2000))
            request += s.readAll();
        // The leading blank and trailing newline surround the 11-character address, so the body is
        // 13 bytes and Content-Length is 13. Because Disip must equal kReportedIp, the client has
        // to trim the body.
        const QByteArray body = " " + kReportedIp.toLatin1() + "\n";
        // fail is read on each connection, so setting ipFails before a click affects every request
        // the login makes after that.
        s.write(*fail ? QByteArray("HTTP/1.1 500 Error\r\nContent-Length: 0\r\n\r\n")
                      : "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    };
}

// Closes the follow-up windows as soon as they open and says which ones did.
class FollowUpWatcher {
public:
    // A 10 ms timer looks at whatever widget is the active modal one. It records which follow-up
    // window it was and rejects it, which lets the login flow continue without a user.
    FollowUpWatcher()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *update = dynamic_cast<Tdosyaindir *>(modal)) {
                updateOpened = true;
                // The connection given to the update window is kept so outcomes can check that it
                // is the fixture's bagc itself.
                updateConnection = update->bag;
                update->reject();
            } else if (auto *request = dynamic_cast<Tkullanicikayit *>(modal)) {
                requestOpened = true;
                request->reject();
            }
        });
        // The timer starts in the constructor and stops when the watcher is destroyed. outcomes
        // builds the watcher before opening the window, so it is already polling when a follow-up
        // window appears.
        m_timer.start();
    }
    bool updateOpened = false;
    bool requestOpened = false;
    RemoteConnection *updateConnection = nullptr;

private:
    QTimer m_timer;
};

// A new Fixture is made for each test function by init and dropped by cleanup. Each test therefore
// gets an empty temp directory, an empty store, fresh servers and a new window.
struct Fixture {
    QTemporaryDir dir;
    FakeSources sources;
    // This is held by pointer so the scope can be created in the constructor body, after the fake
    // sources have been given their values.
    std::unique_ptr<SourcesScope> sourcesScope;
    MemoryCredentialStore store;
    StoreScope storeScope{store};
    DialogScript dialogs;
    // Exit codes the test hook collects instead of ending the process. An empty list means the
    // process would have gone on.
    QList<int> exits;
    // script and ipFails are declared before server and ip. Members are built in declaration
    // order, so both already exist when scriptedRegistry and ipPage capture them.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::shared_ptr<std::atomic<bool>> ipFails = std::make_shared<std::atomic<bool>>(false);
    TestServer server{scriptedRegistry(script)};
    FaultServer ip{ipPage(ipFails)};
    // bagc and sbilgi are passed to the window by reference. Tests read them afterwards to see the
    // session and the record the login left behind.
    RemoteConnection bagc;
    TSonucBilgisi sbilgi;
    std::unique_ptr<Tgirisform> window;

    Fixture()
    {
        // The serial has blanks and lower case on purpose. Tests expect idsi and BILGISAYARID to
        // be "DISK123", so the client strips every blank and upper-cases: " disk 123 " becomes
        // "DISK123".
        sources.serial = QStringLiteral(" disk 123 ");
        sources.computer = QStringLiteral("PC-01");
        sources.user = QStringLiteral("ayse");
        sources.address = QStringLiteral("10.0.0.5");
        sources.appData = dir.path();
        sourcesScope = std::make_unique<SourcesScope>(sources);
        // Codes passed to the exit hook are stored in exits, so a login that ends the program can
        // be checked and the test run keeps going.
        setProcessExitHookForTest([this](int code) { exits << code; });

        AppConfig &c = appConfig();
        // The what-is-my-IP URL points at the FaultServer's port on loopback.
        c.publicIpUrl = QStringLiteral("http://127.0.0.1:%1/ip.php").arg(ip.port());
        // Two attempts are allowed. Retry pauses are disabled in initTestCase, so noPublicIp fails
        // quickly after both attempts get status 500.
        c.publicIpAttempts = 2;
        c.serverPublicAddress = kReportedIp;   // this workstation sits in the server's network
        c.serverLanAddress = QStringLiteral("127.0.0.1");
        c.port = server.settings().Port;
        // A bounded connect timeout keeps the failing endpoint row within the 15 s wait.
        bagc.settings().connectTimeoutMs = 2000;
        bagc.settings().useTls = false;   // loopback

        // The server proves the typed name and password in the login call's hello.
        server.createLogin({QStringLiteral("DISK123"), QStringLiteral("AYŞE"), QStringLiteral("GİZLİ"), 3, 1001, 0});
        // This is the default scripted answer: a known, active, type-3 workstation on version 6,
        // which outcomes treats as a login with no follow-up window. SIFRE is upper case, matching
        // what the password field turns "gizli" into.
        script->record.Varmi = true;
        script->record.ADI = QStringLiteral("AYŞE");
        script->record.SIFRE = QStringLiteral("GİZLİ");
        script->record.AKTIF = 1;
        script->record.MusteriTipi = 3;
        script->record.Version = 6;
        script->record.CariAdi = QStringLiteral("Demir Oto");
    }
    ~Fixture()
    {
        // The window is destroyed while the exit hook is still installed, so any exit it triggers
        // while closing is captured instead of ending the run.
        window.reset();
        // The hook is cleared so no later code calls into a destroyed fixture.
        setProcessExitHookForTest({});
    }

    Tgirisform &open()
    {
        // The window is built only when open is called. Tests can therefore write ayar.ini or fill
        // the store first, which the window reads when it is created.
        window = std::make_unique<Tgirisform>(nullptr, bagc, sbilgi);
        window->show();
        // A window that never becomes active only logs a warning here. The focus checks that
        // follow would then fail instead.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("login window not active");
        return *window;
    }
    template <class W>
    W *child(const char *name) const
    {
        return window->findChild<W *>(QLatin1String(name));
    }
    QLineEdit *adi() const { return child<QLineEdit>("adi"); }
    QLineEdit *sifre() const { return child<QLineEdit>("sifre"); }
    QPushButton *button1() const { return child<QPushButton>("Button1"); }

    // Waits until the login has come back: retry state, closed, or the process ended.
    bool settled() const { return button1()->isEnabled() || !window->isVisible() || !exits.isEmpty(); }

    // ayar.ini is looked up under appData, which the fake sources point at the temp directory.
    QString settingsPath() const { return dir.filePath(QStringLiteral("morvatek/ayar.ini")); }
    void writeSettings(const QByteArray &bytes) const
    {
        // The temp directory starts empty, so the subfolder has to be created before the file can
        // be written.
        QDir(dir.path()).mkpath(QStringLiteral("morvatek"));
        QFile f(settingsPath());
        // If the file cannot be opened, nothing is written. remembered would then see no file at
        // all.
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QStringList messages() const
    {
        // This collects only the texts of dialogs shown through DialogScript, in the order they
        // were shown.
        QStringList texts;
        for (const ShownDialog &d : dialogs.shown())
            texts << d.text;
        return texts;
    }
};

} // namespace

class TestLoginWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> f;

private slots:
    // Retry and public-IP pauses are replaced with no-ops for the whole run, so failing attempts
    // do not wait.
    void initTestCase()
    {
        setRetryPauseForTest([](int) {});
        setPublicIpPauseForTest([](int) {});
    }
    void init() { f = std::make_unique<Fixture>(); }
    void cleanup() { f.reset(); }

    void layoutAndKeyboard()
    {
        // An application style sheet, as the program sets one: it must not bring back the
        // style's own password character.
        qApp->setStyleSheet(QStringLiteral("QLineEdit { padding: 1px 4px; }"));
        // The scope guard resets the style sheet even when a QCOMPARE below returns early, so
        // later tests get the default style.
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        Tgirisform &w = f->open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Giriş"));
        QCOMPARE(w.size(), QSize(368, 550));
        QCOMPARE(w.Bilgim.ADI, QString());   // nothing asked before a click
        // idsi is already set when the window opens, derived from the fake serial " disk 123 ".
        QCOMPARE(w.idsi, QStringLiteral("DISK123"));
        QCOMPARE(QApplication::focusWidget(), f->adi());
        QStringList order;
        // The walk starts at Button1 and follows the focus chain, skipping widgets with NoFocus,
        // and takes five names. The expected order goes through the buttons and the checkbox and
        // then wraps to the two edits.
        QWidget *next = f->button1();
        for (int i = 0; i < 5; ++i, next = next->nextInFocusChain()) {
            while (next->focusPolicy() == Qt::NoFocus)
                next = next->nextInFocusChain();
            order << next->objectName();
        }
        QCOMPARE(order, (QStringList{QStringLiteral("Button1"), QStringLiteral("Button2"), QStringLiteral("benihatirla"),
                                     QStringLiteral("adi"), QStringLiteral("sifre")}));
        QVERIFY(f->child<QCheckBox>("benihatirla")->isChecked());
        // The animator is hidden until a login is running. outcomes checks that it is hidden again
        // once the login has settled.
        QVERIFY(!f->child<QWidget>("RxGIFAnimator1")->isVisible());

        // Upper-casing follows Turkish rules: ı becomes I, i becomes İ, and ş and ç become Ş and
        // Ç, giving "Iİ ŞÇ".
        typeText(f->adi(), QStringLiteral("ıi şç"));
        QCOMPARE(f->adi()->text(), QStringLiteral("Iİ ŞÇ"));
        typeText(f->sifre(), QStringLiteral("gizli"));
        QCOMPARE(f->sifre()->text(), QStringLiteral("GİZLİ"));
        QCOMPARE(f->sifre()->echoMode(), QLineEdit::Password);
        // Even with an application style sheet, the style hint for the password field must report
        // '*'.
        QCOMPARE(f->sifre()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, f->sifre()), int('*'));
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("aktif");
        QTest::addColumn<bool>("varmi");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("request");
        QTest::addColumn<int>("exitCode");   // -1: the process goes on
        QTest::addColumn<bool>("saved");

        const QString ayse = QStringLiteral("AYŞE");
        const QString typed = QStringLiteral("ayşe");
        const QString pw = QStringLiteral("gizli");
        // This is the text shown for a rejected name or password, for an inactive account too. A
        // row with an empty message expects no dialog at all.
        const QString wrong = QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");
        const QString none;
        //                                        stored aktif varmi ver type typed  password accepted message update request exit saved
        QTest::newRow("correct") << ayse << 1 << true << 6 << 3 << typed << pw << true << none << false << false << -1 << true;
        QTest::newRow("type 4") << ayse << 1 << true << 6 << 4 << typed << pw << true << none << false << false << -1 << true;
        // "gizl" is upper-cased to "GİZL", which differs from the stored "GİZLİ".
        QTest::newRow("wrong password") << ayse << 1 << true << 6 << 3 << typed << QStringLiteral("gizl") << false << wrong
                                        << false << false << -1 << false;
        // The trailing blank is sent as typed, so "GİZLİ " does not match.
        QTest::newRow("trailing blank") << ayse << 1 << true << 6 << 3 << typed << QStringLiteral("gizli ") << false
                                        << wrong << false << false << -1 << false;
        // The typed name is upper-cased but the stored one is not. The name comparison is exact,
        // so a lower-case stored name can never match.
        QTest::newRow("stored lower case") << QStringLiteral("ayşe") << 1 << true << 6 << 3 << typed << pw << false
                                           << wrong << false << false << -1 << false;
        // AKTIF 0 is rejected with the same message as a wrong password, yet the row still expects
        // the settings to have been saved.
        QTest::newRow("inactive still saves") << ayse << 0 << true << 6 << 3 << typed << pw << false << wrong << false
                                              << false << -1 << true;
        // Version 5 and version 7 both log in and open the update window, so within these rows
        // only version 6 logs in without it.
        QTest::newRow("version 5") << ayse << 1 << true << 5 << 3 << typed << pw << true << none << true << false << -1
                                   << true;
        QTest::newRow("version 7") << ayse << 1 << true << 7 << 3 << typed << pw << true << none << true << false << -1
                                   << true;
        // A record with Varmi false opens the account request form and ends the process with code
        // 0. Nothing is saved.
        QTest::newRow("unknown workstation") << ayse << 1 << false << 6 << 3 << typed << pw << false << none << false
                                             << true << 0 << false;
        // Without a selection window to open, a salesperson cannot go on.
        QTest::newRow("salesperson 1") << ayse << 1 << true << 6 << 1 << typed << pw << false << none << false
                                       << false << 0 << true;
        // Type 2 behaves like type 1: the settings are saved, then the process ends with code 0.
        QTest::newRow("salesperson 2") << ayse << 1 << true << 6 << 2 << typed << pw << false << none << false
                                       << false << 0 << true;
    }
    void outcomes()
    {
        QFETCH(QString, storedName);
        QFETCH(int, aktif);
        QFETCH(bool, varmi);
        QFETCH(int, version);
        QFETCH(int, type);
        QFETCH(QString, typedName);
        QFETCH(QString, typedPassword);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(bool, update);
        QFETCH(bool, request);
        QFETCH(int, exitCode);
        QFETCH(bool, saved);

        // The scripted record is edited before the window opens, so the server-side handler copies
        // these values when the click reaches it.
        TSonucBilgisi &r = f->script->record;
        r.ADI = storedName;
        r.AKTIF = aktif;
        r.Varmi = varmi;
        r.Version = version;
        r.MusteriTipi = type;
        // A dialog answer is queued only for rows that expect a message.
        if (!message.isEmpty())
            f->dialogs.answerNext(ButtonCode::Ok);
        // The watcher is created before the window so it is already polling when a follow-up
        // window becomes modal.
        FollowUpWatcher followUps;

        Tgirisform &w = f->open();
        typeText(f->adi(), typedName);
        typeText(f->sifre(), typedPassword);
        f->button1()->click();
        // This is checked right after click returns, before any event processing, so the busy
        // caption and the disabled button are set synchronously by the click.
        QCOMPARE(f->button1()->text(), QStringLiteral("Bağlanıyor..."));
        QVERIFY(!f->button1()->isEnabled());
        // The test waits up to 15 s for one of settled's three end states.
        QTRY_VERIFY_WITH_TIMEOUT(f->settled(), 15000);

        // Exactly one BuyukGetir call per login, made with the normalised workstation id.
        QCOMPARE(f->script->askedFor, QStringList{QStringLiteral("DISK123")});
        // Accepted means both the Accepted result and a hidden window. A rejected row leaves the
        // window visible.
        QCOMPARE(w.result() == QDialog::Accepted && !w.isVisible(), accepted);
        QCOMPARE(f->messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(followUps.updateOpened, update);
        if (update)
            QCOMPARE(followUps.updateConnection, &f->bagc);
        QCOMPARE(followUps.requestOpened, request);
        // The expected list is empty when exitCode is -1, and holds the single code otherwise.
        QCOMPARE(f->exits, exitCode < 0 ? QList<int>() : QList<int>{exitCode});
        // After any finished attempt the caption reads "Giriş!". Before the first click it reads
        // "Giriş" (see enter).
        QCOMPARE(f->button1()->text(), QStringLiteral("Giriş!"));
        QVERIFY(!f->child<QWidget>("RxGIFAnimator1")->isVisible());

        // readLoginSettings gives no value when nothing was saved, so has_value must match the
        // saved column.
        const std::optional<LoginSettings> s = readLoginSettings(f->settingsPath());
        QCOMPARE(s.has_value(), saved);
        if (saved) {
            QCOMPARE(s->isim, f->adi()->text());
            // The password goes into the credential store under the name as shown in the field,
            // while the file keeps only the name and no sifre key.
            QCOMPARE(f->store.passwords.value(f->adi()->text()), f->sifre()->text());
            QVERIFY(!s->sifre);
        }

        // The server's record with the workstation fields set again by the client.
        QCOMPARE(f->sbilgi.CariAdi, QStringLiteral("Demir Oto"));
        // The workstation fields come from the fake sources even for rejected rows. The client
        // sets them again after copying the server's record.
        QCOMPARE(f->sbilgi.BILGISAYARID, QStringLiteral("DISK123"));
        QCOMPARE(f->sbilgi.BilgiSayarAdi, QStringLiteral("PC-01"));
        QCOMPARE(f->sbilgi.BilgisayarKullanici, QStringLiteral("ayse"));
        QCOMPARE(f->sbilgi.Icip, QStringLiteral("10.0.0.5"));
        QCOMPARE(f->sbilgi.Disip, kReportedIp);

        // A successful login leaves the session the server granted, never the password.
        const bool loggedIn = accepted || f->sbilgi.MusteriTipi == 1 || f->sbilgi.MusteriTipi == 2;
        // Salesperson types count as logged in because the session was granted before the missing
        // selection ended the process.
        QCOMPARE(f->bagc.identity().userName, loggedIn ? storedName : QString());
        QCOMPARE(f->bagc.identity().token.isEmpty(), !loggedIn);
        // The connection keeps the granted token but never the typed password.
        QCOMPARE(f->bagc.identity().password, QString());
        if (loggedIn)
            QCOMPARE(f->bagc.identity().computerId, QStringLiteral("DISK123"));
        // The retry state shows as an enabled button and focus back on the name field, with its
        // whole text selected so the user can retype over it.
        if (!accepted && exitCode < 0) {   // retry state
            QVERIFY(f->button1()->isEnabled());
            QCOMPARE(QApplication::focusWidget(), f->adi());
            QCOMPARE(f->adi()->selectedText(), f->adi()->text());
        }
    }

    // A salesperson's login goes through the customer selection the main window opens: a choice
    // completes the login, closing it ends the program, a selection that cannot open lets the
    // user try again. Other user types never see it.
    void salespersonSelection_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("exitCode");   // -1: the process goes on
        // Types 1 and 2 are both asked to choose. Chosen completes the login like any other user.
        QTest::newRow("type 1 chooses") << 1 << int(CustomerChoice::Chosen) << true << true << -1;
        QTest::newRow("type 2 chooses") << 2 << int(CustomerChoice::Chosen) << true << true << -1;
        // Closing the selection without a choice ends the process with code 0.
        QTest::newRow("type 1 closes the window") << 1 << int(CustomerChoice::NotChosen) << true << false << 0;
        // Failed leaves the window open in its retry state with no exit.
        QTest::newRow("type 2 counters fail") << 2 << int(CustomerChoice::Failed) << true << false << -1;
        // Type 0 is never asked. owner stays null and the login is accepted.
        QTest::newRow("type 0 is no salesperson") << 0 << int(CustomerChoice::NotChosen) << false << true << -1;
    }
    void salespersonSelection()
    {
        QFETCH(int, type);
        QFETCH(int, choice);
        QFETCH(bool, asked);
        QFETCH(bool, accepted);
        QFETCH(int, exitCode);
        TSonucBilgisi &r = f->script->record;
        r.ADI = QStringLiteral("AYŞE");
        r.AKTIF = 1;
        r.Varmi = true;
        r.Version = 6;
        r.MusteriTipi = type;
        Tgirisform &w = f->open();
        QWidget *owner = nullptr;
        // The selection hook is replaced, so the test sees whether it was called and with which
        // parent widget. The expected parent is the login window itself.
        w.customerSelection = [&owner, choice](QWidget *o) {
            owner = o;
            return CustomerChoice(choice);
        };
        typeText(f->adi(), QStringLiteral("ayşe"));
        typeText(f->sifre(), QStringLiteral("gizli"));
        f->button1()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f->settled(), 15000);
        QCOMPARE(owner, asked ? static_cast<QWidget *>(&w) : nullptr);
        QCOMPARE(w.result() == QDialog::Accepted && !w.isVisible(), accepted);
        QCOMPARE(f->exits, exitCode < 0 ? QList<int>() : QList<int>{exitCode});
        if (!accepted && exitCode < 0) {
            QVERIFY(f->button1()->isEnabled());
            QCOMPARE(QApplication::focusWidget(), f->adi());
        }
    }

    // After repeated wrong passwords the server stops checking them for a while, and the login
    // says so instead of calling the next password wrong.
    void repeatedFailuresAreThrottled()
    {
        const QString wrong = QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");
        f->open();
        typeText(f->adi(), QStringLiteral("ayşe"));
        // This runs loginFailureLimit + 1 attempts. With a limit of 5, for example, attempts 0 to
        // 4 send "yanlis" and attempt 5 sends the right password, which gets the throttling
        // warning instead.
        for (int attempt = 0; attempt <= f->server.config().loginFailureLimit; ++attempt) {
            const bool last = attempt == f->server.config().loginFailureLimit;
            // The field is cleared first so each attempt sends only this attempt's password.
            f->sifre()->clear();
            typeText(f->sifre(), last ? QStringLiteral("gizli") : QStringLiteral("yanlis"));
            // Every attempt shows one dialog, so one Ok is queued before each click.
            f->dialogs.answerNext(ButtonCode::Ok);
            f->button1()->click();
            QTRY_VERIFY_WITH_TIMEOUT(f->settled(), 15000);
            // Each attempt adds exactly one message. The last message is the wrong-password text
            // except on the final attempt.
            QCOMPARE(f->messages().size(), attempt + 1);
            QCOMPARE(f->messages().last() == wrong, !last);
        }
        QCOMPARE(f->messages().last(),
                 QStringLiteral("Çok fazla hatalı giriş denemesi yapıldı. Lütfen 15 dakika sonra tekrar deneyiniz."));
        QCOMPARE(f->dialogs.shown().last().kind, MessageKind::Warning);
        QVERIFY(f->window->isVisible());
        QVERIFY(f->button1()->isEnabled());
        // The correct password sent while throttled still leaves the connection without a token.
        QCOMPARE(f->bagc.identity().token, QString());
    }

    void endpoint_data()
    {
        QTest::addColumn<QString>("serverPublic");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("message");
        // When the server's public address equals the reported one, the client connects to the LAN
        // address and the login goes through.
        QTest::newRow("same public address: LAN") << kReportedIp << QStringLiteral("127.0.0.1") << QString();
        // With a different public address, the client uses that address as host, fails to connect
        // and shows the connection error.
        QTest::newRow("other public address: public")
            << QStringLiteral("127.0.0.9") << QStringLiteral("127.0.0.9") << QStringLiteral("Bağlantı Kurulamadı !");
    }
    void endpoint()
    {
        QFETCH(QString, serverPublic);
        QFETCH(QString, host);
        QFETCH(QString, message);
        // This overrides the fixture's value before the window opens and reads the config.
        appConfig().serverPublicAddress = serverPublic;
        if (!message.isEmpty())
            f->dialogs.answerNext(ButtonCode::Ok);
        f->open();
        typeText(f->adi(), QStringLiteral("ayşe"));
        typeText(f->sifre(), QStringLiteral("gizli"));
        f->button1()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f->settled(), 15000);
        QCOMPARE(f->bagc.settings().HostName, host);
        QCOMPARE(f->bagc.settings().Port, f->server.settings().Port);
        QCOMPARE(f->messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // ADI is filled only when the call reached the server.
        QCOMPARE(f->sbilgi.ADI, message.isEmpty() ? QStringLiteral("AYŞE") : QString());
        // Disip is set in both rows, so the public-IP lookup happens before the connection
        // attempt.
        QCOMPARE(f->sbilgi.Disip, kReportedIp);
        if (!message.isEmpty())
            QCOMPARE(f->dialogs.shown().first().kind, MessageKind::Error);
    }

    void noPublicIp()
    {
        *f->ipFails = true;
        // One Ok is queued for the single error dialog the failed lookup shows.
        f->dialogs.answerNext(ButtonCode::Ok);
        f->open();
        // The click goes through with empty fields and straight into the public-IP lookup. The
        // empty-field warnings in enter come only from the Return key.
        f->button1()->click();
        QTRY_VERIFY_WITH_TIMEOUT(f->settled(), 15000);
        QCOMPARE(f->messages(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !")});
        QCOMPARE(f->dialogs.shown().first().kind, MessageKind::Error);
        QCOMPARE(f->button1()->text(), QStringLiteral("Giriş!"));
        // No BuyukGetir call was made: the login stops at the lookup.
        QVERIFY(f->script->askedFor.isEmpty());
        QVERIFY(f->exits.isEmpty());
    }

    void enter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("logsIn");
        const QString adi = QStringLiteral("adi");
        const QString sifre = QStringLiteral("sifre");
        const QString noName = QStringLiteral("Lütfen kullanıcı adını giriniz !");
        const QString noPassword = QStringLiteral("Lütfen kullanıcı şifresini giriniz !");
        // Return in the name field with an empty or blank name shows the name warning and keeps
        // focus there.
        QTest::newRow("empty name") << QString() << QString() << adi << noName << adi << false;
        QTest::newRow("blank name") << QStringLiteral("  ") << QString() << adi << noName << adi << false;
        // Return in the name field with a name shows no dialog and moves focus to the password
        // field.
        QTest::newRow("name") << QStringLiteral("ayşe") << QString() << adi << QString() << sifre << false;
        QTest::newRow("empty password") << QStringLiteral("ayşe") << QString() << sifre << noPassword << sifre << false;
        // Return in the password field checks only the password. The name is empty here, yet the
        // warning is about the password.
        QTest::newRow("blank password") << QString() << QStringLiteral(" ") << sifre << noPassword << sifre << false;
        // Return in the password field with both fields filled starts the login, and the window
        // closes once it succeeds.
        QTest::newRow("password") << QStringLiteral("ayşe") << QStringLiteral("gizli") << sifre << QString() << sifre
                                  << true;
    }
    void enter()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, target);
        QFETCH(QString, warning);
        QFETCH(QString, focus);
        QFETCH(bool, logsIn);
        f->open();
        typeText(f->adi(), name);
        typeText(f->sifre(), password);
        QLineEdit *edit = f->child<QLineEdit>(qPrintable(target));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);

        if (warning.isEmpty()) {
            QVERIFY(f->dialogs.shown().isEmpty());
        } else {
            QCOMPARE(f->dialogs.shown().size(), 1);
            const ShownDialog &d = f->dialogs.shown().first();
            // Warnings are plain messages captioned "Warning" and shown through DialogScript.
            QCOMPARE(d.type, ShownDialog::Type::PlainMessage);
            QCOMPARE(d.caption, QStringLiteral("Warning"));
            QCOMPARE(d.text, warning);
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // Without a login the caption stays at its initial "Giriş". A login that has started shows
        // the busy caption.
        QCOMPARE(f->button1()->text(), logsIn ? QStringLiteral("Bağlanıyor...") : QStringLiteral("Giriş"));
        if (logsIn)
            QTRY_VERIFY_WITH_TIMEOUT(!f->window->isVisible(), 15000);
        QVERIFY(f->window->isVisible() != logsIn);
    }

    void remembered_data()
    {
        QTest::addColumn<QByteArray>("file");   // empty: no ayar.ini
        QTest::addColumn<QString>("stored");    // the store's password for ALİ
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        const QString pw = QStringLiteral("GİZLİ");
        // With no file the box starts ticked and both fields stay empty, even though the store
        // holds a password for ALİ.
        QTest::newRow("no file") << QByteArray() << pw << true << QString() << QString();
        // hatırla=0 unticks the box and fills nothing.
        QTest::newRow("hatırla 0") << QStringLiteral("[kullanici]\nisim=ALİ\nhatırla=0\n").toUtf8() << pw << false
                                   << QString() << QString();
        QTest::newRow("remembered") << QStringLiteral("[kullanici]\nisim=ALİ\nhatırla=1\n").toUtf8() << pw << true
                                    << QStringLiteral("ALİ") << pw;
        // A missing hatırla key is treated as ticked.
        QTest::newRow("hatırla missing") << QStringLiteral("[kullanici]\nisim=ALİ\n").toUtf8() << pw << true
                                         << QStringLiteral("ALİ") << pw;
        // The name is filled from the file while the password field stays empty when the store has
        // nothing under that name.
        QTest::newRow("nothing in the store") << QStringLiteral("[kullanici]\nisim=ALİ\n").toUtf8() << QString()
                                              << true << QStringLiteral("ALİ") << QString();
        // An older file with CRLF line ends, non-UTF-8 bytes and a plain sifre key. The password
        // comes from that key, not from the store's entry.
        QTest::newRow("earlier version, Windows-1254")
            << QByteArray("[kullanici]\r\nisim=AL\xDD\r\nsifre=ESK\xDD\r\nhat\xFDrla=1\r\n") << pw << true
            << QStringLiteral("ALİ") << QStringLiteral("ESKİ");
    }
    void remembered()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, stored);
        // An empty file column means no ayar.ini is written at all.
        if (!file.isEmpty())
            f->writeSettings(file);
        if (!stored.isEmpty())
            f->store.passwords.insert(QStringLiteral("ALİ"), stored);
        f->open();
        QCoreApplication::processEvents();   // the store answers on the event loop
        QTEST(f->child<QCheckBox>("benihatirla")->isChecked(), "checked");
        QTEST(f->adi()->text(), "name");
        QTEST(f->sifre()->text(), "password");
    }

    // The plain-text password of an earlier version moves into the store at the next save.
    void earlierPasswordMovesToStore()
    {
        // The literal is split after \xDE because a hex escape would otherwise also swallow the
        // following E.
        f->writeSettings("[kullanici]\r\nisim=AY\xDE" "E\r\nsifre=G\xDDZL\xDD\r\nhat\xFDrla=1\r\n");
        f->open();
        QCOMPARE(f->sifre()->text(), QStringLiteral("GİZLİ"));
        // Nothing is typed, so the login uses the name and password read from the old file.
        f->button1()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f->window->isVisible(), 15000);
        QFile file(f->settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The rewritten file is UTF-8 with CRLF line ends and hatırla=1, and without the sifre
        // key.
        QCOMPARE(file.readAll(), QStringLiteral("[kullanici]\r\nisim=AYŞE\r\nhatırla=1\r\n").toUtf8());
        QCOMPARE(f->store.passwords.value(QStringLiteral("AYŞE")), QStringLiteral("GİZLİ"));
    }

    // Without a credential store the user who ticked the box is told; unticked, nothing is said.
    void noStoreIsTold_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("not ticked") << false;
        QTest::newRow("ticked") << true;
    }
    void noStoreIsTold()
    {
        QFETCH(bool, ticked);
        // An unavailable store makes saving the password fail while the login itself still
        // succeeds.
        f->store.unavailable = true;
        f->open();
        typeText(f->adi(), QStringLiteral("ayşe"));
        typeText(f->sifre(), QStringLiteral("gizli"));
        f->child<QCheckBox>("benihatirla")->setChecked(ticked);
        f->button1()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f->window->isVisible(), 15000);
        // QTRY is used because the notice may appear only after the window has closed. Matching on
        // a substring finds it among any other messages.
        QTRY_COMPARE(f->messages().filter(QStringLiteral("hatırlanamadı")).size(), ticked ? 1 : 0);
        QVERIFY(f->store.passwords.isEmpty());
    }

    void giveUp()
    {
        f->open();
        // Button2 ends the process with code 0 synchronously, so no wait is needed before the
        // comparison.
        f->child<QPushButton>("Button2")->click();
        QCOMPARE(f->exits, QList<int>{0});
    }
};

QTEST_MAIN(TestLoginWindow)
#include "tst_login_window.moc"
