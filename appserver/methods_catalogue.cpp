#include "methods_catalogue.h"

#include "database.h"
#include "login/login_record.h"
#include "server/json_form.h"
#include "stock_search.h"

namespace {

// Slots: kod, bilgi (the login record's JSON form), result.
void pelvander(CallContext &ctx, wire::Values &args)
{
    const auto *slot = std::get_if<QCborValue>(&args.at(1));
    const std::unique_ptr<TSonucBilgisi> bil = slot ? fromJsonFormAs<TSonucBilgisi>(*slot) : nullptr;
    if (!bil)
        throw RemoteError(QStringLiteral("Stok araması için giriş kaydı gönderilmedi."),
                          QStringLiteral("InvalidParameter"));
    args.at(2) = searchStock(ctx.db, std::get<QString>(args.at(0)), customerDiscount(ctx.db, bil->CARINO));
}

// Slots: stokno, out boy, the picture stream. No picture: boy 0 and an empty stream.
void resimVer5(CallContext &ctx, wire::Values &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT image FROM stock_pictures WHERE stock_id = ?"),
                           {std::get<qint32>(args.at(0))});
    QByteArray jpeg = q.next() ? q.value(0).toByteArray() : QByteArray();
    args.at(1) = qint64(jpeg.size());
    args.at(2) = std::move(jpeg);
}

// Slots: carino, result.
void yenilerVer(CallContext &ctx, wire::Values &args)
{
    args.at(1) = listStock(ctx.db, StockList::NewItems, customerDiscount(ctx.db, std::get<qint32>(args.at(0))));
}

// Slots: cario, satici (the caller's customer type; the list is the same for every type), result.
void kampanyaliVer(CallContext &ctx, wire::Values &args)
{
    args.at(2) = listStock(ctx.db, StockList::Campaign, customerDiscount(ctx.db, std::get<qint32>(args.at(0))));
}

} // namespace

void registerCatalogueMethods(MethodRegistry &registry)
{
    registry.add("Pelvander", pelvander);
    registry.add("ResimVer5", resimVer5);
    registry.add("YenilerVer", yenilerVer);
    registry.add("KampanyaliVer", kampanyaliVer);
}
