// The shared grid over a 100,000 x 34 stock-shaped table against the plain Qt way, a
// QStandardItemModel in a QTableView filtered and sorted through a QSortFilterProxyModel:
// attaching (model reset + first paint of a 1366 x 768 view), filtering one column, sorting
// (the first sort of a column, sorting it again, changing direction; the proxy is put back to
// source order before each of its sorts, so that every one of them really sorts), and the memory
// each holds. Medians, their ratios, in one run (a Release build):
//   QT_QPA_PLATFORM=offscreen bench_grid
#include "stock_shape.h"
#include "table/memtable.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"

#include <QApplication>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <array>
#include <cstdio>
#include <map>
#include <random>

namespace {

using namespace stock_shape;

constexpr int kBrandColumn = 2;   // the filtered text column
// The sorted columns: codes (all but unique), names (32 texts), brands (10), names with a
// number (all but unique, long shared beginnings) and a price.
constexpr int kCodeColumn = 0, kNameColumn = 1, kNumberedNameColumn = 3, kPriceColumn = kTexts + kInts;
const QSize kViewport(1366, 768);

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// Spare-part values of the shapes the stock search returns.
void fillStock(MemTable &table)
{
    static const std::array<const char *, 8> parts = {"Fren Balatası Ön", "Debriyaj Seti", "Yağ Filtresi",
                                                      "Amortisör Arka Sağ", "Şanzıman Yağı 75W90", "Rot Başı Sol",
                                                      "Triger Kayışı Seti", "Salıncak Ön Alt Sağ"};
    static const std::array<const char *, 10> brands = {"BOSCH", "VALEO", "SACHS", "MANN", "FEBİ",
                                                        "LEMFÖRDER", "TRW", "MAHLE", "NGK", "GATES"};
    static const std::array<const char *, 4> vehicles = {"VW Golf VII 1.6 TDI", "Renault Clio IV 1.5 dCi",
                                                         "Fiat Doblo 1.3 Multijet", "Ford Focus III 1.6 TDCi"};
    std::mt19937_64 rng(20240601);
    const auto pick = [&rng](size_t n) { return size_t(std::uniform_int_distribution<quint64>(0, n - 1)(rng)); };
    table.reset(stock_shape::columns());
    table.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        const qsizetype row = table.appendRow();
        for (int c = 0; c < kTexts; ++c) {
            QByteArray v;
            switch (c) {
            case 0: v = "MRV-" + QByteArray::number(100000 + quint64(pick(899999))); break;
            case 1: v = QByteArray(parts[pick(parts.size())]) + ' ' + vehicles[pick(vehicles.size())]; break;
            case kBrandColumn: v = brands[pick(brands.size())]; break;
            case kNumberedNameColumn:
                v = QByteArray(parts[pick(parts.size())]) + ' ' + vehicles[pick(vehicles.size())] + " #"
                  + QByteArray::number(quint64(pick(1000000)));
                break;
            default: v = QByteArray::number(quint64(pick(9))) + "K0 " + QByteArray::number(100 + quint64(pick(899)));
            }
            table.setTextUtf8(row, c, v);
        }
        for (int c = 0; c < kInts; ++c)
            table.setInt(row, kTexts + c, qint64(pick(c == 1 ? 6 : 500)));
        for (int c = 0; c < kDoubles; ++c)
            table.setDouble(row, kTexts + kInts + c, double(pick(10000000)) / 100);
    }
    for (int c = kTexts + kInts; c < table.columnCount(); ++c)
        table.setDisplayFormat(c, QStringLiteral("#,###,##0.00"));
}

struct Fixture {
    MemTable table;
    qint64 tableBytes = 0;
    std::unique_ptr<DataGrid> grid;
    qint64 gridBytes = 0;   // resident growth of attaching the grid (model index vector, view)

    std::unique_ptr<QStandardItemModel> items;
    qint64 itemBytes = 0;
    std::unique_ptr<QSortFilterProxyModel> proxy;
    std::unique_ptr<QTableView> view;

