/*
 * Builds the column descriptions of the three item grids from compact row tables, and adjusts an
 * already built grid to the customer type. Each Row carries the object name, field, caption, width
 * weight, whether the column is shown, whether it is offered in the chooser, and a Look. column()
 * turns the Look into alignment, cell kind and icons or paint hooks, and columns() maps a list of
 * rows in order. weightSum() adds up the weights, and adaptItemGrid() changes columns by field
 * name, so a grid that lacks those fields is left unchanged.
 */
#include "catalogue/item_columns.h"

#include "catalogue/item_icons.h"
#include "catalogue/price_cell.h"
#include "ui/grid/data_grid.h"
#include "ui/status_icons.h"

#include <initializer_list>
#include <numeric>

namespace {

enum class Look { Text, Number, Status, Picture, New, Campaign, PriceCell };

// Look defaults to Text, so a row with seven values is a plain left-aligned text column.
struct Row {
    const char *name;
    const char *field;
    const char *caption;
    int weight;
    bool shown;
    bool offered;
    Look look = Look::Text;
};

// Starts as a plain text column and lets the Look override the kind, the alignment and the icon
// map or paint hooks.
GridColumn column(const Row &r)
{
    GridColumn c(QString::fromUtf8(r.name), QString::fromUtf8(r.field), QString::fromUtf8(r.caption), r.weight);
    c.shown = r.shown;
    c.offered = r.offered;
    // Text wraps inside its cell (the view wraps words), so every cell is vertically centred.
    c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    switch (r.look) {
    case Look::Text:
        break;
    case Look::Number:
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case Look::Status:
        c.kind = CellKind::IconMap;
        c.alignment = Qt::AlignCenter;
        // Each status value from 0 to kStatusCount - 1 maps to its icon, shrunk by fixedSize to
        // the flag size, and to the text at the same index; a value outside that range has no
        // entry in the map.
        for (int durum = 0; durum < kStatusCount; ++durum) {
            static const char *const texts[kStatusCount] = {"Yok", "Var", "Telefon Açınız", "Yolda", "Özel Sipariş",
                                                            "Tedarik Sürecinde"};
            c.icons.insert(durum, {fixedSize(statusIcon(durum)), QString::fromUtf8(texts[durum])});
        }
        break;
    case Look::Picture:
        c.kind = CellKind::IconMap;
        c.alignment = Qt::AlignCenter;
        // Only the value 1 is mapped; any other value has no entry.
        c.icons.insert(1, {pictureIcon(), QStringLiteral("Resim var")});
        break;
    case Look::New:
        // Every value but 1 shows the "Hayır" icon, so an icon map (exact values only) will not do.
        c.kind = CellKind::Picture;
        c.alignment = Qt::AlignCenter;
        // The icon is rendered to a 20 by 20 pixmap on each call; an invalid value skips
        // toLongLong and counts as not new.
        c.picture = [](const QVariant &value) {
            return newItemIcon(value.isValid() && value.toLongLong() == 1).pixmap(20, 20);
        };
        break;
    case Look::Campaign:
        c.kind = CellKind::IconMap;
        c.alignment = Qt::AlignCenter;
        // 0 maps to an empty icon with the text "Hayır" and 1 to the campaign icon; other values
        // have no entry.
        c.icons.insert(0, {QIcon(), QStringLiteral("Hayır")});
        c.icons.insert(1, {campaignIcon(), QStringLiteral("Evet")});
        break;
    case Look::PriceCell:
        // A drawn column needs no field of its own (the price-cell row leaves it empty):
        // paintFiyatBilgisi draws each cell and fiyatBilgisiWidth gives its width.
        c.kind = CellKind::Drawn;
        c.painter = paintFiyatBilgisi;
        c.measure = fiyatBilgisiWidth;
        break;
    }
    return c;
}

// Keeps the rows' order, so the returned columns come out in the order they are listed.
GridColumns columns(std::initializer_list<Row> rows)
{
    GridColumns result;
    for (const Row &r : rows)
        result << column(r);
    return result;
}

// Short name so that number rows fit on one line in the tables below.
constexpr Look N = Look::Number;

} // namespace

