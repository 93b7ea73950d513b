/*
 * Opens and uses one connection to the application server. openForCall refuses plain TCP to any
 * host but loopback, connects a plain or TLS socket within connectTimeoutMs, and only encodes the
 * hello. call then sends that hello in the same write as the first request, reads its answer
 * before the reply, and drops the socket on faults that leave the stream unusable. open instead
 * exchanges the hello at once. takeHelloAnswer checks the protocol and turns a login into a
 * session token, clearing the password either way.
 */
#include "connection.h"
#include "remote_error.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>

RemoteConnection::RemoteConnection(ConnectionSettings settings) : m_settings(std::move(settings)) {}

RemoteConnection::~RemoteConnection()
{
    close();
}

bool RemoteConnection::isOpen() const
{
    // The connection counts as open only when a socket exists and is connected; once a fault has
    // dropped the socket, the connection reads as closed.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RemoteConnection::dropSocket()
{
    if (!m_socket)
        return;
    // On the owning thread the socket is aborted, discarding unsent data, and destroyed at once.
    if (m_socket->thread() == QThread::currentThread()) {
        m_socket->abort();
        m_socket.reset();
    } else {
        // A socket made on another thread is torn down there, where its notifiers live.
        m_socket.release()->deleteLater();
    }
}

void RemoteConnection::close()
{
    dropSocket();
}

namespace {

// This caps the hello answer far below maxFrameBytes; both open and call use it.
constexpr qint64 kMaxHelloBytes = 64 * 1024;

bool isLoopbackHost(const QString &host)
{
    const QHostAddress address(host);
    // A literal address is judged by isLoopback. A name counts only if it is "localhost" in any
    // case, so another name that resolves to loopback is still refused.
    return address.isNull() ? host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 : address.isLoopback();
}

} // namespace

bool RemoteConnection::open(QString *error)
{
    if (!openForCall(error))
        return false;
    try {
        // std::exchange empties m_pendingHello, so a later call does not send the hello a second
        // time.
        wire::writeFrame(*m_socket, std::exchange(m_pendingHello, QByteArray()), m_settings.connectTimeoutMs);
        takeHelloAnswer(wire::readFrame(*m_socket, kMaxHelloBytes, m_settings.connectTimeoutMs, {}, m_cancelled));
    } catch (const RemoteError &e) {
        if (error)
            *error = e.message();
        dropSocket();
        return false;
    }
    return true;
}

bool RemoteConnection::openForCall(QString *error)
{
    // Every open starts from a fresh socket and forgets the previous hello and refusal, so a stale
    // refusal never survives a reopen.
    close();
    m_pendingHello.clear();
    m_loginRefusal.clear();
    const auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        dropSocket();
        return false;
    };
    // This check runs before any socket is made.
    if (!m_settings.useTls && !isLoopbackHost(m_settings.HostName))
        return failed(QStringLiteral("Şifresiz bağlantı yalnızca bu bilgisayardaki sunucuya kurulabilir; "
                                     "%1 için güvenli bağlantı (TLS) gerekir.").arg(m_settings.HostName));
    if (m_settings.useTls) {
        auto secure = std::make_unique<QSslSocket>();
        QSslSocket &s = *secure;
        m_socket = std::move(secure);
        s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!m_settings.caCertificates.isEmpty())
            tls.setCaCertificates(m_settings.caCertificates);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        s.setSslConfiguration(tls);
        s.connectToHostEncrypted(m_settings.HostName, m_settings.Port,
                                 m_settings.peerName.isEmpty() ? m_settings.HostName : m_settings.peerName);
        if (!s.waitForEncrypted(m_settings.connectTimeoutMs))
            return failed(QStringLiteral("Güvenli bağlantı kurulamadı: %1").arg(s.errorString()));
    } else {
        // Without TLS a plain socket: a TLS socket in plain mode copies every byte through a
        // second socket inside it.
        m_socket = std::make_unique<QTcpSocket>();
        QTcpSocket &s = *m_socket;
        s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        s.connectToHost(m_settings.HostName, m_settings.Port);
        if (!s.waitForConnected(m_settings.connectTimeoutMs))
            return failed(QStringLiteral("Sunucuya bağlanılamadı: %1").arg(s.errorString()));
    }
    wire::Hello hello;
    hello.path = m_settings.PathContext;
    hello.identity = m_identity;
    // The hello carries the identity as it is now, including a password set by setIdentity.
    m_pendingHello = wire::encodeHello(hello);
    return true;
}

