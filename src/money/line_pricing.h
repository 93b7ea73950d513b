#pragma once
#include <QLocale>
#include <QString>
#include <optional>

// Prices of basket lines: what the add-to-basket dialog opens with and shows, and what the server
// lists, stores and orders. Plain functions, shared by client and server, so both price alike.
namespace pricing {

// Discount rates at or below this are taken as no discount.
inline constexpr double kNoDiscount = 0.0001;

// Where the dialog is opened from; the lists tell their campaign items apart by K.
enum class Source { BasketLine, StockList, NewItems, Campaign };

// The values of the source row the dialog's presets come from. For a basket line: fiyat is
// BIRIMFIYAT, indirim INDIRIMORANI1, netFiyat NETBIRIMFIYAT; indirimText is INDIRIM as displayed.
struct SourceRow {
    double fiyat = 0;
    double indirim = 0;
    double netFiyat = 0;
    double kdvDahil = 0;
    double kdv = 0;
    double k = 0;
    double kalan = 0;
    double miktar = 1;
    QString indirimText;
};

// What the dialog is preset with; unset optionals keep the dialog's own initial values.
struct DialogPresets {
    double birimfiyat = 0;
    double indoran = 0;
    double indtutar = 0;
    double kdvdahiltutar = 0;
    double kdvlifiyat = 0;
    std::optional<QString> discountCaption;
    std::optional<double> adet;
    double kalan = 0;   // 0: the caller gives no available quantity
    friend bool operator==(const DialogPresets &, const DialogPresets &) = default;
};

// KDV / 100 + 1 of the row.
double vatFactor(double kdv);

DialogPresets presetsFor(Source source, const SourceRow &row);

// A BDM account sells campaign items at cost: the presets are replaced by the cost price.
void applyCostPrice(DialogPresets &presets, double cost, double kdv);

// A cost in a currency (VAT included) as an amount in TL without VAT, at `rate` TL per unit.
double costPrice(double cost, double rate, double kdv);

// The cost price from MALIYET ("10.00 $", "12,5 €", "40 TL"): the number in the account's
// currency without VAT (divided by the row's VAT factor). nullopt when no number remains.
std::optional<double> costFromText(const QString &maliyet, double usdRate, double eurRate, double kdv,
                                   const QLocale &locale = QLocale());

// The dialog's amounts for a unit price, discount rate, VAT rate and quantity.
struct Amounts {
    double indtutar = 0;
    double kdvdahiltutar = 0;
    double geneltutar = 0;
    friend bool operator==(const Amounts &, const Amounts &) = default;
};
Amounts recalculate(double birimfiyat, double indoran, double kdvoran, double adet);

// The total the dialog opens with.
double openingTotal(double adet, double kdvlifiyat);

// The unit price after the discount: the discount amount is rounded on its own and taken off.
double netUnitPrice(double unitPrice, double discountRate);

// One item's prices for an account, as the item lists show them. A campaign item (flag > 0 with a
// campaign price) sells at the campaign price with no further discount; any other item at the list
// price less the account's discount.
struct ItemPrice {
    double unit = 0;       // FIYAT
    double discount = 0;   // INDIRIM, percent
    double net = 0;        // NETFIYAT, VAT excluded: netUnitPrice(unit, discount)
    double withVat = 0;    // KDVDAHIL
};
ItemPrice itemPrice(double listPrice, double campaignPrice, qint64 campaignFlag, double vatRate, double discountRate);

// The amounts of a basket or order line, each rounded to two decimals. The discount amount is what
// the net leaves of the gross, so gross - discount = net holds exactly for the totals.
struct LineAmounts {
    double gross = 0;      // TUTAR: quantity x unit price
    double discount = 0;   // INDIRIMTUTAR
    double netUnit = 0;    // NETBIRIMFIYAT
    double net = 0;        // NETTUTAR: quantity x net unit price
    double vat = 0;        // VERGITUTARI: the net's VAT
    friend bool operator==(const LineAmounts &, const LineAmounts &) = default;
};
LineAmounts lineAmounts(double quantity, double unitPrice, double discountRate, double vatRate);

} // namespace pricing
