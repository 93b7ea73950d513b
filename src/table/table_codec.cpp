/*
 * Turns a MemTable into CBOR and back. The form is a two-item array: a list of column descriptors,
 * each [name, type code, size, precision], and a list of rows, each an array with one item per
 * column, null for a null cell. encodeTable() writes it with QCborStreamWriter; TableDecoder
 * parses the bytes by hand from a start offset, checks each announced count against the bytes left
 * before reserving, and writes cells straight into the columns through MemTableAccess.
 * decodeTable() decodes into a table of its own, moves it into the caller's only on success, and
 * reports the first fault as text.
 */
#include "table/table_codec.h"
#include "table/memtable_p.h"

#include <QFloat16>
#include <QVarLengthArray>
#include <QtEndian>
#include <bit>
#include <cstring>
#include <limits>

using memtable_detail::Column;
using memtable_detail::Storage;
using TableImpl = MemTableAccess::Impl;

// The decoder reads the CBOR bytes itself: going through QCborStreamReader cost about two thirds
// of the decoding time in per-call overhead, for three million small cells per stock list.
namespace {

constexpr qsizetype kColumnItems = 4;
// Lets readColumns() bound an announced count by the bytes left: with 100 bytes left, at most 20
// columns can follow.
constexpr qsizetype kMinColumnBytes = 1 + kColumnItems;   // a descriptor's array header and four one-byte items
// After this many rows of a definite row list, the text arenas are sized for the rest from what
// those rows used.
constexpr qsizetype kSampleRows = 1024;
// What the decoder reserves ahead of the rows is at most this many times the bytes still to come,
// so a hostile announcement cannot make a small input cost much memory.
constexpr qsizetype kReserveFactor = 8;

// Initial bytes (RFC 8949): the major type in the top three bits, the additional information in
// the low five; 24-27 say that a 1-, 2-, 4- or 8-byte argument follows, 31 an indefinite length.
enum Major : uchar {
    kUnsigned = 0,
    kNegative = 1,
    kBytes = 2,
    kText = 3,
    kArray = 4,
    kMap = 5,
    kTag = 6,
    kSimple = 7
};
constexpr uchar kIndefinite = 31;
constexpr uchar kFalse = 0xf4, kTrue = 0xf5, kNull = 0xf6, kHalf = 0xf9, kSingle = 0xfa, kDouble = 0xfb,
                kBreak = 0xff;
// The head of an empty array (major type 4, length 0); adding a width below 24 gives the one-byte
// head of an array of that many items, 0x85 for five columns.
constexpr uchar kArrayOfNone = 0x80;
// Arguments above this are refused by readInt(): unsigned 2^63 does not fit, while a negative
// argument of 2^63 - 1 gives -1 - (2^63 - 1), the lowest qint64.
constexpr quint64 kMaxInt64 = quint64(std::numeric_limits<qint64>::max());

// What a cell of each column holds, decided once per column rather than once per cell.
enum class CellKind : quint8 { Text, Int, Bool, Double, Blob };

CellKind cellKind(const Column &c)
{
    // Bool shares Int storage but takes CBOR false and true rather than integers, so it is told
    // apart by type before the storage is looked at.
    if (c.desc.type == ColumnType::Bool)
        return CellKind::Bool;
    switch (c.storage) {
    case Storage::Int: return CellKind::Int;
    case Storage::Double: return CellKind::Double;
    case Storage::Text: return CellKind::Text;
    case Storage::Blob: break;
    }
    return CellKind::Blob;
}

QString expectedName(CellKind kind)
{
    switch (kind) {
    case CellKind::Text: return QStringLiteral("a text string");
    case CellKind::Int: return QStringLiteral("a 64-bit integer");
    case CellKind::Bool: return QStringLiteral("a boolean");
    case CellKind::Double: return QStringLiteral("a number");
    case CellKind::Blob: break;
    }
    return QStringLiteral("a byte string");
}

QString typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Text: return QStringLiteral("text");
    case ColumnType::Int: return QStringLiteral("integer");
    case ColumnType::Double: return QStringLiteral("double");
    case ColumnType::Date: return QStringLiteral("date");
    case ColumnType::Bool: return QStringLiteral("boolean");
    case ColumnType::Decimal: return QStringLiteral("decimal");
    case ColumnType::Blob: return QStringLiteral("blob");
    }
    return QString();
}

