#pragma once
#include <QString>
#include <QStyleOptionViewItem>

class MemTable;
class QPainter;

// The prices of one stock row that the price cell shows.
struct RowPrices {
    double listeFiyat = 0;   // LISTEFIYAT1
    double kampFiyat = 0;    // KAMPFIYAT
    double indirim = 0;      // INDIRIM
    double netFiyat = 0;     // NETFIYAT
    double kdvDahil = 0;     // KDVDAHIL
};

RowPrices rowPrices(const MemTable &table, qsizetype row);

// The text of the price cell FiyatBilgisi: list price, the campaign price and the discount only
// when they are above 0, net price and price with VAT; each line ends with CR LF.
QString fiyatBilgisiText(const RowPrices &prices);

// Draws the whole price cell: the selection or alternating background, then the text
// right-aligned and vertically centred, 10 px in from both sides.
void paintFiyatBilgisi(QPainter *painter, const QStyleOptionViewItem &option, const MemTable &table, qsizetype row);

// The width the price cell's text needs with its margins: how far the column may shrink.
int fiyatBilgisiWidth(const QStyleOptionViewItem &option, const MemTable &table, qsizetype row);
