// Order submission under concurrent customers, against the reference server in-process on loopback
// through the client's own call frame (callRemote: connection check, hello, call, close). Each client
// is a customer of its own with a real login; per order it fills its server basket with 50 lines
// (HizliSiparisEkle) and sends it (SiparisKaydet). Reported per client count (ms, medians and 95th
// percentiles):
//   orders_per_s   whole orders (fill + send) per second over all clients
//   send_p50/p95   the SiparisKaydet call alone
//   cycle_p50/p95  fill + send
// The baseline in the same run is the same clients reading their 50-line basket (SepetVer) as often:
// reads_per_s and read_p50/p95; send_p50/read_p50 is the ratio to watch.
// At the end every order is checked in the database: one order per request, its 50 lines with the
// quantities sent, the server's price of each item for the customer, and the totals the money
// library gives for those lines. A lost, doubled or wrongly priced order fails the run (exit 1).
//   bench_order [--benchmark_counters_tabular=true]
//   MORVATEK_BENCH_CLIENTS=1,4,16  MORVATEK_BENCH_ORDERS=20 (per client)  MORVATEK_BENCH_ITEMS=5000
//   MORVATEK_BENCH_DB=postgresql://… an empty database to run on instead of SQLite
//     (scripts/bench-postgres.sh starts a throw-away cluster for it)
#include "basket_pricing.h"
#include "demo_seed.h"
#include "methods_all.h"
#include "money/line_pricing.h"
#include "money/order_totals.h"
#include "server/remote_call.h"
#include "sql_dialect.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Distinct items per order, and also the row count every basket read must return.
constexpr int kLines = 50;
// Clients take customer numbers upward from here; checkOrders finds the bench baskets with >= on
// it, and BM_SendOrder turns a customer back into a client index by subtracting it.
constexpr qint32 kFirstCustomer = 7001;