// Where a string is, for errors: a cell, or (row -1) the name of column `col`. Plain numbers, so
// that the hot path builds no text.
struct Place {
    qsizetype row;
    int col;
    QString name() const
    {
        if (row < 0)
            return QStringLiteral("column %1").arg(col);
        return QStringLiteral("table row %1, column %2").arg(row).arg(col);
    }
};

// What went wrong with a string, reported by the decoder's cold path.
enum class StringFault { Malformed, PastTheEnd, ColumnFull };

class TableDecoder {
public:
    // p starts at pos; offset() reports where decoding stopped, counted from the start of bytes,
    // not from pos.
    TableDecoder(QByteArrayView bytes, qsizetype pos)
        : begin(reinterpret_cast<const uchar *>(bytes.data())), p(begin + pos), end(begin + bytes.size())
    {
    }

    bool decode(MemTable &out);
    qsizetype offset() const { return p - begin; }
    QString error;

private:
    qsizetype remaining() const { return end - p; }

    // Size of the head (initial byte and argument) of the item at `at`; 0 when the input ends
    // inside it or the additional information is reserved (28-30).
    qsizetype headSize(const uchar *at) const
    {
        // The low five bits decide the head's size: below 24 the value is in the byte itself, 24
        // to 27 add 1, 2, 4 or 8 bytes, so info 25 gives 3; 28 to 30 give 0.
        const uchar info = *at & 31;
        if (info < 24 || info == kIndefinite)
            return 1;
        if (info > 27)
            return 0;
        const qsizetype size = 1 + (qsizetype(1) << (info - 24));
        return end - at >= size ? size : 0;
    }
    // The argument of a head whose size headSize() gave.
    static quint64 argument(const uchar *at, qsizetype size)
    {
        // A size of 1, or 0, falls through to the value in the initial byte, so a call on an
        // incomplete head reads only that byte.
        switch (size) {
        case 2: return at[1];
        case 3: return qFromBigEndian<quint16>(at + 1);
        case 5: return qFromBigEndian<quint32>(at + 1);
        case 9: return qFromBigEndian<quint64>(at + 1);
        }
        return *at & 31;
    }
    // True when an item of `major` with a complete head is next.
    bool at(Major major) const { return p < end && *p >> 5 == major && headSize(p); }
    QString itemName() const;

    // Consumes the integer item that is next when it fits in 64 signed bits.
    bool readInt(qint64 &value)
    {
        // Only definite unsigned and negative integers are taken; floats, strings and other items
        // leave p where it was.
        if (p == end || *p >> 5 > kNegative || (*p & 31) == kIndefinite)
            return false;
        const qsizetype size = headSize(p);
        // argument() may run before the size check because a size of 0 reads only the initial
        // byte.
        const quint64 arg = argument(p, size);
        if (!size || arg > kMaxInt64)
            return false;
        // A negative integer's argument n stands for -1 - n, so 0x20 is -1 and the largest
        // accepted argument gives -2^63.
        value = *p >> 5 == kUnsigned ? qint64(arg) : -1 - qint64(arg);
        p += size;
        return true;
    }
    bool readNumber(double &value);

    bool fail(const QString &what)
    {
        error = what;
        return false;
    }
    Q_NEVER_INLINE Q_DECL_COLD_FUNCTION bool failCell(const Column &c, qsizetype row, int col, CellKind kind);
    Q_NEVER_INLINE Q_DECL_COLD_FUNCTION bool failString(StringFault fault, Place place);

    bool enterFixedArray(qsizetype count, const QString &what, bool &indefinite);
    bool leaveFixedArray(bool indefinite, const QString &what);
    bool readColumns(QList<ColumnDesc> &columns);
    bool readColumn(QList<ColumnDesc> &columns);
    bool readInt32(qint32 &value, const QString &what);
    bool readRows(TableImpl &table);
    void presizeTextArenas(TableImpl &table, qsizetype rows);
    bool readRow(TableImpl &table, const CellKind *kinds);
    template <typename Sink> bool readString(Major major, Sink sink, Place place);
    template <typename Sink> Q_ALWAYS_INLINE bool readChunk(Sink sink, Place place);

    const uchar *const begin;
    const uchar *p;
    const uchar *const end;
};

