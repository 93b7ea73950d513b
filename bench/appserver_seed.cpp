// Seeding the demo catalogue (bench_appserver_seed --benchmark_filter=... ; argument: stock items).
// Baseline: the same number of rows with only an id, inserted the same way with the search index
// paused, so the ratio shows what generating and storing a full catalogue row, and ranking and
// indexing it for the search at the end of the load, cost on top of SQLite's own per-row work;
// BM_GenerateOnly is the generation alone.
#include "database.h"
#include "demo_catalogue.h"
#include "demo_seed.h"
#include "stock_search.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct FreshDatabase {
    QTemporaryDir dir;
    ServerConfig config;
    QSqlDatabase db;
    explicit FreshDatabase(int n)
    {
        config.databasePath = dir.filePath(QStringLiteral("bench%1.sqlite").arg(n));
        db = openThreadDatabase(config);
        migrate(db);
    }
    ~FreshDatabase() { db.close(); }
};

int g_run = 0;

void BM_BareInsert(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase f(++g_run);
        state.ResumeTiming();
        inTransaction(f.db, [&] {
            pauseStockSearch(f.db);
            QSqlQuery q(f.db);
            q.prepare(QStringLiteral("INSERT INTO stock_items (id, code, name, search_text) VALUES (?, '', '', '')"));
            for (qint64 id = 1; id <= state.range(0); ++id) {
                q.bindValue(0, id);
                q.exec();
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SeedDemo(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase f(++g_run);
        DemoOptions options;
        options.stockItems = int(state.range(0));
        options.bindThisWorkstation = false;
        state.ResumeTiming();
        seedDemo(f.db, options);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GenerateOnly(benchmark::State &state)
{
    for (auto _ : state) {
        QRandomGenerator rng(1923);
        for (qint64 id = 1; id <= state.range(0); ++id)
            benchmark::DoNotOptimize(demoStockItem(rng, id, false));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_GenerateOnly)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareInsert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SeedDemo)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
