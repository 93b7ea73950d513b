#pragma once
#include "credentials.h"
#include "database.h"
#include "rpc_server.h"
#include "server/connection.h"
#include "test_database.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A user who logs in for real: a hashed password and a workstation bound to it. A customer user
// (types 0, 3, 4) belongs to `customerId`; a salesperson (type 1) is `salespersonId`. Missing
// customers and salespeople are created.
struct TestLogin {
    QString computerId = QStringLiteral("TEST-PC-001");
    QString user = QStringLiteral("DEMO");
    QString password = QStringLiteral("DEMO123");
    int userType = 0;
    qint32 customerId = 1001;
    qint32 salespersonId = 0;
};

// The reference server in-process on an ephemeral loopback port with a fresh database.
class TestServer {
public:
    // `configure` may change the server's settings before it starts (limits, deadlines).
    explicit TestServer(MethodRegistry registry, const std::function<void(QSqlDatabase &)> &prepare = {},
                        bool tls = false, const std::function<void(ServerConfig &)> &configure = {})
        : m_store(m_dir.filePath(QStringLiteral("test.sqlite")))
    {
        m_config.port = 0;
        m_config.databasePath = m_store.address();
        m_config.ioTimeoutMs = 5000;
        m_config.workerThreads = 8;
        if (tls) {
            m_config.tlsCertificate = fixture(QStringLiteral("tls/cert.pem"));
            m_config.tlsPrivateKey = fixture(QStringLiteral("tls/key.pem"));
        }
        if (configure)
            configure(m_config);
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
        s.useTls = false;   // loopback
        s.connectTimeoutMs = 2000;
        s.callTimeoutMs = 5000;
        return s;
    }

    const ServerConfig &config() const { return m_config; }

    // Creates the login's user (its password is set only when it differs, since that ends the
    // user's sessions) and returns the identity a login hello carries: with the password.
    wire::Identity createLogin(const TestLogin &login) const
    {
        QSqlDatabase db = openThreadDatabase(m_config);
        if (login.salespersonId)
            runQuery(db, QStringLiteral("INSERT INTO salespeople (id, name) VALUES (?, 'Test Satıcı') ON CONFLICT DO NOTHING"),
                     {login.salespersonId});
        const bool customerUser = login.userType != 1 && login.userType != 2;
        if (customerUser && login.customerId)
            runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name) VALUES (?, ?, 'Test Cari') ON CONFLICT DO NOTHING"),
                     {login.customerId, QStringLiteral("T.%1").arg(login.customerId)});
        runQuery(
            db,
            QStringLiteral("INSERT INTO users (login_name, password_salt, password_hash,"
                           " password_iterations, user_type, customer_id, salesperson_id)"
                           " VALUES (?, ?, ?, 0, ?, ?, ?) ON CONFLICT DO NOTHING"),
            {login.user, QByteArray(""), QByteArray(""), login.userType, customerUser ? QVariant(login.customerId) : QVariant(),
             login.salespersonId ? QVariant(login.salespersonId) : QVariant()});
        QSqlQuery id = runQuery(db,
                                QStringLiteral("SELECT id, password_salt, password_hash, password_iterations FROM users"
                                               " WHERE login_name = ?"),
                                {login.user});
        if (!id.next())
            qFatal("test login %s was not stored", qPrintable(login.user));
        const PasswordHash stored{id.value(1).toByteArray(), id.value(2).toByteArray(), id.value(3).toInt()};
        if (!passwordMatches(login.password, stored))
            setUserPassword(db, id.value(0).toLongLong(), login.password);
        runQuery(db, QStringLiteral("INSERT INTO workstations (computer_id, user_id) VALUES (?, ?)"
                                    " ON CONFLICT (computer_id) DO UPDATE SET user_id = excluded.user_id"),
                 {login.computerId, id.value(0)});
        return {login.computerId, login.user, login.password, {}};
    }

    // Logs in with `identity` (name and password) as the program does; returns the session
    // identity its later connections carry.
    wire::Identity logIn(const wire::Identity &identity) const
    {
        RemoteConnection c(settings());
        c.setIdentity(identity);
        if (!c.open() || c.identity().token.isEmpty())
            qFatal("test login %s was refused", qPrintable(identity.userName));
        return c.identity();
    }

    // Creates the login's user and logs in: the session identity its connections carry.
    wire::Identity addLogin(const TestLogin &login) const
    {
        return logIn(createLogin(login));
    }

    // An open connection logged in as `login` (created first).
    std::unique_ptr<RemoteConnection> connectAs(const TestLogin &login) const
    {
        auto c = std::make_unique<RemoteConnection>(settings());
        c->setIdentity(addLogin(login));
        if (!c->open())
            qFatal("test server refused the connection");
        return c;
    }

private:
    QTemporaryDir m_dir;
    TestStorage m_store;
    ServerConfig m_config;
    std::unique_ptr<RpcServer> m_server;
};