QString TableDecoder::itemName() const
{
    if (p == end)
        return QStringLiteral("the end of the data");
    const Major major = Major(*p >> 5);
    const uchar info = *p & 31;
    // Additional information 28 to 30 is reserved in every major type, and indefinite length is
    // not allowed for integers or tags. In major type 7, 31 is the break, named below.
    if ((info > 27 && info < kIndefinite) || (info == kIndefinite && (major <= kNegative || major == kTag)))
        return QStringLiteral("a malformed item");
    if (!headSize(p))
        return QStringLiteral("the end of the data");
    switch (major) {
    case kUnsigned:
    case kNegative: return QStringLiteral("an integer");
    case kBytes: return QStringLiteral("a byte string");
    case kText: return QStringLiteral("a text string");
    case kArray: return QStringLiteral("an array");
    case kMap: return QStringLiteral("a map");
    case kTag: return QStringLiteral("a tag");
    case kSimple: break;
    }
    // Simple values and floats are told apart by the whole initial byte, not by the additional
    // information.
    switch (*p) {
    case kNull: return QStringLiteral("null");
    case kFalse:
    case kTrue: return QStringLiteral("a boolean");
    case kHalf:
    case kSingle:
    case kDouble: return QStringLiteral("a float");
    case kBreak: return QStringLiteral("the end of the array");
    }
    return QStringLiteral("a simple value");
}

bool TableDecoder::failCell(const Column &c, qsizetype row, int col, CellKind kind)
{
    // Names the cell, its column's name and type, what its kind accepts, and what stands at p,
    // which is still the cell's first byte.
    return fail(QStringLiteral("table row %1, column %2 \"%3\" (%4): expected %5, found %6")
                    .arg(row)
                    .arg(col)
                    .arg(c.desc.name, typeName(c.desc.type), expectedName(kind), itemName()));
}

// For PastTheEnd, p is at the chunk's head.
bool TableDecoder::failString(StringFault fault, Place place)
{
    switch (fault) {
    case StringFault::Malformed:
        return fail(QStringLiteral("%1: the string is malformed or truncated").arg(place.name()));
    case StringFault::PastTheEnd: {
        // The head is measured again at p so the message gives the announced length and the bytes
        // left after the head.
        const qsizetype size = headSize(p);
        return fail(QStringLiteral("%1: a string of %2 bytes is announced, but only %3 remain")
                        .arg(place.name())
                        .arg(argument(p, size))
                        .arg(remaining() - size));
    }
    case StringFault::ColumnFull:
        break;
    }
    return fail(QStringLiteral("%1: the text column grows beyond 4 GiB").arg(place.name()));
}

bool TableDecoder::decode(MemTable &out)
{
    QList<ColumnDesc> columns;
    bool indefinite = false;
    // The column list is read in full before out is touched, so reset() gets every column at once.
    if (!enterFixedArray(2, QStringLiteral("a table"), indefinite) || !readColumns(columns))
        return false;
    out.reset(columns);
    TableImpl &table = MemTableAccess::impl(out);
    // Rows go straight into the reset table's columns; a failure leaves it partly filled, and
    // decodeTable() discards it.
    if (!readRows(table) || !leaveFixedArray(indefinite, QStringLiteral("a table")))
        return false;
    for (Column &c : table.columns)
        c.squeeze();
    return true;
}

// An array of exactly `count` items, of definite or indefinite length.
bool TableDecoder::enterFixedArray(qsizetype count, const QString &what, bool &indefinite)
{
    if (!at(kArray))
        return fail(QStringLiteral("%1 must be an array, found %2").arg(what, itemName()));
    const qsizetype size = headSize(p);
    // An indefinite array has no count to check here; leaveFixedArray() then demands the break
    // right after the items read, so extra items are reported there.
    indefinite = (*p & 31) == kIndefinite;
    if (!indefinite && argument(p, size) != quint64(count))
        return fail(QStringLiteral("%1 must have %2 items, not %3").arg(what).arg(count).arg(argument(p, size)));
    p += size;
    return true;
}

bool TableDecoder::leaveFixedArray(bool indefinite, const QString &what)
{
    if (!indefinite)
        return true;
    if (p < end && *p == kBreak) {
        ++p;
        return true;
    }
    // At the end of the data the array lacks its break; any other item means the array held more
    // than the items read.
    return fail((p == end ? QStringLiteral("%1 is truncated") : QStringLiteral("%1 has too many items")).arg(what));
}