// An unset, non-numeric, zero or negative variable gives the fallback, because
// qEnvironmentVariableIntValue yields 0 in those cases.
int envInt(const char *name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

MethodRegistry registry()
{
    MethodRegistry r;
    registerAllMethods(r);
    return r;
}

// A function-local static, so the server and its seeded demo data start on first use and are
// shared by both benchmarks and by checkOrders; a non-empty database variable replaces the
// configured database path.
TestServer &server()
{
    static TestServer s(
        registry(),
        [](QSqlDatabase &db) {
            DemoOptions options;
            options.stockItems = envInt("MORVATEK_BENCH_ITEMS", 5000);
            options.pictureItems = 0;
            options.bindThisWorkstation = false;
            seedDemo(db, options);
        },
        false,
        [](ServerConfig &config) {
            if (const QString target = qEnvironmentVariable("MORVATEK_BENCH_DB"); !target.isEmpty())
                config.databasePath = target;
        });
    return s;
}

// One bench customer: its own account, user and workstation, logged in once.
struct Client {
    qint32 customer = 0;
    qint64 userId = 0;
    // Returned by addLogin and set on each thread's own connection before any call.
    wire::Identity identity;
};

// One delivery option, cargo type and cargo company, chosen once in prepare and sent with every
// order.
struct Choice {
    qint32 delivery = 0, cargoType = 0, cargoCompany = 0;
};

// An order as it was sent: what the database must hold for it at the end.
struct SentOrder {
    qint32 customer = 0;
    QString requestId;
    std::map<qint64, double> quantities;   // by item
};

// State shared by the client threads: lock guards sent, failures and failureTexts; clients, choice
// and the counters are written only in prepare, before any thread starts.
struct Shared {
    std::vector<Client> clients;
    Choice choice;
    qint64 itemCount = 0;
    qint64 ordersBefore = 0;   // the highest order id before the run
    std::mutex lock;
    std::vector<SentOrder> sent;
    int failures = 0;
    QStringList failureTexts;
    // The read and send benchmarks for the same client count write into one map, so the send/read
    // ratio exists only after the read benchmark has run for that count.
    std::map<int, std::map<std::string, double>> figures;   // by client count
};
Shared g;

// A new record for every call, carrying the client's customer number and user id.
std::unique_ptr<TSonucBilgisi> record(const Client &c)
{
    auto r = std::make_unique<TSonucBilgisi>();
    r->CARINO = c.customer;
    r->Sirano = qint32(c.userId);
    return r;
}

// The first call reads the item count, the last order id and the order choice; every call then
// adds logins until there are enough clients, so with counts 1,4,16 the 4-client run reuses BENCH0
// and adds BENCH1 to BENCH3.
void prepare(int clients)
{
    QSqlDatabase db = openThreadDatabase(server().config());
    if (g.itemCount == 0) {
        // COALESCE gives 0 on an empty table; item ids are later drawn from 1 up to this maximum.
        QSqlQuery n = runQuery(db, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM stock_items"));
        n.next();
        g.itemCount = n.value(0).toLongLong();
        QSqlQuery o = runQuery(db, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM orders"));
        o.next();
        // Lets checkOrders count only the orders this run created.
        g.ordersBefore = o.value(0).toLongLong();
        // A cross join ordered by both ids, so LIMIT 1 takes the lowest delivery option paired
        // with the lowest cargo company.
        QSqlQuery c = runQuery(db, QStringLiteral("SELECT d.id, k.cargo_type_id, k.id FROM delivery_options d,"
                                                  " cargo_companies k ORDER BY d.id, k.id LIMIT 1"));
        if (!c.next())
            qFatal("the demo has no delivery option or cargo company");
        g.choice = {c.value(0).toInt(), c.value(1).toInt(), c.value(2).toInt()};
    }
    while (int(g.clients.size()) < clients) {
        const int n = int(g.clients.size());
        TestLogin login;
        login.computerId = QStringLiteral("BENCH-PC-%1").arg(n);
        login.user = QStringLiteral("BENCH%1").arg(n);
        login.password = QStringLiteral("Bench-%1-parola").arg(n);
        login.customerId = kFirstCustomer + n;
        Client c;
        c.customer = login.customerId;
        c.identity = server().addLogin(login);
        // addLogin returns only the identity, so the user id is looked up by login name.
        QSqlQuery u = runQuery(db, QStringLiteral("SELECT id FROM users WHERE login_name = ?"), {login.user});
        u.next();
        c.userId = u.value(0).toLongLong();
        g.clients.push_back(c);
    }
}

// kLines distinct items, 1-5 of each, as HizliSiparisEkle takes them.
QJsonArray orderLines(QRandomGenerator &rng, std::map<qint64, double> *quantities)
{
    QJsonArray lines;
    // A repeated item is drawn again, so the loop ends only when at least kLines items exist; the
    // map must be empty on entry or fewer than kLines lines come back.
    while (quantities->size() < std::size_t(kLines)) {
        // bounded gives 0 to itemCount-1, so adding 1 yields ids 1 to itemCount.
        const qint64 item = 1 + rng.bounded(g.itemCount);
        if (quantities->count(item))
            continue;
        const double quantity = 1 + rng.bounded(5);
        (*quantities)[item] = quantity;
        // Each line is [item, quantity, position], with positions running 1 to kLines.
        lines.append(QJsonArray{double(item), quantity, double(lines.size() + 1)});
    }
    return lines;
}

// Callable from any client thread; every failure is counted, but only the first 10 texts are kept
// for printing.
void fail(const QString &what)
{
    std::lock_guard guard(g.lock);
    ++g.failures;
    if (g.failureTexts.size() < 10)
        g.failureTexts << what;
}

// Nearest rank on a sorted copy, at index round(q*(n-1)): for 20 values and q = 0.95, 19*0.95 +
// 0.5 = 18.55 gives index 18, the 19th smallest.
double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

// Runs `work(client index, its connection, its latencies)` on every client at once; the wall time of
// the whole.
template<class Work>
double onAllClients(int clients, std::vector<std::vector<double>> *latencies, Work work)
{
    // Sized before the threads start, so each thread writes only its own element and needs no
    // lock.
    latencies->assign(std::size_t(clients), {});
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            ConnectionSettings settings = server().settings();
            settings.callTimeoutMs = ConnectionSettings{}.callTimeoutMs;   // the program's own patience
            RemoteConnection connection(settings);
            connection.setIdentity(g.clients[std::size_t(i)].identity);
            work(g.clients[std::size_t(i)], connection, (*latencies)[std::size_t(i)]);
        });
    for (std::thread &t : threads)
        t.join();
    // Wall time in seconds, from before the first thread starts until after the last one has
    // joined.
    return double(wall.nsecsElapsed()) / 1e9;
}

bool fillBasket(const Client &c, RemoteConnection &connection, const QJsonArray &lines)
{
    qint32 added = 0;
    QString error;
    const bool called = callRemote(
        connection, false, [&](TServerMethods1Client &proxy) { added = proxy.HizliSiparisEkle(record(c), c.customer, lines); },
        [&](const QString &message) { error = message; });
    // A fill counts only when the call went through and the server reports exactly as many added
    // lines as were sent; the error text comes from callRemote's error callback.
    if (!called || added != lines.size()) {
        fail(QStringLiteral("basket of %1 not filled (%2 lines): %3").arg(c.customer).arg(added).arg(error));
        return false;
    }
    return true;
}

void emptyBasket(const Client &c, RemoteConnection &connection)
{
    // The result is ignored; the call clears the server basket so the next fill starts empty and
    // checkOrders finds no lines left.
    callRemote(connection, false, [&](TServerMethods1Client &proxy) { proxy.SepetHepsiniSil(record(c)); });
}

// Baseline: each client reads its basket of kLines lines as often as it sends orders below.
void BM_BasketRead(benchmark::State &state)
{
    const int clients = int(state.range(0));
    const int reads = envInt("MORVATEK_BENCH_ORDERS", 20);
    prepare(clients);
    std::vector<std::vector<double>> latencies;
    double seconds = 0;
    // Registered with Iterations(1) and manual time, so the loop runs once and seconds comes from
    // that single pass.
    for (auto _ : state) {
        seconds = onAllClients(clients, &latencies, [&](const Client &c, RemoteConnection &connection, std::vector<double> &ms) {
            // Seeded from the customer alone, so a client reads the same basket in every run.
            QRandomGenerator rng(quint32(c.customer));
            std::map<qint64, double> quantities;
            if (!fillBasket(c, connection, orderLines(rng, &quantities)))
                return;
            for (int i = 0; i < reads; ++i) {
                QElapsedTimer one;
                one.start();
                qsizetype rows = -1;
                callRemote(connection, false, [&](TServerMethods1Client &proxy) {
                    const MemTable *t = proxy.SepetVer(c.customer);
                    // A missing table gives -1, which the check below reports as a failed read.
                    rows = t ? t->rowCount() : -1;
                });
                ms.push_back(double(one.nsecsElapsed()) / 1e6);
                if (rows != kLines)
                    fail(QStringLiteral("basket of %1 read with %2 lines").arg(c.customer).arg(rows));
            }
            emptyBasket(c, connection);
        });
        state.SetIterationTime(seconds);
    }
    std::vector<double> all;
    for (const auto &ms : latencies)
        all.insert(all.end(), ms.begin(), ms.end());
    auto &f = g.figures[clients];
    // Reads over the whole wall time, which also includes each client's fill and empty calls; for
    // example, 4 clients doing 20 reads each in 2 s gives 40.
    f["reads_per_s"] = double(all.size()) / seconds;
    f["read_p50_ms"] = percentile(all, 0.5);
    f["read_p95_ms"] = percentile(all, 0.95);
    for (const char *name : {"reads_per_s", "read_p50_ms", "read_p95_ms"})
        state.counters[name] = f[name];
}

// Each client fills its basket and sends it, MORVATEK_BENCH_ORDERS times.
void BM_SendOrder(benchmark::State &state)
{
    const int clients = int(state.range(0));
    const int orders = envInt("MORVATEK_BENCH_ORDERS", 20);
    prepare(clients);
    std::vector<std::vector<double>> cycles;
    // Sized here because onAllClients sizes only cycles; customer minus kFirstCustomer equals the
    // client index, since prepare hands out customers in order.
    std::vector<std::vector<double>> sends(static_cast<std::size_t>(clients));
    double seconds = 0;
    for (auto _ : state) {
        seconds = onAllClients(clients, &cycles, [&](const Client &c, RemoteConnection &connection, std::vector<double> &ms) {
            // Mixes the customer and the client count, so each client count sends different
            // baskets.
            QRandomGenerator rng(quint32(c.customer) * 7919u + quint32(clients));
            std::vector<double> &sendMs = sends[std::size_t(c.customer - kFirstCustomer)];
            for (int i = 0; i < orders; ++i) {
                // A fresh request id for each order; checkOrders finds the stored order through
                // it.
                SentOrder order{c.customer, QUuid::createUuid().toString(QUuid::WithoutBraces), {}};
                const QJsonArray lines = orderLines(rng, &order.quantities);
                // Started after the lines are built, so only the remote calls are timed.
                QElapsedTimer cycle;
                cycle.start();
                if (!fillBasket(c, connection, lines)) {
                    // Clears any partly filled basket so it cannot spill into the next order; the
                    // skipped order leaves no cycle or send time.
                    emptyBasket(c, connection);
                    continue;
                }
                QElapsedTimer send;
                send.start();
                bool saved = false;
                QString error;
                const bool called = callRemote(
                    connection, false,
                    [&](TServerMethods1Client &proxy) {
                        saved = proxy.SiparisKaydet(record(c), c.customer, g.choice.delivery, g.choice.cargoType,
                                                    QStringLiteral("Deneme siparişi"), qint32(c.userId),
                                                    g.choice.cargoCompany, order.requestId);
                    },
                    [&](const QString &message) { error = message; });
                // Both times are recorded before the outcome is checked, so failed sends count in
                // the percentiles and in orders_per_s.
                sendMs.push_back(double(send.nsecsElapsed()) / 1e6);
                ms.push_back(double(cycle.nsecsElapsed()) / 1e6);
                if (!called || !saved) {
                    fail(QStringLiteral("order of %1 not saved: %2").arg(c.customer).arg(error));
                    emptyBasket(c, connection);
                    continue;
                }
                // Only saved orders are kept for checking, under the lock because every client
                // thread appends here.
                std::lock_guard guard(g.lock);
                g.sent.push_back(std::move(order));
            }
        });
        state.SetIterationTime(seconds);
    }
    std::vector<double> cycle, send;
    for (int i = 0; i < clients; ++i) {
        cycle.insert(cycle.end(), cycles[std::size_t(i)].begin(), cycles[std::size_t(i)].end());
        send.insert(send.end(), sends[std::size_t(i)].begin(), sends[std::size_t(i)].end());
    }
    auto &f = g.figures[clients];
    // Counts the cycle entries, which include sends that failed but not fills that failed.
    f["orders_per_s"] = double(cycle.size()) / seconds;
    f["send_p50_ms"] = percentile(send, 0.5);
    f["send_p95_ms"] = percentile(send, 0.95);
    f["cycle_p50_ms"] = percentile(cycle, 0.5);
    f["cycle_p95_ms"] = percentile(cycle, 0.95);
    for (const char *name : {"orders_per_s", "send_p50_ms", "send_p95_ms", "cycle_p50_ms", "cycle_p95_ms"})
        state.counters[name] = f[name];
    // A missing read figure reads as 0 here, so the ratio is skipped.
    if (f["read_p50_ms"] > 0)
        state.counters["send_p50/read_p50"] = f["send_p50_ms"] / f["read_p50_ms"];
    // failures is cumulative, so once any call has failed, every later BM_SendOrder is also marked
    // as an error.
    if (g.failures)
        state.SkipWithError("calls failed");
}

bool near(double a, double b)
{
    // Amounts match within half a cent.
    return std::abs(a - b) < 0.005;
}

// Every order sent is stored once and whole, priced by the server; returns the faults found.
QStringList checkOrders()
{
    QStringList faults;
    QSqlDatabase db = openThreadDatabase(server().config());
    // Assumes nothing else creates orders during the run, since every order above ordersBefore is
    // counted.
    QSqlQuery count = runQuery(db, QStringLiteral("SELECT count(*) FROM orders WHERE id > ?"), {g.ordersBefore});
    count.next();
    if (count.value(0).toLongLong() != qint64(g.sent.size()))
        faults << QStringLiteral("%1 orders stored, %2 sent").arg(count.value(0).toLongLong()).arg(g.sent.size());
    QSqlQuery left = runQuery(db, QStringLiteral("SELECT count(*) FROM basket_lines WHERE customer_id >= ?"), {kFirstCustomer});
    left.next();
    if (left.value(0).toLongLong() != 0)
        faults << QStringLiteral("%1 lines left in the bench baskets").arg(left.value(0).toLongLong());
    for (const SentOrder &sent : g.sent) {
        const auto fault = [&](const QString &what) { faults << sent.requestId % QStringLiteral(": ") % what; };
        // Only a request recorded with outcome 1 leads to its order; anything else is reported as
        // no order.
        QSqlQuery o = runQuery(db,
                               QStringLiteral("SELECT o.id, o.customer_id, o.total, o.discount_total, o.net_total,"
                                              " o.vat_total, o.grand_total FROM order_requests r JOIN orders o ON o.id = r.order_id"
                                              " WHERE r.request_id = ? AND r.outcome = 1"),
                               {sent.requestId});
        if (!o.next()) {
            fault(QStringLiteral("no order"));
            continue;
        }
        if (o.value(1).toInt() != sent.customer)
            fault(QStringLiteral("stored for another customer"));
        const OrderTotals stored{o.value(2).toDouble(), o.value(3).toDouble(), o.value(4).toDouble(),
                                 o.value(5).toDouble(), o.value(6).toDouble()};
        QSqlQuery l = runQuery(db,
                               QStringLiteral("SELECT stock_id, quantity, unit_price, discount_rate, vat_rate, gross,"
                                              " discount_amount, net FROM order_lines WHERE order_id = ? ORDER BY id"),
                               {o.value(0)});
        std::vector<OrderLine> counted;
        std::map<qint64, double> quantities;
        while (l.next()) {
            const qint64 item = l.value(0).toLongLong();
            // Quantities are summed per item, so an item stored on more than one line still
            // compares equal to the sent map.
            quantities[item] += l.value(1).toDouble();
            // The expected price is fetched from the catalogue for this customer and compared with
            // the stored unit price and rates.
            const PricedLine price = cataloguePrice(db, sent.customer, item);
            if (!near(price.unitPrice, l.value(2).toDouble()) || !near(price.discountRate, l.value(3).toDouble())
                || !near(price.vatRate, l.value(4).toDouble()))
                fault(QStringLiteral("item %1 not at the server's price").arg(item));
            // Line amounts are recomputed from the stored quantity, price and rates and compared
            // with the stored gross, discount and net.
            const pricing::LineAmounts a = pricing::lineAmounts(l.value(1).toDouble(), l.value(2).toDouble(),
                                                                l.value(3).toDouble(), l.value(4).toDouble());
            if (!near(a.gross, l.value(5).toDouble()) || !near(a.discount, l.value(6).toDouble()) || !near(a.net, l.value(7).toDouble()))
                fault(QStringLiteral("item %1 with wrong amounts").arg(item));
            // Totals are built from these recomputed amounts and the stored VAT rate, not from the
            // stored line amounts.
            counted.push_back({a.gross, a.discount, l.value(4).toDouble()});
        }
        // Comparing the maps checks both the set of items and each quantity.
        if (quantities != sent.quantities)
            fault(QStringLiteral("%1 lines stored, not the %2 sent").arg(quantities.size()).arg(sent.quantities.size()));
        const OrderTotals expected = computeOrderTotals(std::span<const OrderLine>(counted));
        if (!near(expected.toplam, stored.toplam) || !near(expected.indirim, stored.indirim) || !near(expected.net, stored.net)
            || !near(expected.vergi, stored.vergi) || !near(expected.genel, stored.genel))
            fault(QStringLiteral("totals differ from the lines"));
    }
    return faults;
}

} // namespace

