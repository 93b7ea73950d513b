// DisIpAl: bounded retries against peers that fail in different ways, replies read correctly,
// and the reference server's HTTP side that answers it in the demo.
#include "app/app_config.h"
#include "app/public_ip.h"
#include "http_side.h"
#include "support/fault_server.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Reads the request head, then answers with `reply` (nothing when empty) and closes.
FaultServer::Script answer(const QByteArray &reply)
{
    // The script reads until the blank line that ends the request head, or until 2 s pass with
    // nothing new. A request that does not begin with this exact GET line gets nothing written
    // back, so a wrong method or path shows up as a failed lookup.
    return [reply](QTcpSocket &s) {
        QByteArray request;
        while (!request.contains("\r\n\r\n") && s.waitForReadyRead(2000))
            request += s.readAll();
        if (!request.startsWith("GET /ip.php HTTP/1.1\r\n"))
            return;
        s.write(reply);
    };
}

// Runs the lookup on a worker, as the login does, while this thread keeps its event loop.
QString lookUp()
{
    // Polling with qWait keeps this thread's event loop running while the worker blocks in
    // DisIpAl. The QHttpServer started in httpSideAnswersCallerAndHealth lives on this thread and
    // can only answer while that loop turns.
    QFuture<QString> f = QtConcurrent::run([] { return DisIpAl(); });
    while (!f.isFinished())
        QTest::qWait(10);
    return f.result();
}

} // namespace

class TestPublicIp : public QObject {
    Q_OBJECT

    QList<int> pauses;

private slots:
    void init()
    {
        pauses.clear();
        // Each pause the lookup asks for between attempts is recorded here. The retry schedule is
        // then checked by value.
        setPublicIpPauseForTest([this](int ms) { pauses << ms; });
        // Every test starts with three attempts; silentPeerGivesUp lowers this for itself.
        appConfig().publicIpAttempts = 3;
    }
    // Drops the recording hook, whose lambda captures this test object, before the object can go
    // away.
    void cleanup() { setPublicIpPauseForTest({}); }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");   // empty: every attempt fails

