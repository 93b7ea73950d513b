#include "frame.h"
#include "remote_error.h"

#include <QAbstractSocket>
#include <QtEndian>

namespace wire {

namespace {

// Reads exactly `len` bytes into `dest`. The timeout bounds each silence, not the whole transfer, so a
// large download over a slow line is not cut off while bytes keep arriving.
void readExactly(QAbstractSocket &socket, char *dest, qint64 len, int timeoutMs,
                 const std::function<void(qint64)> &onChunk = {})
{
    qint64 done = 0;
    while (done < len) {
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
        if (!socket.waitForReadyRead(timeoutMs)) {
            if (socket.bytesAvailable() > 0)
                continue;
            if (socket.state() != QAbstractSocket::ConnectedState)
                throw RemoteError(QStringLiteral("Bağlantı ileti ortasında kesildi."));
            throw RemoteError(QStringLiteral("Sunucu zamanında yanıt vermedi."));
        }
    }
}

} // namespace

QByteArray readFrame(QAbstractSocket &socket, qint64 maxBytes, int timeoutMs, const ProgressHandler &progress)
{
    uchar header[kFrameHeaderBytes];
    readExactly(socket, reinterpret_cast<char *>(header), kFrameHeaderBytes, timeoutMs);
    const qint64 len = qFromBigEndian<quint32>(header);
    if (len > maxBytes)
        throw RemoteError(QStringLiteral("Gelen ileti izin verilen boyutu aşıyor (%1 bayt, sınır %2 bayt).")
                              .arg(len)
                              .arg(maxBytes));
    QByteArray payload(len, Qt::Uninitialized);
    if (progress)
        progress(0, len);
    readExactly(socket, payload.data(), len, timeoutMs, [&](qint64 got) {
        if (progress)
            progress(got, len);
    });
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
