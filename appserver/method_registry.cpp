#include "method_registry.h"

#include <QLoggingCategory>
#include <QtGlobal>

Q_LOGGING_CATEGORY(lcDispatch, "morvatek.server.dispatch")

void MethodRegistry::put(wire::MethodId id, MethodHandler handler)
{
    m_handlers[std::size_t(id)] = std::move(handler);
    m_immediate.reset(std::size_t(id));
}

void MethodRegistry::markImmediate(wire::MethodId id)
{
    // The I/O thread knows no caller to check a rule against and has no database to check it with.
    const wire::MethodSpec &method = wire::methodSpec(id);
    if (method.access != wire::Access::Open)
        qFatal("%s is not an OPEN method: it cannot be answered on the I/O thread", method.name);
    m_immediate.set(std::size_t(id));
}

void MethodRegistry::dispatch(CallContext &ctx, const wire::MethodSpec &method, wire::Values &values) const
{
    const MethodHandler &handler = m_handlers.at(std::size_t(method.index));
    if (!handler)
        throw RemoteError(QStringLiteral("%1: bu sunucu bu yöntemi henüz desteklemiyor.").arg(method.commandText()),
                          QStringLiteral("NotSupported"));
    try {
        ctx.enforce(method.access);
        handler(ctx, values);
    } catch (const RemoteError &e) {
        // The driver's words and the SQL are for the server's log, not for the client.
        if (e.errorClass() != QLatin1String("DatabaseError"))
            throw;
        qCWarning(lcDispatch, "%s from %s: %s", method.name, qPrintable(ctx.peer()), qPrintable(e.message()));
        throw RemoteError(QStringLiteral("Sunucuda bir veritabanı hatası oluştu. Lütfen daha sonra tekrar deneyiniz."),
                          QStringLiteral("DatabaseError"));
    }
    // A customer method that never asked whose data it may touch has trusted the request: its
    // answer is withheld.
    if (method.access == wire::Access::Customer && !ctx.customerChecked()) {
        qCCritical(lcDispatch, "%s did not check its customer; reply withheld", method.name);
        throw RemoteError(QStringLiteral("Sunucuda beklenmeyen bir hata oluştu."), QStringLiteral("ServerError"));
    }
}
