// A window with the shared grid over a small stock list, to look at it as a user would:
//   grid_demo [darkroom] [filter]
#include "table/memtable.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "money/number_format.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A 16x16 antialiased filled circle with a darker outline, used as a status icon.
QIcon dot(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(color.darker(140));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return QIcon(pixmap);
}

// The hue comes from the seed, wrapped to 0..359. For example, seed 10 gives 470 % 360 = 110. The
// seed number is drawn in the middle.
QByteArray picture(int seed)
{
    QImage image(48, 36, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 47) % 360, 90, 220));
    // The temporary QPainter is destroyed at the end of this statement, before the image is saved.
    QPainter(&image).drawText(image.rect(), Qt::AlignCenter, QString::number(seed));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void fill(MemTable &t)
{
    // This column order matters elsewhere. The drawn price cell reads columns 7 and 8 by index,
    // and main filters on column 3, MARKA.
    t.reset({{QStringLiteral("DURUM"), ColumnType::Int, 0, 0}, {QStringLiteral("BARKOD"), ColumnType::Text, 20, 0},
             {QStringLiteral("ADI"), ColumnType::Text, 60, 0}, {QStringLiteral("MARKA"), ColumnType::Text, 20, 0},
             {QStringLiteral("SEC"), ColumnType::Int, 0, 0}, {QStringLiteral("KDVDAHIL"), ColumnType::Double, 0, 0},
             {QStringLiteral("RESIMVERI"), ColumnType::Blob, 0, 0}, {QStringLiteral("LISTEFIYAT1"), ColumnType::Double, 0, 0},
             {QStringLiteral("NETFIYAT"), ColumnType::Double, 0, 0}});
    const char *names[] = {"Fren Balatası Ön", "Debriyaj Seti", "Yağ Filtresi", "Amortisör Arka Sağ",
                           "Şanzıman Yağı 75W90", "Rot Başı Sol", "Triger Kayışı Seti", "Salıncak Ön Alt Sağ"};
    const char *brands[] = {"BOSCH", "VALEO", "SACHS", "MANN", "FEBİ", "LEMFÖRDER"};
    for (int i = 0; i < 40; ++i) {
        const qsizetype r = t.appendRow();
        // DURUM cycles through 0 to 5, the same keys as the icon map in columns().
        t.setInt(r, 0, i % 6);
        t.setText(r, 1, QStringLiteral("MRV-%1").arg(104210 + i * 37));
        t.setText(r, 2, QString(QString::fromUtf8(names[i % 8]) + QStringLiteral(" VW Golf VII 1.6 TDI")));
        t.setText(r, 3, QString::fromUtf8(brands[i % 6]));
        // SEC is 0 on every third row and 1 on the others.
        t.setInt(r, 4, i % 3 != 0);
        t.setDouble(r, 5, 120.5 + i * 87.35);
        t.setBlob(r, 6, picture(i));
        t.setDouble(r, 7, 100 + i * 71.1);
        t.setDouble(r, 8, 90 + i * 64.2);
    }
    // Only KDVDAHIL gets a display format at table level.
    t.setDisplayFormat(5, QStringLiteral("#,###,##0.00"));
}

GridColumns columns()
{
    GridColumn durum(QStringLiteral("DURUM"), QStringLiteral("DURUM"), QStringLiteral("Durum"), 1);
    durum.kind = CellKind::IconMap;
    durum.icons = {{0, {dot(QColor(0xd9534f)), QStringLiteral("Yok")}},
                   {1, {dot(QColor(0x4caf50)), QStringLiteral("Var")}},
                   {2, {dot(QColor(0xf0ad4e)), QStringLiteral("Telefon Açınız")}},
                   {3, {dot(QColor(0x2f7fd8)), QStringLiteral("Yolda")}},
                   {4, {dot(QColor(0x9c27b0)), QStringLiteral("Özel Sipariş")}},
                   {5, {dot(QColor(0x607d8b)), QStringLiteral("Tedarik Sürecinde")}}};
    GridColumn barkod(QStringLiteral("BARKOD"), QStringLiteral("BARKOD"), QStringLiteral("Barkod"), 2);
    barkod.footer = FooterKind::Count;
    GridColumn sec(QStringLiteral("SEC"), QStringLiteral("SEC"), QStringLiteral("Seç"), 1);
    sec.kind = CellKind::CheckBox;
    GridColumn resim(QStringLiteral("RESIM"), QStringLiteral("RESIMVERI"), QStringLiteral("Resim"), 1);
    resim.kind = CellKind::Picture;
    GridColumn fiyat(QStringLiteral("KDVDAHIL"), QStringLiteral("KDVDAHIL"), QStringLiteral("KDV Dahil Fiyat"), 2);
    fiyat.footer = FooterKind::Sum;
    fiyat.footerRound2 = true;
    // The painter reads the table by index (7 is LISTEFIYAT1 and 8 is NETFIYAT), so it breaks if
    // the column order set in fill changes.
    GridColumn bilgi(QStringLiteral("FiyatBilgisi"), QString(), QStringLiteral("Fiyat Bilgisi"), 3);
    bilgi.kind = CellKind::Drawn;
    bilgi.painter = [](QPainter *p, const QStyleOptionViewItem &option, const MemTable &t, qsizetype row) {
        const bool selected = option.state & QStyle::State_Selected;
        const bool odd = option.features & QStyleOptionViewItem::Alternate;
        // The painter draws the whole cell, so it fills its own background: Highlight when
        // selected, AlternateBase on alternate rows, Base otherwise.
        p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight
                                                     : odd  ? QPalette::AlternateBase
                                                            : QPalette::Base));
        // Both prices use the same grouping pattern as the KDVDAHIL display format.
        const QString text = QStringLiteral("Liste Fiyatı: ") + numfmt::formatPattern(t.doubleValue(row, 7), u"#,###,##0.00")
            + QStringLiteral("\nNetFiyat: ") + numfmt::formatPattern(t.doubleValue(row, 8), u"#,###,##0.00");
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The text is inset 10 pixels on each side, aligned right and centred vertically.
        p->drawText(option.rect.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    };
    return {durum, barkod, GridColumn(QStringLiteral("ADI"), QStringLiteral("ADI"), QStringLiteral("Açıklama"), 4),
            GridColumn(QStringLiteral("MARKA"), QStringLiteral("MARKA"), QStringLiteral("Marka"), 2),
            sec, resim, fiyat, bilgi};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    MemTable table;
    fill(table);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Izgara"));
    auto *grid = new DataGrid(&window);
    grid->setColumns(columns());
    grid->setRowHeight(44);
    grid->setHeaderHeight(40);
    const QStringList args = QApplication::arguments();
    // The darkroom argument picks the dark look; otherwise the Whiteprint look is used.
    grid->setLook(args.contains(QStringLiteral("darkroom")) ? GridLook::Darkroom : GridLook::Whiteprint);
    // The grid is given a pointer to table, which lives on main's stack until exec returns.
    grid->setTable(&table);
    // Shows only three brands in column 3, including FEBİ with its dotted capital I.
    grid->model()->setFilter(3, {QStringLiteral("BOSCH"), QStringLiteral("VALEO"), QStringLiteral("FEBİ")});
    grid->view()->sortByColumn(6, Qt::DescendingOrder);
    (new QVBoxLayout(&window))->addWidget(grid);
    window.resize(1100, 560);
    window.show();
    grid->applyWeightedSizing(1366);
    grid->view()->selectRow(2);
    // The filter argument opens the filter popup for column 3 at start-up.
    if (args.contains(QStringLiteral("filter")))
        grid->showFilterPopup(3);
    return QApplication::exec();
}