int main(int argc, char **argv)
{
    // The Qt application object is created first, so Qt is set up before any benchmark runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<int> counts;
    // Non-numeric, zero or negative entries are dropped.
    for (const QString &n : qEnvironmentVariable("MORVATEK_BENCH_CLIENTS", QStringLiteral("1,4,16")).split(u','))
        if (n.toInt() > 0)
            counts.push_back(n.toInt());
    for (const int n : counts) {
        // For each count, the read benchmark is registered before the send one, so the send
        // benchmark can report the send/read ratio.
        benchmark::RegisterBenchmark("BM_BasketRead", BM_BasketRead)->Arg(n)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SendOrder", BM_SendOrder)->Arg(n)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    // Used only as a label in the summary line.
    const QString backend = isPostgresAddress(qEnvironmentVariable("MORVATEK_BENCH_DB")) ? QStringLiteral("PostgreSQL")
                                                                                           : QStringLiteral("SQLite");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("%s, %lld items, %d lines an order\n", qPrintable(backend), static_cast<long long>(g.itemCount), kLines);
    std::printf("%7s %9s %17s %17s %9s %17s %12s\n", "clients", "orders/s", "send p50/p95 ms", "cycle p50/p95 ms",
                "reads/s", "read p50/p95 ms", "send/read p50");
    // The map is ordered by client count; a missing figure prints as 0, and std::max keeps the
    // ratio from dividing by zero.
    for (auto &[clients, f] : g.figures)
        std::printf("%7d %9.1f %8.1f /%7.1f %8.1f /%7.1f %9.1f %8.1f /%7.1f %12.1fx\n", clients, f["orders_per_s"],
                    f["send_p50_ms"], f["send_p95_ms"], f["cycle_p50_ms"], f["cycle_p95_ms"], f["reads_per_s"],
                    f["read_p50_ms"], f["read_p95_ms"], f["send_p50_ms"] / std::max(f["read_p50_ms"], 1e-6));
    for (const QString &text : std::as_const(g.failureTexts))
        std::printf("failed: %s\n", qPrintable(text));
    // Runs after every benchmark has finished, on all orders sent; only the first 20 faults are
    // printed.
    const QStringList faults = checkOrders();
    for (const QString &fault : faults.mid(0, 20))
        std::printf("order check: %s\n", qPrintable(fault));
    std::printf("%zu orders sent, %d calls failed, %lld faults in the stored orders\n", g.sent.size(), g.failures,
                static_cast<long long>(faults.size()));
    // Exits 1 on any failed call or any fault in the stored orders.
    return faults.isEmpty() && g.failures == 0 ? 0 : 1;
}
