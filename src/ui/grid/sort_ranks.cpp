#include "ui/grid/sort_ranks.h"

#include "table/memtable.h"

#include <QChar>
#include <QtAlgorithms>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>

namespace {

// Runs over sorted entries reach keys all over the buffer: asking for them a little ahead keeps
// several memory reads in flight instead of one.
inline void prefetch(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

// How many bytes x and y share from their start, at most n: eight compared at a time.
size_t sharedLength(const uchar *x, const uchar *y, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const quint64 a = qFromLittleEndian<quint64>(x + i);
        const quint64 b = qFromLittleEndian<quint64>(y + i);
        if (a != b)
            return i + qCountTrailingZeroBits(a ^ b) / 8;   // the first differing byte is the lowest
    }
    while (i < n && x[i] == y[i])
        ++i;
    return i;
}

// Turkish letters slot in after their Latin base letter: base * 2 + 1.
char16_t letterWeight(char16_t lower)
{
    switch (lower) {
    case u'ç': return 2 * ('c' - 'a') + 1;
    case u'ğ': return 2 * ('g' - 'a') + 1;
    case u'ı': return 2 * ('i' - 'a') - 1;   // before i
    case u'ö': return 2 * ('o' - 'a') + 1;
    case u'ş': return 2 * ('s' - 'a') + 1;
    case u'ü': return 2 * ('u' - 'a') + 1;
    default: return lower >= u'a' && lower <= u'z' ? char16_t(2 * (lower - u'a')) : char16_t(0xFFFF);
    }
}

// The primary weight of one character: other signs (by code point, from U+0FFF on all alike) <
// digits < the Turkish alphabet < other letters (by their lower case).
char16_t sortWeight(char32_t cp)
{
    const char16_t u = cp > 0xFFFF ? char16_t(0xFFFD) : char16_t(cp);
    const char16_t lower = u == u'I' ? u'ı' : u == u'İ' ? u'i' : (u >= u'A' && u <= u'Z') ? char16_t(u + 32)
                                                                                          : QChar(u).toLower().unicode();
    const char16_t letter = letterWeight(lower);
    if (letter != 0xFFFF)
        return char16_t(0x2000 + letter);
    if (u >= u'0' && u <= u'9')
        return char16_t(0x1000 + (u - u'0'));
    if (QChar(u).isLetter())
        return char16_t(0x3000 + qMin<int>(lower, 0xCFFF));
    return qMin<char16_t>(u, 0x0FFF);
}

// A key is bytes that memcmp orders as the weights: one byte for ASCII signs, digits and the
// Turkish alphabet, three (a lead byte, then the weight big-endian) for the rest, so that byte
// order is weight order and no character's code is a prefix of another's; no code starts with a
// zero byte, so a key padded with zeros never equals a longer one:
//   01-80 ASCII signs | 81 hi lo other signs | 90-99 digits | A0-D3 alphabet | E0 hi lo other letters
struct Code {
    uchar length;
    uchar bytes[3];
};

Code encode(char16_t weight)
{
    if (weight < 0x80)
        return {1, {uchar(weight + 1), 0, 0}};
    if (weight < 0x1000)
        return {3, {0x81, uchar(weight >> 8), uchar(weight)}};
    if (weight < 0x2000)
        return {1, {uchar(0x90 + (weight - 0x1000)), 0, 0}};
    if (weight < 0x3000)
        return {1, {uchar(0xA0 + (weight - 0x2000)), 0, 0}};
    return {3, {0xE0, uchar(weight >> 8), uchar(weight)}};
}

// Codes up to Latin Extended-B come from a table made once; Unicode lookups are left to the rest.
constexpr char32_t kTabled = 0x250;

const std::array<Code, kTabled> &codeTable()
{
    static const std::array<Code, kTabled> table = [] {
        std::array<Code, kTabled> codes{};
        for (char32_t cp = 0; cp < kTabled; ++cp)
            codes[cp] = encode(sortWeight(cp));
        return codes;
    }();
    return table;
}

// Appends the key of a UTF-8 text; at most three key bytes per text byte.
uchar *writeKey(QByteArrayView utf8, uchar *out)
{
    const std::array<Code, kTabled> &codes = codeTable();
    const auto *p = reinterpret_cast<const uchar *>(utf8.data());
    const uchar *end = p + utf8.size();
    while (p < end) {
        char32_t cp = *p++;
        if (cp < 0x80) {   // every ASCII character has a one-byte code
            *out++ = codes[cp].bytes[0];
            continue;
        }
        int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : 1;
        cp &= more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07;
        for (; more > 0 && p < end; --more)
            cp = (cp << 6) | (*p++ & 0x3F);
        const Code code = cp < kTabled ? codes[cp] : encode(sortWeight(cp));
        std::memcpy(out, code.bytes, 3);
        out += code.length;
    }
    return out;
}

// The keys of a set of texts in one buffer: key i is bytes[offsets[i], offsets[i + 1]).
struct Keys {
    std::unique_ptr<uchar[]> bytes;   // not zeroed: only key bytes are ever read
    std::vector<size_t> offsets;

