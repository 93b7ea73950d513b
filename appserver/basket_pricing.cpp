#include "basket_pricing.h"

#include "database.h"
#include "money/line_pricing.h"
#include "money/number_format.h"
#include "server/remote_error.h"

#include <cmath>

namespace {

const QString kInvalidParameter = QStringLiteral("InvalidParameter");

// What a request may ask for a line. A quantity is a count of pieces or a measure: above 0 and at
// most kMaxQuantity; a price no more than kMaxUnitPrice TL.
constexpr double kMaxUnitPrice = 100000000;

[[noreturn]] void refuseLine(const QString &text)
{
    throw RemoteError(text, kInvalidParameter);
}

// TL per unit of a cost currency.
double costRate(QSqlDatabase &db, const QString &currency)
{
    // The dealer's selling rates (exchange_rates, kept by the rates import or the admin).
    const QString code = currency.contains(u'$') ? QStringLiteral("USD")
                         : currency.contains(QStringLiteral("€")) ? QStringLiteral("EUR")
                                                                     : QString();
    if (code.isEmpty())
        return 1;
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT selling FROM exchange_rates WHERE currency = ?"), {code});
    const double rate = q.next() ? q.value(0).toDouble() : 0;
    if (!(rate > 0))
        refuseLine(QStringLiteral("Döviz kuru bilinmediği için maliyet fiyatı hesaplanamadı."));
    return rate;
}

} // namespace

qint32 basketCustomer(CallContext &ctx, const std::unique_ptr<TSonucBilgisi> &record, qint32 carino)
{
    if (!record)
        throw RemoteError(QStringLiteral("Sepet işlemi için giriş kaydı gönderilmedi."), kInvalidParameter);
    const qint32 customer = ctx.customerFor(carino);
    if (ctx.customerFor(record->CARINO) != customer)
        refuseAccess(QStringLiteral("Bu cari hesabın sepetinde işlem yapma yetkiniz yok."));
    return customer;
}

void checkQuantity(double quantity)
{
    if (!std::isfinite(quantity) || quantity <= 0)
        refuseLine(QStringLiteral("Miktar sıfırdan büyük olmalıdır."));
    if (quantity > kMaxQuantity)
        refuseLine(QStringLiteral("Bir satırda en çok %L1 adet sipariş verilebilir.").arg(kMaxQuantity, 0, 'f', 0));
}

// The catalogue's price for the customer: the list price less the account's discount, a campaign
// item at its campaign price, and for a "BDM" account a campaign item at its cost price.
PricedLine cataloguePrice(QSqlDatabase &db, qint32 customer, qint64 stockId)
{
    QSqlQuery item = runQuery(db,
                              QStringLiteral("SELECT list_price, campaign_price, campaign, vat_rate, cost_price,"
                                             " cost_currency FROM stock_items WHERE id = ?"),
                              {stockId});
    if (!item.next())
        refuseLine(QStringLiteral("Stok kartı bulunamadı."));
    QSqlQuery account = runQuery(db, QStringLiteral("SELECT discount_rate, code FROM customers WHERE id = ?"),
                                 {customer});
    if (!account.next())
        refuseLine(QStringLiteral("Cari hesap bulunamadı."));
    PricedLine line;
    line.campaign = item.value(2).toLongLong();
    line.vatRate = item.value(3).toDouble();
    const pricing::ItemPrice price = pricing::itemPrice(item.value(0).toDouble(), item.value(1).toDouble(),
                                                        line.campaign, line.vatRate, account.value(0).toDouble());
    line.unitPrice = price.unit;
    line.discountRate = price.discount;
    if (line.campaign > 0 && account.value(1).toString().contains(QStringLiteral("BDM"))) {
        line.unitPrice = pricing::costPrice(item.value(4).toDouble(), costRate(db, item.value(5).toString()),
                                            line.vatRate);
        line.discountRate = 0;
    }
    return line;
}

// Dealer staff (type 2) may give their own price and discount, within the limits in the settings:
// the discount at most staff_max_discount percent, the net unit price no lower than
// staff_min_net_share percent of the catalogue's. Anyone else gets the catalogue's price whatever
// the request says.
PricedLine linePrice(CallContext &ctx, qint32 customer, qint64 stockId, double price, double discount)
{
    PricedLine line = cataloguePrice(ctx.db, customer, stockId);
    if (ctx.caller().userType != 2)
        return line;
    const double maxDiscount = setting(ctx.db, QStringLiteral("staff_max_discount"), QStringLiteral("50")).toDouble();
    const double minShare = setting(ctx.db, QStringLiteral("staff_min_net_share"), QStringLiteral("50")).toDouble();
    if (!std::isfinite(price) || price < 0 || price > kMaxUnitPrice)
        refuseLine(QStringLiteral("Birim fiyat geçersiz."));
    if (!std::isfinite(discount) || discount < 0 || discount > maxDiscount)
        refuseLine(QStringLiteral("İndirim oranı 0 ile %L1 arasında olmalıdır.").arg(maxDiscount));
    const double floor = numfmt::round2(pricing::netUnitPrice(line.unitPrice, line.discountRate) * minShare / 100);
    if (pricing::netUnitPrice(price, discount) < floor)
        refuseLine(QStringLiteral("İndirimli fiyat %L1 TL altına inemez.").arg(floor, 0, 'f', 2));
    line.unitPrice = price;
    line.discountRate = discount;
    return line;
}
