#include "peer_connection.h"
#include "proxy_header.h"
#include "server/frame.h"
#include "server/wire_codec.h"

#include <QSslSocket>
#include <QtEndian>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace {
constexpr qint64 kMaxHelloBytes = 64 * 1024;
constexpr qint64 kFirstReserve = 64 * 1024;        // a frame's buffer grows with what arrives, not with what is announced
constexpr qint64 kSocketReadBuffer = 256 * 1024;   // what a peer may send ahead while its request runs
constexpr qint64 kLargeFrame = 1024 * 1024;        // requests above this wait for a large-request slot
constexpr qint64 kStreamBlock = 64 * 1024;         // a streamed result is read in blocks of this size ...
constexpr qint64 kStreamAhead = 256 * 1024;        // ... while less than this waits in the socket's buffer

// Bytes handed to the socket and not yet sent, TLS records included.
qint64 queuedBytes(const QTcpSocket &socket)
{
    const auto *secure = qobject_cast<const QSslSocket *>(&socket);
    return socket.bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
}
} // namespace

PeerConnection::PeerConnection(quint64 id, std::unique_ptr<QTcpSocket> socket, PeerHost &host)
    : m_id(id), m_socket(std::move(socket)), m_host(host)
{
    m_address = m_socket->peerAddress().toString();
    m_loopback = m_socket->peerAddress().isLoopback();
    m_peer = m_address + QLatin1Char(':') + QString::number(m_socket->peerPort());
    m_secure = qobject_cast<QSslSocket *>(m_socket.get()) != nullptr;
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setReadBufferSize(kSocketReadBuffer);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { end(QString::fromLatin1(m_deadlineWhy)); });
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &PeerConnection::readFrames);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, [this] { end({}); });
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        end(e == QAbstractSocket::RemoteHostClosedError ? QString() : m_socket->errorString());
    });
    // While an answer drains to a slow reader, each bit of progress counts as activity.
    const auto progress = [this] {
        if ((m_stage == Stage::Idle || m_stage == Stage::Streaming) && m_deadline.isActive())
            m_deadline.start();
        pumpStream();
    };
    connect(m_socket.get(), &QTcpSocket::bytesWritten, this, progress);
    if (auto *secure = qobject_cast<QSslSocket *>(m_socket.get()))
        connect(secure, &QSslSocket::encryptedBytesWritten, this, progress);
}

PeerConnection::~PeerConnection()
{
    // A socket torn down with its connection must not report back to a host that is letting go.
    m_socket->disconnect(this);
}

void PeerConnection::awaitProxyHeader()
{
    m_stage = Stage::ProxyHeader;
    m_awaitingHeader = true;
    // A balancer sends its header at once; a peer trickling one must not hold its place long.
    arm(m_host.config().proxyHeaderTimeoutMs, "no PROXY header in time, closed");
    readProxyHeader();
}

// Only the header's bytes are taken: what follows is the client's own (a TLS handshake or the
// hello), read as if the connection had just begun.
void PeerConnection::readProxyHeader()
{
    const proxyproto::Header h = proxyproto::parse(m_socket->peek(proxyproto::kMaxHeaderBytes));
    if (h.status == proxyproto::Header::Status::NeedMore)
        return;
    if (h.status == proxyproto::Header::Status::Invalid) {
        end(QStringLiteral("balancer's PROXY header refused: ") + h.problem);
        return;
    }
    m_socket->skip(h.length);
    if (!h.local) {
        m_loopback = !h.source.isNull() && h.source.isLoopback();
        if (!h.source.isNull()) {
            m_address = h.source.toString();
            m_peer = m_address + QLatin1Char(':') + QString::number(h.sourcePort);
        }
    }
    m_deadline.stop();
    m_stage = Stage::Handshake;
    m_awaitingHeader = false;
    m_host.proxyHeaderRead(*this);
}

void PeerConnection::drop()
{
    end({});
}

void PeerConnection::start()
{
    m_admitted = true;
    begin();
}

void PeerConnection::refuse(const QByteArray &error)
{
    m_refusal = error;
    begin();
}

void PeerConnection::begin()
{
    arm(m_host.config().helloTimeoutMs, "no hello in time, closed");
    const ServerTls &tls = m_host.tls();
    if (!tls.enabled()) {
        beginAfterHandshake();
        return;
    }
    auto *secure = qobject_cast<QSslSocket *>(m_socket.get());
    if (!secure) {
        end(QStringLiteral("TLS on a plain socket"));
        return;
    }
    connect(secure, &QSslSocket::encrypted, this, &PeerConnection::beginAfterHandshake);
    secure->setLocalCertificate(tls.certificate);
    secure->setPrivateKey(tls.privateKey);
    secure->startServerEncryption();
}