    explicit Keys(const std::vector<QByteArrayView> &texts)
    {
        size_t total = 0;
        for (QByteArrayView text : texts)
            total += size_t(text.size());
        // writeKey copies three bytes whatever the code's length.
        bytes.reset(new uchar[3 * total + 3]);
        offsets.reserve(texts.size() + 1);
        uchar *out = bytes.get();
        offsets.push_back(0);
        for (QByteArrayView text : texts) {
            out = writeKey(text, out);
            offsets.push_back(size_t(out - bytes.get()));
        }
    }
    const uchar *data(quint32 i) const { return bytes.get() + offsets[i]; }
    size_t size(quint32 i) const { return offsets[i + 1] - offsets[i]; }

    // The length of the prefix every key shares: sorting skips it.
    size_t commonPrefix() const
    {
        const size_t count = offsets.size() - 1;
        size_t common = count > 0 ? size(0) : 0;
        for (quint32 i = 1; i < count && common > 0; ++i) {
            const size_t n = std::min(common, size(i));
            common = sharedLength(data(0), data(i), n);
        }
        return common;
    }
};

// Sorts keys by eight bytes at a time held in the entries: a sort by those bytes, then each run
// that shares them goes on to the next eight. A long shared beginning is thus read once per key
// rather than once per comparison, and every comparison is one of two integers.
class KeySorter {
public:
    // The key's place rides along, so that reaching it is one read rather than two.
    struct Entry {
        quint64 head;       // key bytes [offset, offset + 8), big-endian, zero-padded
        const uchar *key;
        quint32 size;
        quint32 item;
    };

    static quint64 head(const Entry &e, size_t offset)
    {
        if (offset + 8 <= e.size)
            return qFromBigEndian<quint64>(e.key + offset);
        quint64 value = 0;
        for (size_t i = offset; i < offset + 8; ++i)
            value = (value << 8) | (i < e.size ? e.key[i] : 0);
        return value;
    }

    // Sorts entries [0, n) of `all`; same[i] is then 1 where entry i's key equals entry i - 1's.
    KeySorter(std::vector<Entry> &all, std::vector<uchar> &same) : m_all(all), m_same(same) {}

    void sort(size_t from, size_t n, size_t offset)
    {
        Entry *a = m_all.data() + from;
        sortByHead(a, n);
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && a[j].head == a[i].head)
                ++j;
            if (j - i > 1) {
                // Zero padding in equal heads means every one of these keys ended there (no
                // character's code starts with a zero byte): they are equal.
                if (a[i].size < offset + 8) {
                    std::fill(m_same.begin() + qsizetype(from + i + 1), m_same.begin() + qsizetype(from + j), uchar(1));
                } else {
                    const size_t next = offset + 8 + sharedAfter(a + i, j - i, offset + 8);
                    for (size_t k = i; k < j; ++k) {
                        if (k + kAhead < j)
                            prefetch(a[k + kAhead].key + next);
                        a[k].head = head(a[k], next);
                    }
                    sort(from + i, j - i, next);
                }
            }
            i = j;
        }
    }

