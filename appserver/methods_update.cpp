/*
 * Registers DosyaIndir, which loads the configured update file whole into memory and returns it
 * with its size; a file that cannot be opened or is read short raises a FileError.
 */
#include "methods_update.h"

#include <QFile>

namespace {

// No update configured: an empty stream of announced length 0.
void dosyaIndir(CallContext &ctx, rpc::DosyaIndir &args)
{
    QByteArray content;
    if (!ctx.config.updateFile.isEmpty()) {
        QFile file(ctx.config.updateFile);
        if (!file.open(QIODevice::ReadOnly))
            throw RemoteError(QStringLiteral("Güncelleme dosyası okunamadı: %1").arg(file.errorString()),
                              QStringLiteral("FileError"));
        content = file.readAll();
        // The size is set from what was read, so only this check catches a truncated read.
        if (content.size() != file.size())
            throw RemoteError(QStringLiteral("Güncelleme dosyası eksik okundu."), QStringLiteral("FileError"));
    }
    args.size = content.size();
    args.result = std::move(content);
}

} // namespace

void registerUpdateMethods(MethodRegistry &registry)
{
    registry.add(dosyaIndir);
}
