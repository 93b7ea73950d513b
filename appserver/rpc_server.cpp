#include "rpc_server.h"
#include "peer_connection.h"
#include "proxy_header.h"
#include "server/wire_codec.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QThreadPool>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

constexpr int kMaxRefusing = 64;          // connections being told why they are refused, at most
constexpr int kMaxAwaitingHeader = 256;   // balancers' connections whose PROXY header is not read yet
constexpr int kReservedDescriptors = 64;  // for the database, logs and the refusals
constexpr int kLargeSlots = 2;            // large requests read, run and answered at once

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

// Connections beyond the descriptors the process may open would hang in the kernel's queue without
// an answer: raise the soft limit as far as allowed and keep the connection limit below it.
int connectionLimit(int configured)
{
#ifdef Q_OS_UNIX
    rlimit lim {};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        if (lim.rlim_cur < lim.rlim_max) {
            lim.rlim_cur = lim.rlim_max;
            setrlimit(RLIMIT_NOFILE, &lim);
            getrlimit(RLIMIT_NOFILE, &lim);
        }
        constexpr rlim_t kSpare = 2 * kReservedDescriptors + kMaxAwaitingHeader;
        if (lim.rlim_cur != RLIM_INFINITY)
            return int(qBound<rlim_t>(1, lim.rlim_cur > kSpare ? lim.rlim_cur - kSpare : 1, rlim_t(qMax(1, configured))));
    }
#endif
    return qMax(1, configured);
}

// Accepts connections and runs their I/O, all on one thread; the work of each complete frame goes
// to the pool.
class Acceptor : public QTcpServer, public PeerHost {
public:
    Acceptor(const ServerConfig &config, const MethodRegistry &registry, const ServerTls &tls, QThreadPool &pool)
        : m_config(config), m_tls(tls), m_pool(pool), m_limiter(m_config),
          m_serving{config, registry, m_limiter},
          m_counts(connectionLimit(config.maxConnections), qMax(1, config.maxConnectionsPerAddress))
    {
        m_lastBusyLog.start();
    }

    const ServerConfig &config() const override { return m_config; }
    const ServerTls &tls() const override { return m_tls; }

    // What needs neither the database nor a wait is answered here: a hand-over to a worker and back
    // costs more than the work.
    void runHello(PeerConnection &c, QByteArray frame) override
    {
        if (std::optional<WorkerAnswer> answer = answerHelloAtOnce(frame, c.peer()))
            return c.deliver(std::move(*answer));
        submit(c.id(), [this, frame = std::move(frame), peer = c.peer()] { return answerHello(m_config, frame, peer); });
    }

    void runRequest(PeerConnection &c, QByteArray frame) override
    {
        if (std::optional<WorkerAnswer> answer = answerRequestAtOnce(m_serving, c.caller(), c.login(), frame, c.peer()))
            return c.deliver(std::move(*answer));
        submit(c.id(), [this, frame = std::move(frame), caller = c.caller(), login = c.login(), peer = c.peer(),
                        address = c.address()]() mutable {
            return answerRequest(m_serving, caller, login, std::move(frame), peer, address);
        });
    }

    void runHelloAndRequest(PeerConnection &c, QByteArray hello, QByteArray request) override
    {
        if (std::optional<WorkerAnswer> answer = answerHelloAndRequestAtOnce(m_serving, hello, request, c.peer()))
            return c.deliver(std::move(*answer));
        submit(c.id(), [this, hello = std::move(hello), request = std::move(request), peer = c.peer(),
                        address = c.address()]() mutable {
            return answerHelloAndRequest(m_serving, hello, std::move(request), peer, address);
        });
    }

    bool takeLargeSlot(PeerConnection &c) override
    {
        if (m_largeInUse < kLargeSlots) {
            ++m_largeInUse;
            return true;
        }
        m_largeQueue.append(c.id());
        return false;
    }

    void giveLargeSlot() override
    {
        // The slot passes straight to the next connection still waiting for one.
        while (!m_largeQueue.isEmpty()) {
            if (PeerConnection *next = m_live.value(m_largeQueue.takeFirst())) {
                QMetaObject::invokeMethod(this, [this, id = next->id()] {
                    if (PeerConnection *c = m_live.value(id))
                        c->resume();
                    else
                        giveLargeSlot();
                }, Qt::QueuedConnection);
                return;
            }
        }
        --m_largeInUse;
    }

    void proxyHeaderRead(PeerConnection &c) override
    {
        --m_awaitingHeader;
        admit(&c);
    }

    void ended(PeerConnection &c) override
    {
        if (c.admitted())
            m_counts.release(c.address());
        else if (c.awaitingProxyHeader())
            --m_awaitingHeader;
        else
            --m_refusing;
        m_live.remove(c.id());
        c.deleteLater();
    }

