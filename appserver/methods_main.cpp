#include "methods_main.h"

#include "database.h"
#include "login/login_record.h"
#include "server/json_form.h"
#include "sql_table.h"

namespace {

// One row for the caller's customer account: basket lines, new items, campaign items,
// announcements (whole numbers) and the open balance (debit minus credit). The basket and the
// announcements have no tables on this server yet, so they count 0.
void balonGetir(CallContext &ctx, wire::Values &args)
{
    const auto *slot = std::get_if<QCborValue>(&args.at(0));
    const std::unique_ptr<TSonucBilgisi> bil = slot ? fromJsonFormAs<TSonucBilgisi>(*slot) : nullptr;
    if (!bil)
        throw RemoteError(QStringLiteral("Sayaçlar için giriş kaydı gönderilmedi."), QStringLiteral("InvalidParameter"));
    QSqlQuery q = runQuery(
        ctx.db,
        QStringLiteral("SELECT 0 AS SEPET,"
                       " (SELECT COUNT(*) FROM stock_items WHERE is_new = 1) AS YENISTOK,"
                       " (SELECT COUNT(*) FROM stock_items WHERE campaign > 0) AS KAMPANYALI,"
                       " 0 AS DUYURU,"
                       " COALESCE((SELECT debit - credit FROM customers WHERE id = ?), 0.0) AS BAKIYE"),
        {bil->CARINO});
    args.at(1) = tableFromQuery(q, {{QStringLiteral("BAKIYE"), ColumnType::Double}});
}

} // namespace

void registerMainMethods(MethodRegistry &registry)
{
    registry.add("BalonGetir", balonGetir);
}
