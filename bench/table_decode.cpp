// A 100,000-row stock list decoded into the in-memory table, against QJsonDocument parsing the same
// rows as JSON: medians of both, their ratio, and the table's memory against the raw values.
#include "stock_shape.h"
#include "table/table_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <array>
#include <cstdio>
#include <map>
#include <random>

namespace {

using namespace stock_shape;

// One generated stock list held in both encodings, so the two benchmarks decode exactly the same
// values; rawBytes is the yardstick that the table's memory is measured against.
struct Corpus {
    QByteArray cbor;
    QByteArray json;
    qint64 rawBytes = 0;   // UTF-8 text bytes + 8 per number
};

// Spare-part catalogue rows: codes, Turkish names, brands, OEM and cross-reference lists, vehicle
// fitment lists, notes. Sized like the stock lists the design's figures were measured on (about
// 64 MB of CBOR for 100,000 rows).
class StockGenerator {
public:
    // Returns the value for text column `column` as UTF-8 bytes: columns 0 to 18 each have their
    // own shape, and any other index takes the default branch. Every call draws fresh numbers from
    // the one generator, so the values depend on the order of the calls.
    QByteArray text(int column)
    {
        static const std::array<const char *, 12> parts = {
            "Fren Balatası Ön Takım", "Debriyaj Seti Baskı Disk Rulman", "Yağ Filtresi", "Amortisör Arka Sağ Gazlı",
            "Şanzıman Yağı 75W90 1 Lt", "Rot Başı Sol", "Buji Takımı 4 Adet", "Triger Kayışı Seti Devirdaim Pompalı",
            "Radyatör Hortumu Üst", "Silecek Süpürgesi 600mm", "Hava Filtresi", "Salıncak Ön Alt Sağ Komple"};
        static const std::array<const char *, 10> brands = {"BOSCH", "VALEO", "SACHS", "MANN", "FEBİ",
                                                            "LEMFÖRDER", "TRW", "MAHLE", "NGK", "GATES"};
        static const std::array<const char *, 8> vehicles = {
            "VW Golf VII 1.6 TDI 2013-2020", "Renault Clio IV 1.5 dCi", "Fiat Doblo 1.3 Multijet",
            "Ford Focus III 1.6 TDCi", "Toyota Corolla 1.4 D-4D", "Opel Astra J 1.3 CDTI", "Hyundai i20 1.4",
            "Dacia Duster 1.5 dCi 4x4"};
        static const std::array<const char *, 6> groups = {"FREN SİSTEMİ", "MOTOR", "SÜSPANSİYON", "ŞANZIMAN",
                                                           "ELEKTRİK", "FİLTRE"};
        static const std::array<const char *, 4> notes = {
            "Orijinal kalite, iki yıl garantili; montajda tork değerlerine uyunuz.",
            "Sensör kablosu ayrı satılır. Ön aks için takım halinde değiştirilmesi önerilir.",
            "Üretici değişikliği: eski kodun yerine geçer, stok bitene kadar eski ambalaj.",
            "Ağır hizmet tipi; ticari araçlarda kullanıma uygundur, kutu içeriği 1 takım."};
        // Joins n values, each from its own call to make, with ", " between them; n is at least 2
        // at every call site here, so n=2 gives "x, y".
        const auto list = [](int n, const auto &make) -> QByteArray {
            QByteArray out = make();
            for (int i = 1; i < n; ++i)
                out += ", " + make();
            return out;
        };
        switch (column) {
        // The suffix is 100000 plus 0 to 899998, so it always has six digits, from 100000 to
        // 999998.
        case 0: return "MRV-" + QByteArray::number(100000 + pick(899999));
        case 1: return QByteArray(parts[pick(parts.size())]) + ' ' + vehicles[pick(vehicles.size())];
        case 2: return brands[pick(brands.size())];
        case 3: return manufacturerCode();
        case 4: return list(2 + int(pick(3)), [this]() -> QByteArray { return oem(); });
        // pick(3) is nonzero for 1 and 2, so two rows in three get empty text and one row in three
        // gets a single code.
        case 5: return pick(3) ? QByteArray() : oem();
        case 6:
            return list(3 + int(pick(3)), [this]() -> QByteArray {
                return QByteArray(brands[pick(brands.size())]) + ' ' + manufacturerCode();
            });
        case 7: return list(2 + int(pick(3)), [this]() -> QByteArray { return vehicles[pick(vehicles.size())]; });
        // The first year falls in 2000 to 2014 and the second in 2015 to 2024, so the range never
        // runs backwards, e.g. "2007-2019".
        case 8: return QByteArray::number(2000 + pick(15)) + '-' + QByteArray::number(2015 + pick(10));
        case 9: return groups[pick(groups.size())];
        case 10: return "ALT GRUP " + QByteArray::number(pick(40));
        case 11: return pick(4) ? "ADET" : "TAKIM";
        case 12: return "A-" + QByteArray::number(pick(40)) + '-' + QByteArray::number(pick(12));
        case 13: return pick(2) ? "ALMANYA" : "TÜRKİYE";
        case 14: return QByteArray::number(8690000000000LL + pick(9999999));
        case 15: return notes[pick(notes.size())];
        case 16: return pick(3) ? "EUR" : "TL";
        case 17: return pick(5) ? QByteArray() : QByteArray("Yaz Kampanyası: ikinci üründe %15 indirim");
        case 18: return "FR-" + QByteArray::number(pick(99));
        default: return pick(4) ? QByteArray() : QByteArray("Satıcı notu: fiyat değişti, yeni liste geçerli");
        }
    }
    // Column 0 draws from 0 to 999999, column 1 from 0 to 5, and every other column from 0 to 499.
    qint64 integer(int column) { return column == 0 ? pick(1000000) : column == 1 ? pick(6) : pick(500); }
    // Draws a whole number of hundredths, so pick giving 1234567 yields 12345.67; the range is 0
    // to 99999.99.
    double number() { return double(pick(10000000)) / 100; }

private:
    // Uniform over 0 to n-1 inclusive; every caller here passes n of at least 2.
    quint64 pick(size_t n) { return std::uniform_int_distribution<quint64>(0, n - 1)(rng); }
    QByteArray oem()
    {
        return QByteArray::number(pick(9)) + "K0 " + QByteArray::number(100 + pick(899)) + ' '
            + QByteArray::number(100 + pick(899)) + ' ' + char('A' + pick(26));
    }
    QByteArray manufacturerCode()
    {
        return "0 986 " + QByteArray::number(100 + pick(899)) + ' ' + QByteArray::number(100 + pick(899));
    }
    // A fixed seed, so each run generates the same corpus and timings can be compared across runs.
    std::mt19937_64 rng{20240601};
};

// Writes every generated value both into the table and into one JSON array per row, keeping the
// column order. Integers go to columns 20 to 23 and doubles to columns 24 to 33. Reserving the
// rows up front avoids regrowth during the 100,000 appends.
Corpus buildCorpus()
{
    MemTable table;
    table.reset(stock_shape::columns());
    table.reserve(kRows);
    QJsonArray rows;
    Corpus corpus;
    StockGenerator gen;
    for (int r = 0; r < kRows; ++r) {
        const qsizetype row = table.appendRow();
        QJsonArray json;
        for (int c = 0; c < kTexts; ++c) {
            const QByteArray v = gen.text(c);
            table.setTextUtf8(row, c, v);
            json.append(QString::fromUtf8(v));
            corpus.rawBytes += v.size();
        }
        for (int c = 0; c < kInts; ++c) {
            const qint64 v = gen.integer(c);
            table.setInt(row, kTexts + c, v);
            json.append(v);
        }
        for (int c = 0; c < kDoubles; ++c) {
            const double v = gen.number();
            table.setDouble(row, kTexts + kInts + c, v);
            json.append(v);
        }
        // The 14 numbers of a row count 8 bytes each, 112 bytes in all; a row holding 500 text
        // bytes adds 612 to rawBytes.
        corpus.rawBytes += 8 * (kInts + kDoubles);
        rows.append(json);
    }
    // The writer appends the table's CBOR to corpus.cbor. The JSON form is one compact array of
    // row arrays.
    QCborStreamWriter writer(&corpus.cbor);
    encodeTable(writer, table);
    corpus.json = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    return corpus;
}

// Built on the first call and kept for the whole process. main calls this before the runs, so
// generating the corpus is never timed.
const Corpus &corpus()
{
    static const Corpus c = buildCorpus();
    return c;
}

// Each decodeCbor iteration overwrites this, and main prints the last value. It stays 0 when a
// filter keeps decodeCbor from running.
qsizetype g_tableBytes = 0;

void decodeCbor(benchmark::State &state)
{
    const QByteArray &data = corpus().cbor;
    for (auto _ : state) {
        // The table is created inside the loop, so each iteration pays for allocating and freeing
        // it as well as for the decode.
        MemTable table;
        if (!decodeTable(data, table, nullptr))
            state.SkipWithError("decode failed");
        g_tableBytes = table.memoryBytes();
        // DoNotOptimize keeps the decoded result observable, so the decode cannot be dropped as
        // dead code.
        benchmark::DoNotOptimize(table.rowCount());
    }
}

void parseJson(benchmark::State &state)
{
    const QByteArray &data = corpus().json;
    for (auto _ : state) {
        // Both the parse and the array() call below are inside the timed loop.
        const QJsonDocument doc = QJsonDocument::fromJson(data);
        if (!doc.isArray())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.array().size());
    }
}