    // Ends every connection; no new work is handed to the pool after this.
    void shutDown()
    {
        close();
        m_stopping = true;
        const auto live = m_live.values();
        for (PeerConnection *c : live)
            delete c;
        m_live.clear();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // A TLS socket in plain mode copies every byte through a second socket inside it.
        std::unique_ptr<QTcpSocket> socket;
        if (m_tls.enabled())
            socket = std::make_unique<QSslSocket>();
        else
            socket = std::make_unique<QTcpSocket>();
        if (!socket->setSocketDescriptor(descriptor))
            return;
        const bool balancer = proxyproto::isTrusted(socket->peerAddress(), m_config.trustedProxies);
        auto *c = new PeerConnection(++m_nextId, std::move(socket), *this);
        c->setParent(this);
        if (!balancer) {
            admit(c);
            return;
        }
        m_live.insert(c->id(), c);
        if (m_awaitingHeader >= kMaxAwaitingHeader) {
            qWarning("connection %s: too many PROXY headers awaited, closed", qPrintable(c->peer()));
            ++m_refusing;   // as ended() will count it
            c->drop();
            return;
        }
        ++m_awaitingHeader;
        c->awaitProxyHeader();
    }

private:
    // Serves `c` or tells it why not, by the client's address: a balancer's client is judged by
    // the address its header named, never by the balancer's.
    void admit(PeerConnection *c)
    {
        if (!m_tls.enabled() && !c->loopback() && !m_config.allowPlainRemote) {
            qWarning("connection %s: plain connection from another host refused", qPrintable(c->peer()));
            refuse(c, wire::encodeError(QStringLiteral("TlsRequired"),
                                        QStringLiteral("Sunucu yalnızca şifreli (TLS) bağlantı kabul ediyor.")));
        } else if (!m_counts.admit(c->address())) {
            if (m_lastBusyLog.hasExpired(1000)) {
                qWarning("connection %s: connection limit reached (%d open), refused", qPrintable(c->peer()), m_counts.total());
                m_lastBusyLog.restart();
            }
            refuse(c, wire::encodeError(QStringLiteral("ServerBusy"),
                                        QStringLiteral("Şu anda sunucu meşgul; lütfen biraz sonra yeniden deneyin.")));
        } else {
            m_live.insert(c->id(), c);
            c->start();
        }
    }

    void refuse(PeerConnection *c, const QByteArray &error)
    {
        ++m_refusing;
        m_live.insert(c->id(), c);
        if (m_refusing > kMaxRefusing) {
            c->drop();   // too many to answer: closing at once is all that is left
            return;
        }
        c->refuse(error);
    }

    template <typename Work> void submit(quint64 id, Work work)
    {
        if (m_stopping)
            return;
        m_pool.start([this, id, work = std::move(work)]() mutable {
            WorkerAnswer answer;
            try {
                answer = work();
            } catch (const std::exception &e) {
                // Nothing a peer does may escape a worker: it would end the whole server.
                qWarning("connection %llu: %s", id, e.what());
                answer.close = true;
            }
            QMetaObject::invokeMethod(
                this,
                [this, id, answer = std::move(answer)]() mutable {
                    if (PeerConnection *c = m_live.value(id))
                        c->deliver(std::move(answer));
                },
                Qt::QueuedConnection);
        });
    }

    const ServerConfig &m_config;
    const ServerTls &m_tls;
    QThreadPool &m_pool;
    RateLimiter m_limiter;
    ServingContext m_serving;
    ConnectionCounts m_counts;
    QHash<quint64, PeerConnection *> m_live;
    quint64 m_nextId = 0;
    int m_refusing = 0;
    int m_awaitingHeader = 0;
    int m_largeInUse = 0;
    QList<quint64> m_largeQueue;
    bool m_stopping = false;
    QElapsedTimer m_lastBusyLog;
};

} // namespace

struct RpcServer::Impl {
    ServerConfig config;
    MethodRegistry registry;
    ServerTls tls;
    QThreadPool pool;
    QThread ioThread;
    Acceptor *acceptor = nullptr;   // lives on ioThread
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
    if (!d->tls.enabled() && d->config.allowPlainRemote && !d->config.listenAddress.isLoopback())
        qWarning("morvatek-server: serving other hosts without TLS: passwords cross the network in clear");
    d->ioThread.start();
    bool ok = false;
    QString why;
    d->acceptor = new Acceptor(d->config, d->registry, d->tls, d->pool);
    d->acceptor->moveToThread(&d->ioThread);
    QMetaObject::invokeMethod(
        d->acceptor,
        [&] {
            // Bursts of short connections must wait in the kernel's queue, not be dropped into
            // the peer's SYN retries (a second or more each).
            d->acceptor->setListenBacklogSize(1024);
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
        QMetaObject::invokeMethod(d->acceptor, [a = d->acceptor] { a->shutDown(); }, Qt::BlockingQueuedConnection);
        d->pool.waitForDone();   // answers still running post to the acceptor, which is still there
        QMetaObject::invokeMethod(d->acceptor, [a = d->acceptor] { delete a; }, Qt::BlockingQueuedConnection);
        d->acceptor = nullptr;
    }
    d->ioThread.quit();
    d->ioThread.wait();
    d->pool.waitForDone();
}

quint16 RpcServer::port() const
{
    return d->port;
}
