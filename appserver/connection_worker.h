#pragma once
#include "method_registry.h"

#include <QSslCertificate>
#include <QSslKey>

struct ServerTls {
    QSslCertificate certificate;
    QSslKey privateKey;
    bool enabled() const { return !certificate.isNull() && !privateKey.isNull(); }
};

// Serves one accepted connection until the peer leaves, misbehaves or stays silent too long.
// Runs on a pool thread; every problem is logged as one line and ends only this connection.
void serveConnection(qintptr socketDescriptor, const ServerConfig &config, const MethodRegistry &registry,
                     const ServerTls &tls);