void RemoteConnection::takeHelloAnswer(const QByteArray &frame)
{
    const wire::Hello answer = wire::decodeHello(frame);
    // A mismatched protocol name or version throws ProtocolError, which call treats as a reason to
    // drop the socket.
    if (answer.protocol != QLatin1String(wire::kProtocolName) || answer.version != wire::kProtocolVersion)
        throw RemoteError(QStringLiteral("Sunucu bu programın protokolünü konuşmuyor."), QStringLiteral("ProtocolError"));
    m_loginRefusal = answer.refusal;
    // Only a login, meaning a name without a token, is changed here. With a name, a password and
    // an empty token, an answer with session "abc" stores token "abc" and clears the password; an
    // empty session clears the name as well.
    if (m_identity.token.isEmpty() && !m_identity.userName.isEmpty()) {
        // A password crosses the wire once: kept neither when proven nor when refused.
        m_identity.token = answer.session;
        if (answer.session.isEmpty())
            m_identity.userName.clear();
        m_identity.password.clear();
    }
}

std::unique_ptr<RemoteConnection> RemoteConnection::clone() const
{
    auto copy = std::make_unique<RemoteConnection>(m_settings);
    copy->m_identity = m_identity;
    // The result of open is ignored, so a failed reconnect leaves the copy closed but with the
    // identity already copied.
    if (isOpen())
        copy->open();
    return copy;
}

wire::Values RemoteConnection::call(const wire::MethodSpec &method, const wire::Values &inputs)
{
    if (!isOpen())
        throw RemoteError(QStringLiteral("Sunucu bağlantısı açık değil."));
    if (m_socket->thread() != QThread::currentThread())
        throw RemoteError(QStringLiteral("Bağlantı başka bir iş parçacığında açıldı; önce yeniden açılmalı."));
    // This is true when no hello is pending. It stays false only until the hello answer has been
    // read.
    bool helloAnswered = m_pendingHello.isEmpty();
    try {
        const QByteArray request = wire::encodeRequest(method, inputs);
        if (m_pendingHello.isEmpty()) {
            wire::writeFrame(*m_socket, request, m_settings.callTimeoutMs);
        } else {
            // The hello and the request go out in one write. The hello's answer is read before the
            // reply, within connectTimeoutMs instead of callTimeoutMs.
            wire::writeFrames(*m_socket, std::exchange(m_pendingHello, QByteArray()), request, m_settings.callTimeoutMs);
            // A refused hello comes back as an error in its place and the server closes: the
            // request behind it is never run.
            takeHelloAnswer(wire::readFrame(*m_socket, kMaxHelloBytes, m_settings.connectTimeoutMs, {}, m_cancelled));
            helloAnswered = true;
        }
        // The reply may be up to maxFrameBytes, with progress reported and the cancel check asked
        // while it arrives.
        return wire::decodeReply(
            method, wire::readFrame(*m_socket, m_settings.maxFrameBytes, m_settings.callTimeoutMs, m_progress, m_cancelled));
    } catch (const RemoteError &e) {
        // A protocol or transport fault, a hello the server refused, or a reply abandoned halfway
        // leaves the stream in an unknown state: do not reuse it.
        if (!helloAnswered || e.errorClass() == QLatin1String("RemoteError")
            || e.errorClass() == QLatin1String("ProtocolError") || e.errorClass() == QLatin1String("Cancelled"))
            dropSocket();
        throw;
    }
}
