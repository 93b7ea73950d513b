/*
 * Admits a connection's hello, by session token or by user name and password, and keeps the
 * session and login-failure tables behind it. admitHello sends a token to bySession. A hello
 * without a token must carry both a computer id and a user name to reach the database. It then
 * passes the throttle check, and a proven password leads to grantSession, while a wrong one leads
 * to recordFailure. Tokens are random and URL-safe, and only their SHA-256 hash is stored or
 * compared.
 */
#include "sessions.h"

#include "credentials.h"
#include "database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace {

// A session's last use is written at most this often, so most hellos only read.
constexpr qint64 kTouchSeconds = 60;
constexpr int kTokenBytes = 32;

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Draws 32 bytes from the system random generator, which encode to 43 base64url characters without
// padding.
QString newToken()
{
    QByteArray bytes(kTokenBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QVariantList subjects(const wire::Identity &identity)
{
    // Each identity counts against two subjects, the workstation and the user name, prefixed so
    // that equal texts in the two never count together.
    return {QString(QStringLiteral("pc:") + identity.computerId), QString(QStringLiteral("user:") + identity.userName)};
}

// The refusal when either subject has failed loginFailureLimit times within the window.
QString throttleRefusal(QSqlDatabase &db, const ServerConfig &config, const wire::Identity &identity)
{
    qint64 until = 0;
    for (const QVariant &subject : subjects(identity)) {
        // OFFSET limit - 1 returns the limit-th newest failure in the window, so a row exists only
        // once the limit is reached. Example: with limit 5 and a 900-second window, a fifth newest
        // failure 300 seconds ago gives until = now + 600.
        QSqlQuery q = runQuery(db,
                               QStringLiteral("SELECT failed_at FROM login_failures WHERE subject = ? AND failed_at > ?"
                                              " ORDER BY failed_at DESC LIMIT 1 OFFSET ?"),
                               {subject, now() - config.loginFailureWindowSeconds,
                                std::max(0, config.loginFailureLimit - 1)});
        if (q.next())
            until = std::max(until, q.value(0).toLongLong() + config.loginFailureWindowSeconds);
    }
    if (until <= now())
        return {};
    // Minutes are rounded up and are at least 1: 600 seconds left reads 10 minutes, and 601 reads
    // 11.
    const qint64 minutes = std::max<qint64>(1, (until - now() + 59) / 60);
    return QStringLiteral("Çok fazla hatalı giriş denemesi yapıldı. Lütfen %1 dakika sonra tekrar deneyiniz.")
        .arg(minutes);
}

void recordFailure(QSqlDatabase &db, const ServerConfig &config, const wire::Identity &identity)
{
    // Failures older than the window are purged first, so the table holds only those that can
    // still count.
    runQuery(db, QStringLiteral("DELETE FROM login_failures WHERE failed_at <= ?"),
             {now() - config.loginFailureWindowSeconds});
    const QVariantList both = subjects(identity);
    // One row per subject, both stamped with the current second.
    runQuery(db, QStringLiteral("INSERT INTO login_failures (subject, failed_at) VALUES (?, ?), (?, ?)"),
             {both.at(0), now(), both.at(1), now()});
}

HelloLogin grantSession(QSqlDatabase &db, const ServerConfig &config, const Caller &who, const QString &password)
{
    HelloLogin login;
    login.outcome = HelloLogin::Outcome::Password;
    login.computerId = who.computerId;
    login.password = password;
    login.newToken = newToken();
    login.sessionHash = sessionHash(login.newToken);
    // Clearing failures, purging idle sessions, storing the new session and logging the login all
    // happen in one transaction.
    inTransaction(db, [&] {
        // A successful login clears the failure history of both the workstation and the user name.
        runQuery(db, QStringLiteral("DELETE FROM login_failures WHERE subject IN (?, ?)"),
                 subjects({who.computerId, who.loginName, {}, {}}));
        runQuery(db, QStringLiteral("DELETE FROM sessions WHERE last_seen_at <= ?"), {now() - config.sessionIdleSeconds});
        runQuery(db,
                 QStringLiteral("INSERT INTO sessions (token_hash, user_id, computer_id, created_at, last_seen_at)"
                                " VALUES (?, ?, ?, ?, ?)"),
                 {login.sessionHash, who.userId, who.computerId, now(), now()});
        runQuery(db,
                 QStringLiteral("INSERT INTO session_events (event, user_id, user_name, customer_id, computer_id)"
                                " VALUES ('login', ?, ?, ?, ?)"),
                 {who.userId, who.loginName, who.customerId ? QVariant(who.customerId) : QVariant(), who.computerId});
    });
    return login;
}

AdmittedHello bySession(QSqlDatabase &db, const ServerConfig &config, const wire::Identity &identity)
{
    AdmittedHello admitted;
    admitted.login.computerId = identity.computerId;
    const QByteArray hash = sessionHash(identity.token);
    // The user must still be active and still bound to the workstation the session was granted on.
    QSqlQuery q = runQuery(db,
                           QStringLiteral("SELECT s.user_id, s.computer_id, s.last_seen_at, u.login_name, u.active,"
                                          " u.user_type, u.customer_id, u.salesperson_id FROM sessions s"
                                          " JOIN users u ON u.id = s.user_id"
                                          " JOIN workstations w ON w.computer_id = s.computer_id AND w.user_id = s.user_id"
                                          " WHERE s.token_hash = ?"),
                           {hash});
    const bool found = q.next();
    const qint64 idle = found ? now() - q.value(2).toLongLong() : 0;
    // Refused when the token is unknown, the session belongs to another workstation, the user is
    // inactive or the session has been idle too long; the joins also drop sessions whose user is
    // no longer bound to that workstation.
    if (!found || q.value(1).toString() != identity.computerId || q.value(4).toInt() != 1
        || idle > config.sessionIdleSeconds) {
        // Only a session that has gone idle is deleted here; the other refusals leave its row in
        // place.
        if (found && idle > config.sessionIdleSeconds)
            endSession(db, hash);
        admitted.login.outcome = HelloLogin::Outcome::SessionExpired;
        admitted.login.refusal =
            QStringLiteral("Oturumunuz sona erdi. Lütfen programı kapatıp yeniden giriş yapınız.");
        return admitted;
    }
    admitted.caller = Caller{q.value(0).toInt(), q.value(5).toInt(), q.value(6).toInt(), q.value(7).toInt(),
                             q.value(3).toString(), identity.computerId};
    admitted.login.outcome = HelloLogin::Outcome::Session;
    admitted.login.sessionHash = hash;
    // last_seen_at is written only once at least kTouchSeconds have passed since the last write.
    if (idle >= kTouchSeconds)
        runQuery(db, QStringLiteral("UPDATE sessions SET last_seen_at = ? WHERE token_hash = ?"), {now(), hash});
    return admitted;
}

} // namespace

QByteArray sessionHash(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

void endSession(QSqlDatabase &db, const QByteArray &hash)
{
    // An empty hash is ignored.
    if (!hash.isEmpty())
        runQuery(db, QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {hash});
}

bool helloNeedsDatabase(const wire::Identity &identity)
{
    // The database is needed for a token, or for a computer id together with a user name; a hello
    // with only one of these two is admitted anonymously.
    return !identity.token.isEmpty() || (!identity.computerId.isEmpty() && !identity.userName.isEmpty());
}

AdmittedHello anonymousHello(const wire::Identity &identity)
{
    AdmittedHello admitted;
    admitted.login.computerId = identity.computerId;
    return admitted;
}

AdmittedHello admitHello(QSqlDatabase &db, const ServerConfig &config, const wire::Identity &identity)
{
    // A token takes precedence, so any name and password sent with it are not checked.
    if (!identity.token.isEmpty())
        return bySession(db, config, identity);
    AdmittedHello admitted = anonymousHello(identity);
    if (!helloNeedsDatabase(identity))
        return admitted;
    // Throttling is checked before the password, so a throttled subject gets no password check and
    // adds no new failure rows.
    if (QString refusal = throttleRefusal(db, config, identity); !refusal.isEmpty()) {
        admitted.login.outcome = HelloLogin::Outcome::Throttled;
        admitted.login.refusal = std::move(refusal);
        return admitted;
    }
    const PasswordCheck check = checkPassword(db, identity);
    switch (check.result) {
    case PasswordCheck::Result::Proven:
        admitted.caller = check.caller;
        admitted.login = grantSession(db, config, check.caller, identity.password);
        break;
    case PasswordCheck::Result::Inactive:
        admitted.login.outcome = HelloLogin::Outcome::Inactive;
        // An inactive user gets no session and adds no failure row; the password is only copied
        // into the reply.
        admitted.login.password = identity.password;
        break;
    case PasswordCheck::Result::Wrong:
        recordFailure(db, config, identity);
        admitted.login.outcome = HelloLogin::Outcome::Refused;
        break;
    }
    return admitted;
}