void PeerConnection::beginAfterHandshake()
{
    if (m_stage != Stage::Handshake)
        return;
    if (!m_refusal.isEmpty()) {
        transmit(framed(m_refusal));
        closeAfterSending();
        return;
    }
    m_stage = Stage::Hello;
    readFrames();
}

void PeerConnection::arm(int ms, const char *why)
{
    m_deadlineWhy = why;
    m_deadline.start(ms);
}

// An answer given at once comes back while its frame is still being read: the next frame is then
// read by another pass of this loop rather than by recursion, which a peer could drive as deep as
// the requests it sends.
void PeerConnection::readFrames()
{
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    do {
        m_readAgain = false;
        readAvailableFrames();
    } while (m_readAgain && m_stage != Stage::Ended);
    m_reading = false;
}

void PeerConnection::readAvailableFrames()
{
    if (m_stage == Stage::ProxyHeader) {
        readProxyHeader();
        return;
    }
    if (m_stage == Stage::Closing) {
        // What a refused peer sent behind its hello is dropped unread and unrun; left in the
        // kernel it would turn the close into a reset that can wipe out the refusal.
        m_socket->skip(m_socket->bytesAvailable());
        return;
    }
    while ((m_stage == Stage::Hello || m_stage == Stage::Idle || m_stage == Stage::Frame) && !m_waitsForSlot) {
        if (m_needed < 0) {
            const qint64 got = m_socket->bytesAvailable();
            if (got <= 0)
                return;
            if (m_stage == Stage::Idle) {
                m_stage = Stage::Frame;
                arm(m_host.config().frameTimeoutMs, "request not complete in time, closed");
            }
            m_header += m_socket->read(wire::kFrameHeaderBytes - m_header.size());
            if (m_header.size() < wire::kFrameHeaderBytes)
                return;
            const qint64 length = qFromBigEndian<quint32>(m_header.constData());
            const qint64 limit = m_stage == Stage::Hello ? kMaxHelloBytes : m_host.config().maxRequestBytes;
            m_header.clear();
            if (length > limit) {
                qWarning("connection %s: frame of %lld bytes refused", qPrintable(m_peer), length);
                transmit(framed(wire::encodeError(QStringLiteral("ProtocolError"),
                                                  QStringLiteral("Gelen ileti izin verilen boyutu aşıyor (%1 bayt, sınır %2 bayt).")
                                                      .arg(length)
                                                      .arg(limit))));
                closeAfterSending();
                return;
            }
            m_needed = length;
            m_frame.clear();
            m_frame.reserve(qMin(length, kFirstReserve));
            if (length > kLargeFrame && !m_host.takeLargeSlot(*this)) {
                m_waitsForSlot = true;   // the socket's buffer fills and TCP holds the peer back
                return;
            }
            m_holdsSlot = length > kLargeFrame;
        }
        const qint64 want = qMin(m_needed - m_frame.size(), m_socket->bytesAvailable());
        if (want > 0) {
            const qsizetype at = m_frame.size();
            m_frame.resize(at + want);
            const qint64 n = m_socket->read(m_frame.data() + at, want);
            m_frame.resize(at + qMax<qint64>(n, 0));
        }
        if (m_frame.size() == m_needed) {
            frameComplete();
            return;
        }
        if (want <= 0)
            return;
    }
}

void PeerConnection::frameComplete()
{
    m_deadline.stop();
    m_needed = -1;
    QByteArray frame = std::exchange(m_frame, QByteArray());
    const bool hello = m_stage == Stage::Hello;
    m_stage = Stage::Busy;
    QByteArray request;
    if (hello && takeBufferedRequest(request))
        m_host.runHelloAndRequest(*this, std::move(frame), std::move(request));
    else if (hello)
        m_host.runHello(*this, std::move(frame));
    else
        m_host.runRequest(*this, std::move(frame));
}

// A client sends its first request in the same write as its hello: when that request is already
// here whole (and small), it goes to the worker with the hello, saving a hand-over each way.
bool PeerConnection::takeBufferedRequest(QByteArray &frame)
{
    if (m_socket->bytesAvailable() < wire::kFrameHeaderBytes)
        return false;
    const QByteArray header = m_socket->peek(wire::kFrameHeaderBytes);
    const qint64 length = qFromBigEndian<quint32>(header.constData());
    if (length > qMin(m_host.config().maxRequestBytes, kLargeFrame)
        || m_socket->bytesAvailable() < wire::kFrameHeaderBytes + length)
        return false;
    m_socket->skip(wire::kFrameHeaderBytes);
    frame = m_socket->read(length);
    return frame.size() == length;
}

