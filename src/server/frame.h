#pragma once
#include <QByteArray>
#include <functional>

class QAbstractSocket;

namespace wire {

// A frame is a 4-byte big-endian length followed by that many bytes holding one CBOR item.
inline constexpr int kFrameHeaderBytes = 4;

using ProgressHandler = std::function<void(qint64 received, qint64 total)>;
// Asked while a reply is awaited; true ends the read with the error class "Cancelled".
using CancelCheck = std::function<bool()>;

// Blocking frame I/O on a socket owned by the calling thread. Failures (timeout, peer gone, a frame
// announced larger than maxBytes) throw RemoteError with a Turkish message. The buffer grows with the
// bytes that arrive, never with what the peer merely announces.
// With `cancelled`, a silent peer is waited for in short slices so that a cancel takes effect promptly.
QByteArray readFrame(QAbstractSocket &socket, qint64 maxBytes, int timeoutMs, const ProgressHandler &progress = {},
                     const CancelCheck &cancelled = {});
void writeFrame(QAbstractSocket &socket, const QByteArray &payload, int timeoutMs);
// One frame whose payload is `head` then `tail` (large tails are handed to the socket without a copy).
void writeFrame(QAbstractSocket &socket, const QByteArray &head, const QByteArray &tail, int timeoutMs);
// Two frames in one write, so that they leave in the same packet (the hello and its first request).
void writeFrames(QAbstractSocket &socket, const QByteArray &first, const QByteArray &second, int timeoutMs);

} // namespace wire
