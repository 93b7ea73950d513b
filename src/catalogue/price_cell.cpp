/*
 * Builds and draws the stock grid's combined price cell from one row. rowPrices reads the five
 * price fields and fiyatBilgisiText turns them into CR LF-ended lines. shownText trims and
 * converts that text, and both painting and width measuring use it, so the drawn lines and the
 * measured width always agree.
 */
#include "catalogue/price_cell.h"

#include "table/memtable.h"
#include "money/number_format.h"

#include <QAbstractItemView>
#include <QPainter>

namespace {

double number(const MemTable &table, qsizetype row, const char *field)
{
    const int col = table.columnIndex(QString::fromLatin1(field));
    // A missing column or a null value counts as 0, so its campaign or discount line drops out of
    // the text.
    return col >= 0 && !table.isNull(row, col) ? table.doubleValue(row, col) : 0.0;
}

QString line(const QString &label, double value)
{
    return label + numfmt::formatPattern(value, u"#,###,##0.00") + QStringLiteral("\r\n");
}

// The cell's lines as drawn; the last CR LF would add an empty line under the text and push it
// off centre.
QString shownText(const MemTable &table, qsizetype row)
{
    QString text = fiyatBilgisiText(rowPrices(table, row));
    text.chop(2);
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

constexpr int kMargin = 10;

} // namespace

RowPrices rowPrices(const MemTable &table, qsizetype row)
{
    return {number(table, row, "LISTEFIYAT1"), number(table, row, "KAMPFIYAT"), number(table, row, "INDIRIM"),
            number(table, row, "NETFIYAT"), number(table, row, "KDVDAHIL")};
}

QString fiyatBilgisiText(const RowPrices &prices)
{
    QString text = line(QStringLiteral("Liste Fiyatı: "), prices.listeFiyat);
    // Strictly above 0: a campaign price or discount of 0 or below gets no line, while list, net
    // and VAT prices are always shown, even at 0.
    if (prices.kampFiyat > 0)
        text += line(QStringLiteral("Kampanyalı Fiyat: "), prices.kampFiyat);
    if (prices.indirim > 0)
        text += line(QStringLiteral("İskonto %: "), prices.indirim);
    text += line(QStringLiteral("NetFiyat: "), prices.netFiyat);
    text += line(QStringLiteral("KDV li Fiyat: "), prices.kdvDahil);
    return text;
}

void paintFiyatBilgisi(QPainter *painter, const QStyleOptionViewItem &option, const MemTable &table, qsizetype row)
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;
    const bool odd = option.features & QStyleOptionViewItem::Alternate;
    // The background follows the view's palette: highlight when selected, else alternate or plain
    // base, so this hand-drawn cell matches its neighbours.
    painter->fillRect(option.rect, selected ? palette.color(QPalette::Highlight)
                                            : palette.color(odd ? QPalette::AlternateBase : QPalette::Base));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(kMargin, 0, -kMargin, 0), Qt::AlignRight | Qt::AlignVCenter,
                      shownText(table, row));
}

int fiyatBilgisiWidth(const QStyleOptionViewItem &option, const MemTable &table, qsizetype row)
{
    // Measured on the same text that is painted, plus both 10 px margins; newlines count as line
    // breaks, so the widest line sets the width.
    return option.fontMetrics.boundingRect(QRect(), 0, shownText(table, row)).width() + 2 * kMargin;
}
