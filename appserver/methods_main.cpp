#include "methods_main.h"

#include "database.h"
#include "sql_table.h"

namespace {

// One row for the customer the login record names (none yet: a salesperson before choosing): basket lines, new items, campaign items,
// announcements (whole numbers) and the open balance (debit minus credit).
void balonGetir(CallContext &ctx, rpc::BalonGetir &args)
{
    if (!args.bil)
        throw RemoteError(QStringLiteral("Sayaçlar için giriş kaydı gönderilmedi."), QStringLiteral("InvalidParameter"));
    const qint32 customer = ctx.selectedCustomer(args.bil->CARINO);
    QSqlQuery q = runQuery(
        ctx.db,
        QStringLiteral("SELECT (SELECT COUNT(*) FROM basket_lines WHERE customer_id = ?) AS SEPET,"
                       " (SELECT COUNT(*) FROM stock_items WHERE is_new = 1) AS YENISTOK,"
                       " (SELECT COUNT(*) FROM stock_items WHERE campaign > 0) AS KAMPANYALI,"
                       " (SELECT COUNT(*) FROM announcements) AS DUYURU,"
                       " COALESCE((SELECT debit - credit FROM customers WHERE id = ?), 0.0) AS BAKIYE"),
        {customer, customer});
    args.result = tableFromQuery(q, {{QStringLiteral("BAKIYE"), ColumnType::Double}});
}

} // namespace

void registerMainMethods(MethodRegistry &registry)
{
    registry.add(balonGetir);
}
