#include "methods_update.h"

#include <QFile>

namespace {

// Slot 0: out size, slot 1: the stream. No update configured: an empty stream of announced length 0.
void dosyaIndir(CallContext &ctx, wire::Values &args)
{
    QByteArray content;
    if (!ctx.config.updateFile.isEmpty()) {
        QFile file(ctx.config.updateFile);
        if (!file.open(QIODevice::ReadOnly))
            throw RemoteError(QStringLiteral("Güncelleme dosyası okunamadı: %1").arg(file.errorString()),
                              QStringLiteral("FileError"));
        content = file.readAll();
        if (content.size() != file.size())
            throw RemoteError(QStringLiteral("Güncelleme dosyası eksik okundu."), QStringLiteral("FileError"));
    }
    args.at(0) = qint64(content.size());
    args.at(1) = std::move(content);
}

} // namespace

void registerUpdateMethods(MethodRegistry &registry)
{
    registry.add("DosyaIndir", dosyaIndir);
}
