#pragma once
#include "method_registry.h"
#include "server_config.h"

#include <QString>
#include <memory>

// Listens on its own thread and serves each connection on a worker of its pool, so a slow or
// hostile peer never holds up the others.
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
