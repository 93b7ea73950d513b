/*
 * Registers four catalogue calls that read stock data: a search by code, an item's stored picture,
 * and the new-item and campaign lists. Each one prices its result with the discount of the
 * customer that ctx.customerFor yields for the account number in the request.
 */
#include "methods_catalogue.h"

#include "database.h"
#include "stock_search.h"

namespace {

void pelvander(CallContext &ctx, rpc::Pelvander &args)
{
    // A search without a login record is refused before any query runs, because the customer for
    // the discount comes from that record's CARINO.
    if (!args.bilgi)
        throw RemoteError(QStringLiteral("Stok araması için giriş kaydı gönderilmedi."),
                          QStringLiteral("InvalidParameter"));
    args.result = searchStock(ctx.db, args.kod, customerDiscount(ctx.db, ctx.customerFor(args.bilgi->CARINO)));
}

// No picture: boy 0 and an empty stream.
void resimVer5(CallContext &ctx, rpc::ResimVer5 &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT image FROM stock_pictures WHERE stock_id = ?"),
                           {args.stokno});
    QByteArray jpeg = q.next() ? q.value(0).toByteArray() : QByteArray();
    args.boy = jpeg.size();
    args.result = std::move(jpeg);
}

void yenilerVer(CallContext &ctx, rpc::YenilerVer &args)
{
    args.result = listStock(ctx.db, StockList::NewItems, customerDiscount(ctx.db, ctx.customerFor(args.carino)));
}

// satici is the caller's customer type; the list is the same for every type.
void kampanyaliVer(CallContext &ctx, rpc::KampanyaliVer &args)
{
    args.result = listStock(ctx.db, StockList::Campaign, customerDiscount(ctx.db, ctx.customerFor(args.cario)));
}

} // namespace

void registerCatalogueMethods(MethodRegistry &registry)
{
    registry.add(pelvander);
    registry.add(resimVer5);
    registry.add(yenilerVer);
    registry.add(kampanyaliVer);
}
