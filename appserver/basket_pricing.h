#pragma once
#include "call_context.h"
#include "login/login_record.h"

#include <QSqlDatabase>
#include <memory>

// What every call that puts lines into a basket shares: whose basket it is, what quantity a line
// may have, and the price the server gives the line.

// The customer a basket call acts for: the one the argument names, which the login record must name
// too (a salesperson's record carries the customer they picked).
qint32 basketCustomer(CallContext &ctx, const std::unique_ptr<TSonucBilgisi> &record, qint32 carino);

// Refuses (RemoteError "InvalidParameter") a quantity that is not above 0 or above kMaxQuantity.
inline constexpr double kMaxQuantity = 100000;
void checkQuantity(double quantity);

// A line as the server prices it: the item's VAT rate always, its price and discount from the
// catalogue and the account's terms.
struct PricedLine {
    double unitPrice = 0;
    double discountRate = 0;
    double vatRate = 0;
    qint64 campaign = 0;
};

// The catalogue's price for the customer: the list price less the account's discount, a campaign
// item at its campaign price, and for a "BDM" account a campaign item at its cost price. Refuses an
// unknown item or account.
PricedLine cataloguePrice(QSqlDatabase &db, qint32 customer, qint64 stockId);

// The price of a line a request sends: dealer staff (type 2) may give their own price and discount
// within the staff_* settings; anyone else gets cataloguePrice whatever the request says.
PricedLine linePrice(CallContext &ctx, qint32 customer, qint64 stockId, double price, double discount);
