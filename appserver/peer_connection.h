#pragma once
#include "connection_worker.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>
#include <memory>

class QTcpSocket;

struct ServerTls {
    QSslCertificate certificate;
    QSslKey privateKey;
    bool enabled() const { return !certificate.isNull() && !privateKey.isNull(); }
};

class PeerConnection;

// What a connection needs from its server: settings, and a worker for each complete frame.
class PeerHost {
public:
    virtual ~PeerHost() = default;
    virtual const ServerConfig &config() const = 0;
    virtual const ServerTls &tls() const = 0;
    // Runs the hello or a request on a worker; the answer comes back through deliver().
    virtual void runHello(PeerConnection &c, QByteArray frame) = 0;
    virtual void runRequest(PeerConnection &c, QByteArray frame) = 0;
    // A hello and the request already received behind it, on one worker.
    virtual void runHelloAndRequest(PeerConnection &c, QByteArray hello, QByteArray request) = 0;
    // A balancer's PROXY header has been read: the host admits or refuses the connection now that
    // its address is known.
    virtual void proxyHeaderRead(PeerConnection &c) = 0;
    // The connection has ended; the host deletes it later.
    virtual void ended(PeerConnection &c) = 0;
    // A large request costs several times its size while it is read, decoded and answered: only a
    // few run at once. True when `c` may go on now; otherwise the host calls c.resume() later.
    virtual bool takeLargeSlot(PeerConnection &c) = 0;
    virtual void giveLargeSlot() = 0;
};

// One accepted connection on the server's I/O thread. It reads frames as bytes arrive, without
// blocking, and hands each complete frame to a worker; while a peer is silent or slow it costs a
// socket and a buffer, never a thread. Deadlines: the TLS handshake and hello together, each whole
// request from its first byte, and the silence between requests.
class PeerConnection : public QObject {
public:
    PeerConnection(quint64 id, std::unique_ptr<QTcpSocket> socket, PeerHost &host);   // a QSslSocket with TLS
    ~PeerConnection() override;

    void awaitProxyHeader();                 // a trusted balancer's connection: read its header first
    void start();                            // serve: TLS handshake when on, then the hello
    void refuse(const QByteArray &error);    // send this error (after the TLS handshake) and close
    void deliver(WorkerAnswer answer);       // a worker's answer to the frame handed over last
    void resume();                           // a large-request slot is free for this connection
    void drop();                             // close at once, unanswered

    quint64 id() const { return m_id; }
    const QString &address() const { return m_address; }
    const QString &peer() const { return m_peer; }
    const std::optional<Caller> &caller() const { return m_caller; }
    const HelloLogin &login() const { return m_login; }
    bool admitted() const { return m_admitted; }
    bool awaitingProxyHeader() const { return m_awaitingHeader; }
    // The client is on this machine (the balancer's own standing never passes to its clients).
    bool loopback() const { return m_loopback; }

private:
    enum class Stage { ProxyHeader, Handshake, Hello, Idle, Frame, Busy, Streaming, Closing, Ended };

    void begin();
    void readProxyHeader();
    void beginAfterHandshake();
    void readFrames();
    void readAvailableFrames();
    void frameComplete();
    bool takeBufferedRequest(QByteArray &frame);
    // A frame's header and head, announcing `more` bytes that follow them (a tail or a stream).
    static QByteArray framed(const QByteArray &head, qint64 more = 0);
    void transmit(QByteArray bytes);
    void closeAfterSending();
    void pumpStream();
    void answered(bool close);
    void arm(int ms, const char *why);
    void end(const QString &why);
    void dropLargeSlot();

    quint64 m_id;
    std::unique_ptr<QTcpSocket> m_socket;
    PeerHost &m_host;
    QString m_address;
    QString m_peer;
    Stage m_stage = Stage::Handshake;
    bool m_admitted = false;
    bool m_awaitingHeader = false;
    bool m_loopback = false;
    bool m_secure = false;       // a TLS socket: every byte goes through it
    QByteArray m_refusal;        // when refusing: the error sent once the handshake is done
    QByteArray m_header;
    qint64 m_needed = -1;        // payload length of the frame being read; -1 while reading its header
    QByteArray m_frame;
    bool m_reading = false;      // inside readFrames(): an answer given at once asks for another pass
    bool m_readAgain = false;
    bool m_waitsForSlot = false;
    bool m_holdsSlot = false;
    std::optional<Caller> m_caller;
    HelloLogin m_login;
    std::shared_ptr<QIODevice> m_stream;   // a stream result still being sent
    qint64 m_streamLeft = 0;
    bool m_closeAfterStream = false;
    QTimer m_deadline;
    const char *m_deadlineWhy = "";
};
