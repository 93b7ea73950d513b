#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// The client's in-memory table: named, typed columns stored column by column (one vector per
// column plus a null bitmap; text as one UTF-8 arena with offsets), a current-row cursor and
// per-column display formats. Grids read it directly; decoding writes straight into it.
enum class ColumnType : quint8 { Text = 0, Int = 1, Double = 2, Date = 3, Bool = 4, Decimal = 5, Blob = 6 };

struct ColumnDesc {
    QString name;
    ColumnType type = ColumnType::Text;
    qint32 size = 0;
    qint32 precision = 0;
    friend bool operator==(const ColumnDesc &, const ColumnDesc &) = default;
};

class MemTable {
public:
    MemTable();
    ~MemTable();
    MemTable(MemTable &&) noexcept;
    MemTable &operator=(MemTable &&) noexcept;
    MemTable(const MemTable &) = delete;
    MemTable &operator=(const MemTable &) = delete;

    // Schema. reset() closes the table and rebuilds it, empty and open, with these columns.
    void reset(const QList<ColumnDesc> &columns);
    void close();                      // drops columns and rows; isOpen() is false afterwards
    bool isOpen() const;
    int columnCount() const;
    const ColumnDesc &column(int col) const;
    int columnIndex(QStringView name) const;   // -1 when absent; case-insensitive ASCII like field lookup
    qsizetype rowCount() const;
    void reserve(qsizetype rows);

    // Appending: appendRow() adds a row of nulls; the set* calls fill cells of any row.
    qsizetype appendRow();
    void setNull(qsizetype row, int col);
    void setText(qsizetype row, int col, QStringView value);
    void setTextUtf8(qsizetype row, int col, QByteArrayView utf8);
    void setInt(qsizetype row, int col, qint64 value);
    void setDouble(qsizetype row, int col, double value);   // Double, Date and Decimal columns
    void setBool(qsizetype row, int col, bool value);
    void setBlob(qsizetype row, int col, const QByteArray &value);
    void setValue(qsizetype row, int col, const QVariant &value);   // converts to the column type; null/invalid -> null

    // Reading.
    bool isNull(qsizetype row, int col) const;
    QString text(qsizetype row, int col) const;          // any column as plain text ("" for null)
    QByteArrayView textUtf8(qsizetype row, int col) const;   // Text columns only
    qint64 intValue(qsizetype row, int col) const;        // Int/Bool columns; numbers converted
    double doubleValue(qsizetype row, int col) const;     // Double/Date/Decimal/Int columns
    bool boolValue(qsizetype row, int col) const;
    QByteArray blob(qsizetype row, int col) const;
    QVariant value(qsizetype row, int col) const;         // typed QVariant, invalid for null

    // Display: the text a grid shows, using the column's display pattern when it has one.
    void setDisplayFormat(int col, const QString &pattern);
    QString displayFormat(int col) const;
    QString displayText(qsizetype row, int col) const;

    // Cursor: -1 before the first row; rowCount() means past the last row.
    qsizetype currentRow() const;
    void setCurrentRow(qsizetype row);
    void first();
    bool next();        // moves on; false once past the last row
    bool eof() const;

    // Field lookup on the current row, as the windows use it.
    QVariant field(QStringView name) const;

    // Estimated heap bytes held by the table (values, arenas, null bitmaps, vector slack).
    qsizetype memoryBytes() const;

    // Dates are day counts since 1899-12-30; the fraction is the time of day.
    static QDateTime dateTimeFromDays(double days);
    static double daysFromDateTime(const QDateTime &dateTime);

private:
    struct Impl;
    friend struct MemTableAccess;
    std::unique_ptr<Impl> d;
};