private:
    static constexpr size_t kAhead = 8;
    // Shorter runs are sorted by comparisons: a radix pass costs its counts whatever the run's length.
    static constexpr size_t kRadixMin = 256;

    // Entries by head: a radix sort a byte at a time, lowest byte first, passing over the bytes every
    // head of the run shares. Each pass reads and moves the entries once, in order, where a
    // comparison sort would go over them some seventeen times for 100,000 of them.
    void sortByHead(Entry *a, size_t n)
    {
        if (n < kRadixMin) {
            std::sort(a, a + n, [](const Entry &x, const Entry &y) { return x.head < y.head; });
            return;
        }
        std::array<std::array<quint32, 256>, 8> counts{};
        for (size_t i = 0; i < n; ++i) {
            const quint64 head = a[i].head;
            for (int b = 0; b < 8; ++b)
                ++counts[b][(head >> (8 * b)) & 0xFF];
        }
        if (m_spare.size() < n)
            m_spare.resize(n);
        Entry *in = a;
        Entry *out = m_spare.data();
        for (int b = 0; b < 8; ++b) {
            std::array<quint32, 256> &starts = counts[b];
            if (starts[(in[0].head >> (8 * b)) & 0xFF] == n)
                continue;
            quint32 sum = 0;
            for (quint32 &c : starts)
                sum += std::exchange(c, sum);
            for (size_t i = 0; i < n; ++i)
                out[starts[(in[i].head >> (8 * b)) & 0xFF]++] = in[i];
            std::swap(in, out);
        }
        if (in != a)
            std::copy(in, in + n, a);
    }

    // How many bytes from offset on every key of a run shares: the run's next heads start after
    // them, so that a long shared stretch costs one pass rather than one per eight bytes.
    static size_t sharedAfter(const Entry *a, size_t n, size_t offset)
    {
        const uchar *first = a[0].key + offset;
        size_t shared = a[0].size - offset;
        for (size_t k = 1; k < n && shared > 0; ++k) {
            if (k + kAhead < n)
                prefetch(a[k + kAhead].key + offset);
            const size_t length = std::min<size_t>(shared, a[k].size > offset ? a[k].size - offset : 0);
            shared = sharedLength(first, a[k].key + offset, length);
        }
        return shared;
    }

    std::vector<Entry> &m_all;
    std::vector<uchar> &m_same;
    std::vector<Entry> m_spare;   // the radix sort's other half
};

// Ranks texts by their keys; equal keys share a rank.
std::vector<quint32> rankTexts(const std::vector<QByteArrayView> &texts, quint32 *count)
{
    const Keys keys(texts);
    const size_t skip = keys.commonPrefix();
    std::vector<KeySorter::Entry> entries(texts.size());
    for (quint32 i = 0; i < entries.size(); ++i) {
        entries[i] = {0, keys.data(i), quint32(keys.size(i)), i};
        entries[i].head = KeySorter::head(entries[i], skip);
    }
    std::vector<uchar> same(entries.size(), 0);
    KeySorter(entries, same).sort(0, entries.size(), skip);
    std::vector<quint32> ranks(texts.size());
    quint32 rank = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        rank += i > 0 && !same[i];
        ranks[entries[i].item] = rank;
    }
    *count = entries.empty() ? 0 : rank + 1;
    return ranks;
}

quint64 hashBytes(QByteArrayView text)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(text.size());
    const char *p = text.data();
    qsizetype n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    quint64 word = 0;
    std::memcpy(&word, p, size_t(n));
    h = (h ^ word) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// The distinct texts of a column with each row's index into them, unless the texts turn out
