// Server-side stock search over a large demo catalogue (MORVATEK_BENCH_ITEMS, default 1,000,000):
// the trigram full-text index against the baseline, a LIKE '%...%' scan of the normalised column,
// both through searchStock() with the same ordering and row cap. Each iteration is one query of a
// fixed set of typical 3-6 letter searches; the median and 95th percentile of the single queries are
// reported as counters and their ratio is printed at the end.
#include "database.h"
#include "demo_seed.h"
#include "stock_search.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// What the client sends: Latin-folded and upper case.
const QString kQueries[] = {
    QStringLiteral("FREN"),   QStringLiteral("SANZ"),  QStringLiteral("ITICI"), QStringLiteral("DOBLO"),
    QStringLiteral("BUJI"),   QStringLiteral("AKS"),   QStringLiteral("ROT"),   QStringLiteral("RADYAT"),
    QStringLiteral("KAMPAN"), QStringLiteral("SZ0012"), QStringLiteral("7700"), QStringLiteral("CONTA"),
};
constexpr int kQueryCount = int(std::size(kQueries));

struct Catalogue {
    QTemporaryDir dir;
    ServerConfig config;
    QSqlDatabase db;
};
std::unique_ptr<Catalogue> g_catalogue;

struct Figures {
    double median = 0;
    double p95 = 0;
};
Figures g_figures[2];   // by StockMatch
std::vector<double> g_perQuery[2][kQueryCount];   // every time of each query, by StockMatch
qsizetype g_rows[kQueryCount];

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.95)};
}

void BM_Search(benchmark::State &state)
{
    const auto how = StockMatch(state.range(0));
    std::vector<double> ms;
    qint64 rows = 0;
    int next = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<MemTable> t = searchStock(g_catalogue->db, kQueries[next++ % kQueryCount], 12.5, how);
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        rows += t->rowCount();
        g_perQuery[state.range(0)][(next - 1) % kQueryCount].push_back(elapsed);
        g_rows[(next - 1) % kQueryCount] = t->rowCount();
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e3);
    }
    const Figures f = figures(ms);
    g_figures[state.range(0)] = f;
    state.counters["median_ms"] = f.median;
    state.counters["p95_ms"] = f.p95;
    state.counters["rows_per_query"] = double(rows) / double(ms.size());
}

} // namespace

// Three passes over the query set each; the first pass also warms SQLite's page cache.
BENCHMARK(BM_Search)->Name("BM_Search/Index")->Arg(int(StockMatch::Index))->Iterations(3 * kQueryCount)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Name("BM_Search/LikeScan")->Arg(int(StockMatch::Scan))->Iterations(3 * kQueryCount)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_catalogue = std::make_unique<Catalogue>();
    // MORVATEK_BENCH_DB: an empty PostgreSQL database (postgresql://…) to search there instead.
    const QString target = qEnvironmentVariable("MORVATEK_BENCH_DB");
    g_catalogue->config.databasePath = target.isEmpty() ? g_catalogue->dir.filePath(QStringLiteral("search.sqlite")) : target;
    g_catalogue->db = openThreadDatabase(g_catalogue->config);
    migrate(g_catalogue->db);
    DemoOptions options;
    options.stockItems = qEnvironmentVariableIntValue("MORVATEK_BENCH_ITEMS");
    if (options.stockItems <= 0)
        options.stockItems = 1000000;
    options.bindThisWorkstation = false;
    QElapsedTimer seeding;
    seeding.start();
    seedDemo(g_catalogue->db, options);
    std::printf("catalogue: %d items seeded and indexed in %.1f s\n", options.stockItems,
                double(seeding.elapsed()) / 1e3);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Figures &index = g_figures[int(StockMatch::Index)];
    const Figures &scan = g_figures[int(StockMatch::Scan)];
    if (index.median > 0 && scan.median > 0)
        std::printf("LIKE scan / trigram index: median %.1f ms / %.1f ms = %.1fx, p95 %.1f ms / %.1f ms = %.1fx\n",
                    scan.median, index.median, scan.median / index.median, scan.p95, index.p95, scan.p95 / index.p95);
    std::printf("%-8s %6s %10s %10s\n", "query", "rows", "index ms", "scan ms");
    for (int i = 0; i < kQueryCount; ++i)
        std::printf("%-8s %6lld %10.1f %10.1f\n", qPrintable(kQueries[i]), static_cast<long long>(g_rows[i]),
                    figures(g_perQuery[int(StockMatch::Index)][i]).median,
                    figures(g_perQuery[int(StockMatch::Scan)][i]).median);
    g_catalogue->db.close();
    g_catalogue.reset();
    return 0;
}
