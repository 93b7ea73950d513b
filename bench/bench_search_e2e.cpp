// A stock search from Enter in araedit to the rows painted in the grid, against the reference
// server in-process searching a demo catalogue of MORVATEK_BENCH_ITEMS items (default 1,000,000)
// with its real search; every query finds the full 1,000 rows. Each phase is timed where it
// happens and reported as a median (ms), so the slowest part shows:
//   server    the same search run beside the call on the server's database (searchStock)
//   decode    decoding a table of as many stock-shaped rows from its wire bytes (measured here)
//   transfer  the remote call minus server and decode: encoding, the socket both ways, framing
//   connect   BaglantiKur (open and hello) on the clone
//   fill      TabloyaAktar and FormatAyarla
//   display   the completion: grid reattached, layout rule, rows painted
// The baseline is the decode alone; enter_to_rows / decode is the ratio to watch.
//   QT_QPA_PLATFORM=offscreen bench_search_e2e --benchmark_counters_tabular=true
// MORVATEK_BENCH_KEEP=/path/file.sqlite keeps the seeded catalogue there for the next run.
#include "app/app_config.h"
#include "app/main_window.h"
#include "catalogue/stock_list.h"
#include "catalogue/stock_rows.h"
#include "login/dialog_script.h"
#include "demo_seed.h"
#include "kept_catalogue.h"
#include "methods_catalogue.h"
#include "methods_core.h"
#include "stock_search.h"
#include "server/baglanti_kur.h"
#include "support/test_server.h"
#include "table/table_codec.h"

#include <QApplication>
#include <QCborStreamWriter>
#include <QLineEdit>
#include <QSignalSpy>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1000;

const QString kQueries[] = {QStringLiteral("BALATA"), QStringLiteral("FREN CLIO"), QStringLiteral("FILTRE"),
                           QStringLiteral("ON AMORTISOR"), QStringLiteral("ROT"), QStringLiteral("DOBLO 1.3")};

MethodRegistry registry()
{
    MethodRegistry r;
    registerCoreMethods(r);
    registerCatalogueMethods(r);
    return r;
}

void seedCatalogue(QSqlDatabase &db)
{
    seedDemo(db, benchCatalogueOptions());   // a kept catalogue is left as it is
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double p95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(0.95 * double(v.size() - 1) + 0.5))];
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Decoding the answer's table from its wire bytes: the same work the proxy does on the reply.
double decodeMs()
{
    static const QByteArray bytes = [] {
        QByteArray out;
        QCborStreamWriter writer(&out);
        encodeTable(writer, *stockRows(kRows));
        return out;
    }();
    QElapsedTimer timer;
    timer.start();
    MemTable table;
    QString error;
    benchmark::DoNotOptimize(decodeTable(bytes, table, &error));
    return ms(timer.nsecsElapsed());
}

void BM_SearchEnterToRows(benchmark::State &state)
{
    TestServer server(registry(), seedCatalogue, false, [](ServerConfig &config) {
        config.databasePath = benchCataloguePath(config.databasePath, benchCatalogueOptions());
    });
    QSqlDatabase db = openThreadDatabase(server.config());
    appConfig().serverPublicAddress = QStringLiteral("127.0.0.1");
    appConfig().port = server.settings().Port;
    appConfig().useTls = false;   // loopback
    DialogScript dialogs;   // the start-up's unsupported calls answer quietly
    const wire::Identity login = server.addLogin({});
    TForm1 form([&login](TForm1 &f) {
        f.bagc.setIdentity(login);
        f.sbilgi.ADI = QStringLiteral("DEMO");
        f.sbilgi.CARINO = 1001;
        f.sbilgi.Disip = QStringLiteral("127.0.0.1");
        return true;
    });
    form.resize(1366, 768);
    form.show();
    StockListScreen &screen = *form.stockList;
    // Enter in araedit to the rows shown, in ms; below 0 when the search never finished.
    const auto search = [&](const QString &query) {
        QSignalSpy finished(&screen, &StockListScreen::searchFinished);
        form.araedit->setText(query);
        QElapsedTimer timer;
        timer.start();
        screen.Ara();
        return finished.wait(10000) ? ms(timer.nsecsElapsed()) : -1.0;
    };
    // One untimed pass first, as a clerk's searches find the catalogue's pages in memory; its
    // slowest search (pages read from disk) is reported apart as cold_ms.
    double cold = 0;
    for (const QString &query : kQueries) {
        const double elapsed = search(query);
        if (elapsed < 0) {
            state.SkipWithError("search did not finish");
            return;
        }
        cold = std::max(cold, elapsed);
    }
    std::vector<double> total, m_server, decode, transfer, connect, fill, display;
    int next = 0;
    for (auto _ : state) {
        const QString &query = kQueries[next++ % std::size(kQueries)];
        const double elapsed = search(query);
        if (elapsed < 0) {
            state.SkipWithError("search did not finish");
            return;
        }
        state.SetIterationTime(elapsed / 1000.0);
        const LoadPhases &p = screen.lastPhases();
        const double decoded = decodeMs();
        QElapsedTimer search;
        search.start();
        benchmark::DoNotOptimize(searchStock(db, query, 0));
        const qint64 serverNs = search.nsecsElapsed();
        total.push_back(elapsed);
        m_server.push_back(ms(serverNs));
        decode.push_back(decoded);
        transfer.push_back(ms(p.callNs) - ms(serverNs) - decoded);
        connect.push_back(ms(p.connectNs));
        fill.push_back(ms(p.fillNs));
        display.push_back(ms(screen.lastDisplayNs()));
        if (form.stockList->table().rowCount() != kRows)
            state.SkipWithError(qPrintable(query + QStringLiteral(": not the full row count")));
    }
    state.counters["enter_to_rows_ms"] = median(total);
    state.counters["enter_to_rows_p95_ms"] = p95(total);
    state.counters["cold_ms"] = cold;
    state.counters["server_ms"] = median(m_server);
    state.counters["transfer_ms"] = median(transfer);
    state.counters["decode_ms"] = median(decode);
    state.counters["connect_ms"] = median(connect);
    state.counters["fill_ms"] = median(fill);
    state.counters["display_ms"] = median(display);
    state.counters["enter_to_rows/decode"] = median(total) / std::max(median(decode), 1e-6);
}
BENCHMARK(BM_SearchEnterToRows)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication app(argc, argv);
    setRetryPauseForTest([](int) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
