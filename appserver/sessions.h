#pragma once
#include "call_context.h"
#include "server/wire_codec.h"

#include <optional>

// Who a connection's hello proves. A name and password are checked against their hash (unless
// the workstation or the user name has failed too often lately) and earn a session token; a
// token is looked up by its hash and expires when it stays unused. Tables: sessions and
// login_failures.
struct AdmittedHello {
    std::optional<Caller> caller;
    HelloLogin login;
};

// A hello that names neither a session nor a user and password: it is admitted without the database.
bool helloNeedsDatabase(const wire::Identity &identity);
AdmittedHello anonymousHello(const wire::Identity &identity);

// Throws RemoteError when the database fails.
AdmittedHello admitHello(QSqlDatabase &db, const ServerConfig &config, const wire::Identity &identity);

// Ends a session (logout); nothing happens for an empty or unknown one.
void endSession(QSqlDatabase &db, const QByteArray &sessionHash);

// The stored form of a session token.
QByteArray sessionHash(const QString &token);
