#include "methods_main.h"

#include "database.h"
#include "method_args.h"
#include "login/login_record.h"
#include "server/json_form.h"
#include "sql_table.h"

namespace {

// One row for the caller's customer account: basket lines, new items, campaign items,
// announcements (whole numbers) and the open balance (debit minus credit). The announcements have no
// table on this server yet, so they count 0.
void balonGetir(CallContext &ctx, wire::Values &args)
{
    const auto bil = loginRecordArg(args, 0, QStringLiteral("Sayaçlar için giriş kaydı gönderilmedi."));
    QSqlQuery q = runQuery(
        ctx.db,
        QStringLiteral("SELECT (SELECT COUNT(*) FROM basket_lines WHERE customer_id = ?) AS SEPET,"
                       " (SELECT COUNT(*) FROM stock_items WHERE is_new = 1) AS YENISTOK,"
                       " (SELECT COUNT(*) FROM stock_items WHERE campaign > 0) AS KAMPANYALI,"
                       " 0 AS DUYURU,"
                       " COALESCE((SELECT debit - credit FROM customers WHERE id = ?), 0.0) AS BAKIYE"),
        {bil->CARINO, bil->CARINO});
    args.at(1) = tableFromQuery(q, {{QStringLiteral("BAKIYE"), ColumnType::Double}});
}

} // namespace

void registerMainMethods(MethodRegistry &registry)
{
    registry.add("BalonGetir", balonGetir);
}