// Rows with shown and offered both false are neither visible nor in the chooser, yet they still
// describe their field; the last row has no field and is the drawn price cell.
GridColumns stockListColumns()
{
    return columns({
        {"cxGrid1DBTableView1DURUM", "DURUM", "Durum", 1, true, true, Look::Status},
        {"cxGrid1DBTableView1OEM1", "OEM1", "Oem1", 2, false, false},
        {"cxGrid1DBTableView1OEM2", "OEM2", "Oem2", 2, false, false},
        {"cxGrid1DBTableView1OEM3", "OEM3", "Oem3", 2, false, false},
        {"cxGrid1DBTableView1BARKOD", "BARKOD", "Barkod", 2, true, true},
        {"cxGrid1DBTableView1ADI", "ADI", "Açıklama", 3, true, true},
        {"cxGrid1DBTableView1OEM4", "OEM4", "Oem4", 2, false, true},
        {"cxGrid1DBTableView1STOK_STOKNO", "STOK_STOKNO", "", 1, false, false, N},
        {"cxGrid1DBTableView1FINISHKOD", "FINISHKOD", "Finish Kod", 2, true, true},
        {"cxGrid1DBTableView1URETICIKODU", "URETICIKODU", "Üretici Kod", 2, false, true},
        {"cxGrid1DBTableView1RESIM", "RESIM", "Resim", 1, true, true, Look::Picture},
        {"cxGrid1DBTableView1BARKOD_BARKODNO", "BARKOD_BARKODNO", "", 1, false, false},
        {"cxGrid1DBTableView1DIGERADI", "DIGERADI", "Diğer Adı", 3, false, true},
        {"cxGrid1DBTableView1DPKOD", "DPKOD", "", 2, false, false},
        {"cxGrid1DBTableView1OEMNO", "OEMNO", "Oem No", 2, false, true},
        {"cxGrid1DBTableView1BIRIM", "BIRIM", "Birim", 1, false, true},
        {"cxGrid1DBTableView1MARKA", "MARKA", "Marka", 2, true, true},
        {"cxGrid1DBTableView1MODEL", "MODEL", "Model", 2, false, true},
        {"cxGrid1DBTableView1ANAGRUP", "ANAGRUP", "Ana Grup", 2, false, true},
        {"cxGrid1DBTableView1OZELKOD", "OZELKOD", "Özel Kod", 2, false, true},
        {"cxGrid1DBTableView1KALAN", "KALAN", "", 1, false, false, N},
        {"cxGrid1DBTableView1PKOD", "PKOD", "", 1, false, false},
        {"cxGrid1DBTableView1KDV", "KDV", "", 1, false, true, N},
        {"cxGrid1DBTableView1ALINANSIPARIS", "ALINANSIPARIS", "", 1, false, false, N},
        {"cxGrid1DBTableView1VERILENSIPARIS", "VERILENSIPARIS", "", 1, false, false, N},
        {"cxGrid1DBTableView1LISTEFIYAT1", "LISTEFIYAT1", "Liste Fiyatı", 2, false, true, N},
        {"cxGrid1DBTableView1KAMPFIYAT", "KAMPFIYAT", "Kampanyalı Fiyat", 2, false, true, N},
        {"cxGrid1DBTableView1FIYAT", "FIYAT", "Liste Fiyatı", 2, false, true, N},
        {"cxGrid1DBTableView1Y", "Y", "Yeni", 1, true, true, Look::New},
        {"cxGrid1DBTableView1K", "K", "Kampanyalı", 1, true, true, Look::Campaign},
        {"cxGrid1DBTableView1INDIRIM", "INDIRIM", "İndirim Oran", 1, false, true, N},
        {"cxGrid1DBTableView1NETFIYAT", "NETFIYAT", "Net Fiyatı", 2, false, true, N},
        {"cxGrid1DBTableView1KDVDAHIL", "KDVDAHIL", "KDV Dahil Fiyat", 3, true, true, N},
        {"cxGrid1DBTableView1FiyatBilgisi", "", "Fiyat Bilgisi", 2, true, true, Look::PriceCell},
    });
}

