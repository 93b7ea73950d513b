#include "connection_worker.h"
#include "database.h"
#include "sessions.h"
#include "server/frame.h"
#include "server/wire_codec.h"

#include <QSslSocket>

namespace {

constexpr qint64 kMaxHelloBytes = 64 * 1024;

QString peerOf(const QSslSocket &s)
{
    return s.peerAddress().toString() + QLatin1Char(':') + QString::number(s.peerPort());
}

void logProblem(const QSslSocket &s, const QString &what)
{
    qWarning("connection %s: %s", qPrintable(peerOf(s)), qPrintable(what));
}

// Waits for the next frame to start. False when the peer has gone or stayed silent.
bool awaitFrame(QSslSocket &s, int timeoutMs)
{
    if (s.bytesAvailable() > 0)
        return true;
    if (s.waitForReadyRead(timeoutMs))
        return true;
    if (s.state() == QAbstractSocket::ConnectedState)
        logProblem(s, QStringLiteral("idle too long, closed"));
    return false;
}

wire::EncodedReply handle(wire::Request &req, const MethodRegistry &registry, CallContext &ctx)
{
    registry.dispatch(ctx, *req.method, req.values);
    return wire::encodeReply(*req.method, req.values);
}

void serve(QSslSocket &s, const ServerConfig &config, const MethodRegistry &registry, const ServerTls &tls)
{
    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (tls.enabled()) {
        s.setLocalCertificate(tls.certificate);
        s.setPrivateKey(tls.privateKey);
        s.startServerEncryption();
        if (!s.waitForEncrypted(config.ioTimeoutMs)) {
            logProblem(s, QStringLiteral("TLS handshake failed: ") + s.errorString());
            return;
        }
    }
    wire::Hello hello;
    try {
        if (!awaitFrame(s, config.ioTimeoutMs))
            return;
        hello = wire::decodeHello(wire::readFrame(s, kMaxHelloBytes, config.ioTimeoutMs));
        if (hello.protocol != QLatin1String(wire::kProtocolName) || hello.version != wire::kProtocolVersion
            || hello.path != QLatin1String(wire::kPathContext)) {
            logProblem(s, QStringLiteral("hello refused (%1 %2 %3)").arg(hello.protocol).arg(hello.version).arg(hello.path));
            wire::writeFrame(s, wire::encodeError(QStringLiteral("ProtocolError"),
                                                  QStringLiteral("Desteklenmeyen protokol.")), config.ioTimeoutMs);
            return;
        }
    } catch (const RemoteError &e) {
        logProblem(s, QStringLiteral("bad hello: ") + e.message());
        return;
    }

    // The hello's identity becomes the connection's proven caller before the answer, which carries
    // a new session token or the reason the password was not checked.
    QSqlDatabase db;
    std::optional<CallContext> context;
    wire::Hello answer;
    answer.server = QStringLiteral("morvatek-server");
    try {
        db = openThreadDatabase(config);
        context.emplace(db, config, peerOf(s));
        AdmittedHello admitted = admitHello(db, config, hello.identity);
        answer.session = admitted.login.newToken;
        answer.refusal = admitted.login.refusal;
        context->setCaller(std::move(admitted.caller));
        context->setLogin(std::move(admitted.login));
    } catch (const RemoteError &e) {
        logProblem(s, QStringLiteral("login check: ") + e.message());
        wire::writeFrame(s, wire::encodeError(QStringLiteral("DatabaseError"),
                                              QStringLiteral("Sunucu veritabanına ulaşamıyor.")), config.ioTimeoutMs);
        return;
    }
    wire::writeFrame(s, wire::encodeHello(answer), config.ioTimeoutMs);
    CallContext &ctx = *context;
    while (awaitFrame(s, config.ioTimeoutMs)) {
        wire::EncodedReply reply;
        try {
            const QByteArray frame = wire::readFrame(s, config.maxRequestBytes, config.ioTimeoutMs);
            wire::Request req;
            try {
                req = wire::decodeRequest(frame);
            } catch (const RemoteError &e) {
                // A request we cannot read leaves nothing to answer; an unknown method can be answered.
                logProblem(s, e.message());
                wire::writeFrame(s, wire::encodeError(e.errorClass(), e.message()), config.ioTimeoutMs);
                if (e.errorClass() == QLatin1String("UnknownMethod"))
                    continue;
                return;
            }
            try {
                reply = handle(req, registry, ctx);
            } catch (const RemoteError &e) {
                reply = {wire::encodeError(e.errorClass(), e.message()), {}};
            } catch (const std::exception &e) {
                logProblem(s, QStringLiteral("%1 failed: %2").arg(req.method->commandText(), QString::fromLocal8Bit(e.what())));
                reply = {wire::encodeError(QStringLiteral("ServerError"), QStringLiteral("Sunucuda beklenmeyen bir hata oluştu.")), {}};
            }
            wire::writeFrame(s, reply.head, reply.tail, config.ioTimeoutMs);
        } catch (const RemoteError &e) {
            logProblem(s, e.message());
            return;
        }
    }
}

} // namespace

void serveConnection(qintptr socketDescriptor, const ServerConfig &config, const MethodRegistry &registry,
                     const ServerTls &tls)
{
    QSslSocket s;
    if (!s.setSocketDescriptor(socketDescriptor))
        return;
    // Nothing a peer does may escape this worker: it would end the whole server.
    try {
        serve(s, config, registry, tls);
    } catch (const RemoteError &e) {
        logProblem(s, e.message());
    } catch (const std::exception &e) {
        logProblem(s, QString::fromLocal8Bit(e.what()));
    }
}
