/*
 * Writes a MemTable as the CBOR form described in the header and reads it back. decodeTable builds
 * a TableDecoder, which first works out how many bytes the input still holds, then walks the data
 * in one pass: enterFixedArray for the table, readColumns and readColumn for the descriptors,
 * out.reset with those columns, then readRows, readRow, readCell and readString, which append
 * straight into the table's columns. Every step returns false through fail(), which records one
 * message in `error`, so the first problem ends the whole decode. Only a table that decoded
 * completely is moved into the caller's MemTable.
 */
#include "server/table_codec.h"
#include "server/memtable_p.h"

#include <QIODevice>
#include <limits>

using memtable_detail::Column;
using memtable_detail::Storage;
using TableImpl = MemTableAccess::Impl;

namespace {

// Items in one column descriptor; encodeTable writes this many and readColumn demands it.
constexpr qsizetype kColumnItems = 4;
// Upper bound on any single string chunk when the decoder cannot learn the input's size, for
// example a reader over a plain byte array with bytesAvailable left at -1.
constexpr qint64 kUnboundedStringLimit = 1 << 20;
// Once this many rows have been read from a table that announced more, the text arenas are
// presized from what those rows used.
constexpr qsizetype kSampleRows = 1024;

// Type name for error messages only; a value outside the enum gives an empty string.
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

// Describes the reader's current item for "found ..." in errors; Invalid, which the reader reports
// at the end of the data or on an error, falls through to the last line.
QString itemName(const QCborStreamReader &r)
{
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger: return QStringLiteral("an integer");
    case QCborStreamReader::ByteArray: return QStringLiteral("a byte string");
    case QCborStreamReader::String: return QStringLiteral("a text string");
    case QCborStreamReader::Array: return QStringLiteral("an array");
    case QCborStreamReader::Map: return QStringLiteral("a map");
    case QCborStreamReader::Tag: return QStringLiteral("a tag");
    case QCborStreamReader::SimpleType:
        if (r.isNull())
            return QStringLiteral("null");
        return r.isBool() ? QStringLiteral("a boolean") : QStringLiteral("a simple value");
    case QCborStreamReader::Float16:
    case QCborStreamReader::Float:
    case QCborStreamReader::Double: return QStringLiteral("a float");
    case QCborStreamReader::Invalid: break;
    }
    return QStringLiteral("the end of the data");
}

// The current item as a signed 64-bit integer; false when it is no integer or out of that range.
bool toInt64(const QCborStreamReader &r, qint64 &value)
{
    constexpr quint64 max = quint64(std::numeric_limits<qint64>::max());
    if (r.isUnsignedInteger() && r.toUnsignedInteger() <= max) {
        value = qint64(r.toUnsignedInteger());
        return true;
    }
    // A non-integer or an unsigned value above max gets max + 1 here, so the check below rejects
    // it. For -1, toNegativeInteger gives 1 and magnitude 0, so value is -1; the smallest qint64
    // gives magnitude max and value -1 - max.
    const quint64 magnitude = r.isNegativeInteger() ? quint64(r.toNegativeInteger()) - 1 : max + 1;   // -1 - magnitude
    if (magnitude > max)
        return false;
    value = -1 - qint64(magnitude);
    return true;
}

// Location text for cell errors, called only through the place() lambdas, so no string is built
// unless an error is reported.
QString cellPlace(qsizetype row, int col) { return QStringLiteral("table row %1, column %2").arg(row).arg(col); }

// One-shot decoder over a reader: construct, call decode once, and on false read `error`.
class TableDecoder {
public:
    TableDecoder(QCborStreamReader &reader, qint64 bytesAvailable) : r(reader)
    {
        QIODevice *dev = r.device();
        // -1 means ask the device: a sequential one reports what is buffered, a random-access one
        // its size minus the reader's offset. Without a device the bound stays unknown.
        if (bytesAvailable < 0 && dev)
            bytesAvailable = dev->isSequential() ? dev->bytesAvailable() : dev->size() - r.currentOffset();
        // With a known bound, for example 500 bytes at offset 20, end becomes 520 and no string
        // chunk may exceed 500 bytes; a bound of 0 allows only empty strings.
        if (bytesAvailable >= 0) {
            end = r.currentOffset() + bytesAvailable;
            maxString = bytesAvailable;
        }
    }

