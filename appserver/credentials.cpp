/*
 * Hashes and checks passwords with PBKDF2-HMAC-SHA256 under a fresh random salt, and proves a
 * hello's identity against the user bound to its computer. checkPassword finds that user through
 * the workstation row, then compares the login name, then the password, and only then the active
 * flag. provenCaller narrows that result to an optional caller, and setUserPassword stores a new
 * hash and ends the user's sessions.
 */
#include "credentials.h"

#include "database.h"
#include "server/remote_error.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <openssl/crypto.h>

namespace {

QByteArray randomBytes(int count)
{
    // Leaving the bytes uninitialized is harmless because generate overwrites all of them.
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

} // namespace

PasswordHash hashPassword(const QString &password, int iterations)
{
    PasswordHash result;
    result.salt = randomBytes(16);
    result.iterations = iterations;
    // 32 bytes is the full SHA-256 output length.
    result.hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                     result.salt, iterations, 32);
    return result;
}

bool passwordMatches(const QString &password, const PasswordHash &stored)
{
    // A row with no iteration count or an empty hash never matches any password.
    if (stored.iterations <= 0 || stored.hash.isEmpty())
        return false;
    // The stored salt, iteration count and length are used, so hashes made with other counts still
    // verify.
    const QByteArray derived = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), stored.salt, stored.iterations, stored.hash.size());
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return derived.size() == stored.hash.size()
        && CRYPTO_memcmp(derived.constData(), stored.hash.constData(), size_t(derived.size())) == 0;
}

void setUserPassword(QSqlDatabase &db, qint64 userId, const QString &password)
{
    const PasswordHash h = hashPassword(password);
    runQuery(db,
             QStringLiteral("UPDATE users SET password_salt = ?, password_hash = ?, password_iterations = ?"
                            " WHERE id = ?"),
             {h.salt, h.hash, h.iterations, userId});
    // Whoever knew the old password may hold a session from it.
    runQuery(db, QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
}

PasswordCheck checkPassword(QSqlDatabase &db, const wire::Identity &identity)
{
    if (identity.computerId.isEmpty() || identity.userName.isEmpty())
        return {};
    QSqlQuery q = runQuery(db,
                           QStringLiteral("SELECT u.id, u.login_name, u.active, u.password_salt, u.password_hash,"
                                          " u.password_iterations, u.user_type, u.customer_id, u.salesperson_id"
                                          " FROM workstations w JOIN users u ON u.id = w.user_id WHERE w.computer_id = ?"),
                           {identity.computerId});
    // A missing workstation row and a name that differs from the bound user both give Wrong.
    if (!q.next() || q.value(1).toString() != identity.userName)
        return {};
    const PasswordHash stored{q.value(3).toByteArray(), q.value(4).toByteArray(), q.value(5).toInt()};
    if (!passwordMatches(identity.password, stored))
        return {};
    // Activity is checked only after the password matches, so Inactive reaches only someone who
    // knows the password.
    if (q.value(2).toInt() != 1)
        return {PasswordCheck::Result::Inactive, {}};
    return {PasswordCheck::Result::Proven,
            Caller{q.value(0).toInt(), q.value(6).toInt(), q.value(7).toInt(), q.value(8).toInt(),
                   q.value(1).toString(), identity.computerId}};
}

std::optional<Caller> provenCaller(QSqlDatabase &db, const wire::Identity &identity)
{
    const PasswordCheck check = checkPassword(db, identity);
    // Both Wrong and Inactive give an empty result.
    if (check.result != PasswordCheck::Result::Proven)
        return std::nullopt;
    return check.caller;
}
