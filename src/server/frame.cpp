#include "frame.h"
#include "remote_error.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QtEndian>

namespace wire {

namespace {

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

// Reads exactly `len` bytes into `dest`. The timeout bounds each silence, not the whole transfer, so a
// large download over a slow line is not cut off while bytes keep arriving.
void readExactly(QAbstractSocket &socket, char *dest, qint64 len, int timeoutMs,
                 const std::function<void(qint64)> &onChunk = {}, const CancelCheck &cancelled = {})
{
    qint64 done = 0;
    while (done < len) {
        if (cancelled && cancelled())
            throwCancelled();
        const qint64 n = socket.read(dest + done, len - done);
        if (n < 0)
            throw RemoteError(QStringLiteral("Sunucu bağlantısı okunamadı: %1").arg(socket.errorString()));
        done += n;
        if (n > 0 && onChunk)
            onChunk(done);
        if (done == len)
            break;
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            throw RemoteError(done == 0 && len == kFrameHeaderBytes
                                  ? QStringLiteral("Bağlantı karşı taraf tarafından kapatıldı.")
                                  : QStringLiteral("Bağlantı ileti ortasında kesildi."));
        if (socket.bytesAvailable() > 0)
            continue;   // a progress handler that processed events may have buffered more
        if (!waitForBytes(socket, timeoutMs, cancelled)) {
            if (socket.bytesAvailable() > 0)
                continue;
            if (socket.state() != QAbstractSocket::ConnectedState)
                throw RemoteError(QStringLiteral("Bağlantı ileti ortasında kesildi."));
            throw RemoteError(QStringLiteral("Sunucu zamanında yanıt vermedi."));
        }
    }
}

} // namespace

QByteArray readFrame(QAbstractSocket &socket, qint64 maxBytes, int timeoutMs, const ProgressHandler &progress,
                     const CancelCheck &cancelled)
{
    uchar header[kFrameHeaderBytes];
    readExactly(socket, reinterpret_cast<char *>(header), kFrameHeaderBytes, timeoutMs, {}, cancelled);
    const qint64 len = qFromBigEndian<quint32>(header);
    if (len > maxBytes)
        throw RemoteError(QStringLiteral("Gelen ileti izin verilen boyutu aşıyor (%1 bayt, sınır %2 bayt).")
                              .arg(len)
                              .arg(maxBytes));
    QByteArray payload(len, Qt::Uninitialized);
    if (progress)
        progress(0, len);
    readExactly(
        socket, payload.data(), len, timeoutMs,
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
    QByteArray header(kFrameHeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(head.size() + tail.size()), header.data());
    const bool written = socket.write(header + head) == kFrameHeaderBytes + head.size()
                         && (tail.isEmpty() || socket.write(tail) == tail.size());
    if (!written)
        throw RemoteError(QStringLiteral("İleti gönderilemedi: %1").arg(socket.errorString()));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            throw RemoteError(QStringLiteral("İleti gönderilemedi: %1").arg(socket.errorString()));
    }
}

} // namespace wire
