/*
 * Joins the server's match results to the typed order lines, and gives each line one state that
 * the grid, the summary counts and the add request all read. matchRequest sends the lines in
 * order. previewLines attaches the reply's rows to lines by their SATIR position and takes the
 * candidate the server marks with SECIM; the window may later set chosen itself. Because
 * addRequest, fillPreviewTable and countPreview all go through PreviewLine::state, they agree on
 * which lines are ready.
 */
#include "quickorder/quick_order_preview.h"

#include "money/number_format.h"
#include "table/memtable.h"

#include <QLocale>

namespace {

// Columns a reply lacks read as empty: a reply from another server version must not crash us.
QString text(const MemTable &t, qsizetype row, int col)
{
    // A column missing from the reply has a negative index here and reads as empty.
    return col < 0 ? QString() : t.text(row, col);
}

std::optional<double> optionalNumber(const MemTable &t, qsizetype row, int col)
{
    // A missing column and a null cell both give nullopt, so an absent price stays distinct from a
    // price of 0.
    if (col < 0 || t.isNull(row, col))
        return std::nullopt;
    return t.doubleValue(row, col);
}

} // namespace

LineState PreviewLine::state() const
{
    // The order of the checks decides the state: a bad quantity wins even when items matched;
    // candidates with none taken are Ambiguous. NoPrice is tested before OverAvailable, so an
    // unpriced item that is also short of stock shows as NoPrice.
    if (!line.quantity)
        return LineState::BadQuantity;
    if (candidates.isEmpty())
        return LineState::Unknown;
    const Candidate *taken = item();
    if (!taken)
        return LineState::Ambiguous;
    if (!taken->netFiyat)
        return LineState::NoPrice;
    if (taken->yetersiz)
        return LineState::OverAvailable;
    return LineState::Ready;
}

QString PreviewLine::stateText() const
{
    switch (state()) {
    case LineState::Ready:
        return {};
    case LineState::BadQuantity:
        return line.problem;
    case LineState::Unknown:
        return QStringLiteral("Bilinmeyen kod");
    case LineState::Ambiguous:
        return QStringLiteral("%1 ürün eşleşti: seçiniz (Enter)").arg(candidates.size());
    case LineState::NoPrice:
        // item() is set here, since NoPrice is reached only after a candidate was taken; the
        // server's price note follows the prefix.
        return QStringLiteral("Fiyat yok: ") + item()->fiyatNotu;
    case LineState::OverAvailable:
        return QStringLiteral("Stok yetersiz");
    }
    return {};
}

QJsonArray matchRequest(const QList<OrderLine> &lines)
{
    QJsonArray out;
    // Array order is line order, so the reply's SATIR is an index into these lines: [["FR-100",
    // 2], ["X", 0]], with 0 sent for a bad quantity.
    for (const OrderLine &line : lines)
        out.append(QJsonArray{line.code, line.quantity.value_or(0)});
    return out;
}

QList<PreviewLine> previewLines(const QList<OrderLine> &lines, const MemTable &t)
{
    QList<PreviewLine> out;
    out.reserve(lines.size());
    for (const OrderLine &line : lines)
        out.append(PreviewLine{line, {}, -1});
    const auto col = [&t](const char *name) { return t.columnIndex(QString::fromLatin1(name)); };
    const int satir = col("SATIR"), secim = col("SECIM"), stokno = col("STOK_STOKNO"), barkod = col("BARKOD"),
              adi = col("ADI"), marka = col("MARKA"), eslesme = col("ESLESME"), durum = col("DURUM"),
              kalan = col("KALAN"), yetersiz = col("YETERSIZ"), netFiyat = col("NETFIYAT"), tutar = col("TUTAR"),
              fiyatNotu = col("FIYATNOTU");
    // Without SATIR or STOK_STOKNO nothing can be joined, and the lines stay Unknown or
    // BadQuantity.
    if (satir < 0 || stokno < 0)
        return out;
    for (qsizetype row = 0; row < t.rowCount(); ++row) {
        const qint64 at = t.intValue(row, satir);
        // SATIR is a 0-based position among the sent lines.
        if (at < 0 || at >= out.size())
            continue;   // a row for no line of ours
        PreviewLine &line = out[at];
        Candidate c;
        c.stokno = t.intValue(row, stokno);
        c.barkod = text(t, row, barkod);
        c.adi = text(t, row, adi);
        c.marka = text(t, row, marka);
        c.eslesme = text(t, row, eslesme);
        c.fiyatNotu = text(t, row, fiyatNotu);
        c.durum = durum < 0 ? 0 : int(t.intValue(row, durum));
        c.kalan = kalan < 0 ? 0 : t.doubleValue(row, kalan);
        c.yetersiz = yetersiz >= 0 && t.intValue(row, yetersiz) == 1;
        c.netFiyat = optionalNumber(t, row, netFiyat);
        c.tutar = optionalNumber(t, row, tutar);
        // Only the first row the server marks is taken. Later marked rows, and all rows of a line
        // with no mark, stay as candidates to choose from.
        if (secim >= 0 && t.intValue(row, secim) == 1 && line.chosen < 0)
            line.chosen = int(line.candidates.size());
        line.candidates.append(c);
    }
    return out;
}