// Every weight here is 0, so weightSum gives 0 for this table. Unlike the other two tables it has
// no Y or DURUM column, so this grid shows neither the new flag nor the status.
GridColumns newItemsColumns()
{
    return columns({
        {"cxGridDBColumn1", "OEM1", "Oem1", 0, false, false},
        {"cxGridDBColumn2", "OEM2", "Oem2", 0, false, false},
        {"cxGridDBColumn3", "OEM3", "Oem3", 0, false, false},
        {"cxGridDBColumn4", "ADI", "Açıklama", 0, true, true},
        {"cxGridDBTableView5Resim", "RESIM", "Resim", 0, true, true, Look::Picture},
        {"cxGridDBColumn5", "BARKOD", "Barkod", 0, false, true},
        {"cxGridDBColumn6", "OEM4", "Oem4", 0, false, false},
        {"cxGridDBColumn7", "STOK_STOKNO", "", 0, false, false, N},
        {"cxGridDBColumn8", "FINISHKOD", "Finish Kod", 0, true, true},
        {"cxGridDBColumn9", "URETICIKODU", "Üretici Kod", 0, false, true},
        {"cxGridDBColumn10", "BARKOD_BARKODNO", "", 0, false, false},
        {"cxGridDBColumn11", "DIGERADI", "Diğer Adı", 0, false, true},
        {"cxGridDBColumn12", "DPKOD", "", 0, false, false},
        {"cxGridDBColumn13", "OEMNO", "Oem No", 0, false, true},
        {"cxGridDBColumn14", "BIRIM", "Birim", 0, true, true},
        {"cxGridDBColumn15", "MARKA", "Marka", 0, true, true},
        {"cxGridDBColumn16", "MODEL", "Model", 0, true, true},
        {"cxGridDBColumn17", "ANAGRUP", "Ana Grup", 0, false, true},
        {"cxGridDBColumn18", "OZELKOD", "Özel Kod", 0, false, true},
        {"cxGridDBColumn19", "KALAN", "", 0, false, false, N},
        {"cxGridDBColumn20", "PKOD", "", 0, false, false},
        {"cxGridDBColumn21", "KDV", "", 0, false, true, N},
        {"cxGridDBColumn22", "ALINANSIPARIS", "", 0, false, false, N},
        {"cxGridDBColumn23", "VERILENSIPARIS", "", 0, false, false, N},
        {"cxGridDBColumn24", "FIYAT", "Liste Fiyatı2", 0, false, true, N},
        {"cxGridDBTableView5K", "K", "Kampanyalı", 0, true, true, Look::Campaign},
        {"cxGridDBTableView5LISTEFIYAT1", "LISTEFIYAT1", "Liste Fiyatı", 0, true, true, N},
        {"cxGridDBTableView5KAMPFIYAT", "KAMPFIYAT", "Kampanyalı Fiyatı", 0, true, true, N},
        {"cxGridDBColumn27", "INDIRIM", "İndirim Oran", 0, true, true, N},
        {"cxGridDBColumn28", "NETFIYAT", "Net Fiyatı", 0, true, true, N},
        {"cxGridDBColumn29", "KDVDAHIL", "KDV Dahil Fiyat", 0, true, true, N},
    });
}

