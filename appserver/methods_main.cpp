#include "methods_main.h"

#include "database.h"
#include "money/number_format.h"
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
    // Debit less credit in binary leaves noise (37247.850000000006); the figure is money.
    const int balance = args.result->columnIndex(u"BAKIYE");
    if (args.result->rowCount() > 0)
        args.result->setDouble(0, balance, numfmt::round2(args.result->doubleValue(0, balance)));
}

} // namespace

void registerMainMethods(MethodRegistry &registry)
{
    registry.add(balonGetir);
}