    bool decode(MemTable &out);
    QString error;

private:
    // Always returns false, so callers can write `return fail(...)`; the reader's own error, when
    // it has one, is added in parentheses.
    bool fail(const QString &what)
    {
        error = what;
        if (r.lastError() != QCborError::NoError)
            error += QStringLiteral(" (") + r.lastError().toString() + QLatin1Char(')');
        return false;
    }
    bool failCell(const Column &c, qsizetype row, int col, const QString &expected)
    {
        return fail(QStringLiteral("table row %1, column %2 \"%3\" (%4): expected %5, found %6")
                        .arg(row)
                        .arg(col)
                        .arg(c.desc.name, typeName(c.desc.type), expected, itemName(r)));
    }
    // Moves past a scalar item; a false from next() means the reader hit malformed data.
    bool advance() { return r.next() || fail(QStringLiteral("table data is malformed")); }

    bool enterFixedArray(qsizetype count, const QString &what);
    bool leaveFixedArray(const QString &what);
    bool readColumns(QList<ColumnDesc> &columns);
    bool readColumn(QList<ColumnDesc> &columns);
    bool readRows(TableImpl &table);
    void presizeTextArenas(TableImpl &table, qsizetype rows);
    bool readRow(TableImpl &table);
    bool readCell(Column &c, qsizetype row, int col);
    bool readInt32(qint32 &value, const QString &what);
    template <typename Room, typename Place> bool readString(qsizetype &used, Room room, Place place);

    QCborStreamReader &r;
    qint64 end = -1;   // reader offset where the input ends; -1: unknown
    // No string can be longer than the whole input. Checking against that, rather than against
    // what remains at each cell, keeps the hot path free of offset queries and still bounds what
    // a lying length can make us allocate to the size of the input.
    qint64 maxString = kUnboundedStringLimit;
};

bool TableDecoder::decode(MemTable &out)
{
    QList<ColumnDesc> columns;
    if (!enterFixedArray(2, QStringLiteral("a table")) || !readColumns(columns))
        return false;
    // The columns must exist before any row is read, because rows are appended straight into the
    // table's column storage.
    out.reset(columns);
    TableImpl &table = MemTableAccess::impl(out);
    if (!readRows(table) || !leaveFixedArray(QStringLiteral("a table")))
        return false;
    // Gives back whatever the row-count reservations and the text presizing allocated beyond what
    // the rows used.
    for (Column &c : table.columns)
        c.squeeze();
    return true;
}

// An array of exactly `count` items, of definite or indefinite length.
bool TableDecoder::enterFixedArray(qsizetype count, const QString &what)
{
    if (!r.isArray())
        return fail(QStringLiteral("%1 must be an array, found %2").arg(what, itemName(r)));
    // An indefinite array is not counted here; callers check hasNext before each item they need,
    // and leaveFixedArray rejects any surplus.
    if (r.isLengthKnown() && r.length() != quint64(count))
        return fail(QStringLiteral("%1 must have %2 items, not %3").arg(what).arg(count).arg(r.length()));
    return r.enterContainer() || fail(QStringLiteral("%1 is malformed").arg(what));
}

bool TableDecoder::leaveFixedArray(const QString &what)
{
    if (r.hasNext())
        return fail(QStringLiteral("%1 has too many items").arg(what));
    return r.leaveContainer() || fail(QStringLiteral("%1 is malformed").arg(what));
}

// Accepts any number of columns, including none.
bool TableDecoder::readColumns(QList<ColumnDesc> &columns)
{
    if (!r.isArray())
        return fail(QStringLiteral("the column list must be an array, found %1").arg(itemName(r)));
    if (!r.enterContainer())
        return fail(QStringLiteral("the column list is malformed"));
    while (r.hasNext()) {
        if (!readColumn(columns))
            return false;
    }
    return r.leaveContainer() || fail(QStringLiteral("the column list is malformed"));
}