        QTest::newRow("trimmed body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\n 203.0.113.7\r\n ")
                                      << QStringLiteral("203.0.113.7");
        // HTTP/1.0 with no length header: the body runs until the peer closes.
        QTest::newRow("body until close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n198.51.100.2\n")
                                          << QStringLiteral("198.51.100.2");
        // Chunks of 5 and 6 bytes, the second carrying an extension after ';', join to "203.0" +
        // ".113.7". The 0-size chunk ends the body.
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "5\r\n203.0\r\n6;x=y\r\n.113.7\r\n0\r\n\r\n")
                                 << QStringLiteral("203.0.113.7");
        // A non-success status fails even though the body holds a valid address.
        QTest::newRow("status 500") << QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 9\r\n\r\n"
                                                  "127.0.0.1")
                                    << QString();
        QTest::newRow("status 404") << QByteArray("HTTP/1.1 404 Not Found\r\n\r\n") << QString();
        QTest::newRow("closed without reply") << QByteArray() << QString();
        QTest::newRow("truncated body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n10.0.0.1")
                                        << QString();
        QTest::newRow("truncated head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << QString();
        QTest::newRow("not http") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << QString();
        // Content-Length 11 is exactly the length of "2001:db8::7"; IPv6 answers are accepted as
        // they stand.
        QTest::newRow("IPv6") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n2001:db8::7") << QStringLiteral("2001:db8::7");
        // Only an address is taken as what the page says.
        QTest::newRow("a page, not an address") << QByteArray("HTTP/1.1 200 OK\r\n\r\n<html>203.0.113.7</html>") << QString();
        QTest::newRow("a host name") << QByteArray("HTTP/1.1 200 OK\r\n\r\nlocalhost") << QString();
        QTest::newRow("address and port") << QByteArray("HTTP/1.1 200 OK\r\n\r\n203.0.113.7:80") << QString();
        // The two-part form 127.1, which some address parsers widen to a full address, must be
        // refused here.
        QTest::newRow("short form") << QByteArray("HTTP/1.1 200 OK\r\n\r\n127.1") << QString();
        QTest::newRow("octet too large") << QByteArray("HTTP/1.1 200 OK\r\n\r\n203.0.113.700") << QString();
        QTest::newRow("scoped IPv6") << QByteArray("HTTP/1.1 200 OK\r\n\r\nfe80::1%eth0") << QString();
        // A body beyond the size bound is cut off, even when it starts with an address.
        QTest::newRow("huge body") << QByteArray("HTTP/1.1 200 OK\r\n\r\n203.0.113.7" + QByteArray(64 * 1024, ' '))
                                   << QString();
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        FaultServer peer(answer(reply));
        appConfig().publicIpUrl = QStringLiteral("http://127.0.0.1:%1/ip.php").arg(peer.port());
        QCOMPARE(lookUp(), expected);
        // A good reply stops after one connection with no pause. A failing one uses all three
        // attempts, with a 1000 ms pause between each pair, so pauses must equal {1000, 1000}.
        const int attempts = expected.isEmpty() ? 3 : 1;
        QCOMPARE(peer.connections(), attempts);
        QCOMPARE(pauses, QList<int>(attempts - 1, 1000));
    }

    // A peer that accepts and never answers: each attempt ends at the read timeout.
    void silentPeerGivesUp()
    {
        appConfig().publicIpAttempts = 2;
        // Holds the connection open without reading or writing, until the client drops it or 5 s
        // pass. Each attempt therefore has to end at the client's own timeout.
        FaultServer peer([](QTcpSocket &s) { s.waitForDisconnected(5000); });
        appConfig().publicIpUrl = QStringLiteral("http://127.0.0.1:%1/ip.php").arg(peer.port());
        QCOMPARE(lookUp(), QString());
        QCOMPARE(peer.connections(), 2);
        // Two attempts leave exactly one pause between them.
        QCOMPARE(pauses, QList<int>{1000});
    }

    void refusedConnectionGivesUp()
    {
        // The server is destroyed at the end of the inner block. Its port then has no listener,
        // and every connect is refused.
        quint16 closedPort = 0;
        {
            FaultServer gone(answer({}));
            closedPort = gone.port();
        }
        appConfig().publicIpUrl = QStringLiteral("http://127.0.0.1:%1/ip.php").arg(closedPort);
        QCOMPARE(lookUp(), QString());
        // No server is left to count connections, so the three attempts show only as two pauses.
        QCOMPARE(pauses, QList<int>(2, 1000));
    }

    // A peer that sends a byte now and then never falls silent long enough for the silence bound;
    // the bound on the whole reply still ends the attempt.
    void tricklingPeerIsCut()
    {
        // Writes one byte at a time and waits up to 200 ms for the client to hang up after each;
        // the script stops as soon as it does.
        FaultServer peer([](QTcpSocket &s) {
            const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n203.0.113.7";
            for (char c : reply) {
                s.write(&c, 1);
                if (!s.waitForBytesWritten(1000) || s.waitForDisconnected(200))
                    return;
            }
        });
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/ip.php").arg(peer.port()));
        QElapsedTimer t;
        t.start();
        QFuture<std::optional<QByteArray>> f =
            QtConcurrent::run([url] { return httpGet(url, HttpLimits{2000, 1000, 1000, 1024}); });
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 10000);
        QVERIFY(!f.result());
        // 4 s is far below the ~10 s a complete trickle needs. Passing shows that the bound on the
        // whole reply ended the attempt, not the silence bound.
        QVERIFY2(t.elapsed() < 4000, "the trickle held the attempt past its bound");
    }

    // The configured server host is resolved and compared with the reported public IP.
    void serverHostAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same literal") << QStringLiteral("203.0.113.7") << QStringLiteral("203.0.113.7") << true;
        QTest::newRow("other literal") << QStringLiteral("203.0.113.8") << QStringLiteral("203.0.113.7") << false;
        // The IPv4-mapped IPv6 form of the reported address counts as the same address.
        QTest::newRow("mapped IPv4") << QStringLiteral("::ffff:203.0.113.7") << QStringLiteral("203.0.113.7") << true;
        QTest::newRow("name resolving to it") << QStringLiteral("localhost") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("name resolving elsewhere") << QStringLiteral("localhost") << QStringLiteral("203.0.113.7") << false;
        // The .invalid top-level domain is reserved never to resolve, so the lookup fails without
        // depending on a network.
        QTest::newRow("name that does not resolve") << QStringLiteral("yok.invalid") << QStringLiteral("127.0.0.1") << false;
        QTest::newRow("no public IP") << QStringLiteral("localhost") << QString() << false;
        // Equal text is not enough; the reported IP must itself be an address.
        QTest::newRow("same text, not an address") << QStringLiteral("localhost") << QStringLiteral("localhost") << false;
    }
    void serverHostAddresses()
    {
        QFETCH(QString, host);
        QFETCH(QString, ip);
        QFETCH(bool, matches);
        // On a worker, as the login runs it.
        QFuture<bool> f = QtConcurrent::run([host, ip] { return hostHasAddress(host, ip, 5000); });
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 10000);
        QCOMPARE(f.result(), matches);
    }

    // Only the http scheme is fetched; an ftp URL must fail at once, with no server behind it.
    void otherSchemeFails() { QVERIFY(!httpGet(QUrl(QStringLiteral("ftp://127.0.0.1/ip.php")), HttpLimits{100, 100, 100, 1024})); }

    void httpSideAnswersCallerAndHealth()
    {
        quint16 port = 0;
        QString error;
        // Port 0 lets the system pick a free port, which is written back through &port.
        const std::unique_ptr<QHttpServer> side = startHttpSide(QHostAddress::Any, 0, &port, &error);
        QVERIFY2(side, qPrintable(error));
        appConfig().publicIpUrl = QStringLiteral("http://127.0.0.1:%1/ip.php").arg(port);
        QCOMPARE(lookUp(), QStringLiteral("127.0.0.1"));   // the dual-stack form ::ffff:127.0.0.1 unwrapped

        QFuture<std::optional<QByteArray>> health = QtConcurrent::run([port] {
            return httpGet(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(port)));
        });
        QTRY_VERIFY(health.isFinished());
        // value_or turns a failed fetch into "missing", so a failure shows in the comparison
        // message instead of throwing.
        QCOMPARE(health.result().value_or("missing"), QByteArray("ok"));
    }
};

QTEST_GUILESS_MAIN(TestPublicIp)
#include "tst_public_ip.moc"
