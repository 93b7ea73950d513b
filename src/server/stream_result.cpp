#include "stream_result.h"

#include <QBuffer>

namespace {

// A stream that is already in memory (what the proxy returns) is walked in blocks for the hooks and
// handed over without copying; the result is the same as reading it block by block.
std::optional<QByteArray> readInMemory(const QBuffer &buffer, qint64 announced, const StreamReadHooks &hooks)
{
    const QByteArray &all = buffer.data();
    const qint64 total = all.size();
    for (qint64 read = 0;;) {
        if (hooks.cancelled && hooks.cancelled())
            return std::nullopt;
        const qint64 block = qMin(kStreamBlockBytes, total - read);
        read += block;
        if (block > 0 && hooks.progress)
            hooks.progress(read);
        if (block < kStreamBlockBytes)
            break;
        if (read > announced)
            return std::nullopt;
    }
    if (total != announced)
        return std::nullopt;
    return all;
}

} // namespace

std::optional<QByteArray> readStreamedResult(QIODevice *stream, qint64 announced, const StreamReadHooks &hooks)
{
    if (!stream || announced <= 0)
        return std::nullopt;
    if (auto *buffer = qobject_cast<QBuffer *>(stream))
        return readInMemory(*buffer, announced, hooks);
    stream->seek(0);
    QByteArray data;
    char block[kStreamBlockBytes];
    for (;;) {
        if (hooks.cancelled && hooks.cancelled())
            return std::nullopt;
        const qint64 n = stream->read(block, kStreamBlockBytes);
        if (n > 0)
            data.append(block, n);
        if (n > 0 && hooks.progress)
            hooks.progress(data.size());
        if (n < kStreamBlockBytes)
            break;
        if (data.size() > announced)
            return std::nullopt;   // already longer than announced: no need to read the rest
    }
    if (data.size() != announced)
        return std::nullopt;
    return data;
}
