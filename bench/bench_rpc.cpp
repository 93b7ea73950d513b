// Calls and streams over loopback, each against baselines measured in the same run: calls against a
// client that waits for the hello's answer, HTTP/1.1 with one request per connection, and a plain
// socket echo; streams against a plain socket copy.
//   bench_rpc --benchmark_counters_tabular=true
#include "methods_core.h"
#include "rpc_server.h"
#include "server/frame.h"
#include "server/server_methods.h"
#include "server/stream_result.h"
#include "server/wire_codec.h"

#include <QCoreApplication>
#include <QFile>
#include <QHttpServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

constexpr qint64 kStreamBytes = qint64(100) * 1024 * 1024;

const QByteArray &payload()
{
    static const QByteArray bytes(kStreamBytes, 'm');
    return bytes;
}

// The reference server with just the methods measured here; no database work on the hot path. With
// `fromFile` its download is read from a file as it is sent, as documents are (a sparse file: no disk).
class BenchRpcServer {
public:
    explicit BenchRpcServer(bool fromFile = false)
    {
        ServerConfig config;
        config.port = 0;
        config.databasePath = m_dir.filePath(QStringLiteral("bench.sqlite"));
        config.maxConnectionsPerAddress = 1000;
        MethodRegistry r;
        registerCoreMethods(r);
        if (fromFile) {
            const QString path = m_dir.filePath(QStringLiteral("document.bin"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(kStreamBytes))
                qFatal("cannot make %s", qPrintable(path));
            r.add([path](CallContext &ctx, rpc::DosyaIndir &args) {
                auto source = std::make_shared<QFile>(path);
                source->open(QIODevice::ReadOnly);
                args.size = source->size();
                ctx.streamResultFrom(std::move(source), args.size);
            });
        } else {
            r.add([](CallContext &, rpc::DosyaIndir &args) {
                args.size = kStreamBytes;
                args.result = payload();
            });
        }
        m_server = std::make_unique<RpcServer>(config, std::move(r));
        QString error;
        if (!m_server->start(&error))
            qFatal("bench server did not start: %s", qPrintable(error));
    }
    quint16 port() const { return m_server->port(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<RpcServer> m_server;
};

// Baseline peer: a blocking socket server on a thread pool that answers each connection by echoing
// one small message, or by sending the whole payload.
class PlainServer : public QTcpServer {
public:
    explicit PlainServer(bool bulk) : m_bulk(bulk)
    {
        m_pool.setMaxThreadCount(64);
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(this, [this] { listen(QHostAddress::LocalHost, 0); }, Qt::BlockingQueuedConnection);
    }
    ~PlainServer() override
    {
        // Stopped here, while the program still runs: a thread destroyed running aborts the process.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        m_pool.waitForDone();
    }
    quint16 port() const { return serverPort(); }

protected:
    void incomingConnection(qintptr fd) override
    {
        m_pool.start([fd, bulk = m_bulk] {
            QTcpSocket s;
            s.setSocketDescriptor(fd);
            if (bulk) {
                s.write(payload());
            } else {
                if (!s.waitForReadyRead(5000))
                    return;
                s.write(s.readAll());
            }
            while (s.bytesToWrite() > 0 && s.waitForBytesWritten(5000)) {
            }
            s.waitForDisconnected(5000);
        });
    }

private:
    bool m_bulk;
    QThread m_thread;
    QThreadPool m_pool;
};

// Baseline protocol: Qt's HTTP/1.1 server on its own thread, one request per connection.
class HttpServer {
public:
    HttpServer()
    {
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                m_server = std::make_unique<QHttpServer>();
                m_server->route(QStringLiteral("/echo"), QHttpServerRequest::Method::Get,
                                [] { return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("Merhaba")); });
                m_port = m_server->listen(QHostAddress::LocalHost, 0);
            },
            Qt::BlockingQueuedConnection);
    }
    ~HttpServer()
    {
        QMetaObject::invokeMethod(&m_anchor, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }

private:
    struct Anchor : QObject {
        explicit Anchor(QThread &thread) { moveToThread(&thread); }
    };
    QThread m_thread;
    Anchor m_anchor{m_thread};
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
};

// Every server of the run, made in main() and stopped before it returns.
struct Servers {
    BenchRpcServer rpc;
    BenchRpcServer files{true};
    PlainServer echo{false};
    PlainServer bulk{true};
    HttpServer http;
};
Servers *g_servers = nullptr;

ConnectionSettings localSettings(quint16 port)
{
    ConnectionSettings s;
    s.HostName = QStringLiteral("127.0.0.1");
    s.Port = port;
    s.useTls = false;   // loopback
    return s;
}

// Processor time of the whole process (clients and servers) per operation: under a shared machine's
// load the rate swings, while this stays put. Thread 0 reads the clock around the timed loop.
class ProcessCpu {
public:
    explicit ProcessCpu(benchmark::State &state) : m_state(state)
    {
        if (m_state.thread_index() == 0)
            m_start = now();
    }
    ~ProcessCpu()
    {
        // The other threads add 0; the sum over threads is divided by every thread's iterations.
        const double us = m_state.thread_index() == 0 ? (now() - m_start) * 1e6 : 0.0;
        m_state.counters["cpu_us/op"] = benchmark::Counter(us, benchmark::Counter::kAvgIterations);
    }

private:
    static double now()
    {
        timespec t {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    benchmark::State &m_state;
    double m_start = 0;
};

// connect + hello + call + close, the one-operation-one-connection pattern of the client: the
// hello leaves with the request, one round trip.
void BM_CallRoundTrip(benchmark::State &state)
{
    const ConnectionSettings settings = localSettings(g_servers->rpc.port());
    const QString text = QStringLiteral("Merhaba");
    const ProcessCpu cpu(state);
    for (auto _ : state) {
        RemoteConnection c(settings);
        try {
            if (!c.openForCall())
                throw RemoteError(QStringLiteral("open failed"));
            TServerMethods1Client proxy(c);
            benchmark::DoNotOptimize(proxy.EchoString(text));
        } catch (const RemoteError &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// The same operation as a client that waits for the hello's answer before it sends the request
// (two round trips): what the client did before, and what older clients still do.
void BM_CallRoundTripWaitingForHello(benchmark::State &state)
{
    const quint16 port = g_servers->rpc.port();
    const wire::MethodSpec &echo = *wire::findMethod(QStringLiteral("EchoString"));
    wire::Values inputs;
    inputs.emplace_back(QStringLiteral("Merhaba"));
    const QByteArray hello = wire::encodeHello(wire::Hello{});
    const QByteArray request = wire::encodeRequest(echo, inputs);
    const ProcessCpu cpu(state);
    for (auto _ : state) {
        QTcpSocket s;
        s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        s.connectToHost(QHostAddress::LocalHost, port);
        try {
            if (!s.waitForConnected(5000))
                throw RemoteError(QStringLiteral("connect failed"));
            wire::writeFrame(s, hello, 5000);
            wire::decodeHello(wire::readFrame(s, 1 << 16, 5000));
            wire::writeFrame(s, request, 5000);
            benchmark::DoNotOptimize(wire::decodeReply(echo, wire::readFrame(s, 1 << 16, 5000)));
        } catch (const RemoteError &e) {
            state.SkipWithError(e.what());
            break;
        }
        s.abort();
    }
    state.SetItemsProcessed(state.iterations());
}

// Baseline: connect + one HTTP/1.1 GET with "Connection: close" + the whole response + close.
void BM_HttpCloseRoundTrip(benchmark::State &state)
{
    const quint16 port = g_servers->http.port();
    const QByteArray request = "GET /echo HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                               + "\r\nConnection: close\r\n\r\n";
    const ProcessCpu cpu(state);
    for (auto _ : state) {
        QTcpSocket s;
        s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(5000)) {
            state.SkipWithError("connect failed");
            break;
        }
        s.write(request);
        QByteArray response;
        // The whole response: its head, then the body its length announces (or up to the close).
        for (;;) {
            response += s.readAll();
            const qsizetype head = response.indexOf("\r\n\r\n");
            if (head >= 0 && response.endsWith("Merhaba"))
                break;
            if (!s.waitForReadyRead(5000)) {
                response += s.readAll();
                break;
            }
        }
        if (!response.startsWith("HTTP/1.1 200") || !response.endsWith("Merhaba")) {
            state.SkipWithError("bad HTTP response");
            break;
        }
        s.abort();
    }
    state.SetItemsProcessed(state.iterations());
}

// Baseline: connect + write + read + close on a plain socket.
void BM_PlainSocketRoundTrip(benchmark::State &state)
{
    const quint16 port = g_servers->echo.port();
    const ProcessCpu cpu(state);
    for (auto _ : state) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(5000)) {
            state.SkipWithError("connect failed");
            break;
        }
        s.write("Merhaba");
        s.waitForBytesWritten(5000);
        while (s.bytesAvailable() < 7 && s.waitForReadyRead(5000)) {
        }
        benchmark::DoNotOptimize(s.readAll());
        s.disconnectFromHost();
    }
    state.SetItemsProcessed(state.iterations());
}

void download(benchmark::State &state, quint16 port)
{
    const ConnectionSettings settings = localSettings(port);
    for (auto _ : state) {
        RemoteConnection c(settings);
        c.openForCall();
        TServerMethods1Client proxy(c);
        qint64 size = 0;
        QIODevice *stream = proxy.DosyaIndir(size);
        const auto data = readStreamedResult(stream, size);
        if (!data || data->size() != kStreamBytes)
            state.SkipWithError("short stream");
    }
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}

void BM_StreamDownload(benchmark::State &state)
{
    download(state, g_servers->rpc.port());
}

void BM_FileStreamDownload(benchmark::State &state)
{
    download(state, g_servers->files.port());
}

void BM_PlainSocketCopy(benchmark::State &state)
{
    for (auto _ : state) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, g_servers->bulk.port());
        s.waitForConnected(5000);
        QByteArray data;
        data.reserve(kStreamBytes);
        while (data.size() < kStreamBytes && (s.bytesAvailable() > 0 || s.waitForReadyRead(5000)))
            data.append(s.readAll());
        if (data.size() != kStreamBytes)
            state.SkipWithError("short copy");
    }
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}

BENCHMARK(BM_CallRoundTrip)->Threads(50)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_CallRoundTripWaitingForHello)->Threads(50)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_HttpCloseRoundTrip)->Threads(50)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PlainSocketRoundTrip)->Threads(50)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_StreamDownload)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FileStreamDownload)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainSocketCopy)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Servers servers;
        g_servers = &servers;
        benchmark::RunSpecifiedBenchmarks();
        g_servers = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
