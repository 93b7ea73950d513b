/*
 * Implements the access checks of CallContext. caller refuses with AccessDenied when no user is
 * proven. customerFor decides by user type whether the caller may act for a requested account, and
 * enforce applies a method's access rule before its handler. Every refusal throws through
 * refuseAccess. enforce clears the customer-checked flag that customerFor and selectedCustomer
 * set, so the dispatcher can see afterwards whether a handler asked.
 */
#include "call_context.h"

#include "database.h"
#include "server/remote_error.h"

namespace {

bool isCustomerUser(qint32 userType)
{
    return userType == 0 || userType == 3 || userType == 4;
}

} // namespace

void refuseAccess(const QString &message)
{
    throw RemoteError(message, QStringLiteral("AccessDenied"));
}

CallContext::CallContext(QSqlDatabase &database, const ServerConfig &serverConfig, QString peerAddress)
    : db(database), config(serverConfig), m_peer(std::move(peerAddress))
{
}

const Caller &CallContext::caller() const
{
    if (!m_caller) {
        // A throttled or expired login shows its own refusal text instead of the generic request
        // to log in.
        if (!m_login.refusal.isEmpty())
            refuseAccess(m_login.refusal);
        refuseAccess(QStringLiteral("Bu işlem için önce kullanıcı adı ve şifrenizle giriş yapmalısınız."));
    }
    return *m_caller;
}

bool CallContext::isStaff() const
{
    return m_caller && (m_caller->userType == 1 || m_caller->userType == 2);
}

qint32 CallContext::customerFor(qint32 requested)
{
    // Set before any check, so a call that ends in a refusal still counts as checked.
    m_customerChecked = true;
    const Caller &who = caller();
    if (requested == 0)
        refuseAccess(QStringLiteral("İşlem için bir cari hesap seçilmedi."));
    const QString notYours = QStringLiteral("Bu cari hesap adına işlem yapma yetkiniz yok.");
    if (isCustomerUser(who.userType)) {
        if (requested != who.customerId)
            refuseAccess(notYours);
        return requested;
    }
    if (!isStaff())
        refuseAccess(notYours);
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT salesperson_id FROM customers WHERE id = ?"), {requested});
    if (!q.next())
        refuseAccess(who.userType == 2 ? QStringLiteral("Cari hesap bulunamadı.") : notYours);
    // A salesperson's customers are those assigned to them; an unassigned account is nobody's.
    if (who.userType == 1 && (who.salespersonId == 0 || q.value(0).isNull() || q.value(0).toInt() != who.salespersonId))
        refuseAccess(notYours);
    return requested;
}

qint32 CallContext::selectedCustomer(qint32 requested)
{
    if (requested == 0 && isStaff()) {
        m_customerChecked = true;
        return 0;
    }
    return customerFor(requested);
}

void CallContext::enforce(wire::Access rule)
{
    m_customerChecked = false;
    switch (rule) {
    case wire::Access::Open:
        return;
    case wire::Access::User:
    case wire::Access::Customer:
        caller();
        return;
    case wire::Access::Staff:
        caller();
        if (!isStaff())
            refuseAccess(QStringLiteral("Bu işlem yalnızca satış temsilcileri ve bayi yetkilileri içindir."));
        return;
    }
}
