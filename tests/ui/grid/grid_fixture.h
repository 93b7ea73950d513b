/*
 * Builds the shared test data: fill resets a MemTable to six typed columns and five rows, and
 * columns() returns eight grid column definitions. Their order matches the Column enum, so tests
 * index grid columns by those names. Each test fills the table, gives columns() to a grid and only
 * then attaches the table.
 */
#pragma once
// A small stock-like table and the column table of a grid over it, shared by the grid tests.
#include "table/memtable.h"
#include "ui/grid/grid_columns.h"

#include <QPixmap>

namespace fixture {

// Converts each UTF-8 literal in turn, so expected lists can be written with Turkish letters.
inline QStringList strings(std::initializer_list<const char *> utf8)
{
    QStringList out;
    for (const char *s : utf8)
        out.append(QString::fromUtf8(s));
    return out;
}

// Grid columns, in design order.
enum Column { Durum, Kod, Adi, Sec, Fiyat, Tarih, Eksik, Cizim };

// A 12 by 12 pixmap of one colour, used as the picture for a status value.
inline QIcon swatch(Qt::GlobalColor color)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Rows, by table row: 0 "Şaft", 1 "ığdır", 2 "İzmir filtresi", 3 "çamurluk", 4 "Ustalık".
inline void fill(MemTable &table)
{
    // The table's column order (KOD 0 up to TARIH 5) differs from the grid's Column order, and the
    // setters below use these table indices. Grid columns find their data by these field names.
    table.reset({{QStringLiteral("KOD"), ColumnType::Text, 20, 0},
                 {QStringLiteral("ADI"), ColumnType::Text, 60, 0},
                 {QStringLiteral("DURUM"), ColumnType::Int, 0, 0},
                 {QStringLiteral("SEC"), ColumnType::Int, 0, 0},
                 {QStringLiteral("FIYAT"), ColumnType::Double, 0, 0},
                 {QStringLiteral("TARIH"), ColumnType::Date, 0, 0}});
    struct Row {
        const char *kod, *adi;
        int durum, sec;
        double fiyat;
    };
    const Row rows[] = {{"B-2", "Şaft", 1, 1, 1234.5},
                        {"A-1", "ığdır", 3, 0, 0.006},
                        {"C-3", "İzmir filtresi", 9, 1, -1},
                        {"A-1", "çamurluk", 0, 1, 0.006},
                        {nullptr, "Ustalık", 1, 0, 100}};
    for (const Row &r : rows) {
        const qsizetype row = table.appendRow();
        // Row 4 never gets a code, which gives the filter tests their empty value.
        if (r.kod)
            table.setText(row, 0, QString::fromUtf8(r.kod));
        table.setText(row, 1, QString::fromUtf8(r.adi));
        table.setInt(row, 2, r.durum);
        table.setInt(row, 3, r.sec);
        // A negative price marks a row without one, so row 2's price is left unset.
        if (r.fiyat >= 0)
            table.setDouble(row, 4, r.fiyat);
        // Each row's date is a fixed start day plus its row index, so row 3 is three days after
        // row 0, as the export test expects.
        table.setDouble(row, 5, MemTable::daysFromDateTime(QDateTime(QDate(2024, 6, 1).addDays(row), QTime())));
    }
}

inline GridColumns columns()
{
    // Only statuses 0, 1 and 3 have a picture; row 2's status 9 has none.
    const QMap<qint64, CellIcon> status{{0, {swatch(Qt::red), QStringLiteral("Yok")}},
                                        {1, {swatch(Qt::green), QStringLiteral("Var")}},
                                        {3, {swatch(Qt::blue), QStringLiteral("Yolda")}}};
    // The object name is "g" plus the field, so field KOD gives "gKOD".
    const auto text = [](const char *name, const char *caption, int weight) {
        return GridColumn(QStringLiteral("g") + QLatin1String(name), QLatin1String(name), QString::fromUtf8(caption),
                          weight);
    };
    GridColumn durum = text("DURUM", "Durum", 1);
    durum.kind = CellKind::IconMap;
    durum.icons = status;
    GridColumn kod = text("KOD", "Kod", 2);
    kod.footer = FooterKind::Count;
    GridColumn sec = text("SEC", "Seç", 1);
    sec.kind = CellKind::CheckBox;
    GridColumn fiyat = text("FIYAT", "Fiyat", 2);
    fiyat.pattern = QStringLiteral("#,###,##0.00");
    fiyat.footer = FooterKind::Sum;
    // With an empty caption and not offered, this column is left out of the chooser, and the
    // export heads it with its field name.
    GridColumn tarih = text("TARIH", "", 2);
    tarih.offered = false;
    // EKSIK is not a table field, and the column starts hidden.
    GridColumn eksik = text("EKSIK", "Eksik", 1);
    eksik.shown = false;
    // It has no field, so it gets no filter button; its painter draws nothing.
    GridColumn cizim(QStringLiteral("gCIZIM"), QString(), QStringLiteral("Çizim"), 2);
    cizim.kind = CellKind::Drawn;
    cizim.painter = [](QPainter *, const QStyleOptionViewItem &, const MemTable &, qsizetype) {};
    // This order must match the Column enum, because the tests index grid columns with it.
    return {durum, kod, text("ADI", "Açıklama", 3), sec, fiyat, tarih, eksik, cizim};
}

} // namespace fixture
