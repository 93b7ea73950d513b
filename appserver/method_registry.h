#pragma once
#include "server/catalogue.h"
#include "server/remote_error.h"
#include "server_config.h"

#include <QSqlDatabase>
#include <functional>
#include <unordered_map>

// Who is calling, as the connection's hello said (empty before login).
struct CallerIdentity {
    QString computerId;
    QString userName;
    QString password;
    bool present() const { return !computerId.isEmpty() || !userName.isEmpty(); }
};

struct CallContext {
    QSqlDatabase &db;              // this worker's own connection
    const CallerIdentity &caller;
    const ServerConfig &config;
};

// A server method. `values` has one entry per parameter slot in declaration order, then one for the
// result when the method has one. Inputs arrive filled; the handler sets out-parameters and the
// result. A handler reports failure by throwing RemoteError (sent to the client as an error reply).
using MethodHandler = std::function<void(CallContext &, wire::Values &values)>;

class MethodRegistry {
public:
    void add(const char *methodName, MethodHandler handler);   // aborts on a name not in the catalogue
    const MethodHandler *find(int methodIndex) const;

private:
    std::unordered_map<int, MethodHandler> m_handlers;
};
