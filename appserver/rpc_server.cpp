#include "rpc_server.h"
#include "connection_worker.h"

#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QThreadPool>

namespace {

class Acceptor : public QTcpServer {
public:
    Acceptor(const ServerConfig &config, const MethodRegistry &registry, const ServerTls &tls, QThreadPool &pool)
        : m_config(config), m_registry(registry), m_tls(tls), m_pool(pool)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        m_pool.start([this, descriptor] { serveConnection(descriptor, m_config, m_registry, m_tls); });
    }

private:
    const ServerConfig &m_config;
    const MethodRegistry &m_registry;
    const ServerTls &m_tls;
    QThreadPool &m_pool;
};

bool loadTls(const ServerConfig &config, ServerTls &tls, QString *error)
{
    if (config.tlsCertificate.isEmpty() && config.tlsPrivateKey.isEmpty())
        return true;
    const auto certs = QSslCertificate::fromPath(config.tlsCertificate, QSsl::Pem);
    QFile keyFile(config.tlsPrivateKey);
    if (certs.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read TLS certificate or key");
        return false;
    }
    tls.certificate = certs.first();
    tls.privateKey = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
    if (tls.privateKey.isNull())
        tls.privateKey = QSslKey(keyFile.seek(0) ? keyFile.readAll() : QByteArray(), QSsl::Ec, QSsl::Pem);
    if (tls.privateKey.isNull()) {
        if (error)
            *error = QStringLiteral("cannot read TLS private key");
        return false;
    }
    return true;
}

} // namespace

struct RpcServer::Impl {
    ServerConfig config;
    MethodRegistry registry;
    ServerTls tls;
    QThreadPool pool;
    QThread acceptThread;
    Acceptor *acceptor = nullptr;   // lives on acceptThread
    quint16 port = 0;
};

RpcServer::RpcServer(ServerConfig config, MethodRegistry registry) : d(std::make_unique<Impl>())
{
    d->config = std::move(config);
    d->registry = std::move(registry);
    d->pool.setMaxThreadCount(qMax(1, d->config.workerThreads));
    d->pool.setExpiryTimeout(60000);
}

RpcServer::~RpcServer()
{
    stop();
}

bool RpcServer::start(QString *error)
{
    if (!loadTls(d->config, d->tls, error))
        return false;
    d->acceptThread.start();
    bool ok = false;
    QString why;
    d->acceptor = new Acceptor(d->config, d->registry, d->tls, d->pool);
    d->acceptor->moveToThread(&d->acceptThread);
    QMetaObject::invokeMethod(
        d->acceptor,
        [&] {
            ok = d->acceptor->listen(d->config.listenAddress, d->config.port);
            why = d->acceptor->errorString();
            d->port = d->acceptor->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        if (error)
            *error = why;
        stop();
    }
    return ok;
}

void RpcServer::stop()
{
    if (d->acceptor) {
        QMetaObject::invokeMethod(d->acceptor, [a = d->acceptor] { a->close(); a->deleteLater(); }, Qt::BlockingQueuedConnection);
        d->acceptor = nullptr;
    }
    d->acceptThread.quit();
    d->acceptThread.wait();
    d->pool.waitForDone();
}

quint16 RpcServer::port() const
{
    return d->port;
}
