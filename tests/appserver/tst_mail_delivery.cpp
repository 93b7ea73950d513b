// Mail to the dealer: what goes over the wire, and delivery from the outbox to an SMTP sink that this
// test runs on a loopback port, including a sink that refuses and the retries after it.
#include "mail_delivery.h"
#include "methods_account.h"
#include "methods_core.h"
#include "methods_info.h"
#include "server/server_methods.h"
#include "support/fault_server.h"
#include "support/test_server.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// A minimal SMTP server: records each message it accepts and answers RCPT with `rcptReply`.
struct SmtpSink {
    // The envelope sender and recipients as written after the colon, and the DATA lines with the
    // dot-stuffing undone and CR LF put back.
    struct Mail {
        QByteArray from;
        QList<QByteArray> to;
        QByteArray data;
    };
    // serve and the test-side accessors, received and setRcptReply, both take this lock before
    // they touch mails, rcptReply or sessions.
    std::mutex mutex;
    QByteArray rcptReply = "250 OK";
    QList<Mail> mails;
    int sessions = 0;

    QList<Mail> received()
    {
        const std::lock_guard lock(mutex);
        return mails;
    }
    void setRcptReply(const QByteArray &reply)
    {
        const std::lock_guard lock(mutex);
        rcptReply = reply;
    }

    // One SMTP session, line by line. Each read waits up to 5 s for data, and a read that times
    // out ends the session. The verb is the first four characters upper-cased, and the argument is
    // the trimmed text after the first colon: "MAIL FROM:<a>" gives "<a>". A line with no colon
    // gives indexOf -1 + 1 = 0, so the argument is the whole line.
    void serve(QTcpSocket &s)
    {
        {
            const std::lock_guard lock(mutex);
            ++sessions;
        }
        const auto say = [&s](const QByteArray &line) {
            s.write(line + "\r\n");
            s.waitForBytesWritten(2000);
        };
        const auto readLine = [&s]() -> std::optional<QByteArray> {
            while (!s.canReadLine())
                if (!s.waitForReadyRead(5000))
                    return std::nullopt;
            QByteArray line = s.readLine();
            // canReadLine guarantees a terminator, so either CR LF or a bare LF is removed.
            line.chop(line.endsWith("\r\n") ? 2 : 1);
            return line;
        };
        say("220 sink ESMTP");
        Mail mail;
        while (const std::optional<QByteArray> line = readLine()) {
            const QByteArray verb = line->left(4).toUpper();
            const QByteArray argument = line->mid(line->indexOf(':') + 1).trimmed();
            if (verb == "EHLO" || verb == "HELO") {
                say("250 sink");
            } else if (verb == "MAIL") {
                // MAIL starts a new message and drops the recipients and data of any earlier one
                // in the same session.
                mail = {argument, {}, {}};
                say("250 OK");
            } else if (verb == "RCPT") {
                // rcptReply is read under the lock because setRcptReply may change it from the
                // test.
                const std::lock_guard lock(mutex);
                mail.to << argument;
                say(rcptReply);
            } else if (verb == "DATA") {
                say("354 end with .");
                // A lone "." ends the data. One leading dot is removed from any other line, so a
                // body line "." sent as ".." is recorded as ".".
                while (const std::optional<QByteArray> data = readLine()) {
                    if (*data == ".")
                        break;
                    mail.data += (data->startsWith('.') ? data->mid(1) : *data) + "\r\n";
                }
                // The message is recorded even if a read timed out before the closing ".".
                const std::lock_guard lock(mutex);
                mails << mail;
                say("250 queued");
            } else if (verb == "QUIT") {
                say("221 bye");
                return;
            } else {
                // Any other command, RSET or NOOP for example, is simply acknowledged.
                say("250 OK");
            }
        }
    }
};

QByteArray headers(const QByteArray &mail)
{
    // Keeps everything up to and including the CR LF that ends the last header line. Without a
    // blank line, indexOf returns -1 and only the first byte is kept.
    return mail.left(mail.indexOf("\r\n\r\n") + 2);
}

