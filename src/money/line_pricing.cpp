/*
 * Prices basket lines for the add-to-basket dialog, the item lists and the order lines, with every
 * stored amount rounded through numfmt::round2. presetsFor picks which source-row values fill the
 * dialog; applyCostPrice can then overwrite those presets with a cost price that costFromText or
 * costPrice derives. netUnitPrice is the shared core: recalculate, itemPrice and lineAmounts all
 * take the discounted unit price from it, so the discount rounds the same way everywhere.
 * vatFactor turns a VAT percentage into the multiplier used throughout.
 */
#include "money/line_pricing.h"

#include "money/number_format.h"

namespace pricing {

namespace {

// The displayed rate text is appended to the fixed prefix as it is, with no reformatting of the
// number.
QString discountCaption(const QString &indirimText)
{
    return QStringLiteral("İndirim:  % ") + indirimText;
}

} // namespace

double vatFactor(double kdv)
{
    // For example 18 gives 1.18, and 0 gives 1, so a zero VAT rate leaves prices unchanged.
    return kdv / 100 + 1;
}

DialogPresets presetsFor(Source source, const SourceRow &row)
{
    using numfmt::round2;
    const double factor = vatFactor(row.kdv);
    DialogPresets p;
    switch (source) {
    // Both VAT-inclusive values are computed from the row's prices rather than read from it. This
    // is the only case that presets a quantity.
    case Source::BasketLine:
        p.birimfiyat = row.fiyat;
        p.indoran = row.indirim;
        p.indtutar = row.netFiyat;
        p.kdvdahiltutar = round2(row.netFiyat * factor);
        p.kdvlifiyat = round2(row.fiyat * factor);
        p.adet = row.miktar;
        p.kalan = row.kalan;
        break;
    case Source::StockList:
        p.kalan = row.kalan;
        // A negative K is neither a plain nor a campaign item: the prices stay 0.
        if (row.k < 0)
            break;
        // For K >= 0 both VAT-inclusive fields take the row's stored kdvDahil unchanged.
        p.birimfiyat = row.fiyat;
        p.indtutar = row.netFiyat;
        p.kdvdahiltutar = row.kdvDahil;
        p.kdvlifiyat = row.kdvDahil;
        // When K is 0 the item is plain and gets its discount rate and caption. When K > 0 the
        // item is a campaign item, indoran stays 0 and only the campaign caption is set.
        if (row.k == 0) {
            p.indoran = row.indirim;
            p.discountCaption = discountCaption(row.indirimText);
        } else {
            p.discountCaption = QStringLiteral("Kampanyalı");
        }
        break;
    case Source::NewItems:
        p.birimfiyat = row.fiyat;
        p.indoran = row.indirim;
        p.indtutar = row.netFiyat;
        p.kdvlifiyat = row.kdvDahil;
        // A campaign item keeps its stored VAT-inclusive price. Any other item derives it from the
        // net price: a net of 100 at KDV 18 gives 118.00.
        if (row.k > 0) {
            p.kdvdahiltutar = row.kdvDahil;
            p.discountCaption = QStringLiteral("Kampanyalı");
        } else {
            p.kdvdahiltutar = round2(row.netFiyat * factor);
            p.discountCaption = discountCaption(row.indirimText);
        }
        break;
    // No caption and no available quantity are preset here, so the dialog keeps its own caption
    // and kalan stays 0.
    case Source::Campaign:
        p.birimfiyat = row.fiyat;
        p.indoran = row.indirim;
        p.indtutar = row.netFiyat;
        p.kdvdahiltutar = round2(row.netFiyat * factor);
        p.kdvlifiyat = row.kdvDahil;
        break;
    }
    return p;
}

void applyCostPrice(DialogPresets &presets, double cost, double kdv)
{
    // adet and kalan are left as they are. With a cost of 100 and KDV 18 this sets both
    // VAT-inclusive fields to 118.00, the discount to 0 and the net to 100.
    presets.birimfiyat = cost;
    presets.kdvdahiltutar = numfmt::round2(cost * vatFactor(kdv));
    presets.kdvlifiyat = presets.kdvdahiltutar;
    presets.indoran = 0;
    presets.discountCaption = discountCaption(QStringLiteral("0"));
    presets.indtutar = cost;
}

std::optional<double> costFromText(const QString &maliyet, double usdRate, double eurRate, double kdv,
                                   const QLocale &locale)
{
    double rate = 1;
    // With neither sign the rate stays 1, meaning TL. If both signs are present the euro check
    // runs last and wins.
    if (maliyet.contains(QLatin1Char('$')))
        rate = usdRate;
    if (maliyet.contains(QStringLiteral("€")))
        rate = eurRate;
    QString number = maliyet;
    number.remove(QLatin1Char(' '));
    // Dots become the locale's decimal point before the currency marks are stripped, so "10.00 $"
    // reads as 10.00 under a comma-decimal locale.
    number.replace(QLatin1Char('.'), locale.decimalPoint());
    number.remove(QStringLiteral("TL"));
    number.remove(QLatin1Char('$'));
    number.remove(QStringLiteral("€"));
    const std::optional<double> value = numfmt::parse(number, locale);
    if (!value)
        return std::nullopt;
    // "11.80 $" at a rate of 30 and KDV 18 gives 11.80 / 1.18 x 30 = 300.00.
    return costPrice(*value, rate, kdv);
}

double costPrice(double cost, double rate, double kdv)
{
    return numfmt::round2(cost / vatFactor(kdv) * rate);
}

double netUnitPrice(double unitPrice, double discountRate)
{
    using numfmt::round2;
    double net = unitPrice;
    // The discount amount is rounded before it is subtracted: 10.05 at 15 % gives a discount of
    // 1.5075, rounded to 1.51, and a net of 8.54.
    if (discountRate > kNoDiscount)
        net -= round2(net * discountRate / 100);
    return round2(net);
}

Amounts recalculate(double birimfiyat, double indoran, double kdvoran, double adet)
{
    using numfmt::round2;
    Amounts a;
    // Each figure is built from the previous rounded one. A price of 100, 10 % off, KDV 18 and 3
    // units gives 90.00, then 106.20, then 318.60.
    a.indtutar = netUnitPrice(birimfiyat, indoran);
    a.kdvdahiltutar = round2(vatFactor(kdvoran) * a.indtutar);
    a.geneltutar = round2(a.kdvdahiltutar * adet);
    return a;
}

double openingTotal(double adet, double kdvlifiyat)
{
    return numfmt::round2(adet * kdvlifiyat);
}


ItemPrice itemPrice(double listPrice, double campaignPrice, qint64 campaignFlag, double vatRate, double discountRate)
{
    ItemPrice p;
    // The campaign price applies only when both the flag and the price are positive, and the
    // discount then stays 0.
    if (campaignFlag > 0 && campaignPrice > 0) {
        p.unit = campaignPrice;
    } else {
        p.unit = listPrice;
        p.discount = discountRate;
    }
    p.net = netUnitPrice(p.unit, p.discount);
    p.withVat = numfmt::round2(p.net * vatFactor(vatRate));
    return p;
}

LineAmounts lineAmounts(double quantity, double unitPrice, double discountRate, double vatRate)
{
    using numfmt::round2;
    LineAmounts a;
    // Gross and net are each multiplied out and rounded separately. For 3 x 10.05 at 15 %: gross
    // 30.15, net unit 8.54, net 25.62, discount 4.53, and VAT 4.61 at a rate of 18.
    a.gross = round2(quantity * unitPrice);
    a.netUnit = netUnitPrice(unitPrice, discountRate);
    a.net = round2(quantity * a.netUnit);
    a.discount = round2(a.gross - a.net);
    a.vat = round2(a.net * vatRate / 100);
    return a;
}

} // namespace pricing
