#pragma once
#include "database.h"
#include "rpc_server.h"
#include "server/connection.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The reference server in-process on an ephemeral loopback port with a fresh database.
class TestServer {
public:
    explicit TestServer(MethodRegistry registry, const std::function<void(QSqlDatabase &)> &prepare = {},
                        bool tls = false)
    {
        m_config.port = 0;
        m_config.databasePath = m_dir.filePath(QStringLiteral("test.sqlite"));
        m_config.ioTimeoutMs = 5000;
        m_config.workerThreads = 8;
        if (tls) {
            m_config.tlsCertificate = fixture(QStringLiteral("tls/cert.pem"));
            m_config.tlsPrivateKey = fixture(QStringLiteral("tls/key.pem"));
        }
        QSqlDatabase db = openThreadDatabase(m_config);
        migrate(db);
        if (prepare)
            prepare(db);
        m_server = std::make_unique<RpcServer>(m_config, std::move(registry));
        QString error;
        if (!m_server->start(&error))
            qFatal("test server did not start: %s", qPrintable(error));
    }

    static QString fixture(const QString &name)
    {
        return QStringLiteral(MORVATEK_FIXTURES "/") + name;
    }

    ConnectionSettings settings() const
    {
        ConnectionSettings s;
        s.HostName = QStringLiteral("127.0.0.1");
        s.Port = m_server->port();
        s.connectTimeoutMs = 2000;
        s.callTimeoutMs = 5000;
        return s;
    }

    const ServerConfig &config() const { return m_config; }

private:
    QTemporaryDir m_dir;
    ServerConfig m_config;
    std::unique_ptr<RpcServer> m_server;
};
