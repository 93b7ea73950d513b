// The server against slow, silent, greedy and hostile peers: deadlines, connection limits, the
// pre-login rate limit, and that a peer which sends nothing never keeps a worker from others.
#include "connection_worker.h"
#include "database.h"
#include "methods_core.h"
#include "server/server_methods.h"
#include "server/frame.h"
#include "support/test_server.h"

#include <QNetworkInterface>
#include <QSemaphore>
#include <QTcpSocket>
#include <QtEndian>
#include <atomic>
#include <functional>
#include <thread>

namespace {

MethodRegistry echoRegistry()
{
    MethodRegistry r;
    registerCoreMethods(r);
    r.add([](CallContext &, rpc::MailGonserCari &args) { args.result = 1; });
    return r;
}

std::unique_ptr<QTcpSocket> rawPeer(const TestServer &server)
{
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, server.settings().Port);
    if (!s->waitForConnected(2000))
        qFatal("raw peer did not connect");
    return s;
}

// True when the server closes the peer within `ms`.
bool closedWithin(QTcpSocket &s, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (s.state() == QAbstractSocket::UnconnectedState)
            return true;
        s.waitForReadyRead(50);
        s.readAll();
    }
    return s.state() == QAbstractSocket::UnconnectedState;
}

QString echoThrough(const TestServer &server)
{
    RemoteConnection c(server.settings());
    QString why;
    if (!c.open(&why))
        return why;
    try {
        return TServerMethods1Client(c).EchoString(QStringLiteral("tamam"));
    } catch (const RemoteError &e) {
        return e.message();
    }
}

} // namespace

