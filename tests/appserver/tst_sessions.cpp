// Logins on the server: sessions granted for a proven password, their expiry and revocation,
// throttled failures, database errors kept from the client, and files only the server's user reads.
#include "credentials.h"
#include "private_file.h"
#include "server/server_methods.h"
#include "sessions.h"
#include "support/temp_database.h"
#include "support/test_server.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

using Outcome = HelloLogin::Outcome;

// The fields are computer id, user name, password, and token; the demo identity proves itself by
// password and has no token.
const wire::Identity kDemo{QString(demo::kComputerId), QString(demo::kUser), QString(demo::kPassword), {}};

wire::Identity withPassword(const wire::Identity &who, const QString &password)
{
    // The same workstation and user with this password and no token.
    return {who.computerId, who.userName, password, {}};
}

wire::Identity withToken(const wire::Identity &who, const QString &token)
{
    // The same workstation and user with no password, proving itself by this token.
    return {who.computerId, who.userName, {}, token};
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QFileDevice::Permissions permissionsOf(const QString &path)
{
    // ReadUser and friends mirror the owner bits for the process's own files; only these six count.
    return QFile(path).permissions()
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
           | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

} // namespace

class TestSessions : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> m_data;

    // Every admission goes through this test's fresh database and its configuration.
    AdmittedHello admit(const wire::Identity &who) { return admitHello(m_data->db, m_data->config, who); }

    int count(const QString &sql)
    {
        QSqlQuery q = runQuery(m_data->db, sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

    QString logIn(const wire::Identity &who = kDemo)
    {
        const AdmittedHello a = admit(who);
        // qFatal stops the whole run, since the tests using this helper depend on the demo login
        // working.
        if (a.login.outcome != Outcome::Password)
            qFatal("demo login refused");
        return a.login.newToken;
    }

private slots:
    void init()
    {
        // Each test gets a new seeded database, so sessions and failure counts never carry over
        // between tests.
        m_data = std::make_unique<TempDatabase>();
        seedDemo(m_data->db, smallDemo());
    }
    void cleanup() { m_data.reset(); }

    void passwordEarnsASessionStoredOnlyAsItsHash()
    {
        const AdmittedHello first = admit(kDemo);
        QCOMPARE(first.login.outcome, Outcome::Password);
        QVERIFY(first.caller);
        QCOMPARE(first.caller->loginName, QString(demo::kUser));
        // At 6 bits per character, 256 bits need at least ceil(256/6) = 43 characters.
        QVERIFY(first.login.newToken.size() >= 43);   // 256 random bits
        // A second login makes a second session with a different token, which is why two sessions
        // and two login events are counted below.
        QVERIFY(logIn() != first.login.newToken);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sessions")), 2);
        QSqlQuery stored = runQuery(m_data->db, QStringLiteral("SELECT token_hash FROM sessions"));
        while (stored.next())
            QVERIFY(!stored.value(0).toByteArray().contains(first.login.newToken.toLatin1()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM session_events WHERE event = 'login'")), 2);

        const AdmittedHello again = admit(withToken(kDemo, first.login.newToken));
        QCOMPARE(again.login.outcome, Outcome::Session);
        // Logging in by token gives no new token and shows no password.
        QVERIFY(again.login.newToken.isEmpty());
        QVERIFY(again.caller);
        QCOMPARE(again.caller->userId, first.caller->userId);
        // The caller's customer id comes from the demo seed.
        QCOMPARE(again.caller->customerId, 1001);
        QCOMPARE(again.login.password, QString());
    }

    // Every way a token stops opening the account; the connection then is not logged in and says why.
    void sessionEnds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("computerId");
        QTest::newRow("valid") << QString() << QString(demo::kComputerId);
        QTest::newRow("idle too long") << QStringLiteral("UPDATE sessions SET last_seen_at = last_seen_at - 43201")
                                       << QString(demo::kComputerId);
        QTest::newRow("logged out") << QStringLiteral("DELETE FROM sessions") << QString(demo::kComputerId);
        QTest::newRow("account made inactive") << QStringLiteral("UPDATE users SET active = 0 WHERE login_name = 'DEMO'")
                                               << QString(demo::kComputerId);
        QTest::newRow("workstation unbound") << QStringLiteral("DELETE FROM workstations WHERE computer_id = 'DEMO-PC-001'")
                                             << QString(demo::kComputerId);
        QTest::newRow("another workstation") << QString() << QStringLiteral("DEMO-PC-EGE");
    }
    void sessionEnds()
    {
        QFETCH(QString, change);
        QFETCH(QString, computerId);
        // Each row starts from a session freshly obtained by password.
        const QString token = logIn();
        if (!change.isEmpty())
            runQuery(m_data->db, change);
        const AdmittedHello a = admit({computerId, QString(demo::kUser), {}, token});
        // Only the unchanged row presented from the demo workstation may reuse the token; a token
        // is tied to the workstation it was issued on.
        const bool valid = change.isEmpty() && computerId == QString(demo::kComputerId);
        QCOMPARE(a.caller.has_value(), valid);
        QCOMPARE(a.login.outcome, valid ? Outcome::Session : Outcome::SessionExpired);
        if (!valid) {
            QVERIFY(a.login.refusal.contains(QStringLiteral("yeniden giriş")));
            // A call context built from the refused login must throw the same refusal text when a
            // method asks for the caller.
            CallContext ctx(m_data->db, m_data->config);
            ctx.setLogin(a.login);
            try {
                ctx.caller();
                QFAIL("an ended session was served");
            } catch (const RemoteError &e) {
                QCOMPARE(e.message(), a.login.refusal);
            }
        }
    }

    void idleExpiryForgetsTheSessionAndUseKeepsItAlive()
    {
        const QString token = logIn();
        // Moves the last use back by an hour, which is still accepted.
        runQuery(m_data->db, QStringLiteral("UPDATE sessions SET last_seen_at = last_seen_at - 3600"));
        QCOMPARE(admit(withToken(kDemo, token)).login.outcome, Outcome::Session);
        // The use above moved the idle clock on.
        QVERIFY(QDateTime::currentSecsSinceEpoch() - count(QStringLiteral("SELECT last_seen_at FROM sessions")) < 60);
        runQuery(m_data->db, QStringLiteral("UPDATE sessions SET last_seen_at = last_seen_at - 50000"));
        // Once idle too long, the session is refused and its row is deleted, leaving none.
        QCOMPARE(admit(withToken(kDemo, token)).login.outcome, Outcome::SessionExpired);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sessions")), 0);
    }

    void passwordChangeEndsTheUsersSessions()
    {
        const QString demoToken = logIn();
        const wire::Identity ege{QStringLiteral("DEMO-PC-EGE"), QStringLiteral("EGE"), QStringLiteral("EGE123"), {}};
        const QString egeToken = logIn(ege);
        QSqlQuery id = runQuery(m_data->db, QStringLiteral("SELECT id FROM users WHERE login_name = 'DEMO'"));
        QVERIFY(id.next());
        // Changing DEMO's password ends only DEMO's sessions; EGE's token keeps working.
        setUserPassword(m_data->db, id.value(0).toLongLong(), QStringLiteral("YENI"));
        QCOMPARE(admit(withToken(kDemo, demoToken)).login.outcome, Outcome::SessionExpired);
        QCOMPARE(admit(withToken(ege, egeToken)).login.outcome, Outcome::Session);
    }

    // Five failures for one workstation or one user name stop the checks for a while, whatever
    // is typed next; a success before that clears the count.
    void failedLoginsAreThrottled_data()
    {
        QTest::addColumn<wire::Identity>("failing");
        QTest::addColumn<wire::Identity>("then");
        QTest::addColumn<bool>("throttled");
        const wire::Identity wrong = withPassword(kDemo, QStringLiteral("YANLIS"));
        // The same user name tried from a workstation bound to nobody.
        const wire::Identity elsewhere{QStringLiteral("FOREIGN-PC"), QString(demo::kUser), QStringLiteral("X"), {}};
        // Other names tried from the demo workstation.
        const wire::Identity otherName{QString(demo::kComputerId), QStringLiteral("KIMSE"), QStringLiteral("X"), {}};
        const wire::Identity ege{QStringLiteral("DEMO-PC-EGE"), QStringLiteral("EGE"), QStringLiteral("EGE123"), {}};
        // Failures are counted per workstation and per user name, so each of the first three rows
        // reaches the limit on a key the demo login shares.
        QTest::newRow("same workstation and user") << wrong << kDemo << true;
        QTest::newRow("same user elsewhere") << elsewhere << kDemo << true;
        QTest::newRow("same workstation, other names") << otherName << kDemo << true;
        // The failures fall on the DEMO user and the demo workstation, and EGE logs in with
        // neither.
        QTest::newRow("others are not affected") << wrong << ege << false;
    }
    void failedLoginsAreThrottled()
    {
        QFETCH(wire::Identity, failing);
        QFETCH(wire::Identity, then);
        QFETCH(bool, throttled);
        // Each attempt up to the limit is refused normally, not throttled.
        for (int i = 0; i < m_data->config.loginFailureLimit; ++i)
            QCOMPARE(admit(failing).login.outcome, Outcome::Refused);
        const AdmittedHello next = admit(then);
        // A throttled attempt gives no caller, even with the right password.
        QCOMPARE(next.caller.has_value(), !throttled);
        if (!throttled)
            return;
        QCOMPARE(next.login.outcome, Outcome::Throttled);
        QCOMPARE(next.login.refusal,
                 QStringLiteral("Çok fazla hatalı giriş denemesi yapıldı. Lütfen 15 dakika sonra tekrar deneyiniz."));
        // A throttled attempt is not counted, so the wait does not grow; once the oldest failure is
        // old enough the right password works again and clears the count.
        const int failures = count(QStringLiteral("SELECT COUNT(*) FROM login_failures"));
        QCOMPARE(admit(failing).login.outcome, Outcome::Throttled);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM login_failures")), failures);
        // The failures are moved 840 seconds into the past, so the refusal now reports 1 minute
        // left.
        runQuery(m_data->db, QStringLiteral("UPDATE login_failures SET failed_at = failed_at - 840"));
        QVERIFY(admit(then).login.refusal.endsWith(QStringLiteral("Lütfen 1 dakika sonra tekrar deneyiniz.")));
        // 61 more seconds makes the oldest failure 901 seconds old, past the 15 minutes (900
        // seconds) the message named, so the right password works again.
        runQuery(m_data->db, QStringLiteral("UPDATE login_failures SET failed_at = failed_at - 61"));
        QCOMPARE(admit(then).login.outcome, Outcome::Password);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM login_failures WHERE subject = 'user:DEMO'")), 0);
    }

    void successResetsTheCount()
    {
        const wire::Identity wrong = withPassword(kDemo, QStringLiteral("YANLIS"));
        // One attempt short of the limit, so the success below is still checked rather than
        // throttled.
        for (int i = 1; i < m_data->config.loginFailureLimit; ++i)
            admit(wrong);
        QCOMPARE(admit(kDemo).login.outcome, Outcome::Password);
        // With a limit of 5, for example: 4 failures, a success, then 4 more are still Refused,
        // which shows the success reset the count to 0.
        for (int i = 1; i < m_data->config.loginFailureLimit; ++i)
            QCOMPARE(admit(wrong).login.outcome, Outcome::Refused);
        QCOMPARE(admit(kDemo).login.outcome, Outcome::Password);
    }

    // Over the wire: the password crosses once, the token serves every later open and every clone,
    // and a refusal reaches the client.
    void clientKeepsTheTokenNotThePassword()
    {
        MethodRegistry registry;
        // The only method echoes the login name of the caller the server resolved.
        registry.add([](CallContext &ctx, rpc::EchoString &args) { args.result = ctx.caller().loginName; });
        TestServer server(std::move(registry));
        const wire::Identity login = server.createLogin({});
        RemoteConnection c(server.settings());
        c.setIdentity(login);
        QVERIFY(c.open());
        // After the open, the connection holds a token and has forgotten the password.
        QVERIFY(!c.identity().token.isEmpty());
        QCOMPARE(c.identity().password, QString());
        QCOMPARE(c.identity().userName, login.userName);
        // The stored hash no longer matches any password: only the token can prove the user now.
        QSqlDatabase db = openThreadDatabase(server.config());
        // A one-byte zero hash can match no password, so the clone below can only log in with the
        // token.
        runQuery(db, QStringLiteral("UPDATE users SET password_hash = ?"), {QByteArray(1, '\0')});
        const std::unique_ptr<RemoteConnection> clone = c.clone();
        QCOMPARE(clone->identity().token, c.identity().token);
        QVERIFY(clone->open());
        QCOMPARE(TServerMethods1Client(*clone).EchoString({}), login.userName);

        RemoteConnection wrong(server.settings());
        wrong.setIdentity(withPassword(login, QStringLiteral("YANLIS")));
        // open succeeds even when the login is refused; the refusal only shows when a method is
        // called.
        QVERIFY(wrong.open());
        QCOMPARE(wrong.identity().userName, QString());
        QCOMPARE(wrong.identity().password, QString());
        QVERIFY_THROWS_EXCEPTION(RemoteError, TServerMethods1Client(wrong).EchoString({}));
        // Together with the failed open above, this loop makes the total number of failures equal
        // to the limit.
        for (int i = 1; i < server.config().loginFailureLimit; ++i) {
            wrong.setIdentity(withPassword(login, QStringLiteral("YANLIS")));
            QVERIFY(wrong.open());
            // An ordinary wrong password leaves loginRefusal empty.
            QCOMPARE(wrong.loginRefusal(), QString());
        }
        wrong.setIdentity(login);
        QVERIFY(wrong.open());
        // The right password is now throttled, and the client receives the server's message.
        QVERIFY(wrong.loginRefusal().startsWith(QStringLiteral("Çok fazla hatalı giriş")));
    }

    // The SQL and the driver's words go to the server's log with the peer; the client gets a
    // general sentence.
    void databaseErrorsStayInTheLog()
    {
        MethodRegistry registry;
        registry.add([](CallContext &ctx, rpc::EchoString &args) {
            runQuery(ctx.db, QStringLiteral("SELECT secret_column FROM no_such_table WHERE x = ?"), {args.Value});
        });
        TestServer server(std::move(registry));
        // The list is static so the captureless lambda below can reach it while still converting
        // to a message handler function pointer.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            logged << m;
        });
        RemoteConnection c(server.settings());
        QVERIFY(c.open());
        QString shown;
        try {
            TServerMethods1Client(c).EchoString(QStringLiteral("x"));
        } catch (const RemoteError &e) {
            shown = e.message();
        }
        // The previous handler is restored before the checks, so their own failure output is
        // printed normally.
        qInstallMessageHandler(previous);
        QCOMPARE(shown, QStringLiteral("Sunucuda bir veritabanı hatası oluştu. Lütfen daha sonra tekrar deneyiniz."));
        const QString log = logged.join(u'\n');
        QVERIFY2(log.contains(QStringLiteral("no_such_table")), qPrintable(log));
        // The log names the method and the client's loopback address and port.
        QVERIFY2(log.contains(QStringLiteral("EchoString from 127.0.0.1:")), qPrintable(log));
    }

    void privateFiles()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("fresh.sqlite"));
        QString error;
        QVERIFY2(createPrivateFile(database, &error), qPrintable(error));
        // A second call on an existing file still reports success.
        QVERIFY(createPrivateFile(database, &error));   // already there: left alone
        ServerConfig config;
        config.databasePath = database;
        QSqlDatabase db = openThreadDatabase(config);
        migrate(db);
        seedDemo(db, smallDemo());
        // Opening the database creates the -wal and -shm files beside it, and they too must be
        // readable only by the owner.
        for (const QString &path : QStringList{database, database + u"-wal", database + u"-shm"}) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QCOMPARE(permissionsOf(path), kOwnerOnly);
        }
        db.close();

        const QString secrets = dir.filePath(QStringLiteral("secrets.txt"));
        QFile open(secrets);
        QVERIFY(open.open(QIODevice::WriteOnly));
        // The file starts readable by group and others, so the write below must narrow the
        // permissions as well as write the content.
        open.setPermissions(open.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);
        open.close();
        QVERIFY2(writePrivateFile(secrets, "gizli\n", &error), qPrintable(error));
        QCOMPARE(permissionsOf(secrets), kOwnerOnly);
        QFile read(secrets);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QCOMPARE(read.readAll(), QByteArray("gizli\n"));
    }

    // The demo server as it is started: its output names no password, the log-ins file and the
    // database are the user's alone, and an old sealing key beside the database goes.
    void demoServerKeepsPasswordsPrivate()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("demo.sqlite"));
        // A 32-byte key file placed beside the database, which the demo start must remove.
        QFile key(database + QStringLiteral(".key"));
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(QByteArray(32, 'k'));
        key.close();
        QProcess server;
        // The server binary runs as a separate process in demo mode with 20 stock items; the test
        // waits up to 60 seconds for it to exit.
        server.start(QStringLiteral(MORVATEK_SERVER_BIN),
                     {QStringLiteral("--demo"), QStringLiteral("--demo-stock"), QStringLiteral("20"), QStringLiteral("--db"),
                      database, QStringLiteral("admin"), QStringLiteral("help")});
        QVERIFY(server.waitForFinished(60000));
        const QString output = QString::fromUtf8(server.readAllStandardOutput() + server.readAllStandardError());
        // No demo password may appear in the output or error streams.
        for (const demo::Login &l : demo::kLogins)
            QVERIFY2(!output.contains(QString(l.password)), qPrintable(output));
        const QString logins = database + QStringLiteral(".logins.txt");
        QVERIFY2(output.contains(logins), qPrintable(output));
        QCOMPARE(permissionsOf(logins), kOwnerOnly);
        QCOMPARE(permissionsOf(database), kOwnerOnly);
        QFile file(logins);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The password is kept in the logins file, which only the owner can read.
        QVERIFY(file.readAll().contains(QByteArray(demo::kPassword.data(), demo::kPassword.size())));
        QVERIFY(!QFile::exists(database + QStringLiteral(".key")));
    }
};

QTEST_GUILESS_MAIN(TestSessions)
#include "tst_sessions.moc"
