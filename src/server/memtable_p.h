#pragma once
// Internal layout of MemTable, shared by memtable.cpp and the table decoder, which writes cells
// straight into the columns instead of going through the checked setters.
#include "server/memtable.h"
#include "ui/number_format.h"

#include <optional>
#include <vector>

namespace memtable_detail {

// A text cell: a slice of its column's arena. Rewriting a cell appends new bytes and leaves the old
// ones unused; tables are filled once and then read, so that waste stays rare.
struct TextSpan {
    quint32 offset = 0;
    quint32 length = 0;
};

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
    std::vector<TextSpan> spans;
    QByteArray arena;                // text bytes; only the first arenaUsed are valid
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
    void appendText(qsizetype row, qsizetype start, qsizetype bytes)
    {
        pushNullBit(row, false);
        spans.push_back({quint32(start), quint32(bytes)});
    }

    // Room for `bytes` more text bytes at the arena's end (arenaUsed is where they go); nullptr
    // when the arena would pass the 4 GiB its offsets can address. The caller adds what it wrote
    // to arenaUsed.
    char *textRoom(qsizetype bytes);

    void reserve(qsizetype rows);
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