bool TableDecoder::readColumn(QList<ColumnDesc> &columns)
{
    const QString what = QStringLiteral("column %1").arg(columns.size());
    if (!enterFixedArray(kColumnItems, what))
        return false;
    ColumnDesc desc;
    if (!r.hasNext() || !r.isString())
        return fail(QStringLiteral("%1: the name must be a text string, found %2").arg(what, itemName(r)));
    QByteArray name;
    qsizetype used = 0;
    // Grows the name by exactly what each chunk needs and returns where that chunk goes; `used`
    // counts only the bytes actually read, which is why the name is built from `used` bytes below.
    const auto room = [&](qsizetype n) {
        name.resize(used + n);
        return name.data() + used;
    };
    if (!readString(used, room, [&] { return what; }))
        return false;
    desc.name = QString::fromUtf8(name.constData(), used);
    // Blob is taken as the highest type code, so any larger unsigned value is rejected before it
    // is cast to ColumnType.
    if (!r.hasNext() || !r.isUnsignedInteger() || r.toUnsignedInteger() > quint64(ColumnType::Blob))
        return fail(QStringLiteral("%1 \"%2\": the type must be a type code from 0 to 6, found %3")
                        .arg(what, desc.name, r.isUnsignedInteger() ? QString::number(r.toUnsignedInteger())
                                                                     : itemName(r)));
    desc.type = ColumnType(r.toUnsignedInteger());
    // advance() moves past the type code; readInt32 advances past size and precision itself.
    if (!advance() || !readInt32(desc.size, what + QStringLiteral(" size"))
        || !readInt32(desc.precision, what + QStringLiteral(" precision")) || !leaveFixedArray(what))
        return false;
    columns.append(desc);
    return true;
}

// Accepts any CBOR integer inside the 32-bit range, although encodeTable writes these as 64-bit
// integers.
bool TableDecoder::readInt32(qint32 &value, const QString &what)
{
    qint64 v = 0;
    if (!r.hasNext() || !toInt64(r, v) || v < std::numeric_limits<qint32>::min()
        || v > std::numeric_limits<qint32>::max())
        return fail(QStringLiteral("%1 must be a 32-bit integer, found %2").arg(what, itemName(r)));
    value = qint32(v);
    return advance();
}

bool TableDecoder::readRows(TableImpl &table)
{
    if (!r.isArray())
        return fail(QStringLiteral("the row list must be an array, found %1").arg(itemName(r)));
    // A count is used only when the array has a definite length and the input's end is known;
    // otherwise it is 0, and nothing is reserved or presized.
    const quint64 announced = r.isLengthKnown() && end >= 0 ? r.length() : 0;
    if (announced) {
        // Every row takes at least one byte per cell and one for its array header.
        const quint64 rowBytes = quint64(table.columns.size()) + 1;
        // For example, with 3 columns each row needs at least 4 bytes, so 100 remaining bytes can
        // hold at most 25 rows and an announcement of 26 fails. qMax keeps a position past `end`
        // from going negative.
        const quint64 maxRows = quint64(qMax(end - r.currentOffset(), qint64(0))) / rowBytes;
        if (announced > maxRows)
            return fail(QStringLiteral("the table announces %1 rows, but the input can hold at most %2")
                            .arg(announced)
                            .arg(maxRows));
        // The check above limits this reservation by the input's size, so a false row count cannot
        // force a large allocation.
        for (Column &c : table.columns)
            c.reserve(qsizetype(announced));
    }
    if (!r.enterContainer())
        return fail(QStringLiteral("the row list is malformed"));
    while (r.hasNext()) {
        if (!readRow(table))
            return false;
        // table.rows is incremented inside readRow, so this fires once, right after row 1024, and
        // only for a definite count above 1024.
        if (table.rows == kSampleRows && announced > quint64(kSampleRows))
            presizeTextArenas(table, qsizetype(announced));
    }
    return r.leaveContainer() || fail(QStringLiteral("the row list is malformed"));
}

