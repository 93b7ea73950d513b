/*
 * Builds the column tables of the account-history grids from static ColumnRow arrays, concatenated
 * in order by build. The order-line grids share a leading run, a catalogue run and a trailing run,
 * with runs between them that differ by grid. After building, at() finds columns by field to set
 * footers, alignment and the state icon map. The adapt functions then show or hide columns on a
 * grid that already has them, by user type and place.
 */
#include "history/history_columns.h"

#include "history/statement_rules.h"
#include "table/memtable.h"
#include "ui/grid/data_grid.h"
#include "money/number_format.h"
#include "ui/status_icons.h"

#include <span>

namespace history {
namespace {

// Sets each built column's flags: Shown gives shown and offered, Offered gives offered only, and
// Hidden gives neither.
enum Visibility { Shown, Offered, Hidden };

struct ColumnRow {
    const char *field;
    const char *caption;
    // Handed to GridColumn as its weight; key columns such as SIRANO and STOKHAR_NO carry 0.
    int weight;
    Visibility visibility;
};

// The columns of the groups, one after the other.
GridColumns build(std::initializer_list<std::span<const ColumnRow>> groups)
{
    GridColumns columns;
    for (std::span<const ColumnRow> group : groups)
        for (const ColumnRow &s : group) {
            const QString field = QString::fromUtf8(s.field);
            GridColumn column(field, field, QString::fromUtf8(s.caption), s.weight);
            column.shown = s.visibility == Shown;
            column.offered = s.visibility != Hidden;
            columns.append(column);
        }
    return columns;
}

// Linear search by field that returns the first match. A field that is not in the table stops the
// program through qFatal, so every name used with at must exist in the table it is used on.
GridColumn &at(GridColumns &columns, const char *field)
{
    for (GridColumn &c : columns)
        if (c.field == QLatin1String(field))
            return c;
    qFatal("no column %s", field);
}

// Sets shown and offered together, so a column hidden here cannot be chosen back by the user. A
// field the grid lacks is silently skipped.
void setShown(DataGrid &grid, const char *field, bool shown)
{
    const int column = grid.columnIndex(QString::fromLatin1(field));
    if (column < 0)
        return;
    grid.setColumnShown(column, shown);
    grid.setColumnOffered(column, shown);
}

// The runs the order-line grids share; what lies between them differs by grid.
const ColumnRow lineLeading[] = {
    {"VERILISTARIHI", "Sipariş Tarihi", 1, Shown},
    {"BARKOD", "Barkod", 2, Shown},
    {"FINISHKOD", "FinishKod", 2, Shown},
    {"OEMNO", "OEMNo", 2, Shown},
    {"STOKADI", "Stok Açıklama", 3, Shown},
    {"MIKTAR", "Miktar", 1, Shown},
    {"BIRIMFIYAT", "Birim Fiyat", 1, Shown},
    {"TUTAR", "Tutar", 1, Shown},
    {"INDIRIMORANI1", "İn.Oranı%", 1, Shown},
    {"NETBIRIMFIYAT", "Net Fiyat", 1, Shown},
    {"KDV", "KDV", 1, Shown},
    {"VERGITUTARI", "Vergi Tutarı", 1, Shown},
    {"NETTUTAR", "Net Tutar", 1, Shown},
    {"VEREN", "Veren", 1, Shown},
    {"TESLIMEDILEN", "Teslim Edilen", 1, Shown},
    {"KALAN", "Kalan Bakiye", 1, Shown},
};

// The SIRANO key column sits here, hidden with weight 0; the balances window reads it from the
// table to identify a line.
const ColumnRow lineCatalogue[] = {
    {"OEM4", "", 1, Offered},
    {"DIGERADI", "", 1, Offered},
    {"DPKOD", "", 1, Offered},
    {"MARKA", "Marka", 1, Offered},
    {"MODEL", "Model", 1, Offered},
    {"ANAGRUP", "Ana Grup", 1, Offered},
    {"OZELKOD", "Özel Kod", 1, Offered},
    {"PKOD", "", 1, Offered},
    {"SIRANO", "", 0, Hidden},
};

// Every column in this run is Hidden.
const ColumnRow lineTrailing[] = {
    {"INDIRIMORANI2", "", 1, Hidden},
    {"INDIRIMORANI3", "", 1, Hidden},
    {"INDIRIMTUTAR", "İndirim Tutar", 1, Hidden},
    {"KURTL", "", 1, Hidden},
    {"VERENIDNO", "", 1, Hidden},
    {"TESLIMID", "", 1, Hidden},
    {"KARGOID", "", 1, Hidden},
    {"IDNO", "", 1, Hidden},
    {"VERENSIRANO", "", 1, Hidden},
    {"CARIKOD", "Cari Kod", 1, Hidden},
    {"CARIADI", "Cari Adı", 1, Hidden},
    {"STOK_STOKNO", "", 1, Hidden},
    {"URETICIKODU", "", 1, Hidden},
    {"TESLIM", "", 0, Hidden},
    {"KARGO", "", 0, Hidden},
};

// The footer of the order-line grids: count under the date, sums of ordered and open quantities.
void lineFooters(GridColumns &columns)
{
    // All three fields come from lineLeading, so every grid built with that run can take these
    // footers.
    at(columns, "VERILISTARIHI").footer = FooterKind::Count;
    at(columns, "MIKTAR").footer = FooterKind::Sum;
    at(columns, "KALAN").footer = FooterKind::Sum;
}

} // namespace

// SATICINOTU starts hidden here; adaptPreviousOrders shows it only for user type 2.
GridColumns previousOrderColumns()
{
    static const ColumnRow columnRows[] = {
        {"CARINO", "", 1, Hidden},
        {"IDNO", "Sipariş No", 1, Shown},
        {"TARIH", "Tarih", 1, Shown},
        {"KUR", "Kur", 1, Hidden},
        {"KURTL", "Kur TL", 1, Hidden},
        {"VERENIDNO", "", 1, Hidden},
        {"KARGO", "Kargo Türü", 1, Shown},
        {"TESLIM", "Teslim", 1, Shown},
        {"VEREN", "Veren", 1, Shown},
        {"CARIKOD", "Cari Kod", 1, Offered},
        {"CARIADI", "Cari Adı", 1, Offered},
        {"VERGI", "Vergi Tutarı", 1, Shown},
        {"NETTUTAR", "Net Tutar", 1, Shown},
        {"TUTAR", "Tutar", 1, Shown},
        {"DURUM", "Durum", 1, Shown},
        {"KARGOADI", "Kargo Adı", 1, Shown},
        {"VERENINNOTU", "Verenin Notu", 1, Shown},
        {"ALANNOTU", "Alanın Notu", 1, Shown},
        {"SATICINOTU", "Satıcı Notu", 1, Hidden},
    };
    return build({columnRows});
}

// Order: 16 leading, 8 before the catalogue, 9 catalogue, 3 after and 15 trailing, 51 columns in
// all.
GridColumns orderDetailColumns()
{
    static const ColumnRow beforeCatalogue[] = {
        {"SIPARISNO", "Sipariş No", 0, Offered},
        {"TARIH", "Tarih", 1, Offered},
        {"KUR", "Kur", 1, Offered},
        {"SAAT", "Saat", 1, Offered},
        {"ACIKLAMA", "Açıklama", 1, Offered},
        {"OEM1", "", 1, Offered},
        {"OEM2", "", 1, Offered},
        {"OEM3", "", 1, Offered},
    };
    static const ColumnRow afterCatalogue[] = {
        {"CARINO", "", 0, Hidden},
        {"AKTAR", "", 0, Hidden},
        {"STOKNO", "", 0, Hidden},
    };
    GridColumns columns = build({lineLeading, beforeCatalogue, lineCatalogue, afterCatalogue, lineTrailing});
    lineFooters(columns);
    return columns;
}

// Order: 16 leading, 8, 9 catalogue, 4, 15 trailing and 4 last, 56 columns. ILKFIYAT, ELDEKI,
// ALINANSIPARIS and VERILENSIPARIS start hidden, and adaptOrderLines may show them.
GridColumns orderLineColumns()
{
    static const ColumnRow beforeCatalogue[] = {
        {"DURUM", "Durum", 1, Shown},
        {"TARIH", "Tarih", 1, Offered},
        {"KUR", "Kur", 1, Offered},
        {"SAAT", "Saat", 1, Offered},
        {"ACIKLAMA", "Açıklama", 1, Offered},
        {"OEM1", "", 1, Offered},
        {"OEM3", "", 1, Offered},
        {"OEM2", "", 1, Offered},
    };
    static const ColumnRow afterCatalogue[] = {
        {"SIPARISNO", "Sipariş No", 0, Hidden},
        {"AKTAR", "", 0, Hidden},
        {"STOKNO", "", 0, Hidden},
        {"ILKFIYAT", "İlk Fiyat", 1, Hidden},
    };
    static const ColumnRow last[] = {
        {"STOKHAR_NO", "", 0, Hidden},
        {"ELDEKI", "Eldeki", 1, Hidden},
        {"ALINANSIPARIS", "", 1, Hidden},
        {"VERILENSIPARIS", "", 1, Hidden},
    };
    // The index is the state code, so statusNames[d] names the icon statusIcon(d).
    static const char *const statusNames[kStatusCount] = {"Yok", "Var", "Telefon Açınız", "Yolda", "Özel Sipariş",
                                                         "Tedarik Sürecinde"};
    GridColumns columns = build({lineLeading, beforeCatalogue, lineCatalogue, afterCatalogue, lineTrailing, last});
    GridColumn &durum = at(columns, "DURUM");
    durum.kind = CellKind::IconMap;
    // Maps each code from 0 to kStatusCount - 1 to its icon and name for the DURUM cells.
    for (int d = 0; d < kStatusCount; ++d)
        durum.icons.insert(d, {statusIcon(d), QString::fromUtf8(statusNames[d])});
    lineFooters(columns);
    return columns;
}

// All columns are aligned left, then the three money columns right and D centered. Debit and
// credit footers are plain sums. The balance footer and the D marker both come from
// statement::footerBalance over the rows the grid passes in.
GridColumns statementColumns()
{
    static const ColumnRow columnRows[] = {
        {"CARINO", "", 1, Hidden},
        {"TARIH", "Tarih", 1, Shown},
        {"TURADI", "Tür Adı", 1, Shown},
        {"EVRAK", "Evrak No", 1, Shown},
        {"BORC", "Borç", 1, Shown},
        {"ALACAK", "Alacak", 1, Shown},
        {"KUR", "Kur", 1, Shown},
        {"BAKIYE", "Bakiye", 1, Shown},
        {"D", "D", 1, Shown},
        {"IDNO", "", 1, Hidden},
        {"ACIKLAMA", "Açıklama", 1, Shown},
    };
    GridColumns columns = build({columnRows});
    for (GridColumn &c : columns)
        c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    for (const char *right : {"BORC", "ALACAK", "BAKIYE"})
        at(columns, right).alignment = Qt::AlignRight | Qt::AlignVCenter;
    at(columns, "D").alignment = Qt::AlignCenter;
    at(columns, "BORC").footer = FooterKind::Sum;
    at(columns, "ALACAK").footer = FooterKind::Sum;
    GridColumn &bakiye = at(columns, "BAKIYE");
    bakiye.footer = FooterKind::Computed;
    bakiye.footerValue = [](const MemTable &t, const std::vector<qsizetype> &rows) {
        // Formatted with a thousands separator and two decimals.
        return numfmt::formatPattern(statement::footerBalance(t, rows), u"#,###,##0.00");
    };
    GridColumn &d = at(columns, "D");
    d.footer = FooterKind::Computed;
    d.footerValue = [](const MemTable &t, const std::vector<qsizetype> &rows) {
        return statement::balanceMarker(statement::footerBalance(t, rows));
    };
    return columns;
}

// The header of the invoice window reads STOKHAR_HAREKETTARIHI, STOKHAR_HAREKETTIPI2, SATICIADI,
// EVRAKNO and STOKHAR_VADE through the grid's columns, so these fields must stay in this table.
GridColumns invoiceColumns()
{
    static const ColumnRow columnRows[] = {
        {"OEMNO", "Oem No", 1, Shown},
        {"STOKADI", "Açıklama", 1, Shown},
        {"FINISHKOD", "Finish Kod", 1, Shown},
        {"MARKA", "Marka", 1, Shown},
        {"MODEL", "Model", 1, Shown},
        {"ANAGRUP", "Ana Grup", 1, Shown},
        {"BIRIM", "Birim", 1, Shown},
        {"STOKHAR_MIKTAR", "Miktar", 1, Shown},
        {"STOKHAR_TLBIRIMFIYATI", "Birim Fiyat", 1, Shown},
        {"STOKHAR_TLTUTAR", "Tutar", 1, Shown},
        {"STOKHAR_INDIRIM1", "%İnd1 ", 1, Shown},
        {"STOKHAR_INDIRIM2", "%İnd2", 1, Shown},
        {"KDV", "Kdv", 1, Shown},
        {"STOKHAR_TOPLAMINDIRIM", "İndirim Tutarı", 1, Shown},
        {"STOKHAR_TOPLAMMASRAF", "Masraf Toplamı", 1, Shown},
        {"STOKHAR_NETTLBIRIMFIYATI", "Net Birim Fiyat", 1, Shown},
        {"STOKHAR_NETTLTUTAR", "Net Tutar", 1, Shown},
        {"OZELKOD", "Özel Kod", 1, Offered},
        {"BARKOD", "Barkod", 1, Offered},
        {"STOKHAR_HAREKETTARIHI", "Tarih", 1, Offered},
        {"STOKHAR_HAREKETTIPI2", "Türü", 1, Offered},
        {"EVRAKNO", "Evrak No", 1, Offered},
        {"STOKHAR_TLVERGI", "Vergi", 1, Offered},
        {"IRSALIYEEVRAKNO", "İrsaliye No", 1, Offered},
        {"STOKHAR_IRSTARIHI", "İrsaliye Tarihi", 1, Offered},
        {"SATIRACIKLMASI", "Açıklama", 1, Offered},
        {"STOKHAR_SAAT", "Saat", 1, Offered},
        {"STOKHAR_VADE", "Vade(Gün)", 1, Offered},
        {"SIPARISEVRAKNO", "Sipariş EvrakNo", 1, Offered},
        {"SIPARISTARIHI", "Sipariş Tarihi", 1, Offered},
        {"IRSALIYETIP2", "İrsaliye Tipi", 1, Offered},
        {"STOKHAR_INDIRIM3", "%İnd3", 1, Hidden},
        {"STOKHAR_INDIRIM4", "%İnd4", 1, Hidden},
        {"STOKHAR_INDIRIM5", "%İnd5", 1, Hidden},
        {"STOKHAR_INDIRIM6", "%İnd6", 1, Hidden},
        {"STOKHAR_INDIRIM7", "%İnd7", 1, Hidden},
        {"STOKHAR_INDIRIM8", "%İnd8", 1, Hidden},
        {"STOKHAR_DOVIZBIRIMFIYATI", "Döviz Birim Fiyat", 1, Hidden},
        {"STOKHAR_DOVIZVERGI", "Döviz Vergi", 1, Hidden},
        {"STOKHAR_DOVIZTUTAR", "Döviz Tutar", 1, Hidden},
        {"STOKHAR_PARTI", "Parti", 1, Hidden},
        {"STOKHAR_BEDEN", "Beden", 1, Hidden},
        {"STOKHAR_RENK", "Renk", 1, Hidden},
        {"STOKHAR_MASRAF1", "%Masraf1", 1, Hidden},
        {"STOKHAR_MASRAF2", "%Masraf2", 1, Hidden},
        {"STOKHAR_DOVIZTOPLAMINDIRIM", "Döviz İndirim Tutar", 1, Hidden},
        {"STOKHAR_DOVIZTOPLAMMASRAF", "Döviz Masraf Tutarı", 1, Hidden},
        {"STOKHAR_NETDOVIZBIRIMFIYATI", "Net Döviz Birim Fiyat", 1, Hidden},
        {"STOKHAR_NETDOVIZTUTAR", "Net Döviz Tutar", 1, Hidden},
        {"STOKHAR_KURTL", "KurTL", 1, Hidden},
        {"SATICIADI", "Satıcısı", 1, Hidden},
        {"SIPARISTIPI", "", 1, Hidden},
        {"IRSALIYETIPINO", "", 1, Hidden},
        {"STOKCARIKOD", "", 1, Hidden},
        {"SUBE_NO", "", 1, Hidden},
        {"STOKHAR_CARINO", "", 1, Hidden},
        {"KUR_KURSIMGE", "", 1, Hidden},
        {"URETICIKODU", "", 1, Hidden},
        {"DPKOD", "", 1, Hidden},
        {"ENADI", "", 1, Hidden},
        {"PKOD", "", 1, Hidden},
        {"BELGENO", "", 1, Hidden},
        {"IDNO", "", 1, Hidden},
    };
    GridColumns columns = build({columnRows});
    at(columns, "OEMNO").footer = FooterKind::Count;
    at(columns, "STOKHAR_MIKTAR").footer = FooterKind::Sum;
    return columns;
}

// All captions are empty, and several field names contain Turkish letters, which build decodes as
// UTF-8.
GridColumns collectionColumns()
{
    static const ColumnRow columnRows[] = {
        {"Tarih", "", 1, Shown},   {"Türü", "", 1, Shown},   {"Cins", "", 1, Shown},
        {"Vade", "", 1, Shown},    {"Tutar", "", 1, Shown},  {"Açıklama", "", 1, Shown},
        {"EvrakNo", "", 1, Offered}, {"Ref", "", 1, Offered}, {"Saat", "", 1, Offered},
        {"Kur", "", 1, Hidden},    {"KurTL", "", 1, Hidden}, {"Döviz Tutar", "", 1, Hidden},
    };
    return build({columnRows});
}

void adaptPreviousOrders(DataGrid &grid, int customerType)
{
    setShown(grid, "SATICINOTU", customerType == 2);
}

// ILKFIYAT is changed everywhere except the item's all-lines grid, where it keeps its hidden
// state. The two order counts are changed only in the tab. DURUM is hidden only for type 3. For
// type 2 in the tab, all four optional columns and DURUM are shown; for type 3, all of them are
// hidden.
void adaptOrderLines(DataGrid &grid, int customerType, LinePlace place)
{
    const bool staff = customerType == 2;
    if (place != LinePlace::AllOrders)
        setShown(grid, "ILKFIYAT", staff);
    setShown(grid, "ELDEKI", staff);
    if (place == LinePlace::BalancesTab) {
        setShown(grid, "ALINANSIPARIS", staff);
        setShown(grid, "VERILENSIPARIS", staff);
    }
    setShown(grid, "DURUM", customerType != 3);
}

} // namespace history
