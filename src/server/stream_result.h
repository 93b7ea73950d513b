#pragma once
#include <QByteArray>
#include <functional>
#include <optional>

class QIODevice;

// Reading a returned stream against the length the server announced with it.
struct StreamReadHooks {
    std::function<void(qint64 bytesRead)> progress;   // after each block
    std::function<bool()> cancelled;                   // checked before each block
};

inline constexpr qint64 kStreamBlockBytes = 1024;

// Reads from position 0 in 1024-byte blocks until a short block. The data is accepted only when its
// length equals `announced`; otherwise (and for an announced length of 0, or when cancelled) there
// is no data.
std::optional<QByteArray> readStreamedResult(QIODevice *stream, qint64 announced, const StreamReadHooks &hooks = {});
