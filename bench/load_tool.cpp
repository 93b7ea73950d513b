// morvatek_load: drives the reference server, run as its own process so that its memory can be
// read, with concurrent clients and with slow and hostile peers. Every figure is printed beside a
// baseline measured in the same run.
//   morvatek_load [--server PATH] [--clients 50] [--seconds 5] [--silent 200] [--drip 64]
//                 [--postgres postgresql://USER@HOST:PORT/DB]   (only the calls on each storage, with it)
#include "load_peers.h"
#include "server/frame.h"
#include "server/remote_error.h"
#include "server/wire_codec.h"
#include "server/server_methods.h"
#include "table/table_codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Shared stdout stream for every report; each line ends with Qt::endl, which also flushes it.
QTextStream out(stdout);

// Defaults for the command-line options; main overwrites them from flag and value pairs.
struct Options {
    QString server = QStringLiteral(MORVATEK_SERVER_BINARY);
    int clients = 50;
    int seconds = 5;
    int silent = 200;
    int drip = 64;
    QString postgres;   // an empty database: the calls on SQLite, on PostgreSQL and on two servers behind HAProxy
};

// One morvatek-server with a fresh demo database.
class ServerProcess {
public:
    // Starts the server on a 500-item demo catalogue with port 0, so the OS picks the port, and
    // appends `extra` after the fixed arguments. Without `database`, the SQLite file lives in this
    // object's temporary directory.
    ServerProcess(const Options &o, QStringList extra, const QString &database = {})
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setWorkingDirectory(m_dir.path());
        m_process.start(o.server, QStringList{QStringLiteral("--demo"), QStringLiteral("--demo-stock"), QStringLiteral("500"),
                                              QStringLiteral("--db"),
                                              database.isEmpty() ? m_dir.filePath(QStringLiteral("load.sqlite")) : database,
                                              QStringLiteral("--port"), QStringLiteral("0")}
                                      + extra);
        QByteArray seen;
        // Each wait allows 30 s for more output. The loop ends at the first complete "listening
        // on" line, or when output stops, leaving m_port 0.
        while (m_process.waitForReadyRead(30000)) {
            seen += m_process.readAllStandardOutput();
            const qsizetype at = seen.indexOf("listening on ");
            const qsizetype eol = at < 0 ? -1 : seen.indexOf('\n', at);
            if (eol > 0) {
                const QByteArray line = seen.mid(at, eol - at);
                m_port = quint16(line.mid(line.lastIndexOf(':') + 1).split(' ').first().toUInt());
                break;
            }
        }
        // A server that never printed the line aborts the whole run, showing its stderr.
        if (!m_port)
            qFatal("morvatek-server did not start: %s", m_process.readAllStandardError().constData());
    }
    ~ServerProcess()
    {
        // On Unix terminate sends SIGTERM; the server gets up to 5 s to exit before the process
        // object goes.
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

private:
    // Declared before m_process, so the directory already exists when the constructor makes it the
    // working directory, and it is destroyed after the process.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// A loopback client's settings. With TLS, the certificate is checked against the name localhost,
// since the host is given as an IP.
ConnectionSettings settingsFor(quint16 port, bool tls)
{
    ConnectionSettings s;
    s.HostName = QStringLiteral("127.0.0.1");
    s.Port = port;
    s.useTls = tls;
    s.connectTimeoutMs = 10000;
    s.callTimeoutMs = 30000;
    if (tls)
        s.peerName = QStringLiteral("localhost");
    return s;
}

// One timed run: successful operations per second of wall time, latency percentiles over successes
// only, and failures counted apart.
struct Figures {
    double perSecond = 0;
    double p50 = 0, p99 = 0;   // ms
    int failures = 0;
};

// Sorts v in place and takes index floor(q·n), clamped to the last; e.g. 200 samples give index
// 100 for q 0.50 and 198 for q 0.99. Empty input gives 0.
double percentile(std::vector<double> &v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// `clients` threads, each repeating `once` (one whole operation, throwing RemoteError when it
// fails) for `seconds`.
template <typename Once>
Figures repeat(int clients, int seconds, Once once)
{
    std::mutex lock;
    std::vector<double> latencies;
    std::atomic<int> failures{0};
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    // Each thread keeps its own samples and merges them under the mutex only once at the end, so
    // locking never falls inside a timed operation.
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&, t] {
            std::vector<double> mine;
            // n starts at the thread's index and counts up, so with mix's n % 4 the threads begin
            // on different calls.
            unsigned n = unsigned(t);
            // An operation begun just before the deadline still finishes and counts; the rate
            // divides by the wall time read after all joins, overrun included.
            while (wall.elapsed() < seconds * 1000) {
                QElapsedTimer one;
                one.start();
                try {
                    once(n++);
                    mine.push_back(double(one.nsecsElapsed()) / 1e6);
                } catch (const RemoteError &) {
                    ++failures;
                }
            }
            std::lock_guard g(lock);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread &t : threads)
        t.join();
    Figures f;
    // Successes × 1000 / elapsed ms; e.g. 40,000 calls in 5,000 ms give 8,000/s.
    f.perSecond = double(latencies.size()) * 1000.0 / double(wall.elapsed());
    f.p50 = percentile(latencies, 0.50);
    f.p99 = percentile(latencies, 0.99);
    f.failures = failures;
    return f;
}

// connect + hello + one call + close through the client's own connection.
template <typename Call>
Figures drive(const ConnectionSettings &settings, int clients, int seconds, const wire::Identity &identity, Call call)
{
    // A new connection per operation, so each sample spans connect, hello, the call and the
    // connection's destruction.
    return repeat(clients, seconds, [&](unsigned n) {
        RemoteConnection c(settings);
        c.setIdentity(identity);
        if (!c.openForCall())
            throw RemoteError(QStringLiteral("open failed"));
        TServerMethods1Client proxy(c);
        call(proxy, n);
    });
}

QTcpSocket &connected(QTcpSocket &s, quint16 port)
{
    // LowDelay turns off Nagle so small frames leave at once. A failed 10 s connect throws
    // RemoteError, which repeat counts as a failure.
    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(10000))
        throw RemoteError(QStringLiteral("connect failed"));
    return s;
}