class Peers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One worker and many peers that send nothing or a frame's first bytes: a normal client is
    // still served (the hello deadline is far longer than its connect timeout).
    void silentPeersHoldNoWorker()
    {
        TestServer server(echoRegistry(), {}, false, [](ServerConfig &c) {
            c.workerThreads = 1;
            c.helloTimeoutMs = 30000;
        });
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 20; ++i) {
            idle.push_back(rawPeer(server));
            if (i % 2)
                idle.back()->write(QByteArray("\x00\x00\x01", 3));   // a header that never ends
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(echoThrough(server), QStringLiteral("tamam"));
    }

    // A client sends its hello and first request in one write. An accepted hello is answered and
    // the request behind it run; a refused one is answered with the refusal, the connection closes
    // and the request is never run.
    void requestBehindTheHello_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("answer");   // the second frame's echo; empty: none
        QTest::newRow("accepted") << QString::fromLatin1(wire::kProtocolName) << QStringLiteral("tamam");
        QTest::newRow("refused") << QStringLiteral("başka") << QString();
    }
    void requestBehindTheHello()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, answer);
        auto run = std::make_shared<std::atomic<int>>(0);
        MethodRegistry r;
        r.add([run](CallContext &, rpc::EchoString &args) {
            ++*run;
            args.result = args.Value;
        });
        TestServer server(std::move(r));
        wire::Hello hello;
        hello.protocol = protocol;
        const wire::MethodSpec &echo = *wire::findMethod(QStringLiteral("EchoString"));
        wire::Values inputs;
        inputs.emplace_back(QStringLiteral("tamam"));
        auto peer = rawPeer(server);
        wire::writeFrames(*peer, wire::encodeHello(hello), wire::encodeRequest(echo, inputs), 2000);
        const QByteArray first = wire::readFrame(*peer, 1 << 16, 2000);
        if (answer.isEmpty()) {
            try {
                wire::decodeHello(first);
                QFAIL("the hello should be refused");
            } catch (const RemoteError &e) {
                QCOMPARE(e.message(), QStringLiteral("Desteklenmeyen protokol."));
            }
            QVERIFY(closedWithin(*peer, 2000));
            QCOMPARE(run->load(), 0);
            return;
        }
        QCOMPARE(wire::decodeHello(first).protocol, protocol);
        wire::Values reply = wire::decodeReply(echo, wire::readFrame(*peer, 1 << 16, 2000));
        QCOMPARE(std::get<QString>(reply.back()), answer);
        QCOMPARE(run->load(), 1);
    }

    // A connectivity check is answered by the I/O thread itself: with the only worker held by a
    // slow call, an anonymous hello and an immediate method still get through, a method that is not
    // immediate waits, and a hello that names a user goes to the (busy) worker for its login.
    void immediateMethodsNeedNoWorker()
    {
        auto release = std::make_shared<QSemaphore>();
        auto started = std::make_shared<QSemaphore>();
        MethodRegistry r;
        r.addImmediate([](CallContext &, rpc::EchoString &args) { args.result = args.Value; });
        r.add([release, started](CallContext &, rpc::ReverseString &args) {
            started->release();
            release->acquire();
            args.result = args.Value;
        });
        TestServer server(std::move(r), {}, false, [](ServerConfig &c) { c.workerThreads = 1; });
        std::thread slow([&] {
            RemoteConnection c(server.settings());
            if (c.openForCall())
                TServerMethods1Client(c).ReverseString(QStringLiteral("yavaş"));
        });
        QVERIFY(started->tryAcquire(1, 5000));
        QCOMPARE(echoThrough(server), QStringLiteral("tamam"));

        ConnectionSettings quick = server.settings();
        quick.callTimeoutMs = 300;
        quick.connectTimeoutMs = 300;
        const auto answered = [&](const wire::Identity &identity, const auto &call) {
            RemoteConnection c(quick);
            c.setIdentity(identity);
            try {
                return c.openForCall() && (call(TServerMethods1Client(c)), true);
            } catch (const RemoteError &) {
                return false;
            }
        };
        QVERIFY(!answered({}, [](TServerMethods1Client &&p) { p.ReverseString(QStringLiteral("a")); }));
        QVERIFY(!answered({QStringLiteral("PC1"), QStringLiteral("ali"), QStringLiteral("parola"), {}},
                          [](TServerMethods1Client &&p) { p.EchoString(QStringLiteral("a")); }));
        release->release(4);
        slow.join();
    }

    // Immediate answers come back while their frame is still being read. A long run of them queued
    // behind a worker's call (the socket's buffer full meanwhile) is answered after that call, whole
    // and in order, and the connection goes on.
    void immediateAnswersInARow()
    {
        auto release = std::make_shared<QSemaphore>();
        MethodRegistry r;
        r.addImmediate([](CallContext &, rpc::EchoString &args) { args.result = args.Value; });
        r.add([release](CallContext &, rpc::ReverseString &args) {
            release->acquire();
            args.result = args.Value;
        });
        TestServer server(std::move(r));
        const wire::MethodSpec &echo = *wire::findMethod(QStringLiteral("EchoString"));
        const wire::MethodSpec &slow = *wire::findMethod(QStringLiteral("ReverseString"));
        const auto framed = [](const QByteArray &payload) -> QByteArray {
            const quint32 length = qToBigEndian(quint32(payload.size()));
            return QByteArray(reinterpret_cast<const char *>(&length), sizeof length) + payload;
        };
        const auto frame = [&](const wire::MethodSpec &method, const QString &value) -> QByteArray {
            wire::Values inputs;
            inputs.emplace_back(value);
            return framed(wire::encodeRequest(method, inputs));
        };
        QByteArray burst = framed(wire::encodeHello(wire::Hello{}));
        burst += frame(slow, QStringLiteral("önce"));
        constexpr int kCalls = 30000;
        for (int i = 0; i < kCalls; ++i)
            burst += frame(echo, QString::number(i));
        auto peer = rawPeer(server);
        peer->write(burst);
        while (peer->bytesToWrite() > 0 && peer->waitForBytesWritten(1000)) {
        }
        QTest::qWait(300);   // the server's buffer fills behind the call
        release->release();
        wire::decodeHello(wire::readFrame(*peer, 1 << 16, 5000));
        QCOMPARE(std::get<QString>(wire::decodeReply(slow, wire::readFrame(*peer, 1 << 16, 5000)).back()), QStringLiteral("önce"));
        for (int i = 0; i < kCalls; ++i) {
            const wire::Values reply = wire::decodeReply(echo, wire::readFrame(*peer, 1 << 16, 5000));
            QCOMPARE(std::get<QString>(reply.back()), QString::number(i));
        }
        QCOMPARE(echoThrough(server), QStringLiteral("tamam"));
    }

    // A handler answered on the I/O thread has no database: trying it is an error, never a wait.
    void immediateHandlersHaveNoDatabase()
    {
        MethodRegistry r;
        r.addImmediate([](CallContext &ctx, rpc::EchoString &args) {
            args.result = runQuery(ctx.db, QStringLiteral("SELECT 1")).next() ? QStringLiteral("veritabanı") : QString();
        });
        TestServer server(std::move(r));
        RemoteConnection c(server.settings());
        QVERIFY(c.openForCall());
        try {
            TServerMethods1Client(c).EchoString(QStringLiteral("x"));
            QFAIL("the database should not be reachable");
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), QStringLiteral("DatabaseError"));
        }
    }

    // Every stage has its deadline, whatever trickles in meanwhile.
    void deadlines_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("silent before the hello") << QStringLiteral("hello");
        QTest::newRow("a hello one byte at a time") << QStringLiteral("drip");
        QTest::newRow("a request one byte at a time") << QStringLiteral("request");
        QTest::newRow("idle after a call") << QStringLiteral("idle");
    }
    void deadlines()
    {
        QFETCH(QString, stage);
        TestServer server(echoRegistry(), {}, false, [](ServerConfig &c) {
            c.helloTimeoutMs = 400;
            c.frameTimeoutMs = 400;
            c.ioTimeoutMs = 400;
        });
        if (stage == QLatin1String("idle")) {
            RemoteConnection c(server.settings());
            QVERIFY(c.open());
            QCOMPARE(TServerMethods1Client(c).EchoString(QStringLiteral("a")), QStringLiteral("a"));
            QTest::qWait(1200);
            QVERIFY_THROWS_EXCEPTION(RemoteError, TServerMethods1Client(c).EchoString(QStringLiteral("b")));
            return;
        }
        auto peer = rawPeer(server);
        if (stage == QLatin1String("request")) {
            QByteArray hello = wire::encodeHello(wire::Hello{});
            QByteArray header(4, Qt::Uninitialized);
            qToBigEndian<quint32>(quint32(hello.size()), header.data());
            peer->write(header + hello);
            QVERIFY(peer->waitForReadyRead(2000));
            peer->readAll();
        }
        // Dripping keeps the line busy but never completes the frame (of 4096 bytes); the deadline
        // still falls.
        const QByteArray drip = QByteArray("\x00\x00\x10\x00", 4) + QByteArray(100, 'a');
        QElapsedTimer t;
        t.start();
        bool closed = false;
        for (int i = 0; !closed && t.elapsed() < 3000; ++i) {
            if (stage != QLatin1String("hello"))
                peer->write(drip.mid(i, 1));
            closed = closedWithin(*peer, 100);
        }
        QVERIFY2(closed, "the server kept the peer past its deadline");
        QVERIFY(t.elapsed() >= 300);
    }

    // Over a limit the server answers "sunucu meşgul" at once instead of leaving the peer hanging;
    // a freed place is taken again.
    void connectionLimits_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("perAddress");
        QTest::newRow("per address") << 100 << 3;
        QTest::newRow("in total") << 3 << 100;
    }
    void connectionLimits()
    {
        QFETCH(int, total);
        QFETCH(int, perAddress);
        TestServer server(echoRegistry(), {}, false, [&](ServerConfig &c) {
            c.maxConnections = total;
            c.maxConnectionsPerAddress = perAddress;
        });
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 3; ++i)
            held.push_back(rawPeer(server));
        QTest::qWait(100);   // the server has counted them
        const QString busy = echoThrough(server);
        QVERIFY2(busy.contains(QStringLiteral("sunucu meşgul")), qPrintable(busy));
        held.pop_back();
        QTest::qWait(200);   // the server has seen it go
        QCOMPARE(echoThrough(server), QStringLiteral("tamam"));
    }

    // The calls a stranger can make that cost the dealer something are limited per address.
    void preLoginRateLimit()
    {
        TestServer server(echoRegistry(), {}, false, [](ServerConfig &c) { c.preLoginCallsPerMinute = 3; });
        RemoteConnection c(server.settings());
        QVERIFY(c.open());
        TServerMethods1Client proxy(c);
        const QString t;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(proxy.MailGonserCari(t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t), 1);
        try {
            proxy.MailGonserCari(t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t);
            QFAIL("the fourth request should be refused");
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), QStringLiteral("RateLimited"));
        }
        QCOMPARE(proxy.EchoString(QStringLiteral("x")), QStringLiteral("x"));   // others go on
        QVERIFY(isRateLimited(*wire::findMethod(QStringLiteral("BuyukGetir"))));
        QVERIFY(isRateLimited(*wire::findMethod(QStringLiteral("MailGonserCariNormal"))));
        QVERIFY(!isRateLimited(*wire::findMethod(QStringLiteral("EchoString"))));
    }

    // A frame announced larger than allowed is answered and closed before any of it is read.
    void oversizeFrameRefused()
    {
        TestServer server(echoRegistry(), {}, false, [](ServerConfig &c) { c.maxRequestBytes = 1024; });
        RemoteConnection c(server.settings());
        QVERIFY(c.open());
        try {
            TServerMethods1Client(c).EchoString(QString(2000, QLatin1Char('a')));
            QFAIL("an oversize request should be refused");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("boyutu aşıyor")), qPrintable(e.message()));
        }
        QCOMPARE(echoThrough(server), QStringLiteral("tamam"));
    }

    // Large requests take turns for the few slots they may use at once; every one is answered.
    void largeRequestsTakeTurns()
    {
        TestServer server(echoRegistry(), {}, false, [](ServerConfig &c) { c.workerThreads = 4; });
        const QString big(1536 * 1024, QLatin1Char('x'));
        std::atomic<int> answered{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < 5; ++i) {
            clients.emplace_back([&] {
                RemoteConnection c(server.settings());
                try {
                    if (c.open() && TServerMethods1Client(c).EchoString(big) == big)
                        ++answered;
                } catch (const RemoteError &) {
                }
            });
        }
        for (std::thread &t : clients)
            t.join();
        QCOMPARE(answered.load(), 5);
        QCOMPARE(echoThrough(server), QStringLiteral("tamam"));
    }

    // Without TLS the server serves only this machine, unless told otherwise.
    void plainFromAnotherHost_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("refused") << false;
        QTest::newRow("allowed by the setting") << true;
    }
    void plainFromAnotherHost()
    {
        QFETCH(bool, allowed);
        QHostAddress own;
        for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                own = a;
        }
        if (own.isNull())
            QSKIP("this machine has no address but loopback");
        TestServer server(echoRegistry(), {}, false, [&](ServerConfig &c) {
            c.listenAddress = QHostAddress::AnyIPv4;
            c.allowPlainRemote = allowed;
        });
        QTcpSocket s;
        s.connectToHost(own, server.settings().Port);
        QVERIFY(s.waitForConnected(2000));
        wire::writeFrame(s, wire::encodeHello(wire::Hello{}), 2000);
        try {
            wire::decodeHello(wire::readFrame(s, 1 << 16, 2000));
            QVERIFY(allowed);
        } catch (const RemoteError &e) {
            QVERIFY2(!allowed && e.errorClass() == QLatin1String("TlsRequired"), qPrintable(e.message()));
        }
    }

    // The client never sends a password in clear to another machine.
    void plainOnlyToThisMachine()
    {
        ConnectionSettings s;
        s.HostName = QStringLiteral("192.0.2.7");
        s.useTls = false;
        RemoteConnection c(s);
        QString why;
        QVERIFY(!c.open(&why));
        QVERIFY2(why.contains(QStringLiteral("TLS")), qPrintable(why));
        QVERIFY(ConnectionSettings{}.useTls);
    }
};

QTEST_GUILESS_MAIN(Peers)
#include "tst_peers.moc"