QJsonArray addRequest(const QList<PreviewLine> &lines)
{
    QJsonArray out;
    for (const PreviewLine &l : lines)
        if (l.state() == LineState::Ready)
            out.append(QJsonArray{l.item()->stokno, *l.line.quantity, l.line.number});
    return out;
}

void fillPreviewTable(const QList<PreviewLine> &lines, MemTable &table)
{
    // The set* calls below write by position 0 to 12, so they must follow this column order;
    // adding or moving a column means changing those indexes too.
    table.reset({{QStringLiteral("SATIR"), ColumnType::Int, 0, 0},
                 {QStringLiteral("KOD"), ColumnType::Text, 0, 0},
                 {QStringLiteral("MIKTAR"), ColumnType::Text, 0, 0},
                 {QStringLiteral("BARKOD"), ColumnType::Text, 0, 0},
                 {QStringLiteral("ADI"), ColumnType::Text, 0, 0},
                 {QStringLiteral("MARKA"), ColumnType::Text, 0, 0},
                 {QStringLiteral("ESLESME"), ColumnType::Text, 0, 0},
                 {QStringLiteral("DURUM"), ColumnType::Int, 0, 0},
                 {QStringLiteral("KALAN"), ColumnType::Double, 0, 0},
                 {QStringLiteral("NETFIYAT"), ColumnType::Double, 0, 0},
                 {QStringLiteral("TUTAR"), ColumnType::Double, 0, 0},
                 {QStringLiteral("UYARI"), ColumnType::Text, 0, 0},
                 {QStringLiteral("EKLE"), ColumnType::Int, 0, 0}});
    table.reserve(lines.size());
    const QLocale turkish(QLocale::Turkish);
    for (const PreviewLine &l : lines) {
        const qsizetype row = table.appendRow();
        table.setInt(row, 0, l.line.number);
        table.setText(row, 1, l.line.code);
        // The quantity as read, or as written when it could not be read.
        table.setText(row, 2, l.line.quantity ? turkish.toString(*l.line.quantity, 'g', 15) : l.line.quantityText);
        // Only a taken candidate fills the item columns; Unknown and Ambiguous lines leave them
        // empty.
        if (const Candidate *c = l.item()) {
            table.setText(row, 3, c->barkod);
            table.setText(row, 4, c->adi);
            table.setText(row, 5, c->marka);
            table.setText(row, 6, c->eslesme);
            table.setInt(row, 7, c->durum);
            table.setDouble(row, 8, c->kalan);
            // A missing price or amount is left unset rather than written as 0.
            if (c->netFiyat)
                table.setDouble(row, 9, *c->netFiyat);
            if (c->tutar)
                table.setDouble(row, 10, *c->tutar);
        }
        table.setText(row, 11, l.stateText());
        // Marked 1 exactly for the lines addRequest sends.
        table.setInt(row, 12, l.state() == LineState::Ready ? 1 : 0);
    }
}

PreviewCounts countPreview(const QList<PreviewLine> &lines)
{
    PreviewCounts n;
    n.lines = int(lines.size());
    for (const PreviewLine &l : lines) {
        switch (l.state()) {
        case LineState::Ready:
            ++n.ready;
            // The total is passed through numfmt::round2 after each addition; a ready line without
            // an amount adds 0.
            n.total = numfmt::round2(n.total + l.item()->tutar.value_or(0));
            break;
        case LineState::BadQuantity: ++n.badQuantity; break;
        case LineState::Unknown: ++n.unknown; break;
        case LineState::Ambiguous: ++n.ambiguous; break;
        case LineState::OverAvailable: ++n.overAvailable; break;
        case LineState::NoPrice: ++n.noPrice; break;
        }
    }
    return n;
}