// The subject's text: its folded encoded words decoded and joined.
QString decodedSubject(const QByteArray &mail)
{
    const QByteArray head = headers(mail);
    // The search needs a CR LF before "Subject: ", so it finds a Subject that is not the first
    // header. The 11 skipped characters are exactly that CR LF and "Subject: ".
    const qsizetype at = head.indexOf("\r\nSubject: ");
    QByteArray field = head.mid(at + 11);
    QByteArray unfolded;
    // The first line is always taken. Later lines are taken only while they start with a space,
    // which marks a folded continuation. trimmed removes the CR and the fold space.
    for (const QByteArray &line : field.split('\n')) {
        if (!unfolded.isEmpty() && !line.startsWith(' '))
            break;
        unfolded += line.trimmed();
    }
    QByteArray bytes;
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    // Only B-encoded UTF-8 words are decoded, and their bytes are joined before UTF-8 decoding.
    // Plain text outside an encoded word is dropped, so an unencoded subject decodes to an empty
    // string.
    for (const QRegularExpressionMatch &m : word.globalMatch(QString::fromLatin1(unfolded)))
        bytes += QByteArray::fromBase64(m.captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

QString decodedBody(const QByteArray &mail)
{
    // Treats everything after the blank line as a single base64 block of UTF-8 text.
    return QString::fromUtf8(QByteArray::fromBase64(mail.mid(mail.indexOf("\r\n\r\n") + 4)));
}

} // namespace

// Each slot starts from an empty outbox and an empty sink that accepts every recipient (see init).
// The delivery code reaches the sink through FaultServer on a loopback port.
class MailDeliveryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    SmtpSink m_sink;
    // Accepts connections and hands each socket to m_sink.serve.
    std::unique_ptr<FaultServer> m_smtp;
    TestLogin m_login;

    QSqlDatabase db() const { return openThreadDatabase(m_server->config()); }

    // Points the delivery code at the sink's port with fixed dealer and sender addresses and a 10
    // s timeout. The retry waits keep the SmtpSettings defaults.
    SmtpSettings settings() const
    {
        SmtpSettings s;
        s.url = QStringLiteral("smtp://127.0.0.1:%1").arg(m_smtp->port());
        s.dealerAddress = QStringLiteral("bayi@example.com");
        s.sender = QStringLiteral("b2b@example.com");
        s.timeoutSeconds = 10;
        return s;
    }

    // A message to the dealer through the real method, with a password in the request.
    qint64 sendThroughServer(const QString &subject, const QString &text)
    {
        auto c = m_server->connectAs(m_login);
        TServerMethods1Client proxy(*c);
        // The password argument is the same text the tests later search for in rows and mails.
        return proxy.MailGonserCariNormal(QStringLiteral("PC"), subject, QStringLiteral("Anadolu Oto"), {}, {}, {}, {},
                                          {}, {}, {}, {}, {}, QStringLiteral("DEMO"), QStringLiteral("GIZLI-SIFRE-42"),
                                          QStringLiteral("a@b.example"), {}, text);
    }

    struct Row {
        bool sent;
        int attempts;
        QDateTime next;
        QString error;
    };
    // If the id has no row, this returns a value-initialized Row: not sent, 0 attempts.
    Row row(qint64 id)
    {
        QSqlDatabase d = db();
        QSqlQuery q = runQuery(d, QStringLiteral("SELECT sent_at, attempts, next_attempt_at, last_error FROM mail_outbox WHERE id = ?"),
                               {id});
        if (!q.next())
            return {};
        // next_attempt_at is read back as ISO text, so comparisons with QDateTime are made to the
        // second.
        return {!q.value(0).isNull(), q.value(1).toInt(), QDateTime::fromString(q.value(2).toString(), Qt::ISODate),
                q.value(3).toString()};
    }

    int scalarCount(const QString &sql)
    {
        QSqlDatabase d = db();
        QSqlQuery q = runQuery(d, sql);
        // Returns -1 when the query yields no row.
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    // Account methods are registered as well as core and info methods, so both mail methods can be
    // reached through this server.
    void initTestCase()
    {
        MethodRegistry registry;
        registerCoreMethods(registry);
        registerAccountMethods(registry);
        registerInfoMethods(registry);
        m_server = std::make_unique<TestServer>(std::move(registry));
        m_smtp = std::make_unique<FaultServer>([this](QTcpSocket &s) { m_sink.serve(s); });
    }

    // QtTest calls init before each test function. The sink's fields are reset under its own
    // mutex, but the sessions count is not reset.
    void init()
    {
        QSqlDatabase d = db();
        runQuery(d, QStringLiteral("DELETE FROM mail_outbox"));
        const std::lock_guard lock(m_sink.mutex);
        m_sink.mails.clear();
        m_sink.rcptReply = "250 OK";
    }

    // No header can be smuggled in through the subject, which survives as UTF-8 whatever its length;
    // the body arrives as the UTF-8 text it was, with CR LF lines.
    void composedMailKeepsTheTextAndNothingElse_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Teslimat") << QStringLiteral("Teslimat");
        QTest::newRow("header injection") << QStringLiteral("Teslimat\r\nBcc: kotu@example.com\nX-Evil: 1")
                                          << QStringLiteral("TeslimatBcc: kotu@example.comX-Evil: 1");
        QTest::newRow("long Turkish") << QString(QStringLiteral("Şüphe ğıdı çöp İĞÜ ")).repeated(8).trimmed()
                                      << QString(QStringLiteral("Şüphe ğıdı çöp İĞÜ ")).repeated(8).trimmed();
        QTest::newRow("outside the basic plane") << QString(QStringLiteral("Araba 🚗 ")).repeated(10).trimmed()
                                                 << QString(QStringLiteral("Araba 🚗 ")).repeated(10).trimmed();
    }
    void composedMailKeepsTheTextAndNothingElse()
    {
        QFETCH(QString, subject);
        QFETCH(QString, shown);
        const QString body = QStringLiteral("Merhaba,\nsiparişim ne zaman gelir?\r\n.\r\nİyi çalışmalar");
        // The date is fixed, so composeMail's output does not depend on the clock.
        const QByteArray mail = composeMail(settings(), 7, subject, body, QDateTime(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC));
        const QByteArray head = headers(mail);
        for (const QByteArray &line : head.split('\n')) {
            QVERIFY2(line.isEmpty() || line.endsWith('\r'), line);   // no bare LF
            // The size includes the trailing CR, so at most 77 characters come before it.
            QVERIFY2(line.size() <= 78, line);
            static const QRegularExpression known(QStringLiteral("^(Date|From|To|Subject|Message-ID|MIME-Version|Content-Type|Content-Transfer-Encoding): "));
            // Each header line is either a known field or a folded continuation starting with a
            // space. An injected "Bcc:" line at the start of a line fails this check.
            QVERIFY2(line.isEmpty() || line.startsWith(' ') || known.match(QString::fromUtf8(line)).hasMatch(), line);
        }
        QCOMPARE(decodedSubject(mail), shown);
        // The lone "\n" becomes CR LF, the existing CR LF stays, and the "." line survives.
        QCOMPARE(decodedBody(mail), QStringLiteral("Merhaba,\r\nsiparişim ne zaman gelir?\r\n.\r\nİyi çalışmalar"));
        QVERIFY(head.contains("To: <bayi@example.com>\r\n"));
    }

    // Both mail methods reach the dealer through the sink: the recipient is the configured dealer,
    // the text is the customer's, and the password in either request is in no row and no mail.
    void deliveryReachesTheSink()
    {
        // MailGonserCariNormal needs a login, while MailGonserCari is accepted on a connection
        // with none. One pass at the current time sends both rows, in the order they were queued,
        // as at(0) and at(1) show.
        const qint64 normal = sendThroughServer(QStringLiteral("Teslimat"), QStringLiteral("Siparişim ne zaman gelir?"));
        RemoteConnection anonymous(m_server->settings());
        QVERIFY(anonymous.open());
        TServerMethods1Client proxy(anonymous);
        QVERIFY(proxy.MailGonserCari(QStringLiteral("YENI-PC"), QStringLiteral("B2B Yeni Kullanıcı İstek"),
                                     QStringLiteral("Öztürk Oto"), {}, {}, {}, {}, {}, {}, {}, {}, {},
                                     QStringLiteral("ismail"), QStringLiteral("GIZLI-SIFRE-42"), {}, {}) > 0);

        QSqlDatabase d = db();
        const DeliveryPass pass = deliverDueMail(d, settings(), QDateTime::currentDateTimeUtc());
        QCOMPARE(pass.sent, 2);
        QCOMPARE(pass.failed, 0);
        const QList<SmtpSink::Mail> mails = m_sink.received();
        QCOMPARE(mails.size(), 2);
        for (const SmtpSink::Mail &mail : mails) {
            QCOMPARE(mail.from, QByteArray("<b2b@example.com>"));
            QCOMPARE(mail.to, QList<QByteArray>{"<bayi@example.com>"});
            QVERIFY(!mail.data.contains("GIZLI-SIFRE-42"));
            QVERIFY(!decodedBody(mail.data).contains(QStringLiteral("GIZLI-SIFRE-42")));
        }
        QCOMPARE(decodedSubject(mails.at(0).data), QStringLiteral("Teslimat"));
        QVERIFY(decodedBody(mails.at(0).data).contains(QStringLiteral("Siparişim ne zaman gelir?")));
        QCOMPARE(decodedSubject(mails.at(1).data), QStringLiteral("B2B Yeni Kullanıcı İstek"));
        QVERIFY(decodedBody(mails.at(1).data).contains(QStringLiteral("Öztürk Oto")));
        QVERIFY(row(normal).sent);
        // Counts rows still unsent or holding the password in their body. Both must be absent.
        QSqlQuery q = runQuery(d, QStringLiteral("SELECT COUNT(*) FROM mail_outbox WHERE sent_at IS NULL OR body LIKE ?"),
                               {QStringLiteral("%GIZLI-SIFRE-42%")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // Sent mail is not sent again.
        QCOMPARE(deliverDueMail(d, settings(), QDateTime::currentDateTimeUtc()).sent, 0);
    }

    // A refusal or an absent server keeps the mail in the outbox with the attempt counted and a later
    // next try; it is not tried before then, and a later try that succeeds marks it sent.
    void refusedMailStaysAndIsRetried_data()
    {
        QTest::addColumn<QByteArray>("refusal");
        QTest::newRow("550 permanent") << QByteArray("550 5.1.1 no such mailbox");
        QTest::newRow("451 temporary") << QByteArray("451 4.3.0 try again later");
        QTest::newRow("no server") << QByteArray();
    }
    // Traced with a first wait of 60 s: the failure at now sets the next try to now+60; the
    // failure at now+60 sets it to now+180, twice the wait; a pass at now+120 tries nothing; the
    // pass at now+180 sends. Port 1 on loopback stands for an absent server.
    void refusedMailStaysAndIsRetried()
    {
        QFETCH(QByteArray, refusal);
        const qint64 id = sendThroughServer(QStringLiteral("Teslimat"), QStringLiteral("Acil"));
        SmtpSettings smtp = settings();
        if (refusal.isEmpty())
            smtp.url = QStringLiteral("smtp://127.0.0.1:1");
        else
            m_sink.setRcptReply(refusal);
        QSqlDatabase d = db();
        // Whole seconds, as the outbox stores its times.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 1, Qt::UTC);
        const DeliveryPass first = deliverDueMail(d, smtp, now);
        QCOMPARE(first.failed, 1);
        QCOMPARE(first.sent, 0);
        Row r = row(id);
        QVERIFY(!r.sent);
        QCOMPARE(r.attempts, 1);
        QCOMPARE(r.next, now.addSecs(smtp.firstRetrySeconds));
        QVERIFY(!r.error.isEmpty());
        if (!refusal.isEmpty())
            QVERIFY2(r.error.contains(QString::fromLatin1(refusal.left(3))), qPrintable(r.error));

        // Failing again doubles the wait.
        QCOMPARE(deliverDueMail(d, smtp, now.addSecs(smtp.firstRetrySeconds)).failed, 1);
        r = row(id);
        QCOMPARE(r.attempts, 2);
        QCOMPARE(r.next, now.addSecs(3 * smtp.firstRetrySeconds));

        m_sink.setRcptReply("250 OK");
        // Restores the sink's URL for the row that had no server.
        smtp = settings();
        const DeliveryPass early = deliverDueMail(d, smtp, now.addSecs(2 * smtp.firstRetrySeconds));
        QCOMPARE(early.sent + early.failed, 0);
        QVERIFY(!row(id).sent);
        QCOMPARE(deliverDueMail(d, smtp, now.addSecs(3 * smtp.firstRetrySeconds)).sent, 1);
        r = row(id);
        QVERIFY(r.sent);
        QCOMPARE(r.attempts, 3);
        QVERIFY(r.error.isEmpty());
    }

    void waitDoublesUpToItsCap()
    {
        SmtpSettings smtp;
        smtp.firstRetrySeconds = 60;
        smtp.maxRetrySeconds = 3600;
        const QList<qint64> waits = {retryDelaySeconds(smtp, 1), retryDelaySeconds(smtp, 2), retryDelaySeconds(smtp, 6),
                                     retryDelaySeconds(smtp, 7), retryDelaySeconds(smtp, 100000)};
        // The wait is firstRetrySeconds doubled for each attempt after the first, and never more
        // than maxRetrySeconds. Attempt 6 gives 60*2^5 = 1920, attempt 7 would be 3840 and is
        // capped at 3600, and attempt 100000 still comes back as the cap.
        QCOMPARE(waits, (QList<qint64>{60, 120, 1920, 3600, 3600}));
    }

    // The delivery thread sends what is waiting at its start and, when woken, what came after, also
    // when its database connection was ended meanwhile.
    void deliveryThreadSendsWhileTheServerRuns()
    {
        sendThroughServer(QStringLiteral("Birinci"), QStringLiteral("1"));
        // Constructing MailDelivery starts its thread, which sends the mail already waiting.
        // QTRY_COMPARE polls for up to 10 s.
        MailDelivery delivery(m_server->config(), settings());
        QTRY_COMPARE_WITH_TIMEOUT(m_sink.received().size(), 1, 10000);
        if (TestStorage::postgresRun()) {
            // The delivery thread's connection ends (a database restart, an idle timeout): its next
            // pass opens a new one.
            QVERIFY(scalarCount(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                               " WHERE datname = current_database() AND pid <> pg_backend_pid()"))
                    >= 1);
        }
        const qint64 second = sendThroughServer(QStringLiteral("İkinci"), QStringLiteral("2"));
        // wake starts a pass for the mail queued after the thread started.
        delivery.wake();
        QTRY_COMPARE_WITH_TIMEOUT(m_sink.received().size(), 2, 10000);
        QTRY_VERIFY(row(second).sent);
        QCOMPARE(decodedSubject(m_sink.received().at(1).data), QStringLiteral("İkinci"));
    }

    // Two servers on one database whose delivery loops see the same rows due send each row once: the
    // second loop runs its whole pass while the first is in the middle of sending its first row.
    void twoLoopsSendEachDueRowOnce()
    {
        QSqlDatabase d = db();
        constexpr int kMails = 6;
        for (int i = 0; i < kMails; ++i)
            queueDealerMail(d, {}, {}, QStringLiteral("PC"), QStringLiteral("Toplu %1").arg(i), QStringLiteral("Metin"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const ServerConfig config = m_server->config();
        const SmtpSettings smtp = settings();
        // Each pass opens its own connection on the thread it runs on and reports how many rows it
        // sent.
        const auto pass = [&config, &smtp, &now](const StopCheck &during) {
            QSqlDatabase own = openThreadDatabase(config);
            return deliverDueMail(own, smtp, now, during).sent;
        };
        int secondSent = -1;
        // On its first call during the first pass, this runs the whole second pass on another
        // thread and waits for it. It then returns false, so the first pass carries on.
        const StopCheck runSecondMeanwhile = [&] {
            if (secondSent < 0)
                secondSent = std::async(std::launch::async, pass, StopCheck()).get();
            return false;
        };
        const int firstSent = std::async(std::launch::async, pass, runSecondMeanwhile).get();
        QVERIFY(secondSent > 0);
        // Six distinct subjects and no unsent row show that each row went out exactly once across
        // the two passes.
        QCOMPARE(firstSent + secondSent, kMails);
        QStringList subjects;
        for (const SmtpSink::Mail &mail : m_sink.received())
            subjects << decodedSubject(mail.data);
        subjects.sort();
        QCOMPARE(subjects.size(), kMails);
        QCOMPARE(subjects.removeDuplicates(), 0);
        QCOMPARE(scalarCount(QStringLiteral("SELECT COUNT(*) FROM mail_outbox WHERE sent_at IS NULL")), 0);
    }

    // A server shutting down does not wait for an SMTP server that holds its answer back; the
    // abandoned mail stays due as it was.
    void shutdownAbandonsAHeldDelivery()
    {
        const qint64 id = sendThroughServer(QStringLiteral("Teslimat"), QStringLiteral("Acil"));
        std::atomic<bool> connected{false};
        // This server accepts a connection but never sends a greeting, so the delivery is left
        // waiting for up to 15 s.
        FaultServer silent([&connected](QTcpSocket &s) {
            connected = true;
            s.waitForReadyRead(15000);   // no greeting: until the client gives up
        });
        SmtpSettings smtp = settings();
        smtp.url = QStringLiteral("smtp://127.0.0.1:%1").arg(silent.port());
        auto delivery = std::make_unique<MailDelivery>(m_server->config(), smtp);
        QTRY_VERIFY(connected);
        // Destroying MailDelivery runs on another thread so the test can time it. It must finish
        // within 5 s, well before the silent server's 15 s.
        auto stopped = std::async(std::launch::async, [&delivery] { delivery.reset(); });
        QVERIFY(stopped.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
        const Row r = row(id);
        QVERIFY(!r.sent);
        // The abandoned try is not counted: attempts stays 0 and the row is still due.
        QCOMPARE(r.attempts, 0);
    }

    void unusableSettingsAreRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("usable");
        const QString to = QStringLiteral("bayi@example.com");
        const QString from = QStringLiteral("b2b@example.com");
        // Only smtp and smtps URLs are usable. Credentials in the URL, a dealer address carrying a
        // line break, or an empty sender are refused.
        QTest::newRow("smtp") << QStringLiteral("smtp://mail.example.com:587") << to << from << true;
        QTest::newRow("smtps") << QStringLiteral("smtps://mail.example.com") << to << from << true;
        QTest::newRow("other scheme") << QStringLiteral("http://mail.example.com") << to << from << false;
        QTest::newRow("password in the address") << QStringLiteral("smtp://u:p@mail.example.com") << to << from << false;
        QTest::newRow("dealer with a header") << QStringLiteral("smtp://mail.example.com") << to + QStringLiteral("\r\nBcc: x@y.z") << from << false;
        QTest::newRow("no sender") << QStringLiteral("smtp://mail.example.com") << to << QString() << false;
    }
    void unusableSettingsAreRefused()
    {
        QFETCH(QString, url);
        QFETCH(QString, dealer);
        QFETCH(QString, sender);
        QFETCH(bool, usable);
        SmtpSettings smtp;
        smtp.url = url;
        smtp.dealerAddress = dealer;
        smtp.sender = sender;
        smtp.password = QStringLiteral("GIZLI");
        // An empty result means the settings are usable. Any message that comes back must not
        // include the password.
        const QString problem = smtpSettingsProblem(smtp);
        QCOMPARE(problem.isEmpty(), usable);
        QVERIFY(!problem.contains(QStringLiteral("GIZLI")));
    }
};

QTEST_GUILESS_MAIN(MailDeliveryTest)
#include "tst_mail_delivery.moc"