// The list price comes from ESKIFIYAT, and FIYAT carries the campaign price caption. There is no
// KAMPFIYAT column, so for customer type 4 adaptItemGrid finds only K here. DURUM is the last
// column rather than the first.
GridColumns campaignItemsColumns()
{
    return columns({
        {"cxGridDBColumn25", "OEM1", "Oem1", 2, false, false},
        {"cxGridDBColumn26", "OEM2", "Oem2", 2, false, false},
        {"cxGridDBColumn30", "OEM3", "Oem3", 2, false, false},
        {"cxGridDBColumn31", "ADI", "Açıklama", 3, true, true},
        {"cxGridDBColumn32", "BARKOD", "Barkod", 2, false, true},
        {"cxGridDBColumn33", "OEM4", "Oem4", 2, false, false},
        {"cxGridDBColumnSTOK_STOKNO", "STOK_STOKNO", "", 1, false, false, N},
        {"cxGridDBTableViewkampanyaliRESIM", "RESIM", "Resim", 1, true, true, Look::Picture},
        {"cxGridDBColumn35", "FINISHKOD", "Finish Kod", 2, true, true},
        {"cxGridDBColumn36", "URETICIKODU", "Üretici Kod", 2, false, true},
        {"cxGridDBColumn37", "BARKOD_BARKODNO", "", 1, false, false},
        {"cxGridDBColumn38", "DIGERADI", "Diğer Adı", 3, false, true},
        {"cxGridDBColumn39", "DPKOD", "", 2, false, false},
        {"cxGridDBColumn40", "OEMNO", "Oem No", 2, false, true},
        {"cxGridDBColumn41", "BIRIM", "Birim", 1, true, true},
        {"cxGridDBColumn42", "MARKA", "Marka", 2, true, true},
        {"cxGridDBColumn43", "MODEL", "Model", 2, true, true},
        {"cxGridDBColumn44", "ANAGRUP", "Ana Grup", 2, false, true},
        {"cxGridDBColumn45", "OZELKOD", "Özel Kod", 2, false, true},
        {"cxGridDBColumnKALAN", "KALAN", "", 1, false, false, N},
        {"cxGridDBColumn47", "PKOD", "", 1, false, false},
        {"cxGridDBColumn48", "KDV", "", 1, false, true, N},
        {"cxGridDBColumn49", "ALINANSIPARIS", "", 1, false, false, N},
        {"cxGridDBColumn50", "VERILENSIPARIS", "", 1, false, false, N},
        {"cxGridDBTableViewkampanyaliESKIFIYAT", "ESKIFIYAT", "Liste Fiyatı", 2, true, true, N},
        {"cxGridDBColumn51", "FIYAT", "Kampanyalı Fiyatı", 2, true, true, N},
        {"cxGridDBColumn52", "Y", "Yeni", 1, true, true, Look::New},
        {"cxGridDBColumn53", "K", "Kampanyalı", 1, true, true, Look::Campaign},
        {"cxGridDBColumn54", "INDIRIM", "İndirim Oran", 1, true, true, N},
        {"cxGridDBColumn55", "NETFIYAT", "Net Fiyatı", 2, true, true, N},
        {"cxGridDBColumn56", "KDVDAHIL", "KDV Dahil Fiyat", 2, true, true, N},
        {"cxGridDBColumn57", "DURUM", "Durum", 1, true, true, Look::Status},
    });
}

// qMax clamps a negative weight to 0, so no column can lower the sum; an empty list gives 0.
int weightSum(const GridColumns &columns)
{
    return std::accumulate(columns.begin(), columns.end(), 0,
                           [](int sum, const GridColumn &c) { return sum + qMax(0, c.weight); });
}

void adaptItemGrid(DataGrid &grid, int musteriTipi, bool campaignColumnsForType)
{
    // Looks the column up by field and skips a field the grid lacks, so one rule set can run on
    // all three grids; shown and offered always change together.
    const auto set = [&grid](const char *field, bool on) {
        const int c = grid.columnIndex(QString::fromLatin1(field));
        if (c < 0)
            return;
        grid.setColumnShown(c, on);
        grid.setColumnOffered(c, on);
    };
    // Type 2 turns on three columns that the tables hide by default; no branch turns them off
    // again, so they stay on if the same grid is later adapted for another type.
    if (musteriTipi == 2) {
        for (const char *field : {"KALAN", "ALINANSIPARIS", "VERILENSIPARIS"})
            set(field, true);
    }
    // For type 4 with the flag set, both columns are hidden and withdrawn from the chooser; any
    // other type leaves the table defaults as they are.
    if (musteriTipi == 4 && campaignColumnsForType) {
        for (const char *field : {"KAMPFIYAT", "K"})
            set(field, false);
    }
}
