/*
 * Stores a table column by column: each column keeps its values in one vector chosen by its
 * storage kind, a bitmap of null flags and, for text, one UTF-8 arena with end offsets. MemTable
 * wraps these columns with a row count and a cursor. Rows are appended as nulls with appendRow()
 * and filled by the set* calls, which write directly when the value matches the column's storage
 * and otherwise go through setValue() to convert it. Dates are held as doubles counting days from
 * day zero, converted by splitDays() and daysFromDateTime().
 */
#include "table/memtable.h"
#include "table/memtable_p.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <cstring>

using memtable_detail::Column;
using memtable_detail::kMaxArena;
using memtable_detail::Storage;

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Day zero of every day count, so count 1 is 1899-12-31.
QDate dayZero() { return QDate(1899, 12, 30); }

// Day count to date and time. As with the day counts everywhere, a negative count keeps its time
// of day as a positive fraction: -1.25 is 1899-12-29 06:00.
std::pair<QDate, QTime> splitDays(double days)
{
    // Counts of a billion days or more, and NaN, give a default-constructed date and time, so
    // callers see a null date rather than an overflowed one.
    if (!(std::fabs(days) < 1e9))   // also NaN: beyond any date a table holds
        return {};
    // Whole days are truncated toward zero and the fraction is taken as a magnitude: 2.75 gives
    // day 2 and 64,800,000 ms, which is 18:00.
    qint64 day = qint64(std::trunc(days));
    qint64 ms = std::llround(std::fabs(days - double(day)) * double(kMsPerDay));
    // Rounding to the millisecond can reach a full day: 1.9999999999 rounds to 86,400,000 ms, so
    // the result is 00:00 of day 2, since QTime cannot hold 24:00.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++day;
    }
    return {dayZero().addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms))};
}

// Folds only the letters A to Z, so names that differ in case outside ASCII, such as accented
// capitals, do not match.
bool asciiEqualIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (fold(a[i].unicode()) != fold(b[i].unicode()))
            return false;
    }
    return true;
}

// Counts capacity, not size, so reserved but unused slack is part of the estimate.
template <typename T> qsizetype vectorBytes(const std::vector<T> &v) { return qsizetype(v.capacity() * sizeof(T)); }

} // namespace