bool TableDecoder::readColumns(QList<ColumnDesc> &columns)
{
    if (!at(kArray))
        return fail(QStringLiteral("the column list must be an array, found %1").arg(itemName()));
    const qsizetype size = headSize(p);
    const bool indefinite = (*p & 31) == kIndefinite;
    const quint64 announced = indefinite ? 0 : argument(p, size);
    p += size;
    // Checked before anything is reserved: each descriptor takes at least kMinColumnBytes, so a
    // count the input cannot hold fails here instead of costing memory.
    if (announced > quint64(remaining() / kMinColumnBytes))
        return fail(QStringLiteral("the table announces %1 columns, but the input can hold at most %2")
                        .arg(announced)
                        .arg(remaining() / kMinColumnBytes));
    if (announced > quint64(kMaxTableColumns))
        return fail(QStringLiteral("the table announces %1 columns, more than the %2 allowed")
                        .arg(announced)
                        .arg(kMaxTableColumns));
    columns.reserve(qsizetype(announced));
    // A definite list stops at its count; an indefinite one at the break or at the end of the
    // data, which fails below. The column limit is also checked in the loop, since an indefinite
    // list announces no count.
    while (indefinite ? p < end && *p != kBreak : quint64(columns.size()) < announced) {
        if (columns.size() == kMaxTableColumns)
            return fail(QStringLiteral("the table has more than the %1 columns allowed").arg(kMaxTableColumns));
        if (!readColumn(columns))
            return false;
    }
    if (!indefinite)
        return true;
    if (p == end)
        return fail(QStringLiteral("the column list is truncated"));
    ++p;
    return true;
}

bool TableDecoder::readColumn(QList<ColumnDesc> &columns)
{
    // Built before reading so every error about this descriptor names it by position, such as
    // "column 3".
    const QString what = QStringLiteral("column %1").arg(columns.size());
    bool indefinite = false;
    if (!enterFixedArray(kColumnItems, what, indefinite))
        return false;
    ColumnDesc desc;
    if (!at(kText))
        return fail(QStringLiteral("%1: the name must be a text string, found %2").arg(what, itemName()));
    QByteArray name;
    const auto append = [&name](const uchar *bytes, qsizetype n) {
        name.append(reinterpret_cast<const char *>(bytes), n);
        return true;
    };
    // Row -1 makes errors name the column instead of a cell.
    if (!readString(kText, append, Place{-1, int(columns.size())}))
        return false;
    desc.name = QString::fromUtf8(name);
    qint64 type = -1;
    const uchar *typeItem = p;
    // Non-integers and codes outside 0 to 6 fail; 0 to 6 are exactly the ColumnType values.
    if (!readInt(type) || type < 0 || type > qint64(ColumnType::Blob)) {
        // p goes back to the type item so the message describes it: an unsigned code such as 9 is
        // shown as its number, anything else by itemName().
        p = typeItem;
        const bool number = at(kUnsigned) && (*p & 31) != kIndefinite;
        return fail(QStringLiteral("%1 \"%2\": the type must be a type code from 0 to 6, found %3")
                        .arg(what, desc.name, number ? QString::number(argument(p, headSize(p))) : itemName()));
    }
    desc.type = ColumnType(type);
    if (!readInt32(desc.size, what + QStringLiteral(" size"))
        || !readInt32(desc.precision, what + QStringLiteral(" precision")) || !leaveFixedArray(indefinite, what))
        return false;
    columns.append(desc);
    return true;
}

bool TableDecoder::readInt32(qint32 &value, const QString &what)
{
    const uchar *item = p;
    qint64 v = 0;
    if (!readInt(v) || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) {
        // Rewinding lets itemName() describe the item that failed rather than the one after it; an
        // integer out of range is named as an integer.
        p = item;
        return fail(QStringLiteral("%1 must be a 32-bit integer, found %2").arg(what, itemName()));
    }
    value = qint32(v);
    return true;
}