void PeerConnection::resume()
{
    m_waitsForSlot = false;
    m_holdsSlot = true;
    readFrames();
}

void PeerConnection::dropLargeSlot()
{
    if (m_holdsSlot)
        m_host.giveLargeSlot();
    m_holdsSlot = false;
}

void PeerConnection::deliver(WorkerAnswer answer)
{
    if (m_stage != Stage::Busy)
        return;
    if (answer.caller)
        m_caller = std::move(answer.caller);
    if (answer.login)
        m_login = std::move(*answer.login);
    // The hello's answer and the reply's frame leave in one write.
    QByteArray out;
    if (!answer.helloHead.isEmpty())
        out = framed(answer.helloHead);
    if (answer.tailSource) {
        // The frame announces the whole stream; its bytes follow as the peer takes them.
        out += framed(answer.head, answer.tailLength);
        transmit(std::move(out));
        m_stream = std::move(answer.tailSource);
        m_streamLeft = answer.tailLength;
        m_closeAfterStream = answer.close;
        answer = {};
        m_stage = Stage::Streaming;
        arm(m_host.config().ioTimeoutMs, "stream not taken in time, closed");
        pumpStream();
        return;
    }
    if (!answer.head.isEmpty())
        out += framed(answer.head, answer.tail.size());
    transmit(std::move(out));
    if (!answer.tail.isEmpty())
        m_socket->write(answer.tail);
    const bool close = answer.close;
    answer = {};
    answered(close);
}

void PeerConnection::answered(bool close)
{
    dropLargeSlot();
    if (close) {
        closeAfterSending();
        return;
    }
    m_stage = Stage::Idle;
    arm(m_host.config().ioTimeoutMs, "idle too long, closed");
    readFrames();
}

void PeerConnection::pumpStream()
{
    if (m_stage != Stage::Streaming)
        return;
    while (m_streamLeft > 0 && queuedBytes(*m_socket) < kStreamAhead) {
        QByteArray block(qMin(kStreamBlock, m_streamLeft), Qt::Uninitialized);
        const qint64 n = m_stream->read(block.data(), block.size());
        if (n <= 0) {
            // The file shrank or could not be read: what was sent still goes out, then the
            // connection closes inside the frame, so the peer sees a stream shorter than announced.
            qWarning("connection %s: stream source ended %lld bytes early, closed", qPrintable(m_peer), m_streamLeft);
            m_stream.reset();
            dropLargeSlot();
            closeAfterSending();
            return;
        }
        block.resize(n);
        m_socket->write(block);
        m_streamLeft -= n;
    }
    if (m_streamLeft > 0)
        return;
    m_stream.reset();
    answered(m_closeAfterStream);
}

QByteArray PeerConnection::framed(const QByteArray &head, qint64 more)
{
    QByteArray frame(wire::kFrameHeaderBytes + head.size(), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(head.size() + more), frame.data());
    std::memcpy(frame.data() + wire::kFrameHeaderBytes, head.constData(), size_t(head.size()));
    return frame;
}

// Out at once when nothing waits before it: on a plain socket straight to the kernel. Through the
// socket's buffer every answer would switch its write notifier on and off again, and each switch
// costs the event loop a wake-up and another turn.
void PeerConnection::transmit(QByteArray bytes)
{
    if (bytes.isEmpty())
        return;
#ifdef Q_OS_UNIX
    if (!m_secure && m_socket->bytesToWrite() == 0 && m_socket->state() == QAbstractSocket::ConnectedState) {
        const ssize_t n = ::send(int(m_socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == bytes.size())
            return;
        if (n > 0)
            bytes.remove(0, n);   // the rest goes through the socket, which reports any error
    }
#endif
    m_socket->write(bytes);
}

void PeerConnection::closeAfterSending()
{
    m_stage = Stage::Closing;
    // Dropped here rather than through readFrames(), which an answer given at once would only
    // schedule: they must be gone before the close (see readAvailableFrames).
    m_socket->skip(m_socket->bytesAvailable());
    arm(m_host.config().ioTimeoutMs, "answer not taken in time, closed");
    m_socket->disconnectFromHost();
}

void PeerConnection::end(const QString &why)
{
    if (m_stage == Stage::Ended)
        return;
    if (!why.isEmpty() && m_stage != Stage::Closing)
        qWarning("connection %s: %s", qPrintable(m_peer), qPrintable(why));
    m_stage = Stage::Ended;
    m_stream.reset();
    m_deadline.stop();
    dropLargeSlot();
    m_socket->abort();
    m_host.ended(*this);
}
