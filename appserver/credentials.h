#pragma once
#include "call_context.h"
#include "server/wire_codec.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Passwords on the server: a salted PBKDF2-HMAC-SHA256 hash and nothing reversible. The login's
// hello carries the typed password once; the server checks it here and grants a session
// (sessions.h). BuyukGetir gives the typed password back only on the connection that proved it.

struct PasswordHash {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

inline constexpr int kPasswordIterations = 100000;

PasswordHash hashPassword(const QString &password, int iterations = kPasswordIterations);
bool passwordMatches(const QString &password, const PasswordHash &stored);   // constant-time compare

// Stores the hash of a user's new password and ends the user's sessions.
void setUserPassword(QSqlDatabase &db, qint64 userId, const QString &password);

// Checks a hello's name and password against the user bound to its computer identity.
struct PasswordCheck {
    enum class Result { Wrong, Inactive, Proven };
    Result result = Result::Wrong;
    Caller caller;   // filled for Proven
};
PasswordCheck checkPassword(QSqlDatabase &db, const wire::Identity &identity);

// The user a hello's name and password prove (an active user), or empty.
std::optional<Caller> provenCaller(QSqlDatabase &db, const wire::Identity &identity);