    Fixture()
    {
        qint64 before = residentBytes();
        fillStock(table);
        tableBytes = residentBytes() - before;

        GridColumns columns;
        for (int c = 0; c < table.columnCount(); ++c)
            columns.append(GridColumn(table.column(c).name, table.column(c).name, table.column(c).name, 1));
        grid = std::make_unique<DataGrid>();
        grid->setColumns(columns);
        grid->resize(kViewport);
        before = residentBytes();
        grid->setTable(&table);
        grid->grab();
        gridBytes = residentBytes() - before;

        // The baseline holds the same typed values, one item per cell, displayed as the grid does.
        before = residentBytes();
        items = std::make_unique<QStandardItemModel>(kRows, table.columnCount());
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < table.columnCount(); ++c) {
                auto *item = new QStandardItem(table.displayText(r, c));
                // Sorted by value: numbers as numbers, texts as the shown (shared) string.
                item->setData(table.column(c).type != ColumnType::Text ? table.value(r, c) : QVariant(item->text()),
                              Qt::UserRole);
                items->setItem(r, c, item);
            }
        }
        proxy = std::make_unique<QSortFilterProxyModel>();
        proxy->setSourceModel(items.get());
        proxy->setFilterKeyColumn(kBrandColumn);
        proxy->setSortRole(Qt::UserRole);
        view = std::make_unique<QTableView>();
        view->resize(kViewport);
        view->setModel(proxy.get());
        view->grab();
        itemBytes = residentBytes() - before;
    }
};

std::unique_ptr<Fixture> g_fixture;   // ends before the application does

Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void gridAttach(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.grid->detach();
        f.grid->setTable(&f.table);
        benchmark::DoNotOptimize(f.grid->grab());
    }
}

void plainAttach(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.view->setModel(nullptr);
        f.view->setModel(f.proxy.get());
        benchmark::DoNotOptimize(f.view->grab());
    }
}

void gridFilter(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.grid->model()->setFilter(kBrandColumn, {QStringLiteral("BOSCH")});
        benchmark::DoNotOptimize(f.grid->grab());
        state.PauseTiming();
        f.grid->model()->clearFilters();
        state.ResumeTiming();
    }
}

void plainFilter(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.proxy->setFilterFixedString(QStringLiteral("BOSCH"));
        benchmark::DoNotOptimize(f.view->grab());
        state.PauseTiming();
        f.proxy->setFilterFixedString(QString());
        state.ResumeTiming();
    }
}

// Sorting: what a click on a header costs the model and the view's reset, without the repaint
// (the same for both). The grid ranks a column on its first sort after an attach and keeps them.
void unsorted(Fixture &f)
{
    f.grid->model()->sort(-1);
    f.grid->setTable(&f.table);   // drops the ranks
    f.proxy->sort(-1);            // back to source order
}

void gridFirstSort(benchmark::State &state)
{
    Fixture &f = fixture();
    const int column = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        unsorted(f);
        state.ResumeTiming();
        f.grid->model()->sort(column);
    }
}

void plainFirstSort(benchmark::State &state)
{
    Fixture &f = fixture();
    const int column = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        unsorted(f);
        state.ResumeTiming();
        f.proxy->sort(column);
    }
}

// Sorting an already ranked column again: as after a click on another column and back.
void gridResort(benchmark::State &state)
{
    Fixture &f = fixture();
    const int column = int(state.range(0));
    unsorted(f);
    f.grid->model()->sort(column);
    for (auto _ : state)
        f.grid->model()->sort(column);
}

void gridDirection(benchmark::State &state)
{
    Fixture &f = fixture();
    const int column = int(state.range(0));
    unsorted(f);
    f.grid->model()->sort(column);
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        f.grid->model()->sort(column, order);
    }
}

// The proxy keeps nothing between sorts: each change of direction sorts again in full.
void plainDirection(benchmark::State &state)
{
    Fixture &f = fixture();
    const int column = int(state.range(0));
    unsorted(f);
    f.proxy->sort(column);
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        f.proxy->sort(column, order);
    }
}

const std::vector<std::pair<int, const char *>> kSortColumns{{kCodeColumn, "codes"},
                                                             {kNameColumn, "names"},
                                                             {kBrandColumn, "brands"},
                                                             {kNumberedNameColumn, "numbered names"},
                                                             {kPriceColumn, "prices"}};