namespace memtable_detail {

// Keeps every vector of the column at one entry per row: a null cell still gets a zero, an empty
// blob, or a text end equal to the previous end, which is a zero-length cell in the arena.
void Column::appendNull(qsizetype row)
{
    pushNullBit(row, true);
    switch (storage) {
    case Storage::Int: ints.push_back(0); break;
    case Storage::Double: doubles.push_back(0); break;
    case Storage::Text: textEnds.push_back(quint32(arenaUsed)); break;
    case Storage::Blob: blobs.emplace_back(); break;
    }
}

// Grows the arena by doubling, starting from at least 4,096 bytes and never past kMaxArena, but
// always at least to what is needed: with a 5,000-byte arena and 4,990 used, 20 more bytes resize
// it to 10,000. Returns nullptr for a negative count or an end past the 4 GiB the 32-bit offsets
// address.
char *Column::growText(qsizetype bytes)
{
    const qsizetype need = arenaUsed + bytes;
    if (bytes < 0 || need > kMaxArena)
        return nullptr;
    arena.resize(qMax(need, qMin(qMax(arena.size() * 2, qsizetype(4096)), kMaxArena)));
    return arena.data() + arenaUsed;
}

bool Column::replaceText(qsizetype row, QByteArrayView utf8)
{
    const qsizetype start = textStart(row);
    const qsizetype oldEnd = qsizetype(textEnds[size_t(row)]);
    // delta is the change in the arena's used length: replacing "ab" with "x" in cells ending at
    // [2, 5] gives -1.
    const qsizetype delta = utf8.size() - (oldEnd - start);
    // Only a growing cell asks for room; textRoom() may reallocate the arena, so the data pointer
    // is taken only after it.
    if (delta > 0 && !textRoom(delta))
        return false;
    char *data = arena.data();
    // The tail after the old cell moves to its new place before the new bytes are copied in, so a
    // longer cell does not overwrite it; for the last row the tail is empty. In the example "cde"
    // moves down one byte, "x" goes to offset 0 and the ends become [1, 4].
    std::memmove(data + oldEnd + delta, data + oldEnd, size_t(arenaUsed - oldEnd));
    if (!utf8.isEmpty())
        std::memcpy(data + start, utf8.data(), size_t(utf8.size()));
    arenaUsed += delta;
    // Every end from this row on shifts by delta, which keeps each later cell's start, the
    // previous end, correct.
    for (auto it = textEnds.begin() + row; it != textEnds.end(); ++it)
        *it = quint32(qsizetype(*it) + delta);
    return true;
}

// Reserves one 64-bit null word per 64 rows, rounded up, plus room in the one value vector this
// column's storage uses.
void Column::reserve(qsizetype rows)
{
    nullBits.reserve(size_t(rows + 63) / 64);
    switch (storage) {
    case Storage::Int: ints.reserve(size_t(rows)); break;
    case Storage::Double: doubles.reserve(size_t(rows)); break;
    case Storage::Text: textEnds.reserve(size_t(rows)); break;
    case Storage::Blob: blobs.reserve(size_t(rows)); break;
    }
}

// Text goes through replaceText() with an empty value so the cell's bytes leave the arena;
// shrinking needs no room, so it cannot fail.
void Column::clearValue(qsizetype row)
{
    switch (storage) {
    case Storage::Int: ints[size_t(row)] = 0; break;
    case Storage::Double: doubles[size_t(row)] = 0; break;
    case Storage::Text: replaceText(row, {}); break;
    case Storage::Blob: blobs[size_t(row)] = QByteArray(); break;
    }
}

// Drops the slack left by doubling and presizing: the arena is cut to its used bytes and every
// vector to its size. Later appends grow them again.
void Column::squeeze()
{
    arena.resize(arenaUsed);
    arena.squeeze();
    nullBits.shrink_to_fit();
    ints.shrink_to_fit();
    doubles.shrink_to_fit();
    textEnds.shrink_to_fit();
    blobs.shrink_to_fit();
}

qsizetype Column::memoryBytes() const
{
    // QString capacities count two bytes per UTF-16 unit; each blob's own buffer is added on top
    // of the handle slots counted for the vector.
    qsizetype bytes = qsizetype(sizeof(Column)) + desc.name.capacity() * 2 + displayFormat.capacity() * 2
        + vectorBytes(nullBits) + vectorBytes(ints) + vectorBytes(doubles) + vectorBytes(textEnds) + arena.capacity()
        + vectorBytes(blobs);
    for (const QByteArray &blob : blobs)
        bytes += blob.capacity();
    return bytes;
}

} // namespace memtable_detail

// Every table owns an Impl from construction and moves keep it so, so d is never null.
MemTable::MemTable() : d(std::make_unique<Impl>()) {}
MemTable::~MemTable() = default;

// A moved-from table is a closed one, still usable.
MemTable::MemTable(MemTable &&other) noexcept : d(std::exchange(other.d, std::make_unique<Impl>())) {}

// Swaps the two Impls and then closes the source, which frees what this table held before and
// leaves the source closed but usable.
MemTable &MemTable::operator=(MemTable &&other) noexcept
{
    d.swap(other.d);
    other.close();
    return *this;
}

void MemTable::reset(const QList<ColumnDesc> &columns)
{
    // Closing first drops old rows, columns and display formats, so every column starts empty and
    // without a format.
    close();
    d->columns.reserve(size_t(columns.size()));
    for (const ColumnDesc &desc : columns)
        d->columns.emplace_back(desc);
    d->open = true;
}

void MemTable::close()
{
    // Swapping with an empty vector frees the columns' memory, which clear() would keep as
    // capacity.
    std::vector<Column>().swap(d->columns);
    d->rows = 0;
    d->current = -1;
    d->open = false;
}

