/*
 * Reads an executed query's remaining rows into an in-memory table. Each result column takes the
 * name resultColumnName restores and a type, from the hints under that name or else mapped from
 * the driver's field type. Each row the filter accepts is appended with its non-null values
 * converted to its column's type. Also builds the SQL that turns an ISO date column into a day
 * count.
 */
#include "sql_table.h"

#include "sql_dialect.h"

#include <QSqlField>
#include <QSqlRecord>

namespace {

// Signed, unsigned and 64-bit integers all become Int; any type not listed here, strings included,
// falls back to Text.
ColumnType typeOf(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ColumnType::Int;
    case QMetaType::Double:
        return ColumnType::Double;
    case QMetaType::Bool:
        return ColumnType::Bool;
    case QMetaType::QByteArray:
        return ColumnType::Blob;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ColumnType::Date;
    default:
        return ColumnType::Text;
    }
}

void setCell(MemTable &t, qsizetype row, int col, const QVariant &v)
{
    if (v.isNull())
        return;   // appendRow() starts every cell as null
    switch (t.column(col).type) {
    case ColumnType::Int:
        t.setInt(row, col, v.toLongLong());
        break;
    case ColumnType::Double:
    // Date and Decimal columns hold plain doubles, so a hinted Date column expects a number such
    // as the day count dayCountSql yields.
    case ColumnType::Date:
    case ColumnType::Decimal:
        t.setDouble(row, col, v.toDouble());
        break;
    case ColumnType::Bool:
        t.setBool(row, col, v.toBool());
        break;
    case ColumnType::Blob:
        t.setBlob(row, col, v.toByteArray());
        break;
    case ColumnType::Text:
        t.setText(row, col, v.toString());
        break;
    }
}

} // namespace

std::unique_ptr<MemTable> tableFromQuery(QSqlQuery &q, const ColumnTypeHints &hints, const RowFilter &keep)
{
    const QSqlRecord record = q.record();
    QList<ColumnDesc> columns;
    columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        // Hints are looked up under the restored name, so on PostgreSQL a hint given for STOKNO
        // still matches a column the driver reports as stokno.
        const QString name = resultColumnName(q, field.name());
        columns.append({name, hints.value(name, typeOf(field)), 0, 0});
    }
    auto table = std::make_unique<MemTable>();
    table->reset(columns);
    while (q.next()) {
        if (keep && !keep(q))
            continue;
        const qsizetype row = table->appendRow();
        for (int col = 0; col < columns.size(); ++col)
            setCell(*table, row, col, q.value(col));
    }
    return table;
}

QString dayCountSql(const QString &column)
{
    // 2415018.5 is the Julian day number of 30 December 1899, 00:00.
    return QStringLiteral("(julianday(") % column % QStringLiteral(") - 2415018.5)");
}