// Nine repetitions, reporting only the aggregates; the median is the fifth of the nine sorted
// times.
BENCHMARK(decodeCbor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(parseJson)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the medians so that the ratio can be printed after the runs.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Records the median aggregate of each benchmark, in the benchmark's unit of milliseconds,
    // under its function name. It then hands every run on to the console reporter, so the usual
    // output still appears.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Times {
        double real;
        double cpu;
    };
    // Keyed by function name, "decodeCbor" or "parseJson", which are the names main looks up.
    std::map<std::string, Times> medians;
};

} // namespace

int main(int argc, char **argv)
{
    // Removes the benchmark flags, such as a filter, from argc and argv before the corpus is
    // built.
    benchmark::Initialize(&argc, argv);
    // Building the corpus here keeps generation out of the timings and provides the sizes printed
    // below.
    const Corpus &c = corpus();
    std::printf("table: %d rows x %d columns; CBOR %.1f MB, JSON %.1f MB, raw values %.1f MB\n", kRows,
                kTexts + kInts + kDoubles, double(c.cbor.size()) / 1e6, double(c.json.size()) / 1e6,
                double(c.rawBytes) / 1e6);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A filter that runs only one of the benchmarks leaves a median missing, and the ratios are
    // then skipped.
    if (reporter.medians.count("decodeCbor") && reporter.medians.count("parseJson")) {
        // CPU time too: on a shared machine the wall clock also counts time spent descheduled.
        const MedianReporter::Times cbor = reporter.medians["decodeCbor"];
        const MedianReporter::Times json = reporter.medians["parseJson"];
        // The ratio is JSON time over decode time: 300 ms against 100 ms prints 3.00x.
        std::printf("median wall: decode %.1f ms, JSON parse %.1f ms: %.2fx faster (target >= 3x)\n", cbor.real,
                    json.real, json.real / cbor.real);
        std::printf("median CPU:  decode %.1f ms, JSON parse %.1f ms: %.2fx faster\n", cbor.cpu, json.cpu,
                    json.cpu / cbor.cpu);
    }
    // Table bytes over raw bytes: 60 MB against 50 MB prints 1.20x.
    std::printf("table memory %.1f MB = %.2fx the raw values (target <= 1.5x)\n", double(g_tableBytes) / 1e6,
                double(g_tableBytes) / double(c.rawBytes));
    benchmark::Shutdown();
    return 0;
}
