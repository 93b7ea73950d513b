// Server-side stock search over a large demo catalogue (MORVATEK_BENCH_ITEMS, default 1,000,000; the
// 5,000,000 run is opt-in through the same variable): the ranked trigram index against the baseline,
// a LIKE '%...%' scan of the folded text of every item, both through searchStock() with the same
// tiers, ordering and row cap. Three query sets: typical counter searches, random 3-6 letter pieces
// of names and codes drawn from the catalogue, and searches of several words in any order. The median
// and 95th percentile of the single queries are reported per set and per way, with the index's size
// and build time. Each query is timed by the wall clock and by the thread's processor time: on a
// machine shared with other work the second shows what the search itself costs.
// On PostgreSQL (MORVATEK_BENCH_DB, scripts/bench-postgres.sh) the catalogue is bulk-loaded and the
// baseline is the same query with the planner's index scans turned off.
//   MORVATEK_BENCH_KEEP=/path/file.sqlite   keep the seeded catalogue there for the next run
//   MORVATEK_BENCH_REBUILD=1                also time a rebuild of the index (the seed built it)
//   --benchmark_filter=Index                the index alone (the scan takes 2 s a query at 5,000,000)
#include "database.h"
#include "demo_catalogue.h"
#include "demo_seed.h"
#include "kept_catalogue.h"
#include "search_text.h"
#include "sql_dialect.h"
#include "stock_codes.h"
#include "stock_search.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

struct Catalogue {
    QTemporaryDir dir;
    ServerConfig config;
    QSqlDatabase db;
};
std::unique_ptr<Catalogue> g_catalogue;

struct QuerySet {
    const char *name;
    QStringList queries;   // what the client sends: Latin-folded and upper case
};

QuerySet typicalQueries()
{
    return {"typical", {QStringLiteral("FREN"), QStringLiteral("SANZ"), QStringLiteral("ITICI"), QStringLiteral("DOBLO"),
                        QStringLiteral("BUJI"), QStringLiteral("AKS"), QStringLiteral("ROT"), QStringLiteral("RADYAT"),
                        QStringLiteral("KAMPAN"), QStringLiteral("SZ0012"), QStringLiteral("7700"), QStringLiteral("CONTA")}};
}

QuerySet wordQueries()
{
    return {"words", {QStringLiteral("BALATA FREN"), QStringLiteral("FREN CLIO"), QStringLiteral("ON AMORTISOR 1.6"),
                      QStringLiteral("FAR SAG"), QStringLiteral("GOLF TDI 1.6"), QStringLiteral("TERMOSTAT DOBLO"),
                      QStringLiteral("FILTRE YAG EGEA"), QStringLiteral("ROT BASI ASTRA"), QStringLiteral("ANKA BUJI"),
                      QStringLiteral("KAPI KOLU IC"), QStringLiteral("SZ 1.3"), QStringLiteral("MJT DOBLO SETI")}};
}

// Random pieces of 3-6 characters of one word of the name or the code of random items, as a clerk
// types part of what he sees.
QuerySet pieceQueries(int count)
{
    QuerySet set{"pieces", {}};
    QRandomGenerator rng(2024);
    QSqlQuery q = runQuery(g_catalogue->db, QStringLiteral("SELECT code, name FROM stock_items WHERE id % 997 = 13"));
    QList<QString> texts;
    while (q.next())
        texts << q.value(0).toString() << q.value(1).toString();
    while (set.queries.size() < count) {
        const QStringList words = searchKey(texts.at(rng.bounded(int(texts.size())))).toUpper().split(u' ');
        const QString &text = words.at(rng.bounded(int(words.size())));
        const int length = rng.bounded(3, 7);
        const QString piece = text.mid(rng.bounded(int(std::max<qsizetype>(1, text.size() - length + 1))), length);
        if (piece.size() >= kMinSearchLength && !set.queries.contains(piece))
            set.queries.append(piece);
    }
    return set;
}

struct Figures {
    double median = 0;
    double p95 = 0;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Figures figures(std::vector<double> ms)
{
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.95)};
}

std::map<std::pair<std::string, int>, Figures> g_figures;      // by set name and StockMatch
std::map<std::pair<std::string, int>, Figures> g_cpuFigures;   // the same in processor time
std::map<QString, std::pair<double, double>> g_queryMs;    // median index and scan ms of each query
std::map<QString, double> g_queryCpuMs;                    // median index processor ms of each query
std::map<QString, qsizetype> g_rows;

bool onPostgres()
{
    return backendOf(g_catalogue->db) == Backend::PostgreSQL;
}

