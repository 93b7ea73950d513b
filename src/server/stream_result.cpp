#include "stream_result.h"

#include <QIODevice>

std::optional<QByteArray> readStreamedResult(QIODevice *stream, qint64 announced, const StreamReadHooks &hooks)
{
    if (!stream || announced <= 0)
        return std::nullopt;
    stream->seek(0);
    QByteArray data;
    if (!stream->isSequential())
        data.reserve(qMin(announced, stream->size()) + kStreamBlockBytes);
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