// The same EchoString by a client that waits for the hello's answer before it sends the request:
// two round trips, as the client did before and older clients still do.
Figures driveWaitingForHello(quint16 port, int clients, int seconds)
{
    // The hello and the request are encoded once before the run, so only the socket and framing
    // work is timed.
    const wire::MethodSpec &echo = *wire::findMethod(QStringLiteral("EchoString"));
    wire::Values inputs;
    inputs.emplace_back(QStringLiteral("Merhaba"));
    const QByteArray hello = wire::encodeHello(wire::Hello{});
    const QByteArray request = wire::encodeRequest(echo, inputs);
    return repeat(clients, seconds, [&](unsigned) {
        QTcpSocket s;
        connected(s, port);
        wire::writeFrame(s, hello, 10000);
        // The request is written only after the hello's answer has been read and decoded; that
        // second round trip is what this run measures.
        wire::decodeHello(wire::readFrame(s, 1 << 16, 10000));
        wire::writeFrame(s, request, 30000);
        wire::decodeReply(echo, wire::readFrame(s, 1 << 16, 30000));
    });
}

// Baseline: one HTTP/1.1 GET with "Connection: close" per connection, to the same server process.
Figures driveHttpClose(quint16 port, int clients, int seconds)
{
    const QByteArray request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                               + "\r\nConnection: close\r\n\r\n";
    return repeat(clients, seconds, [&](unsigned) {
        QTcpSocket s;
        connected(s, port).write(request);
        QByteArray response;
        // Reads until the headers are complete and the body ends in "ok". A response ending
        // otherwise keeps reading until the 30 s wait throws.
        while (!(response.contains("\r\n\r\n") && response.endsWith("ok"))) {
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(30000))
                throw RemoteError(QStringLiteral("no HTTP response"));
            response += s.readAll();
        }
        if (!response.startsWith("HTTP/1.1 200"))
            throw RemoteError(QStringLiteral("bad HTTP response"));
    });
}