// A statement PostgreSQL cannot prepare (DDL, SET, ANALYZE).
void run(const QString &sql)
{
    QSqlQuery q(g_catalogue->db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// PostgreSQL's search takes whichever plan is cheapest; its scan is that plan with no index allowed.
void allowIndexes(bool allow)
{
    if (!onPostgres())
        return;
    const QString value = allow ? QStringLiteral("on") : QStringLiteral("off");
    for (const char *setting : {"enable_indexscan", "enable_bitmapscan", "enable_indexonlyscan"})
        run(QStringLiteral("SET ") % QLatin1String(setting) % QStringLiteral(" = ") % value);
}

void runSet(benchmark::State &state, const QuerySet &set, StockMatch how)
{
    allowIndexes(how == StockMatch::Index);
    std::vector<double> ms, cpu;
    std::map<QString, std::vector<double>> perQuery, perQueryCpu;
    qint64 rows = 0;
    int next = 0;
    for (auto _ : state) {
        const QString &text = set.queries.at(next++ % set.queries.size());
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        const std::unique_ptr<MemTable> t = searchStock(g_catalogue->db, text, 12.5, how);
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        cpu.push_back(threadCpuMs() - cpuStart);
        rows += t->rowCount();
        g_rows[text] = t->rowCount();
        perQuery[text].push_back(elapsed);
        perQueryCpu[text].push_back(cpu.back());
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e3);
    }
    allowIndexes(true);
    for (const auto &[text, times] : perQuery)
        (how == StockMatch::Index ? g_queryMs[text].first : g_queryMs[text].second) = figures(times).median;
    if (how == StockMatch::Index)
        for (const auto &[text, times] : perQueryCpu)
            g_queryCpuMs[text] = figures(times).median;
    const Figures f = figures(ms);
    const Figures c = figures(cpu);
    g_figures[{set.name, int(how)}] = f;
    g_cpuFigures[{set.name, int(how)}] = c;
    state.counters["median_ms"] = f.median;
    state.counters["p95_ms"] = f.p95;
    state.counters["cpu_median_ms"] = c.median;
    state.counters["cpu_p95_ms"] = c.p95;
    state.counters["rows_per_query"] = double(rows) / double(ms.size());
}

// Pages of the search index and the indexes that rank it, and of the items themselves: the tables
// and indexes named `sqlite` by SQLite's dbstat, or the relations `postgres` on PostgreSQL.
double megabytes(const char *sqlite, const char *postgres)
{
    const QString sql = onPostgres() ? QString(QStringLiteral("SELECT coalesce(sum(pg_relation_size(oid)), 0) FROM pg_class"
                                                              " WHERE relname IN (") % QLatin1String(postgres) % u')')
                                     : QString(QStringLiteral("SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE ") % QLatin1String(sqlite));
    QSqlQuery q = runQuery(g_catalogue->db, sql);
    return q.next() ? q.value(0).toDouble() / 1048576.0 : 0;
}


// The demo catalogue on PostgreSQL as a bulk load, in one transaction: many rows a statement, the
// code keeper's trigger off and the code table's key and the trigram index dropped meanwhile; the
// codes then filled by one set-based statement and both indexes built once. The same items as
// seedDemo() makes with no pictures. Returns the seconds the search index took to build.
double loadCatalogueOnPostgres(const DemoOptions &options)
{
    constexpr int kRowsPerInsert = 500;
    QSqlDatabase &db = g_catalogue->db;
    QElapsedTimer timer;
    double indexSeconds = 0;
    inTransaction(db, [&] {
        run(QStringLiteral("ALTER TABLE stock_items DISABLE TRIGGER stock_codes_keep"));
        run(QStringLiteral("DROP INDEX stock_items_search"));
        run(QStringLiteral("ALTER TABLE stock_codes DROP CONSTRAINT stock_codes_pkey"));
        const auto insertOf = [&](int rows) {
            QStringList tuples;
            const QString tuple = u'(' % QStringList(kStockColumnCount, QStringLiteral("?")).join(u',') % u')';
            for (int i = 0; i < rows; ++i)
                tuples << tuple;
            QSqlQuery q(db);
            if (!q.prepare(QStringLiteral("INSERT INTO stock_items (") % QLatin1String(kStockColumns)
                           % QStringLiteral(") VALUES ") % tuples.join(u',')))
                qFatal("bulk insert not prepared");
            return q;
        };
        QSqlQuery full = insertOf(kRowsPerInsert);
        QRandomGenerator rng(options.randomSeed);
        QVariantList values;
        const auto flush = [&](QSqlQuery &q) {
            bindAll(q, values);
            if (!q.exec())
                qFatal("bulk insert failed: %s", qPrintable(q.lastError().text()));
            values.clear();
        };
        for (qint64 id = 1; id <= options.stockItems; ++id) {
            QVariantList item = demoStockItem(rng, id, false);
            item[kStockHasPictureColumn] = 0;
            values.append(item);
            if (id % kRowsPerInsert == 0)
                flush(full);
        }
        if (!values.isEmpty()) {
            QSqlQuery rest = insertOf(int(values.size() / kStockColumnCount));
            flush(rest);
        }
        run(QStringLiteral("INSERT INTO stock_codes (code, stock_id) SELECT DISTINCT v.c, s.id FROM stock_items s,"
                           " LATERAL (VALUES (" MORVATEK_CODE_KEYS("s.", "), (") ")) v(c) WHERE v.c <> ''"));
        run(QStringLiteral("SET LOCAL maintenance_work_mem = '512MB'"));
        run(QStringLiteral("ALTER TABLE stock_codes ADD PRIMARY KEY (code, stock_id)"));
        run(QStringLiteral("ALTER TABLE stock_items ENABLE TRIGGER stock_codes_keep"));
        timer.start();
        run(QStringLiteral("CREATE INDEX stock_items_search ON stock_items USING gin (search_text gin_trgm_ops)"));
        indexSeconds = double(timer.elapsed()) / 1e3;
    });
    run(QStringLiteral("ANALYZE stock_items"));
    run(QStringLiteral("ANALYZE stock_codes"));
    return indexSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_catalogue = std::make_unique<Catalogue>();
    const DemoOptions options = benchCatalogueOptions();
    // MORVATEK_BENCH_DB: an empty PostgreSQL database (postgresql://…) to search there instead.
    const QString target = qEnvironmentVariable("MORVATEK_BENCH_DB");
    g_catalogue->config.databasePath =
        target.isEmpty() ? benchCataloguePath(g_catalogue->dir.filePath(QStringLiteral("search.sqlite")), options) : target;
    g_catalogue->db = openThreadDatabase(g_catalogue->config);
    migrate(g_catalogue->db);
    QElapsedTimer timer;
    timer.start();
    double buildSeconds = -1;
    if (onPostgres()) {
        buildSeconds = loadCatalogueOnPostgres(options);
        DemoOptions rest = options;
        rest.stockItems = 0;
        seedDemo(g_catalogue->db, rest);
    } else {
        seedDemo(g_catalogue->db, options);   // a kept catalogue is left as it is
    }
    const double seedSeconds = double(timer.elapsed()) / 1e3;
    // The seed has built the index already; MORVATEK_BENCH_REBUILD=1 times building it once more.
    if (!onPostgres() && qEnvironmentVariableIntValue("MORVATEK_BENCH_REBUILD") > 0) {
        timer.restart();
        inTransaction(g_catalogue->db, [] { rebuildStockSearch(g_catalogue->db); });
        buildSeconds = double(timer.elapsed()) / 1e3;
    }
    const double indexMb = megabytes("name LIKE 'stock_search%' OR name IN ('stock_items_search_rank',"
                                     " 'stock_items_name', 'stock_items_code_rank')",
                                     "'stock_items_search'");
    const double itemsMb = megabytes("name = 'stock_items'", "'stock_items'");

    const QuerySet sets[] = {typicalQueries(), pieceQueries(24), wordQueries()};
    for (const QuerySet &set : sets) {
        const int count = int(set.queries.size());
        // The index: three passes, the first also warming SQLite's page cache. The scan: one warm-up
        // pass and one measured; its time hardly varies.
        benchmark::RegisterBenchmark((std::string("BM_Search/") + set.name + "/Index").c_str(),
                                     [&set](benchmark::State &s) { runSet(s, set, StockMatch::Index); })
            ->Iterations(3 * count)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Search/") + set.name + "/LikeScan").c_str(),
                                     [&set](benchmark::State &s) { runSet(s, set, StockMatch::Scan); })
            ->Iterations(count)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("%s catalogue: %d items seeded and indexed in %.1f s (items %.0f MB); search index %.0f MB",
                onPostgres() ? "PostgreSQL" : "SQLite", options.stockItems, seedSeconds, itemsMb, indexMb);
    if (buildSeconds >= 0)
        std::printf(", %s %.1f s", onPostgres() ? "of which the index" : "rebuilt in", buildSeconds);
    std::printf("\n");
    std::printf("%-12s %22s %22s %16s\n", "set", "index p50 / p95 ms", "LIKE scan p50 / p95 ms", "scan/index p95");
    for (auto *clock : {&g_figures, &g_cpuFigures})
        for (const QuerySet &set : sets) {
            if (clock == &g_cpuFigures && onPostgres())
                continue;   // the search runs in the database server's process, not this thread
            const Figures index = (*clock)[{set.name, int(StockMatch::Index)}];
            const Figures scan = (*clock)[{set.name, int(StockMatch::Scan)}];
            if (index.median > 0)   // the scan's figures when it ran (a --benchmark_filter may leave it out)
                std::printf("%-7s %-4s %10.1f / %9.1f %10.1f / %9.1f %15.1fx\n", set.name,
                            clock == &g_figures ? "wall" : "cpu", index.median, index.p95, scan.median, scan.p95,
                            scan.p95 / index.p95);
        }
    std::printf("%-20s %6s %10s %10s %10s\n", "query", "rows", "index ms", "index cpu", "scan ms");
    for (const QuerySet &set : sets)
        for (const QString &text : set.queries)
            std::printf("%-20s %6lld %10.1f %10.1f %10.1f\n", qPrintable(text), static_cast<long long>(g_rows[text]),
                        g_queryMs[text].first, g_queryCpuMs[text], g_queryMs[text].second);
    g_catalogue->db.close();
    g_catalogue.reset();
    return 0;
}