// mostly distinct (then keying every row once is cheaper than hashing them first): false.
bool findDistinct(const std::vector<QByteArrayView> &texts, std::vector<QByteArrayView> &distinct,
                  std::vector<quint32> &itemOf)
{
    constexpr size_t kProbe = 4096;   // rows seen before judging
    std::vector<quint32> buckets(1024, 0);   // item + 1; 0 is free
    size_t mask = buckets.size() - 1;
    itemOf.resize(texts.size());
    for (size_t row = 0; row < texts.size(); ++row) {
        if (row == kProbe && distinct.size() > kProbe / 2)
            return false;
        const QByteArrayView text = texts[row];
        size_t slot = size_t(hashBytes(text)) & mask;
        while (buckets[slot] != 0 && distinct[buckets[slot] - 1] != text)
            slot = (slot + 1) & mask;
        if (buckets[slot] == 0) {
            distinct.push_back(text);
            buckets[slot] = quint32(distinct.size());
            if (distinct.size() * 2 > buckets.size()) {
                buckets.assign(buckets.size() * 2, 0);
                mask = buckets.size() - 1;
                for (quint32 item = 0; item < distinct.size(); ++item) {
                    size_t at = size_t(hashBytes(distinct[item])) & mask;
                    while (buckets[at] != 0)
                        at = (at + 1) & mask;
                    buckets[at] = item + 1;
                }
            }
            itemOf[row] = quint32(distinct.size() - 1);
        } else {
            itemOf[row] = buckets[slot] - 1;
        }
    }
    return true;
}

SortRanks textRanks(const MemTable &table, int column)
{
    const size_t rows = size_t(table.rowCount());
    std::vector<QByteArrayView> texts(rows);
    for (size_t row = 0; row < rows; ++row) {
        if (!table.isNull(qsizetype(row), column))
            texts[row] = table.textUtf8(qsizetype(row), column);   // nulls stay empty: blanks alike
    }
    SortRanks ranks;
    std::vector<QByteArrayView> distinct;
    std::vector<quint32> itemOf;
    if (!findDistinct(texts, distinct, itemOf)) {
        ranks.rank = rankTexts(texts, &ranks.count);
        return ranks;
    }
    const std::vector<quint32> itemRanks = rankTexts(distinct, &ranks.count);
    ranks.rank.resize(rows);
    for (size_t row = 0; row < rows; ++row)
        ranks.rank[row] = itemRanks[itemOf[row]];
    return ranks;
}

// Doubles as unsigned integers in the same order (minus zero as zero).
quint64 orderedBits(double value)
{
    if (value == 0)
        value = 0;
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

SortRanks numberRanks(const MemTable &table, int column)
{
    const qsizetype rows = table.rowCount();
    struct Entry {
        quint64 key;
        quint32 row;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(rows));
    for (qsizetype row = 0; row < rows; ++row) {
        if (!table.isNull(row, column))
            entries.push_back({orderedBits(table.doubleValue(row, column)), quint32(row)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
    SortRanks ranks;
    const bool nulls = entries.size() < size_t(rows);
    ranks.rank.assign(size_t(rows), 0);   // nulls first
    quint32 rank = nulls ? 0 : quint32(-1);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].key != entries[i - 1].key)
            ++rank;
        ranks.rank[entries[i].row] = rank;
    }
    ranks.count = rows == 0 ? 0 : rank + 1;
    return ranks;
}

template <bool Descending>
void countingSort(std::vector<qsizetype> &rows, const SortRanks &ranks)
{
    const auto key = [&ranks](qsizetype row) {
        const quint32 rank = ranks.rank[size_t(row)];
        return Descending ? ranks.count - 1 - rank : rank;
    };
    // Few rows against many ranks (a filter list's values): a comparison sort is cheaper.
    if (rows.size() * 4 < ranks.count) {
        std::stable_sort(rows.begin(), rows.end(), [&key](qsizetype a, qsizetype b) { return key(a) < key(b); });
        return;
    }
    std::vector<size_t> starts(size_t(ranks.count) + 1, 0);
    for (qsizetype row : rows)
        ++starts[key(row) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<qsizetype> sorted(rows.size());
    for (qsizetype row : rows)
        sorted[starts[key(row)]++] = row;
    rows.swap(sorted);
}

} // namespace

SortRanks makeSortRanks(const MemTable &table, int column)
{
    switch (table.column(column).type) {
    case ColumnType::Text: return textRanks(table, column);
    case ColumnType::Blob: return {};
    default: return numberRanks(table, column);
    }
}

void sortByRanks(std::vector<qsizetype> &rows, const SortRanks &ranks, bool descending)
{
    if (ranks.rank.empty() || rows.size() < 2)
        return;
    if (descending)
        countingSort<true>(rows, ranks);
    else
        countingSort<false>(rows, ranks);
}