bool MemTable::isOpen() const { return d->open; }
int MemTable::columnCount() const { return int(d->columns.size()); }

const ColumnDesc &MemTable::column(int col) const
{
    Q_ASSERT(col >= 0 && col < columnCount());
    return d->columns[size_t(col)].desc;
}

// An exact match is tried over all columns before any case-insensitive one, so with columns "id"
// and "ID" a lookup of "ID" finds column 1, not column 0.
int MemTable::columnIndex(QStringView name) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (d->columns[size_t(c)].desc.name == name)
            return c;
    }
    for (int c = 0; c < columnCount(); ++c) {
        if (asciiEqualIgnoringCase(d->columns[size_t(c)].desc.name, name))
            return c;
    }
    return -1;
}

qsizetype MemTable::rowCount() const { return d->rows; }

void MemTable::reserve(qsizetype rows)
{
    for (Column &c : d->columns)
        c.reserve(rows);
}

// Every column gets a null cell at the current count, the row being appended; the new row's index
// is returned, and only from then on do set* calls accept it, since cell() checks the row against
// the count.
qsizetype MemTable::appendRow()
{
    for (Column &c : d->columns)
        c.appendNull(d->rows);
    return d->rows++;
}

void MemTable::setNull(qsizetype row, int col)
{
    // The value is cleared as well as marked null, so a null cell holds the zero or empty value
    // appendNull() gives it and a text cell's bytes are released.
    Column &c = d->cell(row, col);
    c.markNull(row, true);
    c.clearValue(row);
}

void MemTable::setText(qsizetype row, int col, QStringView value)
{
    // Columns that do not store text get the value through setValue(), which converts it to their
    // type, for example "42" into an Int column.
    if (d->cell(row, col).storage != Storage::Text)
        return setValue(row, col, value.toString());
    setTextUtf8(row, col, value.toUtf8());
}

void MemTable::setTextUtf8(qsizetype row, int col, QByteArrayView utf8)
{
    Column &c = d->cell(row, col);
    if (c.storage != Storage::Text)
        return setValue(row, col, QString::fromUtf8(utf8));
    if (!c.replaceText(row, utf8))
        qBadAlloc();   // beyond the 4 GiB a text column can address
    c.markNull(row, false);
}

void MemTable::setInt(qsizetype row, int col, qint64 value)
{
    Column &c = d->cell(row, col);
    // Bool columns share Int storage but are sent through setValue(), which converts with
    // toBool(), so 5 is stored as 1.
    if (c.storage != Storage::Int || c.desc.type == ColumnType::Bool)
        return setValue(row, col, QVariant::fromValue(value));
    c.ints[size_t(row)] = value;
    c.markNull(row, false);
}

void MemTable::setDouble(qsizetype row, int col, double value)
{
    Column &c = d->cell(row, col);
    if (c.storage != Storage::Double)
        return setValue(row, col, value);
    c.doubles[size_t(row)] = value;
    c.markNull(row, false);
}

void MemTable::setBool(qsizetype row, int col, bool value)
{
    Column &c = d->cell(row, col);
    // Any Int-storage column takes the bool directly, so an Int column stores true as 1.
    if (c.storage != Storage::Int)
        return setValue(row, col, value);
    c.ints[size_t(row)] = value ? 1 : 0;
    c.markNull(row, false);
}

void MemTable::setBlob(qsizetype row, int col, const QByteArray &value)
{
    Column &c = d->cell(row, col);
    if (c.storage != Storage::Blob)
        return setValue(row, col, value);
    c.blobs[size_t(row)] = value;
    c.markNull(row, false);
}

