#include "frame.h"
#include "remote_error.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QtEndian>

namespace wire {

namespace {

// What a frame's buffer starts with; it then grows with the bytes that really arrive, so a peer that
// announces a huge frame and sends little costs little.
constexpr qint64 kFirstReserve = 64 * 1024;
constexpr int kCancelPollMs = 50;

[[noreturn]] void throwCancelled()
{
    throw RemoteError(QStringLiteral("İşlem iptal edildi."), QStringLiteral("Cancelled"));
}

// Waits for more bytes, in slices when a cancel is to be noticed while the peer is silent.
bool waitForBytes(QAbstractSocket &socket, int timeoutMs, const CancelCheck &cancelled)
{
    if (!cancelled)
        return socket.waitForReadyRead(timeoutMs);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (cancelled())
            throwCancelled();
        if (socket.waitForReadyRead(int(qMin<qint64>(kCancelPollMs, deadline.remainingTime()))))
            return true;
        if (socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return false;
    }
}

// Waits for more bytes of a message. The timeout bounds each silence, not the whole transfer, so a
// large download over a slow line is not cut off while bytes keep arriving.
void waitForMore(QAbstractSocket &socket, bool nothingYet, int timeoutMs, const CancelCheck &cancelled)
{
    if (socket.bytesAvailable() > 0)
        return;   // a progress handler that processed events may have buffered more
    if (socket.state() != QAbstractSocket::ConnectedState)
        throw RemoteError(nothingYet ? QStringLiteral("Bağlantı karşı taraf tarafından kapatıldı.")
                                     : QStringLiteral("Bağlantı ileti ortasında kesildi."));
    if (!waitForBytes(socket, timeoutMs, cancelled) && socket.bytesAvailable() == 0) {
        if (socket.state() != QAbstractSocket::ConnectedState)
            throw RemoteError(QStringLiteral("Bağlantı ileti ortasında kesildi."));
        throw RemoteError(QStringLiteral("Sunucu zamanında yanıt vermedi."));
    }
}

// Appends bytes to `buffer` until it holds `len`, growing it geometrically (never past `len`).
void readUpTo(QAbstractSocket &socket, QByteArray &buffer, qint64 len, int timeoutMs, bool isHeader,
              const std::function<void(qint64)> &onChunk = {}, const CancelCheck &cancelled = {})
{
    while (buffer.size() < len) {
        if (cancelled && cancelled())
            throwCancelled();
        const qint64 want = qMin(len - buffer.size(), socket.bytesAvailable());
        if (want <= 0) {
            waitForMore(socket, isHeader && buffer.isEmpty(), timeoutMs, cancelled);
            continue;
        }
        const qsizetype at = buffer.size();
        if (buffer.capacity() < at + want)
            buffer.reserve(qMin(len, qMax(at + want, 2 * buffer.capacity())));
        buffer.resize(at + want);
        const qint64 n = socket.read(buffer.data() + at, want);
        if (n < 0)
            throw RemoteError(QStringLiteral("Sunucu bağlantısı okunamadı: %1").arg(socket.errorString()));
        buffer.resize(at + n);
        if (n > 0 && onChunk)
            onChunk(buffer.size());
    }
}

QByteArray header(qsizetype length)
{
    QByteArray h(kFrameHeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(length), h.data());
    return h;
}

void flush(QAbstractSocket &socket, int timeoutMs)
{
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            throw RemoteError(QStringLiteral("İleti gönderilemedi: %1").arg(socket.errorString()));
    }
}

[[noreturn]] void notSent(QAbstractSocket &socket)
{
    throw RemoteError(QStringLiteral("İleti gönderilemedi: %1").arg(socket.errorString()));
}

} // namespace

QByteArray readFrame(QAbstractSocket &socket, qint64 maxBytes, int timeoutMs, const ProgressHandler &progress,
                     const CancelCheck &cancelled)
{
    QByteArray head;
    readUpTo(socket, head, kFrameHeaderBytes, timeoutMs, true, {}, cancelled);
    const qint64 len = qFromBigEndian<quint32>(head.constData());
    if (len > maxBytes)
        throw RemoteError(QStringLiteral("Gelen ileti izin verilen boyutu aşıyor (%1 bayt, sınır %2 bayt).")
                              .arg(len)
                              .arg(maxBytes));
    QByteArray payload;
    payload.reserve(qMin(len, kFirstReserve));
    if (progress)
        progress(0, len);
    readUpTo(
        socket, payload, len, timeoutMs, false,
        [&](qint64 got) {
            if (progress)
                progress(got, len);
        },
        cancelled);
    return payload;
}

void writeFrame(QAbstractSocket &socket, const QByteArray &payload, int timeoutMs)
{
    writeFrame(socket, payload, QByteArray(), timeoutMs);
}

void writeFrame(QAbstractSocket &socket, const QByteArray &head, const QByteArray &tail, int timeoutMs)
{
    const bool written = socket.write(header(head.size() + tail.size()) + head) == kFrameHeaderBytes + head.size()
                         && (tail.isEmpty() || socket.write(tail) == tail.size());
    if (!written)
        notSent(socket);
    flush(socket, timeoutMs);
}

void writeFrames(QAbstractSocket &socket, const QByteArray &first, const QByteArray &second, int timeoutMs)
{
    const QByteArray both = header(first.size()) + first + header(second.size()) + second;
    if (socket.write(both) != both.size())
        notSent(socket);
    flush(socket, timeoutMs);
}

} // namespace wire