void sortColumns(benchmark::internal::Benchmark *bench)
{
    for (const auto &[column, name] : kSortColumns)
        bench->Arg(column);
}

#define GRID_BENCH(fn) BENCHMARK(fn)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
GRID_BENCH(gridAttach);
GRID_BENCH(plainAttach);
GRID_BENCH(gridFilter);
GRID_BENCH(plainFilter);
GRID_BENCH(gridFirstSort)->Apply(sortColumns);
GRID_BENCH(plainFirstSort)->Apply(sortColumns);
GRID_BENCH(gridResort)->Apply(sortColumns);
GRID_BENCH(gridDirection)->Apply(sortColumns);
GRID_BENCH(plainDirection)->Apply(sortColumns);

// A run's name with its argument, "gridFirstSort/3".
std::string key(std::string name, const std::string &args)
{
    if (!args.empty())
        name.append(1, '/').append(args);
    return name;
}

// Keeps the medians so that the ratios can be printed after the runs.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.aggregate_name == "median")
                medians[key(run.run_name.function_name, run.run_name.args)] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

// The baseline's sorts must be real ones: after a sort its rows are in order and no longer in
// the source's.
bool baselineSorts()
{
    Fixture &f = fixture();
    unsorted(f);
    f.proxy->sort(kCodeColumn);
    bool moved = false;
    for (int row = 1; row < f.proxy->rowCount(); ++row) {
        const QModelIndex before = f.proxy->index(row - 1, kCodeColumn), at = f.proxy->index(row, kCodeColumn);
        if (before.data(Qt::UserRole).toString() > at.data(Qt::UserRole).toString())
            return false;
        moved = moved || f.proxy->mapToSource(at).row() != row;
    }
    return moved;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!baselineSorts()) {
        std::fprintf(stderr, "the proxy model did not sort: the comparison would be void\n");
        return 1;
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ratio = [&](const char *plain, const char *grid) {
        const double g = reporter.medians[grid];
        return g > 0 ? reporter.medians[plain] / g : 0.0;
    };
    const Fixture &f = fixture();
    std::printf("\n%d rows x %d columns, median real time, plain Qt / grid (higher is better for the grid):\n", kRows,
                kTexts + kInts + kDoubles);
    std::printf("  attach + first paint: %6.2f ms vs %8.2f ms  -> %.1fx\n", reporter.medians["gridAttach"],
                reporter.medians["plainAttach"], ratio("plainAttach", "gridAttach"));
    std::printf("  filter one column:    %6.2f ms vs %8.2f ms  -> %.1fx\n", reporter.medians["gridFilter"],
                reporter.medians["plainFilter"], ratio("plainFilter", "gridFilter"));
    std::printf("sorting, median real time, plain Qt / grid:\n");
    for (const auto &[column, name] : kSortColumns) {
        const std::string arg = std::to_string(column);
        const auto median = [&](const char *name) { return reporter.medians[key(name, arg)]; };
        const double first = median("gridFirstSort"), again = median("gridResort"), turn = median("gridDirection"),
                     plain = median("plainFirstSort"), plainTurn = median("plainDirection");
        std::printf("  %-15s first %6.2f ms vs %8.2f ms -> %6.1fx | again %5.2f ms -> %7.1fx | direction %5.2f ms vs "
                    "%8.2f ms -> %7.1fx\n",
                    name, first, plain, first > 0 ? plain / first : 0.0, again, again > 0 ? plain / again : 0.0, turn,
                    plainTurn, turn > 0 ? plainTurn / turn : 0.0);
    }
    const double mib = 1024.0 * 1024.0;
    std::printf("memory (resident growth): table %.1f MiB + grid %.1f MiB vs item model + proxy + view %.1f MiB -> %.1fx\n",
                double(f.tableBytes) / mib, double(f.gridBytes) / mib, double(f.itemBytes) / mib,
                double(f.itemBytes) / double(qMax<qint64>(1, f.tableBytes + f.gridBytes)));
    g_fixture.reset();
    return 0;
}
