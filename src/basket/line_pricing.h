#pragma once
#include <QLocale>
#include <QString>
#include <optional>

// The prices the add-to-basket dialog opens with and the arithmetic it shows, as plain functions
// so that every source's case can be checked without a window.
namespace pricing {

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

} // namespace pricing
