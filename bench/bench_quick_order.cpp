// A quick order from the pasted text to the basket, against the reference server in-process on a
// 100,000-item demo catalogue: 200 and 1,000 lines (item codes, barcodes and OEM numbers, a few
// unknown). Reported as medians (ms):
//   parse        the paste read into order lines
//   match_call   HizliSiparisEslestir over the connection (lookup and prices on the server)
//   lookup       the server's share of it: the code lookup for every line (stock_codes)
//   price        the server's share of it: the account's price of every matched item
//   basket_write HizliSiparisEkle over the connection: every line into the basket, one transaction
//   total        paste to basket (parse + match_call + preview + basket_write); goal: 200 lines <= 2 s
// The baseline in the same run is the one-line-at-a-time way: a SepetEkle call per line over one
// connection; total / per_line_baseline is the ratio to watch.
//   bench_quick_order --benchmark_counters_tabular=true
#include "basket_pricing.h"
#include "demo_seed.h"
#include "methods_all.h"
#include "quickorder/quick_order_preview.h"
#include "server/server_methods.h"
#include "stock_codes.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 100000;
constexpr qint32 kCustomer = 1001;

MethodRegistry registry()
{
    MethodRegistry r;
    registerAllMethods(r);
    return r;
}

TestServer &server()
{
    static TestServer s(registry(), [](QSqlDatabase &db) {
        DemoOptions options;
        options.stockItems = kItems;
        options.pictureItems = 0;
        seedDemo(db, options);
    });
    return s;
}

// `lines` lines as a spreadsheet paste: codes spread over the catalogue, every fifth by its
// barcode or OEM number, one in fifty unknown; the rest go into the basket unless a code is shared.
QString pasteOf(int lines)
{
    QSqlDatabase db = openThreadDatabase(server().config());
    QRandomGenerator random(lines);
    QStringList out{QStringLiteral("Stok Kodu\tMiktar")};
    for (int i = 0; i < lines; ++i) {
        // An item with enough in stock, so that the line goes into the basket.
        const qint64 id = 1 + random.bounded(kItems);
        QSqlQuery q = runQuery(db,
                               QStringLiteral("SELECT code, barcode, oem1 FROM stock_items WHERE id >= ? AND quantity >= 3"
                                              " ORDER BY id LIMIT 1"),
                               {id});
        if (!q.next()) {
            q = runQuery(db, QStringLiteral("SELECT code, barcode, oem1 FROM stock_items WHERE quantity >= 3 LIMIT 1"));
            q.next();
        }
        QString code = q.value(0).toString();
        if (i % 5 == 1 && !q.value(1).toString().isEmpty())
            code = q.value(1).toString();
        else if (i % 5 == 3 && !q.value(2).toString().isEmpty())
            code = q.value(2).toString().toLower();
        if (i % 50 == 7)
            code = QStringLiteral("YOK-%1").arg(i);
        out << code + QStringLiteral("\t") + QString::number(1 + i % 3);
    }
    return out.join(u'\n');
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

std::unique_ptr<TSonucBilgisi> record()
{
    auto r = std::make_unique<TSonucBilgisi>();
    r->CARINO = kCustomer;
    return r;
}

void clearBasket(QSqlDatabase &db)
{
    runQuery(db, QStringLiteral("DELETE FROM basket_lines WHERE customer_id = ?"), {kCustomer});
}

void BM_QuickOrder(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QString paste = pasteOf(lines);
    const auto connection = server().connectAs({QString(demo::kComputerId), QString(demo::kUser),
                                                QString(demo::kPassword), 0, kCustomer});
    QSqlDatabase db = openThreadDatabase(server().config());
    std::vector<double> parse, matchCall, lookup, price, write, total, baseline;
    qint32 linesAdded = 0;
    for (auto _ : state) {
        clearBasket(db);
        TServerMethods1Client proxy(*connection);
        QElapsedTimer all;
        all.start();
        QElapsedTimer step;
        step.start();
        const QList<OrderLine> order = parseOrderText(paste);
        parse.push_back(msSince(step));
        step.restart();
        MemTable *candidates = proxy.HizliSiparisEslestir(kCustomer, matchRequest(order));
        matchCall.push_back(msSince(step));
        const QList<PreviewLine> preview = previewLines(order, *candidates);
        const QJsonArray request = addRequest(preview);
        step.restart();
        const qint32 added = proxy.HizliSiparisEkle(record(), kCustomer, request);
        write.push_back(msSince(step));
        linesAdded = added;
        const double elapsed = msSince(all);
        total.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        if (added != request.size() || added < lines / 2) {
            state.SkipWithError("lines were not added");
            return;
        }

        // The server's two shares of the match, measured on the same database outside the call.
        QStringList keys;
        for (const OrderLine &l : order)
            keys << codeKey(l.code);
        step.restart();
        const QHash<QString, QList<qint64>> found = itemsByCode(db, keys);
        lookup.push_back(msSince(step));
        step.restart();
        for (const QList<qint64> &ids : found)
            for (qint64 id : ids)
                benchmark::DoNotOptimize(cataloguePrice(db, kCustomer, id));
        price.push_back(msSince(step));

        // Baseline: the same ready lines one SepetEkle call each.
        clearBasket(db);
        step.restart();
        for (const QJsonValue &line : request) {
            const QJsonArray l = line.toArray();
            proxy.SepetEkle(record(), kCustomer, qint32(l.at(0).toInteger()), {}, {}, l.at(1).toDouble(), 0, 0, 0, 0, 0);
        }
        baseline.push_back(msSince(step));
    }
    clearBasket(db);
    state.counters["lines_added"] = linesAdded;
    state.counters["parse_ms"] = median(parse);
    state.counters["match_call_ms"] = median(matchCall);
    state.counters["lookup_ms"] = median(lookup);
    state.counters["price_ms"] = median(price);
    state.counters["basket_write_ms"] = median(write);
    state.counters["total_ms"] = median(total);
    state.counters["per_line_baseline_ms"] = median(baseline);
    state.counters["total/per_line_baseline"] = median(total) / std::max(median(baseline), 1e-6);
}
BENCHMARK(BM_QuickOrder)->Arg(200)->Arg(1000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
