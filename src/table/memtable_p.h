#pragma once
// Internal layout of MemTable, shared by memtable.cpp and the table decoder, which writes cells
// straight into the columns instead of going through the checked setters.
#include "table/memtable.h"
#include "money/number_format.h"

#include <limits>
#include <optional>
#include <vector>

namespace memtable_detail {

constexpr qsizetype kMaxArena = qsizetype(std::numeric_limits<quint32>::max());

enum class Storage : quint8 { Int, Double, Text, Blob };

inline Storage storageOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Int:
    case ColumnType::Bool:
        return Storage::Int;
    case ColumnType::Double:
    case ColumnType::Date:
    case ColumnType::Decimal:
        return Storage::Double;
    case ColumnType::Blob:
        return Storage::Blob;
    case ColumnType::Text:
        break;
    }
    return Storage::Text;
}

// One column: exactly one of the value vectors is used, chosen by `storage`.
struct Column {
    explicit Column(const ColumnDesc &d) : desc(d), storage(storageOf(d.type)) {}

    ColumnDesc desc;
    Storage storage;
    QString displayFormat;
    std::optional<numfmt::Pattern> displayPattern;

    std::vector<quint64> nullBits;   // bit set = SQL null
    std::vector<qint64> ints;
    std::vector<double> doubles;
    // Text: the cells' UTF-8 bytes back to back in one arena; cell i ends at textEnds[i] and starts
    // where cell i-1 ends. Four bytes per cell: a 100,000-row list has two million text cells.
    std::vector<quint32> textEnds;
    QByteArray arena;                // only the first arenaUsed bytes are valid
    qsizetype arenaUsed = 0;
    std::vector<QByteArray> blobs;

    bool isNull(qsizetype row) const { return nullBits[size_t(row) >> 6] >> (row & 63) & 1; }
    void markNull(qsizetype row, bool null)
    {
        const quint64 bit = quint64(1) << (row & 63);
        quint64 &word = nullBits[size_t(row) >> 6];
        word = null ? word | bit : word & ~bit;
    }

    // Appending, in row order: `row` is the row being appended (the column's current length).
    void pushNullBit(qsizetype row, bool null)
    {
        if ((row & 63) == 0)
            nullBits.push_back(0);
        nullBits.back() |= quint64(null) << (row & 63);
    }
    void appendNull(qsizetype row);
    void appendInt(qsizetype row, qint64 v) { pushNullBit(row, false); ints.push_back(v); }
    void appendDouble(qsizetype row, double v) { pushNullBit(row, false); doubles.push_back(v); }
    void appendBlob(qsizetype row, QByteArray &&v) { pushNullBit(row, false); blobs.push_back(std::move(v)); }
    // Ends the text cell of `row` after the bytes written so far through textRoom().
    void appendTextEnd(qsizetype row)
    {
        pushNullBit(row, false);
        textEnds.push_back(quint32(arenaUsed));
    }

    // Room for `bytes` more text bytes at the arena's end (arenaUsed is where they go); nullptr
    // when the arena would pass the 4 GiB its offsets can address. The caller adds what it wrote
    // to arenaUsed.
    char *textRoom(qsizetype bytes)
    {
        return arenaUsed + bytes <= arena.size() && bytes >= 0 ? arena.data() + arenaUsed : growText(bytes);
    }
    char *growText(qsizetype bytes);
    qsizetype textStart(qsizetype row) const { return row ? qsizetype(textEnds[size_t(row) - 1]) : 0; }
    QByteArrayView textAt(qsizetype row) const
    {
        const qsizetype start = textStart(row);
        return QByteArrayView(arena.constData() + start, qsizetype(textEnds[size_t(row)]) - start);
    }
    // Rewrites the text of any row: the arena's tail moves, so this is cheap only for the last row,
    // which is how tables are filled. False when the arena would pass 4 GiB.
    bool replaceText(qsizetype row, QByteArrayView utf8);

    void reserve(qsizetype rows);
    void reserveText(qsizetype bytes)
    {
        if (bytes > arena.size())
            arena.resize(qMin(bytes, kMaxArena));
    }
    void clearValue(qsizetype row);   // back to the zero/empty value a null cell holds
    void squeeze();
    qsizetype memoryBytes() const;
};

} // namespace memtable_detail

struct MemTable::Impl {
    std::vector<memtable_detail::Column> columns;
    qsizetype rows = 0;
    qsizetype current = -1;
    bool open = false;

    // Bounds are the caller's contract, checked in debug builds as QList does.
    memtable_detail::Column &cell(qsizetype row, int col)
    {
        Q_ASSERT(row >= 0 && row < rows && col >= 0 && col < int(columns.size()));
        return columns[size_t(col)];
    }
    const memtable_detail::Column &cell(qsizetype row, int col) const
    {
        return const_cast<Impl *>(this)->cell(row, col);
    }
};

// The decoder's door into the columns.
struct MemTableAccess {
    using Impl = MemTable::Impl;
    static Impl &impl(MemTable &t) { return *t.d; }
};