bool TableDecoder::readRows(TableImpl &table)
{
    if (!at(kArray))
        return fail(QStringLiteral("the row list must be an array, found %1").arg(itemName()));
    const qsizetype size = headSize(p);
    const bool indefinite = (*p & 31) == kIndefinite;
    const quint64 announced = indefinite ? 0 : argument(p, size);
    p += size;
    // Every row takes at least one byte per cell and one for its array header.
    const quint64 maxRows = quint64(remaining()) / (quint64(table.columns.size()) + 1);
    if (announced > maxRows)
        return fail(QStringLiteral("the table announces %1 rows, but the input can hold at most %2")
                        .arg(announced)
                        .arg(maxRows));
    // Cells cost up to 8 bytes each (a blob's handle more), one input byte being the least a cell
    // takes: reserving for every announced row is capped at kReserveFactor times the input left.
    qsizetype rowBytes = 1;
    for (const Column &c : table.columns)
        rowBytes += c.storage == Storage::Blob ? qsizetype(sizeof(QByteArray)) : qsizetype(sizeof(qint64));
    // Three Int columns give 25 bytes a row, so 1,000 bytes left reserve at most 8 * 1,000 / 25 =
    // 320 rows, however many are announced.
    const qsizetype reserveRows = qsizetype(qMin(announced, quint64(kReserveFactor * remaining() / rowBytes)));
    for (Column &c : table.columns)
        c.reserve(reserveRows);

    // Each column's cell kind is worked out once here and handed to every readRow(); up to 64
    // columns need no heap allocation.
    QVarLengthArray<CellKind, 64> kinds;
    for (const Column &c : table.columns)
        kinds.append(cellKind(c));
    if (!indefinite) {
        for (quint64 row = 0; row < announced; ++row) {
            if (!readRow(table, kinds.constData()))
                return false;
            // Presizing happens once, after the 1,024th row and only when more rows are announced;
            // indefinite row lists are never presized, having no count to extrapolate from.
            if (row + 1 == quint64(kSampleRows) && announced > quint64(kSampleRows))
                presizeTextArenas(table, qsizetype(announced));
        }
        return true;
    }
    while (p < end && *p != kBreak) {
        if (!readRow(table, kinds.constData()))
            return false;
    }
    if (p == end)
        return fail(QStringLiteral("the row list is truncated"));
    ++p;
    return true;
}

// Sizes each text arena from the first rows, so that a large table is not copied over and over as
// its arenas grow. The text still to come cannot exceed the input left, so the columns' estimates
// together are scaled down to that; the arenas are trimmed once the rows are read.
void TableDecoder::presizeTextArenas(TableImpl &table, qsizetype rows)
{
    // table.rows is the rows read so far, 1,024 here. A column that used 20,000 bytes for them,
    // with 10,240 rows announced, wants 20,000 / 1,024 * 9,216 * 1.0625 = 191,250 more bytes.
    double wanted = 0;
    for (const Column &c : table.columns) {
        if (c.storage == Storage::Text)
            wanted += double(c.arenaUsed) / double(table.rows) * double(rows - table.rows) * 1.0625;
    }
    // When the columns together want more than the input holds, every column's share is scaled by
    // the same factor, so the total equals the bytes left.
    const double scale = wanted > double(remaining()) ? double(remaining()) / wanted : 1.0;
    for (Column &c : table.columns) {
        if (c.storage == Storage::Text) {
            const double more = double(c.arenaUsed) / double(table.rows) * double(rows - table.rows) * 1.0625;
            // reserveText() only grows the arena, and never past kMaxArena.
            c.reserveText(c.arenaUsed + qsizetype(more * scale));
        }
    }
}