// Sizes each text arena from the first rows, so that a large table is not copied over and over as
// its arenas grow; the estimate is capped by the input and trimmed once the rows are read.
void TableDecoder::presizeTextArenas(TableImpl &table, qsizetype rows)
{
    for (Column &c : table.columns) {
        if (c.storage == Storage::Text) {
            // table.rows is 1024 here, never 0. If those rows used 20480 bytes of text, that is 20
            // per row, and 10000 announced rows reserve 20 * 10000 * 1.0625 = 212500 bytes, or
            // maxString if that is smaller.
            const double perRow = double(c.arenaUsed) / double(table.rows);
            c.reserveText(qsizetype(qMin(perRow * double(rows) * 1.0625, double(maxString))));
        }
    }
}

bool TableDecoder::readRow(TableImpl &table)
{
    // The row index is the count of rows completed so far, used in every message for this row.
    const qsizetype row = table.rows;
    const int width = int(table.columns.size());
    const auto failWidth = [&](const QString &found) {
        return fail(QStringLiteral("table row %1 must be an array of %2 items, one per column; found %3")
                        .arg(row)
                        .arg(width)
                        .arg(found));
    };
    if (!r.isArray())
        return failWidth(itemName(r));
    if (r.isLengthKnown() && r.length() != quint64(width))
        return failWidth(QStringLiteral("%1 items").arg(r.length()));
    // A definite length was checked above; an indefinite one is counted here.
    const bool counted = !r.isLengthKnown();
    if (!r.enterContainer())
        return fail(QStringLiteral("table row %1 is malformed").arg(row));
    for (int col = 0; col < width; ++col) {
        // Too few items in an indefinite row is reported with the number actually found.
        if (counted && !r.hasNext())
            return failWidth(QStringLiteral("%1 items").arg(col));
        if (!readCell(table.columns[size_t(col)], row, col))
            return false;
    }
    if (counted && r.hasNext())
        return failWidth(QStringLiteral("more items"));
    if (!r.leaveContainer())
        return fail(QStringLiteral("table row %1 is malformed").arg(row));
    // The count goes up only after every cell of the row has been appended; a failed row fails the
    // whole decode, and its table is discarded.
    ++table.rows;
    return true;
}

bool TableDecoder::readCell(Column &c, qsizetype row, int col)
{
    // Null is accepted in a column of any type and is checked before the storage switch.
    if (r.isNull()) {
        c.appendNull(row);
        return advance();
    }
    switch (c.storage) {
    case Storage::Int:
        // Booleans share the integer storage and are stored as 1 or 0.
        if (c.desc.type == ColumnType::Bool) {
            if (!r.isBool())
                return failCell(c, row, col, QStringLiteral("a boolean"));
            c.appendInt(row, r.toBool() ? 1 : 0);
        } else {
            qint64 v = 0;
            if (!toInt64(r, v))
                return failCell(c, row, col, QStringLiteral("a 64-bit integer"));
            c.appendInt(row, v);
        }
        return advance();
    case Storage::Double:
        if (r.isDouble())
            c.appendDouble(row, r.toDouble());
        else if (r.isFloat())
            c.appendDouble(row, double(r.toFloat()));
        else if (r.isFloat16())
            c.appendDouble(row, double(float(r.toFloat16())));
        else if (r.isUnsignedInteger())
            c.appendDouble(row, double(r.toUnsignedInteger()));
        else if (r.isNegativeInteger())
            c.appendDouble(row, -1.0 - double(quint64(r.toNegativeInteger()) - 1));
        else
            return failCell(c, row, col, QStringLiteral("a number"));
        return advance();
    case Storage::Text: {
        if (!r.isString())
            return failCell(c, row, col, QStringLiteral("a text string"));
        // Text goes straight into the column's arena at its current used offset; appendTextEnd
        // then records where this cell's text stops.
        if (!readString(c.arenaUsed, [&c](qsizetype n) { return c.textRoom(n); }, [&] { return cellPlace(row, col); }))
            return false;
        c.appendTextEnd(row);
        // No advance() here: once readStringChunk reports the end of the string, the reader is
        // already on the next item.
        return true;
    }
    case Storage::Blob: {
        if (!r.isByteArray())
            return failCell(c, row, col, QStringLiteral("a byte string"));
        QByteArray bytes;
        qsizetype used = 0;
        const auto room = [&](qsizetype n) {
            bytes.resize(used + n);
            return bytes.data() + used;
        };
        if (!readString(used, room, [&] { return cellPlace(row, col); }))
            return false;
        // The blob bytes are moved into the column without a copy.
        c.appendBlob(row, std::move(bytes));
        return true;
    }
    }
    return false;
}

