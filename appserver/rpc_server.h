#pragma once
#include "method_registry.h"
#include "server_config.h"

#include <QString>
#include <memory>

// Listens and reads every connection on one I/O thread, without blocking, and runs each complete
// request on a worker of its pool: a silent or slow peer holds a socket, never a worker. Limits on
// connections (in total and per address) are answered with "sunucu meşgul" rather than a hang.
class RpcServer {
public:
    RpcServer(ServerConfig config, MethodRegistry registry);
    ~RpcServer();
    RpcServer(const RpcServer &) = delete;
    RpcServer &operator=(const RpcServer &) = delete;

    bool start(QString *error = nullptr);
    void stop();
    quint16 port() const;   // the bound port (useful with port 0)

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