void MemTable::setValue(qsizetype row, int col, const QVariant &value)
{
    const Column &c = d->cell(row, col);
    // Invalid and null variants both become null cells, whatever the column's type.
    if (!value.isValid() || value.isNull())
        return setNull(row, col);
    bool ok = true;
    switch (c.desc.type) {
    case ColumnType::Text:
        return setTextUtf8(row, col, value.toString().toUtf8());
    case ColumnType::Blob:
        return setBlob(row, col, value.toByteArray());
    case ColumnType::Bool:
        ok = value.canConvert<bool>();
        if (ok)
            setBool(row, col, value.toBool());
        break;
    case ColumnType::Int: {
        const qint64 v = value.toLongLong(&ok);
        if (ok)
            setInt(row, col, v);
        break;
    }
    case ColumnType::Date: {
        const int type = value.metaType().id();
        // Only date, date-time and string values are read as dates, and a string that does not
        // parse as one becomes null; other values, numbers among them, fall through and are taken
        // as day counts.
        if (type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QString) {
            const QDateTime dt = value.toDateTime();
            ok = dt.isValid();
            if (ok)
                setDouble(row, col, daysFromDateTime(dt));
            break;
        }
        [[fallthrough]];
    }
    case ColumnType::Double:
    case ColumnType::Decimal: {
        const double v = value.toDouble(&ok);
        if (ok)
            setDouble(row, col, v);
        break;
    }
    }
    // A failed conversion leaves the cell null rather than keeping the value it had.
    if (!ok)
        setNull(row, col);
}

bool MemTable::isNull(qsizetype row, int col) const { return d->cell(row, col).isNull(row); }

QString MemTable::text(qsizetype row, int col) const
{
    const Column &c = d->cell(row, col);
    // Null cells read as a null QString, whatever the column type.
    if (c.isNull(row))
        return QString();
    switch (c.desc.type) {
    case ColumnType::Text: {
        const QByteArrayView utf8 = textUtf8(row, col);
        return QString::fromUtf8(utf8.data(), utf8.size());
    }
    case ColumnType::Int:
        return QString::number(c.ints[size_t(row)]);
    case ColumnType::Bool:
        return c.ints[size_t(row)] ? QStringLiteral("True") : QStringLiteral("False");
    case ColumnType::Double:
    case ColumnType::Decimal:
        // At most 15 significant digits, without trailing zeros: 2.50 reads as "2.5".
        return QString::number(c.doubles[size_t(row)], 'g', 15);
    case ColumnType::Date: {
        const auto [date, time] = splitDays(c.doubles[size_t(row)]);
        const QString day = date.toString(Qt::ISODate);
        // The time is added only when it is not midnight: 1.0 reads as "1899-12-31" and 1.25 as
        // "1899-12-31 06:00:00".
        return time.msecsSinceStartOfDay() == 0 ? day : day + QLatin1Char(' ') + time.toString(Qt::ISODate);
    }
    case ColumnType::Blob:
        return QString::fromUtf8(c.blobs[size_t(row)]);
    }
    return QString();
}

QByteArrayView MemTable::textUtf8(qsizetype row, int col) const
{
    const Column &c = d->cell(row, col);
    Q_ASSERT(c.storage == Storage::Text);
    // The view points into the column's arena, so it stays valid only until that column's text is
    // next written.
    return c.textAt(row);
}

qint64 MemTable::intValue(qsizetype row, int col) const
{
    const Column &c = d->cell(row, col);
    if (c.storage == Storage::Int)
        return c.ints[size_t(row)];
    // Double cells are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (c.storage == Storage::Double)
        return qint64(c.doubles[size_t(row)]);
    // Text and blob cells convert through value(); a null cell gives an invalid variant and so 0.
    return value(row, col).toLongLong();
}

double MemTable::doubleValue(qsizetype row, int col) const
{
    const Column &c = d->cell(row, col);
    if (c.storage == Storage::Double)
        return c.doubles[size_t(row)];
    if (c.storage == Storage::Int)
        return double(c.ints[size_t(row)]);
    return value(row, col).toDouble();
}

bool MemTable::boolValue(qsizetype row, int col) const
{
    const Column &c = d->cell(row, col);
    if (c.storage == Storage::Int)
        return c.ints[size_t(row)] != 0;
    return value(row, col).toBool();
}

QByteArray MemTable::blob(qsizetype row, int col) const
{
    const Column &c = d->cell(row, col);
    if (c.storage == Storage::Blob)
        return c.blobs[size_t(row)];
    return value(row, col).toByteArray();
}