quint16 freePort()
{
    // Binds port 0 so the OS picks an unused loopback port; the probe closes on return, leaving
    // the port for the server's --http-port or HAProxy's bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void echo(TServerMethods1Client &proxy, unsigned)
{
    proxy.EchoString(QStringLiteral("Merhaba"));
}

// What a logged-in customer does most: its basket, the new items, the carriers, and a plain call.
void mix(TServerMethods1Client &proxy, unsigned n)
{
    // n % 4 cycles each thread through the four calls in turn, so each gets about a quarter of the
    // operations.
    switch (n % 4) {
    case 0: proxy.SepetVer(1001); break;
    case 1: proxy.YenilerVer(1001); break;
    case 2: proxy.KargolarVer(0); break;
    default: proxy.EchoString(QStringLiteral("Merhaba")); break;
    }
}

void print(const char *what, const Figures &f)
{
    // The negative width pads the name on the right to 34 characters so the columns line up; the
    // failure note appears only when some operation failed.
    out << QStringLiteral("  %1 %2/s  p50 %3 ms  p99 %4 ms%5")
               .arg(QLatin1String(what), -34)
               .arg(f.perSecond, 8, 'f', 0)
               .arg(f.p50, 6, 'f', 2)
               .arg(f.p99, 6, 'f', 2)
               .arg(f.failures ? QStringLiteral("  (%1 failed)").arg(f.failures) : QString())
        << Qt::endl;
}

const wire::Identity kDemo{QStringLiteral("DEMO-PC-001"), QStringLiteral("DEMO"), QStringLiteral("DEMO123"), {}};

void throughput(const Options &o)
{
    out << "Calls: " << o.clients << " clients from one address, connect + hello + call + close, " << o.seconds
        << " s each" << Qt::endl;
    // The demo's kind of certificate (an EC key from its own authority).
    QTemporaryDir certs;
    // Runs the repository's script to write the CA, server certificate and key into `certs`; its
    // exit status is not checked.
    QProcess::execute(QStringLiteral("bash"), {QStringLiteral(MORVATEK_SOURCE_DIR "/scripts/make-demo-tls.sh"), certs.path()});
    // Raises the per-address connection limit, since every client here connects from 127.0.0.1.
    const QStringList manyPerAddress{QStringLiteral("--max-per-address"), QStringLiteral("1000")};
    const quint16 httpPort = freePort();
    // The plain server also serves HTTP on httpPort, so the HTTP baseline hits the same process.
    ServerProcess plain(o, manyPerAddress + QStringList{QStringLiteral("--http-port"), QString::number(httpPort)});
    ServerProcess tls(o, manyPerAddress + QStringList{QStringLiteral("--tls-cert"), certs.filePath(QStringLiteral("server.pem")),
                                                      QStringLiteral("--tls-key"), certs.filePath(QStringLiteral("server.key"))});
    const Figures p = drive(settingsFor(plain.port(), false), o.clients, o.seconds, {}, echo);
    print("EchoString, plain", p);
    const Figures w = driveWaitingForHello(plain.port(), o.clients, o.seconds);
    print("EchoString, waiting for the hello", w);
    const Figures h = driveHttpClose(httpPort, o.clients, o.seconds);
    print("HTTP/1.1 GET, Connection: close", h);
    // A ratio above 1 means the plain client is faster; e.g. 8,000/s against 5,000/s prints 1.60.
    out << QStringLiteral("  plain / waiting for the hello: %1; plain / HTTP/1.1: %2")
               .arg(p.perSecond / w.perSecond, 0, 'f', 2)
               .arg(p.perSecond / h.perSecond, 0, 'f', 2)
        << Qt::endl;
    ConnectionSettings tlsSettings = settingsFor(tls.port(), true);
    tlsSettings.caCertificates = QSslCertificate::fromPath(certs.filePath(QStringLiteral("ca.pem")));
    const Figures t = drive(tlsSettings, o.clients, o.seconds, {}, echo);
    print("EchoString, TLS", t);
    out << QStringLiteral("  TLS / plain: %1").arg(t.perSecond / p.perSecond, 0, 'f', 2) << Qt::endl;
    // Resetting the peak just before the mix makes the reported figure cover the mix alone, not
    // the earlier runs.
    resetPeak(plain.pid());
    const Figures m = drive(settingsFor(plain.port(), false), o.clients, o.seconds, kDemo, mix);
    print("logged-in mix, plain", m);
    // VmHWM in kB divided by 1024 gives whole MiB, truncated.
    out << "  server peak memory during the mix: " << peakKb(plain.pid()) / 1024 << " MiB" << Qt::endl;
}

// connect + hello + call + close on one server on SQLite, one on PostgreSQL and two on PostgreSQL
// behind HAProxy (round robin, TCP mode), with 50 and 200 clients each.
void storages(const Options &o)
{
    out << "Calls by storage: connect + hello + EchoString + close, " << o.seconds << " s each" << Qt::endl;
    const QStringList many{QStringLiteral("--max-per-address"), QStringLiteral("1000")};
    ServerProcess sqlite(o, many);
    // As deployed: the balancer names each client in a PROXY header, from an address the servers trust.
    const QStringList balanced = many + QStringList{QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.4")};
    // Both PostgreSQL servers use the one database named by --postgres.
    ServerProcess pgA(o, balanced, o.postgres);
    ServerProcess pgB(o, balanced, o.postgres);
    QTemporaryDir dir;
    const quint16 front = freePort();
    QFile cfg(dir.filePath(QStringLiteral("haproxy.cfg")));
    cfg.open(QIODevice::WriteOnly);
    cfg.write(QStringLiteral("global\n    maxconn 4096\ndefaults\n    mode tcp\n    timeout connect 3s\n"
                             "    timeout client 60s\n    timeout server 60s\nfrontend f\n    bind 127.0.0.1:%1\n"
                             "    default_backend b\nbackend b\n    balance roundrobin\n"
                             "    default-server send-proxy-v2 source 127.0.0.4\n"
                             "    server a 127.0.0.1:%2\n    server b 127.0.0.1:%3\n")
                  .arg(front).arg(pgA.port()).arg(pgB.port()).toUtf8());
    cfg.close();
    QProcess balancer;
    balancer.start(QStringLiteral("/usr/sbin/haproxy"), {QStringLiteral("-db"), QStringLiteral("-f"), cfg.fileName()});
    // waitForStarted only confirms the launch; the one-second sleep gives HAProxy time to bind the
    // front port.
    balancer.waitForStarted();
    QThread::sleep(1);
    for (int clients : {50, 200}) {
        // The three runs go one after another at each client count, so they never compete for the
        // machine.
        const Figures s = drive(settingsFor(sqlite.port(), false), clients, o.seconds, {}, echo);
        const Figures p = drive(settingsFor(pgA.port(), false), clients, o.seconds, {}, echo);
        const Figures h = drive(settingsFor(front, false), clients, o.seconds, {}, echo);
        out << "  " << clients << " clients" << Qt::endl;
        print("one server, SQLite (baseline)", s);
        print("one server, PostgreSQL", p);
        print("two servers, PostgreSQL, HAProxy", h);
        out << QStringLiteral("  PostgreSQL / SQLite: %1, two behind HAProxy / SQLite: %2")
                   .arg(p.perSecond / s.perSecond, 0, 'f', 2)
                   .arg(h.perSecond / s.perSecond, 0, 'f', 2)
            << Qt::endl;
    }
    balancer.kill();
    balancer.waitForFinished();
}

void slowPeers(const Options &o)
{
    out << "Slow peers: " << o.silent << " silent + " << o.drip << " dripping (1 byte/s) from 127.0.0.2; "
        << "one normal client from 127.0.0.1" << Qt::endl;
    // The per-address limit would turn most of them away; here they are all let in, the hard case.
    ServerProcess server(o, {QStringLiteral("--max-per-address"), QStringLiteral("1000")});
    const ConnectionSettings s = settingsFor(server.port(), false);
    // Baseline: one client with no slow peers connected.
    const Figures alone = drive(s, 1, o.seconds, {}, echo);
    print("normal client alone (baseline)", alone);
    {
        SlowPeers peers(server.port(), o.silent, o.drip, 1000, "127.0.0.2");
        // One second lets the peers connect before the held count is read.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int held = peers.open();
        const Figures beside = drive(s, 1, o.seconds, {}, echo);
        print("normal client beside them", beside);
        out << "  hostile connections held: " << held << "; closed by the server's deadlines so far: " << peers.reopened()
            << Qt::endl;
        // alone's p99 is floored at 0.001 ms so the ratio never divides by zero.
        out << QStringLiteral("  p99 beside / alone: %1").arg(beside.p99 / std::max(alone.p99, 0.001), 0, 'f', 2) << Qt::endl;
    }
    // No extra arguments, so the server's default per-address limit applies; connections it turns
    // away show up in refused().
    ServerProcess limited(o, {});
    SlowPeers peers(limited.port(), o.silent, o.drip, 1000, "127.0.0.2");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const Figures beside = drive(settingsFor(limited.port(), false), 1, o.seconds, {}, echo);
    print("same, default limits", beside);
    out << "  hostile connections answered \"sunucu meşgul\": " << peers.refused() << Qt::endl;
}

// The head of a CBOR item of `major` type (2 bytes, 3 text, 4 array, 5 map) and `length`: the
// hostile items below are written by hand, as a peer would.
QByteArray cborHead(int major, quint64 length)
{
    // The first byte carries the major type in its top three bits and 27 in the rest, meaning an
    // 8-byte big-endian length follows. Every head is 9 bytes; e.g. major 4 with length 2 gives
    // 0x9B then 00 … 02.
    QByteArray h(1, char(major << 5 | 27));
    for (int i = 7; i >= 0; --i)
        h.append(char((length >> (8 * i)) & 0xff));
    return h;
}

QByteArray cborText(const char *text)
{
    return cborHead(3, strlen(text)) + QByteArray(text);
}

QByteArray requestHead(const char *method)
{
    // A two-entry map: "cmd" naming the method, then "slots" with a one-element array whose
    // element the caller appends.
    return cborHead(5, 2) + cborText("cmd") + cborText(method) + cborText("slots") + cborHead(4, 1);
}

// DSServerModuleCreate's object slot holding one key whose value is an array of tiny items.
QByteArray hostileObjectRequest(qsizetype bytes)
{
    // The slot is a one-entry map whose key "a" holds an array head claiming `items` elements.
    // That many zero bytes follow, each a one-byte CBOR integer 0.
    QByteArray r = requestHead("TServerMethods1.DSServerModuleCreate") + cborHead(5, 1) + cborText("a");
    // The 9 subtracted is the array head's own size, so the whole request comes to exactly
    // `bytes`.
    const qsizetype items = bytes - r.size() - 9;
    return r + cborHead(4, quint64(items)) + QByteArray(items, '\0');
}

QByteArray hostileTextRequest(qsizetype bytes)
{
    QByteArray r = requestHead("TServerMethods1.EchoString");
    // As above: the text length fills the request to exactly `bytes` once its 9-byte head is
    // counted.
    const qsizetype length = bytes - r.size() - 9;
    return r + cborHead(3, quint64(length)) + QByteArray(length, 'a');
}

QByteArray anonymousHello()
{
    return wire::encodeHello(wire::Hello{});
}

void serverMemory(const Options &o)
{
    // 64 bytes under 16 MiB; 8 concurrent requests of this size are the "128 MiB sent" printed
    // below.
    constexpr qsizetype kRequest = 16 * 1024 * 1024 - 64;
    out << "Server memory: 8 concurrent anonymous requests of 16 MiB" << Qt::endl;
    ServerProcess server(o, {});
    // Each attack resets the peak and samples resident memory, then sends the frame from 8 threads
    // at once and reports the peak's rise in MiB.
    const auto attack = [&](const char *what, const QByteArray &frame) {
        resetPeak(server.pid());
        const qint64 before = residentKb(server.pid());
        std::vector<std::thread> senders;
        for (int i = 0; i < 8; ++i)
            senders.emplace_back([&] { sendHelloAndFrame(server.port(), anonymousHello(), frame, 30000); });
        for (std::thread &t : senders)
            t.join();
        const qint64 peak = peakKb(server.pid());
        out << QStringLiteral("  %1 resident before %2 MiB, peak %3 MiB: +%4 MiB for 128 MiB sent")
                   .arg(QLatin1String(what), -36)
                   .arg(before / 1024)
                   .arg(peak / 1024)
                   .arg((peak - before) / 1024)
            << Qt::endl;
    };
    attack("object slot of 16 M tiny items", hostileObjectRequest(kRequest));
    attack("text slot of 16 MiB (echoed back)", hostileTextRequest(kRequest));
    // A one-second single-client run after both attacks; any successful call prints yes.
    out << "  still serving: " << (drive(settingsFor(server.port(), false), 1, 1, {}, echo).perSecond > 0 ? "yes" : "NO")
        << Qt::endl;
}

// Hostile tables for the client's decoder, 16 MiB each.
QByteArray columnFlood(qsizetype bytes)
{
    // Each descriptor takes 5 bytes, with 32 bytes left for the heads; e.g. 16 MiB gives
    // (16,777,216 − 32) / 5 = 3,355,436 columns.
    const qsizetype columns = (bytes - 32) / 5;
    // The table is a two-element array: the column array, then the row array, here empty.
    QByteArray t = cborHead(4, 2) + cborHead(4, quint64(columns));
    for (qsizetype i = 0; i < columns; ++i)
        t.append("\x84\x60\x00\x00\x00", 5);   // ["", 0, 0, 0]
    return t + cborHead(4, 0);
}

// Rows whose every cell takes one byte: null, or an empty text.
QByteArray oneByteCells(qsizetype bytes, int columns, ColumnType type)
{
    QByteArray t = cborHead(4, 2) + cborHead(4, quint64(columns));
    for (int c = 0; c < columns; ++c)
        t += cborHead(4, 4) + cborText("C") + cborHead(0, quint64(type)) + cborHead(0, 0) + cborHead(0, 0);
    QByteArray row = cborHead(4, quint64(columns));
    // Text columns get one-byte empty texts, and every other type gets one-byte nulls.
    row += QByteArray(columns, type == ColumnType::Text ? '\x60' : '\xf6');
    // Rows fill what remains after the columns and the 9-byte row-array head; e.g. 64 columns make
    // rows of 9 + 64 = 73 bytes.
    const qsizetype rows = (bytes - t.size() - 9) / row.size();
    t += cborHead(4, quint64(rows));
    t.reserve(t.size() + rows * row.size());
    for (qsizetype r = 0; r < rows; ++r)
        t += row;
    return t;
}

// Decodes in a child process and reports the child's peak memory above what building the bytes took.
void clientMemory()
{
    constexpr qsizetype kTable = 16 * 1024 * 1024;
    out << "Client memory: decoding a hostile 16 MiB table" << Qt::endl;
    // Decoding runs in a forked child, so each measurement starts from that child's own ru_maxrss.
    // The child reports peak memory before and after decoding, and the decode's success, through a
    // pipe.
    const auto measure = [](const char *what, QByteArray (*make)()) {
        int pipeFd[2];
        if (pipe(pipeFd) != 0)
            return;
        const pid_t child = fork();
        if (child == 0) {
            // The bytes are built before the first sample, so their cost stays out of the
            // difference.
            const QByteArray bytes = make();
            rusage before {};
            getrusage(RUSAGE_SELF, &before);
            MemTable table;
            QString error;
            const bool ok = decodeTable(bytes, table, &error);
            rusage after {};
            getrusage(RUSAGE_SELF, &after);
            const long result[3] = {before.ru_maxrss, after.ru_maxrss, ok ? 1L : 0L};
            if (write(pipeFd[1], result, sizeof result) != sizeof result)
                _exit(1);
            // _exit leaves the child without running atexit handlers or static destructors
            // inherited from the parent.
            _exit(0);
        }
        long result[3] = {0, 0, 0};
        // A short read, as when the child died before writing, marks the result -1, printed as
        // refused with no growth.
        if (read(pipeFd[0], result, sizeof result) != sizeof result)
            result[2] = -1;
        waitpid(child, nullptr, 0);
        close(pipeFd[0]);
        close(pipeFd[1]);
        // ru_maxrss is in kB on Linux, so the rise is divided by 16,384 kB to give a multiple of
        // the table's size; e.g. +32,768 kB prints 2.00.
        const double ratio = double(result[1] - result[0]) / double(kTable / 1024);
        out << QStringLiteral("  %1 %2, +%3 MiB (%4 × the bytes)")
                   .arg(QLatin1String(what), -40)
                   .arg(result[2] == 1 ? QStringLiteral("decoded") : QStringLiteral("refused"))
                   .arg((result[1] - result[0]) / 1024)
                   .arg(ratio, 0, 'f', 2)
            << Qt::endl;
    };
    measure("16 MiB of column descriptors", [] { return columnFlood(kTable); });
    measure("64 double columns, rows of nulls", [] { return oneByteCells(kTable, 64, ColumnType::Double); });
    measure("1 text column, rows of empty texts", [] { return oneByteCells(kTable, 1, ColumnType::Text); });
    measure("16 blob columns, rows of nulls", [] { return oneByteCells(kTable, 16, ColumnType::Blob); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    // Arguments are read as flag and value pairs; a trailing flag with no value is ignored.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &k = args[i];
        const QString &v = args[i + 1];
        if (k == QLatin1String("--server"))
            o.server = v;
        else if (k == QLatin1String("--clients"))
            o.clients = v.toInt();
        else if (k == QLatin1String("--seconds"))
            o.seconds = v.toInt();
        else if (k == QLatin1String("--silent"))
            o.silent = v.toInt();
        else if (k == QLatin1String("--drip"))
            o.drip = v.toInt();
        else if (k == QLatin1String("--postgres"))
            o.postgres = v;
        else
            qFatal("unknown option %s", qPrintable(k));
    }
    // With --postgres only the storage comparison runs; otherwise the four sections run in the
    // order below.
    if (!o.postgres.isEmpty()) {
        storages(o);
        return 0;
    }
    clientMemory();
    serverMemory(o);
    slowPeers(o);
    throughput(o);
    return 0;
}