bool TableDecoder::readRow(TableImpl &table, const CellKind *kinds)
{
    // The row being appended is the current row count, which each column's append calls take as
    // the position of the next null bit.
    const qsizetype row = table.rows;
    const int width = int(table.columns.size());
    const auto failWidth = [&](const QString &found) {
        return fail(QStringLiteral("table row %1 must be an array of %2 items, one per column; found %3")
                        .arg(row)
                        .arg(width)
                        .arg(found));
    };
    bool counted = false;   // an indefinite row, whose items are counted here
    // Fast path: below 24 columns an array of exactly width items has a one-byte head, as
    // encodeTable() writes it.
    if (width < 24 && p < end && *p == kArrayOfNone + width) {
        ++p;
    } else {
        if (!at(kArray))
            return failWidth(itemName());
        const qsizetype size = headSize(p);
        counted = (*p & 31) == kIndefinite;
        if (!counted && argument(p, size) != quint64(width))
            return failWidth(QStringLiteral("%1 items").arg(argument(p, size)));
        p += size;
    }
    for (int col = 0; col < width; ++col) {
        Column &c = table.columns[size_t(col)];
        const CellKind kind = kinds[col];
        // Input that ends before every cell is read is reported as this cell's fault, with
        // itemName() giving "the end of the data".
        if (p == end)
            return failCell(c, row, col, kind);
        const uchar b = *p;
        // Null is taken in any column, before the cell's kind is checked.
        if (b == kNull) {
            c.appendNull(row);
            ++p;
            continue;
        }
        // A break before width items means an indefinite row is short; the message gives how many
        // items it had.
        if (counted && b == kBreak)
            return failWidth(QStringLiteral("%1 items").arg(col));
        switch (kind) {
        case CellKind::Text: {
            // The head must be complete before readString(), which relies on it.
            if (b >> 5 != kText || !headSize(p))
                return failCell(c, row, col, kind);
            // One copy per cell, from the input straight into the column's arena.
            const auto append = [&c](const uchar *bytes, qsizetype n) {
                // nullptr from textRoom() means the column would pass 4 GiB; returning false makes
                // readChunk() report ColumnFull.
                char *room = c.textRoom(n);
                if (!room)
                    return false;
                std::memcpy(room, bytes, size_t(n));
                c.arenaUsed += n;
                return true;
            };
            if (!readString(kText, append, Place{row, col}))
                return false;
            // The cell ends only once every chunk of a chunked string is in the arena, so the
            // chunks form one cell.
            c.appendTextEnd(row);
            break;
        }
        case CellKind::Int: {
            qint64 v = 0;
            if (!readInt(v))
                return failCell(c, row, col, kind);
            c.appendInt(row, v);
            break;
        }
        case CellKind::Bool:
            if (b != kFalse && b != kTrue)
                return failCell(c, row, col, kind);
            // kTrue is kFalse + 1, so the difference stores 0 for false and 1 for true.
            c.appendInt(row, b - kFalse);
            ++p;
            break;
        case CellKind::Double: {
            double v = 0;
            // Number columns take CBOR floats of any width and integers alike; on failure
            // readNumber() leaves p in place, so the error names the item.
            if (!readNumber(v))
                return failCell(c, row, col, kind);
            c.appendDouble(row, v);
            break;
        }
        case CellKind::Blob: {
            if (b >> 5 != kBytes || !headSize(p))
                return failCell(c, row, col, kind);
            QByteArray bytes;
            const auto append = [&bytes](const uchar *data, qsizetype n) {
                bytes.append(reinterpret_cast<const char *>(data), n);
                return true;
            };
            if (!readString(kBytes, append, Place{row, col}))
                return false;
            c.appendBlob(row, std::move(bytes));
            break;
        }
        }
    }
    // An indefinite row must end with a break right after its width items.
    if (counted) {
        if (p == end)
            return fail(QStringLiteral("table row %1 is truncated").arg(row));
        if (*p != kBreak)
            return failWidth(QStringLiteral("more items"));
        ++p;
    }
    // The row counts only once every one of its cells is in.
    ++table.rows;
    return true;
}

// Consumes the number that is next: a float of any width or an integer.
bool TableDecoder::readNumber(double &value)
{
    // Floats are recognised by their whole initial byte; each case first checks that the initial
    // byte and the value, 9, 5 or 3 bytes in all, remain.
    switch (*p) {
    case kDouble:
        if (remaining() < 9)
            return false;
        value = std::bit_cast<double>(qFromBigEndian<quint64>(p + 1));
        p += 9;
        return true;
    case kSingle:
        if (remaining() < 5)
            return false;
        value = double(std::bit_cast<float>(qFromBigEndian<quint32>(p + 1)));
        p += 5;
        return true;
    case kHalf:
        if (remaining() < 3)
            return false;
        // qfloat16 is widened through float; a half float such as 1.5 is exact in both.
        value = double(float(std::bit_cast<qfloat16>(qFromBigEndian<quint16>(p + 1))));
        p += 3;
        return true;
    }
    if (*p >> 5 > kNegative || (*p & 31) == kIndefinite)
        return false;
    const qsizetype size = headSize(p);
    if (!size)
        return false;
    const quint64 arg = argument(p, size);
    value = *p >> 5 == kUnsigned ? double(arg) : -1.0 - double(arg);
    p += size;
    return true;
}

