// Several servers, one address: two morvatek-server processes on one PostgreSQL database behind
// HAProxy (the shipped deploy/haproxy.cfg, pointed at loopback ports), as docs/deployment.md sets
// them up. Runs in the PostgreSQL pass (tst_deployment_pg) when haproxy is installed; the clients'
// own addresses behind the balancer are checked in both passes.
#include "database.h"
#include "demo_seed.h"
#include "server/connection.h"
#include "server/frame.h"
#include "server/remote_error.h"
#include "server/server_methods.h"
#include "server/wire_codec.h"
#include "support/test_database.h"

#include <QFile>
#include <QScopeGuard>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <sys/prctl.h>
#include <csignal>
#include <thread>

namespace {

// The processes this test starts end with it, even when it crashes.
void endWithParent(QProcess &process)
{
    // The modifier runs in the child before the program starts; PR_SET_PDEATHSIG has the kernel
    // send SIGKILL to the child when its parent dies, so no server or haproxy outlives a crashed
    // test run.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

quint16 freePort()
{
    // Listening on port 0 lets the system pick a free port; the probe closes on return, leaving
    // just the number for the caller to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The balancer connects to the servers from this address (its "source"), so that this test's
// direct connections to a server, from 127.0.0.1, are not taken for the balancer's.
const QString kBalancerSource = QStringLiteral("127.0.0.4");

// One server process; `kill()` ends it the hard way, as a crash or a pulled cable would.
class ServerProcess {
public:
    // The main port is passed as 0 and learned from the server's output; the HTTP port is picked
    // here beforehand because the balancer's health check has to be told it. Requests from
    // kBalancerSource are trusted as coming through a proxy, and seed adds demo data with 400
    // stock items.
    ServerProcess(const QString &database, const QString &folder, bool seed, const QStringList &extra = {})
        : m_httpPort(freePort())
    {
        QStringList args{QStringLiteral("--db"), database, QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--http-port"), QString::number(m_httpPort),
                         QStringLiteral("--trusted-proxy"), kBalancerSource};
        args << extra;
        if (seed)
            args << QStringLiteral("--demo") << QStringLiteral("--demo-stock") << QStringLiteral("400");
        m_process.setWorkingDirectory(folder);
        endWithParent(m_process);
        m_process.start(QStringLiteral(MORVATEK_SERVER_BIN), args);
        QByteArray seen;
        static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        // Output is gathered until the listening line shows up, since it may arrive split across
        // reads; each wait gives up after 60 s without output, and a server that never prints the
        // line ends the run with its error output.
        while (!m_port && m_process.waitForReadyRead(60000)) {
            seen += m_process.readAllStandardOutput();
            if (const auto m = listening.match(QString::fromUtf8(seen)); m.hasMatch())
                m_port = quint16(m.captured(1).toUInt());
        }
        if (!m_port)
            qFatal("server did not start: %s", m_process.readAllStandardError().constData());
    }
    // Killing in the destructor ends the server on every way out of a test.
    ~ServerProcess() { kill(); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    quint16 httpPort() const { return m_httpPort; }
    // Reads and drains what standard error has buffered, so each call returns only new output and
    // callers must add the pieces up.
    QByteArray log() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_httpPort;
};

// Plain TCP to loopback, with 5 s to connect and 10 s for each call.
ConnectionSettings settingsFor(quint16 port)
{
    ConnectionSettings s;
    s.HostName = QStringLiteral("127.0.0.1");
    s.Port = port;
    s.useTls = false;
    s.connectTimeoutMs = 5000;
    s.callTimeoutMs = 10000;
    return s;
}

// Demo login with no session token yet; opening a connection with it yields the identity that
// carries the session.
const wire::Identity kDemo{QString(demo::kComputerId), QString(demo::kUser), QString(demo::kPassword), {}};

// CARINO 1001 is the account whose basket the kill test fills.
std::unique_ptr<TSonucBilgisi> demoRecord()
{
    auto r = std::make_unique<TSonucBilgisi>();
    r->CARINO = 1001;
    r->Sirano = 1;
    r->ADI = QString(demo::kUser);
    return r;
}

} // namespace

class TestDeployment : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_balancer;
    QString m_stats;

    // The balancer's view of its servers: name -> (status, connections so far).
    std::map<QString, std::pair<QString, int>> servers()
    {
        QLocalSocket socket;
        socket.connectToServer(m_stats);
        // An unreachable stats socket gives an empty map, which keeps allUp false while haproxy is
        // still starting.
        if (!socket.waitForConnected(2000))
            return {};
        socket.write("show stat\n");
        socket.waitForBytesWritten(2000);
        QByteArray csv;
        // Reads until 2 s pass with no new data.
        while (socket.waitForReadyRead(2000))
            csv += socket.readAll();
        std::map<QString, std::pair<QString, int>> out;
        for (const QByteArray &line : csv.split('\n')) {
            const QList<QByteArray> f = line.split(',');
            // Field 0 is the proxy name, 1 the server name, 7 the count of connections so far and
            // 17 the status; rows whose server name does not start with app, such as the backend
            // summary row, are dropped.
            if (f.size() > 17 && f.at(0) == "morvatek_servers" && f.at(1).startsWith("app"))
                out[QString::fromLatin1(f.at(1))] = {QString::fromLatin1(f.at(17)), f.at(7).toInt()};
        }
        return out;
    }

    // The shipped configuration with its frontend and servers on this machine's free ports.
    void startBalancer(quint16 port, const QList<const ServerProcess *> &backends)
    {
        // The configuration is read from the source tree, so the test exercises the file as it
        // ships.
        QFile shipped(QStringLiteral(MORVATEK_SOURCE_DIR "/deploy/haproxy.cfg"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QString cfg = QString::fromUtf8(shipped.readAll());
        m_stats = m_dir.filePath(QStringLiteral("stats.sock"));
        // The edits, in order: drop the log-to-stdout lines, add a stats socket with mode 600
        // right after global, bind the frontend to loopback at the given port, shorten every check
        // interval to 300 ms so UP and DOWN show quickly, and remove every server app line,
        // whether commented or not.
        cfg.replace(QRegularExpression(QStringLiteral("\\n\\s*log stdout[^\\n]*")), QString());
        cfg.replace(QRegularExpression(QStringLiteral("^global\n"), QRegularExpression::MultilineOption),
                    QStringLiteral("global\n    stats socket %1 mode 600\n").arg(m_stats));
        cfg.replace(QRegularExpression(QStringLiteral("bind \\*:\\d+")), QStringLiteral("bind 127.0.0.1:%1").arg(port));
        cfg.replace(QRegularExpression(QStringLiteral("inter \\w+")), QStringLiteral("inter 300ms"));
        cfg.replace(QRegularExpression(QStringLiteral("\\n\\s*#?\\s*server app[^\\n]*")), QString());
        // One server line per backend, named app1, app2 and so on, so servers() finds them; health
        // checks go to the HTTP port, and connections leave from kBalancerSource.
        for (int i = 0; i < backends.size(); ++i)
            cfg += QStringLiteral("    server app%1 127.0.0.1:%2 check port %3 source %4\n")
                       .arg(i + 1).arg(backends[i]->port()).arg(backends[i]->httpPort()).arg(kBalancerSource);
        QFile file(m_dir.filePath(QStringLiteral("haproxy.cfg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cfg.toUtf8());
        file.close();
        m_balancer.setProcessChannelMode(QProcess::MergedChannels);
        endWithParent(m_balancer);
        // -db keeps haproxy in the foreground, so QProcess holds it and its merged output;
        // /usr/sbin is searched as well as PATH.
        m_balancer.start(QStandardPaths::findExecutable(QStringLiteral("haproxy"), {QStringLiteral("/usr/sbin")}),
                         {QStringLiteral("-db"), QStringLiteral("-f"), file.fileName()});
        QVERIFY(m_balancer.waitForStarted());
        // If the test has failed by the time this function returns, haproxy's output and the
        // edited configuration are printed.
        auto cleanup = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qWarning("haproxy: %s\n%s", m_balancer.readAll().constData(), qPrintable(cfg));
        });
        const auto allUp = [&] {
            const auto seen = servers();
            return int(seen.size()) == backends.size()
                   && std::all_of(seen.begin(), seen.end(), [](const auto &s) { return s.second.first == QLatin1String("UP"); });
        };
        // Waits up to 20 s for every backend to be listed and UP. A failed QVERIFY only leaves
        // this helper, so callers check currentTestFailed afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(allUp(), 20000);
    }

private slots:
    // Through the balancer each client is counted by its own address: two clients on other
    // loopback addresses each hold the one connection an address may, a second from either is
    // refused, and the server's log names the client, not the balancer.
    void clientsKeepTheirAddresses()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("haproxy"), {QStringLiteral("/usr/sbin")}).isEmpty())
            QSKIP("haproxy is not installed");
        TestStorage store(m_dir.filePath(QStringLiteral("addresses.sqlite")));
        // With --max-per-address 1, each client address may hold one connection.
        ServerProcess server(store.address(), m_dir.path(), false, {QStringLiteral("--max-per-address"), QStringLiteral("1")});
        const quint16 port = freePort();
        startBalancer(port, {&server});
        if (QTest::currentTestFailed())
            return;
        // Binds the socket to the given loopback address before connecting to the balancer, sends
        // a hello, and returns the server name from the reply or the error class of a RemoteError;
        // frames are read with a 64 KiB limit and 5 s timeouts.
        const auto greet = [&](const QString &from, QTcpSocket &s, const wire::Hello &hello = {}) -> QString {
            if (!s.bind(QHostAddress(from)))
                return QStringLiteral("cannot bind ") + from;
            s.connectToHost(QHostAddress::LocalHost, port);
            try {
                wire::writeFrame(s, wire::encodeHello(hello), 5000);
                return wire::decodeHello(wire::readFrame(s, 1 << 16, 5000)).server;
            } catch (const RemoteError &e) {
                return e.errorClass();
            }
        };
        QTcpSocket first, second, again;
        QCOMPARE(greet(QStringLiteral("127.0.0.2"), first), QStringLiteral("morvatek-server"));
        QCOMPARE(greet(QStringLiteral("127.0.0.3"), second), QStringLiteral("morvatek-server"));
        QCOMPARE(greet(QStringLiteral("127.0.0.2"), again), QStringLiteral("ServerBusy"));
        QTcpSocket stranger;
        wire::Hello foreign;
        foreign.protocol = QStringLiteral("başka");
        // A hello naming another protocol is refused as a ProtocolError.
        QCOMPARE(greet(QStringLiteral("127.0.0.5"), stranger, foreign), QStringLiteral("ProtocolError"));
        QByteArray log;
        // Because log() drains, pieces are added up until the client's address appears; the
        // balancer's source address must then be nowhere in the log.
        QTRY_VERIFY_WITH_TIMEOUT((log += server.log()).contains("connection 127.0.0.5:"), 5000);
        QVERIFY2(!log.contains(kBalancerSource.toLatin1()), log.constData());
    }

    // Runs after each test function, ending the balancer so the next test can start its own on the
    // same members.
    void cleanup()
    {
        m_balancer.kill();
        m_balancer.waitForFinished();
    }

    void twoServersBehindOneAddress()
    {
        if (!TestStorage::postgresRun())
            QSKIP("needs the PostgreSQL pass (tst_deployment_pg)");
        if (QStandardPaths::findExecutable(QStringLiteral("haproxy"), {QStringLiteral("/usr/sbin")}).isEmpty())
            QSKIP("haproxy is not installed");
        // In the PostgreSQL pass this SQLite file name goes unused; both servers get the same
        // store address, and only the first seeds it.
        TestStorage store(m_dir.filePath(QStringLiteral("unused.sqlite")));
        ServerProcess first(store.address(), m_dir.path(), true);
        ServerProcess second(store.address(), m_dir.path(), false);
        const quint16 port = freePort();
        startBalancer(port, {&first, &second});
        if (QTest::currentTestFailed())
            return;

        // One login through the balancer; its session then serves on either server.
        RemoteConnection login(settingsFor(port));
        login.setIdentity(kDemo);
        QVERIFY(login.open());
        const wire::Identity session = login.identity();
        QVERIFY(!session.token.isEmpty());
        for (const ServerProcess *direct : {&first, &second}) {
            // Connects straight to each server's own port, past the balancer, with the session
            // gained by the login.
            RemoteConnection c(settingsFor(direct->port()));
            c.setIdentity(session);
            QVERIFY(c.open());
            TServerMethods1Client proxy(c);
            QVERIFY(proxy.SepetVer(1001) != nullptr);   // the proxy owns the table
        }

        // Later connections through the balancer land on both.
        const auto before = servers();
        // Six fresh connections through the balancer, each checked with an echo call, between two
        // readings of the stats.
        for (int i = 0; i < 6; ++i) {
            RemoteConnection c(settingsFor(port));
            c.setIdentity(session);
            QVERIFY(c.open());
            QCOMPARE(TServerMethods1Client(c).EchoString(QStringLiteral("x")), QStringLiteral("x"));
        }
        auto after = servers();
        // Each server's connection count must have grown, so both took some of the six.
        QVERIFY(after[QStringLiteral("app1")].second > before.at(QStringLiteral("app1")).second);
        QVERIFY(after[QStringLiteral("app2")].second > before.at(QStringLiteral("app2")).second);

        // Clients keep adding items; one server dies under them. A call that fails is sent again,
        // as the program does, and lands on the other server.
        ServerConfig config;
        config.databasePath = store.address();
        QSqlDatabase db = openThreadDatabase(config);
        QList<qint32> stock;
        // Takes up to 400 stock ids, the number of items the first server's demo seeding creates.
        for (QSqlQuery q = runQuery(db, QStringLiteral("SELECT id FROM stock_items ORDER BY id LIMIT 400")); q.next();)
            stock << q.value(0).toInt();
        // The basket starts empty, so the rows read at the end come only from this run.
        runQuery(db, QStringLiteral("DELETE FROM basket_lines WHERE customer_id = 1001"));
        constexpr int kClients = 4;
        std::mutex lock;
        std::set<qint32> acknowledged;
        std::atomic<int> lost{0}, afterKill{0}, retried{0};
        std::atomic<bool> killed{false};
        std::vector<std::thread> clients;
        for (int t = 0; t < kClients; ++t) {
            clients.emplace_back([&, t] {
                // Thread t takes every fourth item from index t: with four threads, thread 1 adds
                // the items at 1, 5, 9 and so on, so each item belongs to exactly one thread.
                for (int i = t; i < stock.size(); i += kClients) {
                    bool done = false;
                    // Up to three attempts, each on a new connection through the balancer; any
                    // RemoteError, a failed open included, counts as one retry.
                    for (int attempt = 0; attempt < 3 && !done; ++attempt) {
                        try {
                            RemoteConnection c(settingsFor(port));
                            c.setIdentity(session);
                            if (!c.open())
                                throw RemoteError(QStringLiteral("open failed"));
                            TServerMethods1Client(c).SepetEkle(demoRecord(), 1001, stock.at(i), {}, {}, 1, 20, 0, 0, 1, 0);
                            done = true;
                        } catch (const RemoteError &) {
                            ++retried;
                        }
                    }
                    if (!done) {
                        ++lost;
                        continue;
                    }
                    // A positive count of acknowledgements after killed was set shows that clients
                    // kept working after the kill.
                    if (killed)
                        ++afterKill;
                    std::lock_guard g(lock);
                    acknowledged.insert(stock.at(i));
                }
            });
        }
        // The first server is killed once a quarter of the items, 100 of 400, are acknowledged, so
        // calls are in flight on both sides of the kill.
        QTRY_VERIFY_WITH_TIMEOUT(acknowledged.size() >= size_t(stock.size() / 4), 60000);
        first.kill();
        killed = true;
        for (std::thread &c : clients)
            c.join();
        // No item may fail all three of its attempts.
        QCOMPARE(lost.load(), 0);
        QVERIFY(afterKill > 0);
        qInfo("%d calls after the kill, %d sent again", afterKill.load(), retried.load());

        std::set<qint32> stored;
        for (QSqlQuery q = runQuery(db, QStringLiteral("SELECT stock_id FROM basket_lines WHERE customer_id = 1001"));
             q.next();)
            stored.insert(q.value(0).toInt());
        // The stored lines must match the acknowledged items exactly: nothing acknowledged is
        // missing and nothing unacknowledged was stored.
        QCOMPARE(stored, acknowledged);
        // Together with lost being 0, every item taken from the database was acknowledged.
        QCOMPARE(int(acknowledged.size()), int(stock.size()));
        // The balancer's health checks must mark app1 as down within 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(servers()[QStringLiteral("app1")].first.startsWith(QLatin1String("DOWN")), 10000);
        m_balancer.kill();
        m_balancer.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestDeployment)
#include "tst_deployment.moc"
