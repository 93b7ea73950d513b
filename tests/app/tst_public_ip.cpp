// DisIpAl: bounded retries against peers that fail in different ways, replies read correctly,
// and the reference server's HTTP side that answers it in the demo.
#include "app/app_config.h"
#include "app/public_ip.h"
#include "http_side.h"
#include "support/fault_server.h"

#include <QHttpServer>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Reads the request head, then answers with `reply` (nothing when empty) and closes.
FaultServer::Script answer(const QByteArray &reply)
{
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
        setPublicIpPauseForTest([this](int ms) { pauses << ms; });
        appConfig().publicIpAttempts = 3;
    }
    void cleanup() { setPublicIpPauseForTest({}); }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");   // empty: every attempt fails

        QTest::newRow("trimmed body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\n 203.0.113.7\r\n ")
                                      << QStringLiteral("203.0.113.7");
        QTest::newRow("body until close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n198.51.100.2\n")
                                          << QStringLiteral("198.51.100.2");
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "5\r\n203.0\r\n6;x=y\r\n.113.7\r\n0\r\n\r\n")
                                 << QStringLiteral("203.0.113.7");
        QTest::newRow("status 500") << QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 9\r\n\r\n"
                                                  "127.0.0.1")
                                    << QString();
        QTest::newRow("status 404") << QByteArray("HTTP/1.1 404 Not Found\r\n\r\n") << QString();
        QTest::newRow("closed without reply") << QByteArray() << QString();
        QTest::newRow("truncated body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n10.0.0.1")
                                        << QString();
        QTest::newRow("truncated head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << QString();
        QTest::newRow("not http") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << QString();
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        FaultServer peer(answer(reply));
        appConfig().publicIpUrl = QStringLiteral("http://127.0.0.1:%1/ip.php").arg(peer.port());
        QCOMPARE(lookUp(), expected);
        const int attempts = expected.isEmpty() ? 3 : 1;
        QCOMPARE(peer.connections(), attempts);
        QCOMPARE(pauses, QList<int>(attempts - 1, 1000));
    }

    // A peer that accepts and never answers: each attempt ends at the read timeout.
    void silentPeerGivesUp()
    {
        appConfig().publicIpAttempts = 2;
        FaultServer peer([](QTcpSocket &s) { s.waitForDisconnected(5000); });
        appConfig().publicIpUrl = QStringLiteral("http://127.0.0.1:%1/ip.php").arg(peer.port());
        QCOMPARE(lookUp(), QString());
        QCOMPARE(peer.connections(), 2);
        QCOMPARE(pauses, QList<int>{1000});
    }

    void refusedConnectionGivesUp()
    {
        quint16 closedPort = 0;
        {
            FaultServer gone(answer({}));
            closedPort = gone.port();
        }
        appConfig().publicIpUrl = QStringLiteral("http://127.0.0.1:%1/ip.php").arg(closedPort);
        QCOMPARE(lookUp(), QString());
        QCOMPARE(pauses, QList<int>(2, 1000));
    }

    void otherSchemeFails() { QVERIFY(!httpGet(QUrl(QStringLiteral("ftp://127.0.0.1/ip.php")), 100, 100)); }

    void httpSideAnswersCallerAndHealth()
    {
        quint16 port = 0;
        QString error;
        const std::unique_ptr<QHttpServer> side = startHttpSide(QHostAddress::Any, 0, &port, &error);
        QVERIFY2(side, qPrintable(error));
        appConfig().publicIpUrl = QStringLiteral("http://127.0.0.1:%1/ip.php").arg(port);
        QCOMPARE(lookUp(), QStringLiteral("127.0.0.1"));   // the dual-stack form ::ffff:127.0.0.1 unwrapped

        QFuture<std::optional<QByteArray>> health = QtConcurrent::run([port] {
            return httpGet(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(port)), 2000, 2000);
        });
        QTRY_VERIFY(health.isFinished());
        QCOMPARE(health.result().value_or("missing"), QByteArray("ok"));
    }
};

QTEST_GUILESS_MAIN(TestPublicIp)
#include "tst_public_ip.moc"