// Reads the text or byte string that is next (its head complete), definite or in chunks, handing
// its bytes to sink(bytes, n), which returns false when the column can take no more. Every chunk's
// length is checked against what the input still holds before the sink sees it. `place` names
// the item in errors.
template <typename Sink>
bool TableDecoder::readString(Major major, Sink sink, Place place)
{
    // A definite string is a single chunk.
    if ((*p & 31) != kIndefinite)
        return readChunk(sink, place);
    ++p;
    for (;;) {
        if (p < end && *p == kBreak) {
            ++p;
            return true;
        }
        // Each chunk of an indefinite string must be a definite string of the same major type with
        // a complete head; anything else, the end of the data included, is Malformed.
        if (!at(major) || (*p & 31) == kIndefinite)
            return failString(StringFault::Malformed, place);
        if (!readChunk(sink, place))
            return false;
    }
}

template <typename Sink>
bool TableDecoder::readChunk(Sink sink, Place place)
{
    const qsizetype size = headSize(p);
    const quint64 length = argument(p, size);
    // Compared as unsigned against the bytes after the head, so a length of 2^64 - 1 fails here
    // instead of wrapping; the callers' head checks have already ensured that size bytes remain.
    if (length > quint64(remaining() - size))
        return failString(StringFault::PastTheEnd, place);
    if (!sink(p + size, qsizetype(length)))
        return failString(StringFault::ColumnFull, place);
    p += size + qsizetype(length);
    return true;
}

} // namespace

// Writes every array with a definite length, so rows of tables below 24 columns get the one-byte
// heads the decoder's fast path takes.
void encodeTable(QCborStreamWriter &w, const MemTable &t)
{
    const int width = t.columnCount();
    w.startArray(2);
    w.startArray(quint64(width));
    for (int col = 0; col < width; ++col) {
        const ColumnDesc &desc = t.column(col);
        w.startArray(kColumnItems);
        w.append(QStringView(desc.name));
        // The type goes out as its code, 0 to 6, and size and precision as signed integers, as
        // readColumn() reads them.
        w.append(quint64(desc.type));
        w.append(qint64(desc.size));
        w.append(qint64(desc.precision));
        w.endArray();
    }
    w.endArray();
    w.startArray(quint64(t.rowCount()));
    for (qsizetype row = 0; row < t.rowCount(); ++row) {
        w.startArray(quint64(width));
        for (int col = 0; col < width; ++col) {
            // Null cells are written as null whatever the column type, which readRow() accepts in
            // every column.
            if (t.isNull(row, col)) {
                w.append(nullptr);
                continue;
            }
            switch (t.column(col).type) {
            // Text goes out as its stored UTF-8 bytes, with no conversion through QString.
            case ColumnType::Text: {
                const QByteArrayView utf8 = t.textUtf8(row, col);
                w.appendTextString(utf8.data(), utf8.size());
                break;
            }
            case ColumnType::Int: w.append(t.intValue(row, col)); break;
            case ColumnType::Bool: w.append(t.boolValue(row, col)); break;
            case ColumnType::Double:
            case ColumnType::Date:
            // Date cells go out as their day counts.
            case ColumnType::Decimal: w.append(t.doubleValue(row, col)); break;
            case ColumnType::Blob: w.append(t.blob(row, col)); break;
            }
        }
        w.endArray();
    }
    w.endArray();
    w.endArray();
}

bool decodeTable(QByteArrayView bytes, qsizetype &pos, MemTable &out, QString *error)
{
    MemTable table;
    QString failure;
    // pos equal to the size passes this check and fails in the decoder as the end of the data.
    if (pos < 0 || pos > bytes.size()) {
        failure = QStringLiteral("the table starts at byte %1, outside the %2 bytes given")
                      .arg(pos)
                      .arg(bytes.size());
    } else {
        TableDecoder decoder(bytes, pos);
        // Decoding into a local table leaves out unchanged until it succeeds; only then does pos
        // move past the table.
        if (decoder.decode(table)) {
            out = std::move(table);
            pos = decoder.offset();
            return true;
        }
        failure = decoder.error;
    }
    // On failure out is closed, not left as it was, and pos is unchanged.
    out.close();
    if (error)
        *error = failure;
    return false;
}

bool decodeTable(const QByteArray &wholeTable, MemTable &out, QString *error)
{
    // The table must fill the whole array: decoding starts at 0 and pos must then reach the end.
    qsizetype pos = 0;
    if (!decodeTable(wholeTable, pos, out, error))
        return false;
    if (pos == wholeTable.size())
        return true;
    // Trailing bytes fail the whole decode and close out though the table itself was read: 3 spare
    // bytes give "3 bytes follow the table".
    out.close();
    if (error)
        *error = QStringLiteral("%1 bytes follow the table").arg(wholeTable.size() - pos);
    return false;
}
