// Money formatting and rounding, the work behind every amount a grid paints and every total: 100,000
// amounts written with "#,###,##0.00" in the Turkish locale and rounded to two decimals, against
// Qt's own fixed two-decimal text (QLocale::toString(v, 'f', 2)) in the same run. Medians and ratios:
//   bench_money
#include "money/number_format.h"

#include <QLocale>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace {

// Built once on first use and shared by all three benchmarks, so each one works on the same
// 100,000 values; the fixed seed makes every run draw the same amounts.
const std::vector<double> &amounts()
{
    static const std::vector<double> values = [] {
        std::mt19937 rng(1923);
        std::uniform_int_distribution<int> mills(0, 250'000'000);   // up to 250,000.000 with a third decimal
        std::vector<double> v(100'000);
        // Whole thousandths are divided by 1000, so 123456789 becomes 123456.789 and two-decimal
        // rounding always has a third digit to drop.
        for (double &x : v)
            x = mills(rng) / 1000.0;
        return v;
    }();
    return values;
}

// Built once for the whole run, so neither formatting benchmark pays for constructing the locale
// inside its loop.
const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);

void qtFixed(benchmark::State &state)
{
    for (auto _ : state)
        for (const double v : amounts())
            benchmark::DoNotOptimize(kTurkish.toString(v, 'f', 2));
}

void moneyPattern(benchmark::State &state)
{
    // Parsed before the timed loop, so only the formatting of each amount is measured.
    const numfmt::Pattern pattern = numfmt::parsePattern(u"#,###,##0.00");
    for (auto _ : state)
        for (const double v : amounts())
            benchmark::DoNotOptimize(numfmt::format(v, pattern, kTurkish));
}

void round2(benchmark::State &state)
{
    for (auto _ : state)
        for (const double v : amounts())
            benchmark::DoNotOptimize(numfmt::round2(v));
}

// Five repetitions, reporting only the aggregate rows; MedianReporter picks the median row out of
// them.
#define MONEY_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
MONEY_BENCH(qtFixed);
MONEY_BENCH(moneyPattern);
MONEY_BENCH(round2);

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Keeps each benchmark's median CPU time, in its millisecond unit and keyed by function name,
    // then prints every row as the plain console reporter would.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark left out by a filter reads as 0 here, because operator[] inserts it; the qt > 0
    // checks then print 0.00x instead of dividing by zero.
    const double qt = reporter.medians["qtFixed"];
    std::printf("\n100,000 amounts, median CPU time, relative to Qt's fixed two-decimal text (lower is better):\n");
    std::printf("  \"#,###,##0.00\" pattern: %6.2f ms vs %6.2f ms -> %.2fx\n", reporter.medians["moneyPattern"], qt,
                qt > 0 ? reporter.medians["moneyPattern"] / qt : 0.0);
    std::printf("  round2:                 %6.2f ms vs %6.2f ms -> %.2fx\n", reporter.medians["round2"], qt,
                qt > 0 ? reporter.medians["round2"] / qt : 0.0);
    return 0;
}