QVariant MemTable::value(qsizetype row, int col) const
{
    const Column &c = d->cell(row, col);
    if (c.isNull(row))
        return QVariant();
    switch (c.desc.type) {
    case ColumnType::Text: return text(row, col);
    case ColumnType::Int: return QVariant::fromValue(c.ints[size_t(row)]);
    case ColumnType::Bool: return QVariant(c.ints[size_t(row)] != 0);
    case ColumnType::Double:
    case ColumnType::Decimal: return QVariant(c.doubles[size_t(row)]);
    case ColumnType::Date: return QVariant(dateTimeFromDays(c.doubles[size_t(row)]));
    case ColumnType::Blob: return QVariant(c.blobs[size_t(row)]);
    }
    return QVariant();
}

void MemTable::setDisplayFormat(int col, const QString &pattern)
{
    Column &c = d->columns[size_t(col)];
    c.displayFormat = pattern;
    // The pattern is parsed once here so displayText() does not parse it for every cell; an empty
    // pattern removes it.
    c.displayPattern = pattern.isEmpty() ? std::nullopt : std::optional(numfmt::parsePattern(pattern));
}

QString MemTable::displayFormat(int col) const { return d->columns[size_t(col)].displayFormat; }

QString MemTable::displayText(qsizetype row, int col) const
{
    // Patterns are number patterns: they apply to number columns only, dates show as text().
    const Column &c = d->cell(row, col);
    const ColumnType type = c.desc.type;
    const bool number = type == ColumnType::Int || type == ColumnType::Double || type == ColumnType::Decimal;
    // Null number cells fall through to text() and show as an empty string.
    if (number && c.displayPattern && !c.isNull(row))
        return numfmt::format(doubleValue(row, col), *c.displayPattern);
    return text(row, col);
}

qsizetype MemTable::currentRow() const { return d->current; }
// Clamped to -1 through rowCount(): with 10 rows, 15 becomes 10, past the end, and -5 becomes -1.
void MemTable::setCurrentRow(qsizetype row) { d->current = qBound(qsizetype(-1), row, d->rows); }
// Set to 0 even on an empty table, where eof() is true at once because rowCount() is 0.
void MemTable::first() { d->current = 0; }

bool MemTable::next()
{
    // Stops at rowCount(), so further calls past the end leave the cursor there; from -1 it moves
    // to row 0.
    if (d->current < d->rows)
        ++d->current;
    return d->current < d->rows;
}

// Before the first row (-1) of a non-empty table this is false, though field() reads nothing
// there.
bool MemTable::eof() const { return d->rows == 0 || d->current >= d->rows; }

QVariant MemTable::field(QStringView name) const
{
    const int col = columnIndex(name);
    // An unknown name or a cursor before the first or past the last row gives an invalid QVariant.
    if (col < 0 || d->current < 0 || d->current >= d->rows)
        return QVariant();
    return value(d->current, col);
}

qsizetype MemTable::memoryBytes() const
{
    // Adds each column's estimate, which includes the column's own slot, to the size of Impl.
    qsizetype bytes = qsizetype(sizeof(Impl));
    for (const Column &c : d->columns)
        bytes += c.memoryBytes();
    return bytes;
}

QDateTime MemTable::dateTimeFromDays(double days)
{
    // A day count outside splitDays()'s range gives a QDateTime built from a null date and time,
    // which is invalid.
    const auto [date, time] = splitDays(days);
    return QDateTime(date, time);
}

double MemTable::daysFromDateTime(const QDateTime &dateTime)
{
    // An invalid date-time gives 0, the same count as 1899-12-30 00:00.
    if (!dateTime.isValid())
        return 0;
    // Uses the date and the time of day as they read, with no time-zone conversion.
    const double day = double(dayZero().daysTo(dateTime.date()));
    const double time = double(dateTime.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // For dates before day zero the time is subtracted, the inverse of splitDays(): 1899-12-29
    // 06:00 gives -1 - 0.25 = -1.25.
    return day < 0 ? day - time : day + time;
}
