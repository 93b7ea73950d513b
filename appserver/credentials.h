#pragma once
#include "call_context.h"
#include "server/wire_codec.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Passwords on the server.
//
// The login compares the typed password with the login record's SIFRE on the client, so BuyukGetir
// has to hand out the password itself; a hash would never compare equal. The server therefore keeps
// two forms and no clear text:
//  - a salted PBKDF2-HMAC-SHA256 hash, for the server's own checks (provenCaller);
//  - the password sealed (AES-256-GCM) under a key that lives in a file beside the database, never in
//    it, opened only to fill SIFRE. A copied database or backup reveals no password.
// No other method returns either form.

struct PasswordHash {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

inline constexpr int kPasswordIterations = 100000;

PasswordHash hashPassword(const QString &password, int iterations = kPasswordIterations);
bool passwordMatches(const QString &password, const PasswordHash &stored);   // constant-time compare

// Seals and opens texts with the server's key. The key file is "<database file>.key", created with
// owner-only permissions on first use. `context` is bound into the seal (the user id), so a sealed
// value copied to another row does not open.
class SecretBox {
public:
    static SecretBox forDatabase(const QSqlDatabase &db);   // throws RemoteError when the key is unusable
    QByteArray seal(const QString &plain, const QByteArray &context) const;
    std::optional<QString> open(const QByteArray &sealed, const QByteArray &context) const;

private:
    explicit SecretBox(QByteArray key) : m_key(std::move(key)) {}
    QByteArray m_key;
};

// Stores both forms of a user's new password.
void setUserPassword(QSqlDatabase &db, qint64 userId, const QString &password);

// The password of a user as the login record carries it; empty when the seal does not open.
QString loginPassword(QSqlDatabase &db, qint64 userId, const QByteArray &sealed);

// The user a hello's identity proves: the computer identity is bound to an active user with this
// login name and password. Empty otherwise.
std::optional<Caller> provenCaller(QSqlDatabase &db, const wire::Identity &identity);
