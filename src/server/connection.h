#pragma once
#include "catalogue.h"
#include "frame.h"
#include "wire_codec.h"

#include <QList>
#include <QSslCertificate>
#include <memory>

class QTcpSocket;

// Settings of a connection to the application server.
struct ConnectionSettings {
    QString HostName = QStringLiteral("localhost");
    quint16 Port = 9090;
    QString PathContext = QLatin1String(wire::kPathContext);
    // TLS on the same protocol, on unless turned off; plain TCP is refused for any host but this
    // machine's own, so a password never crosses a network in clear. caCertificates, when given,
    // replace the system store (a dealer's own certificate authority); peerName overrides the name checked.
    bool useTls = true;
    QList<QSslCertificate> caCertificates;
    QString peerName;
    int connectTimeoutMs = 3000;    // connect + TLS + hello, per attempt
    int callTimeoutMs = 30000;      // longest silence while waiting for a reply
    qint64 maxFrameBytes = qint64(512) * 1024 * 1024;
};

// One connection to the application server: TCP (optionally TLS) plus the protocol hello. It is
// opened for one operation and closed again; a socket belongs to the thread that opened it.
class RemoteConnection {
public:
    explicit RemoteConnection(ConnectionSettings settings = {});
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection &) = delete;
    RemoteConnection &operator=(const RemoteConnection &) = delete;

    ConnectionSettings &settings() { return m_settings; }
    const ConnectionSettings &settings() const { return m_settings; }

    // Who is calling; sent in the hello of every later open. Empty before login. An identity with
    // a password is a login: its first hello either earns a session token, which replaces the
    // password for every later open (and goes to clones), or drops the name and password.
    void setIdentity(const wire::Identity &identity) { m_identity = identity; }
    const wire::Identity &identity() const { return m_identity; }
    // Why the server did not even check the last hello's password (too many failed logins); empty
    // otherwise. After openForCall(), known once the first call has had its hello answered.
    const QString &loginRefusal() const { return m_loginRefusal; }

    // Connect and exchange the hello. False (with a reason in *error) when either fails.
    bool open(QString *error = nullptr);
    // Connect (and TLS) for a call: the hello is not waited for but leaves in one write with the
    // first request, and its answer is read just before the reply, so the call costs one round
    // trip. A hello the server refuses fails that call with the server's message, and the request
    // is not run. False with a reason in *error when the connection cannot be made.
    bool openForCall(QString *error = nullptr);
    void close();
    bool isOpen() const;

    // A new connection with the same settings; connected only when this one is connected now.
    std::unique_ptr<RemoteConnection> clone() const;

    // One request, one reply. Throws RemoteError for transport faults, server errors and replies
    // that do not fit the method. Returns out-parameters then the result, in slot order.
    wire::Values call(const wire::MethodSpec &method, const wire::Values &inputs);

    // Called as reply bytes arrive (for download progress).
    void setProgressHandler(wire::ProgressHandler handler) { m_progress = std::move(handler); }
    // Asked while a reply is awaited: true abandons the call (error class "Cancelled") and the
    // connection with it, without waiting for the server.
    void setCancelCheck(wire::CancelCheck cancelled) { m_cancelled = std::move(cancelled); }

private:
    void dropSocket();
    void takeHelloAnswer(const QByteArray &frame);

    ConnectionSettings m_settings;
    wire::Identity m_identity;
    QString m_loginRefusal;
    wire::ProgressHandler m_progress;
    wire::CancelCheck m_cancelled;
    std::unique_ptr<QTcpSocket> m_socket;   // a QSslSocket with TLS
    QByteArray m_pendingHello;   // encoded by openForCall(), sent with the first request
};
