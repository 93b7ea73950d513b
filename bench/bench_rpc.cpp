// Calls and streams over loopback, each against a plain-socket baseline measured in the same run.
//   bench_rpc --benchmark_counters_tabular=true
#include "rpc_server.h"
#include "server/server_methods.h"
#include "server/stream_result.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kStreamBytes = qint64(100) * 1024 * 1024;

const QByteArray &payload()
{
    static const QByteArray bytes(kStreamBytes, 'm');
    return bytes;
}

QTemporaryDir &benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

RpcServer *startServer(const QString &name, MethodRegistry r)
{
    ServerConfig config;
    config.port = 0;
    config.databasePath = benchDir().filePath(name);
    config.workerThreads = 64;
    auto *srv = new RpcServer(config, std::move(r));
    srv->start();
    return srv;
}

// The reference server with just the methods measured here; no database work on the hot path.
RpcServer &server()
{
    static RpcServer *instance = [] {
        MethodRegistry r;
        r.add([](CallContext &, rpc::EchoString &args) { args.result = args.Value; });
        r.add([](CallContext &, rpc::DosyaIndir &args) {
            args.size = kStreamBytes;
            args.result = payload();
        });
        return startServer(QStringLiteral("bench.sqlite"), std::move(r));
    }();
    return *instance;
}

// The same download read from a file as it is sent, as documents are (a sparse file: no disk).
RpcServer &fileServer()
{
    static RpcServer *instance = [] {
        const QString path = benchDir().filePath(QStringLiteral("document.bin"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(kStreamBytes))
            qFatal("cannot make %s", qPrintable(path));
        MethodRegistry r;
        r.add([path](CallContext &ctx, rpc::DosyaIndir &args) {
            auto source = std::make_shared<QFile>(path);
            source->open(QIODevice::ReadOnly);
            args.size = source->size();
            ctx.streamResultFrom(std::move(source), args.size);
        });
        return startServer(QStringLiteral("bench-file.sqlite"), std::move(r));
    }();
    return *instance;
}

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

ConnectionSettings localSettings(quint16 port)
{
    ConnectionSettings s;
    s.HostName = QStringLiteral("127.0.0.1");
    s.Port = port;
    s.useTls = false;   // loopback
    return s;
}

// connect + hello + call + close, the one-operation-one-connection pattern of the client.
void BM_CallRoundTrip(benchmark::State &state)
{
    const ConnectionSettings settings = localSettings(server().port());
    const QString text = QStringLiteral("Merhaba");
    for (auto _ : state) {
        RemoteConnection c(settings);
        if (!c.open()) {
            state.SkipWithError("open failed");
            break;
        }
        TServerMethods1Client proxy(c);
        benchmark::DoNotOptimize(proxy.EchoString(text));
    }
    state.SetItemsProcessed(state.iterations());
}

// Baseline: connect + write + read + close on a plain socket.
void BM_PlainSocketRoundTrip(benchmark::State &state)
{
    static PlainServer echo(false);
    for (auto _ : state) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, echo.port());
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
        c.open();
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
    download(state, server().port());
}

void BM_FileStreamDownload(benchmark::State &state)
{
    download(state, fileServer().port());
}

void BM_PlainSocketCopy(benchmark::State &state)
{
    static PlainServer bulk(true);
    for (auto _ : state) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, bulk.port());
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
BENCHMARK(BM_PlainSocketRoundTrip)->Threads(50)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_StreamDownload)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FileStreamDownload)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainSocketCopy)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