// Reads the current text or byte string, chunk by chunk, into room(n), which gives space for n
// more bytes at offset `used` (nullptr: no more room). Each announced chunk is checked against
// what the input still holds before any room is asked for it. place() names the item in errors.
template <typename Room, typename Place>
bool TableDecoder::readString(qsizetype &used, Room room, Place place)
{
    for (qsizetype chunk = r.currentStringChunkSize();; chunk = r.currentStringChunkSize()) {
        // Each chunk is checked on its own against maxString, before any room is asked for it; a
        // negative size means the reader could not report one.
        if (chunk < 0 || chunk > maxString)
            return fail(QStringLiteral("%1: a string of %2 bytes is announced, but the input holds at most %3")
                            .arg(place())
                            .arg(r.currentStringChunkSize())
                            .arg(maxString));
        // Space for the chunk is asked for before reading it; a null pointer ends the decode with
        // an error.
        char *ptr = room(chunk);
        if (!ptr)
            return fail(QStringLiteral("%1: the text column grows beyond 4 GiB").arg(place()));
        const auto result = r.readStringChunk(ptr, chunk);
        if (result.status == QCborStreamReader::EndOfString)
            return true;
        if (result.status == QCborStreamReader::Error)
            return fail(QStringLiteral("%1: the string is malformed or truncated").arg(place()));
        // Only bytes actually delivered are counted; the loop then asks for the next chunk's size
        // until EndOfString.
        used += result.data;
    }
}

} // namespace

// Always writes definite lengths, one chunk per string and a null for every null cell whatever the
// column's type.
void encodeTable(QCborStreamWriter &w, const MemTable &t)
{
    const int width = t.columnCount();
    w.startArray(2);
    w.startArray(quint64(width));
    for (int col = 0; col < width; ++col) {
        const ColumnDesc &desc = t.column(col);
        w.startArray(kColumnItems);
        w.append(QStringView(desc.name));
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
            if (t.isNull(row, col)) {
                w.append(nullptr);
                continue;
            }
            switch (t.column(col).type) {
            case ColumnType::Text: {
                // Text is written from the table's stored UTF-8 without converting through
                // QString.
                const QByteArrayView utf8 = t.textUtf8(row, col);
                w.appendTextString(utf8.data(), utf8.size());
                break;
            }
            case ColumnType::Int: w.append(t.intValue(row, col)); break;
            case ColumnType::Bool: w.append(t.boolValue(row, col)); break;
            case ColumnType::Double:
            case ColumnType::Date:
            // Date and decimal values are written as doubles, which decodes back into double
            // storage.
            case ColumnType::Decimal: w.append(t.doubleValue(row, col)); break;
            case ColumnType::Blob: w.append(t.blob(row, col)); break;
            }
        }
        w.endArray();
    }
    w.endArray();
    w.endArray();
}

bool decodeTable(QCborStreamReader &reader, MemTable &out, QString *error, qint64 bytesAvailable)
{
    TableDecoder decoder(reader, bytesAvailable);
    // The decode runs into a local table, so `out` is left alone until the outcome is known.
    MemTable table;
    if (!decoder.decode(table)) {
        // On failure `out` is closed whatever it held before, and the message is copied only when
        // the caller asked for it.
        out.close();
        if (error)
            *error = decoder.error;
        return false;
    }
    out = std::move(table);
    return true;
}
