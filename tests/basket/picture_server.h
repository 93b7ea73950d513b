#pragma once
#include "method_registry.h"

#include <QBuffer>
#include <QImage>
#include <QMutex>
#include <QWaitCondition>

// What ResimVer5 answers in a test: the picture bytes, the size it announces with them and
// whether it holds the reply back until the test releases it.
struct PictureScript {
    QMutex mutex;
    QWaitCondition released;
    QByteArray bytes;
    qint64 announced = -1;   // -1: the size of bytes
    bool stall = false;
    int calls = 0;

    void release()
    {
        const QMutexLocker lock(&mutex);
        stall = false;
        released.wakeAll();
    }
    int callCount()
    {
        const QMutexLocker lock(&mutex);
        return calls;
    }
};

inline QByteArray redJpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

inline void addPictureMethod(MethodRegistry &registry, PictureScript &script)
{
    registry.add([&script](CallContext &, rpc::ResimVer5 &args) {
        QMutexLocker lock(&script.mutex);
        ++script.calls;
        while (script.stall)
            script.released.wait(&script.mutex);
        args.boy = script.announced < 0 ? qint64(script.bytes.size()) : script.announced;
        args.result = script.bytes;
    });
}
