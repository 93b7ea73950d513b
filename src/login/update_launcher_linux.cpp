#include "login/update_launcher.h"

// This platform has no publisher signature for programs, so a downloaded update is never started.
InstallerLaunch platformStartVerifiedInstaller(const QString &, const QStringList &, const QString &)
{
    return {InstallerLaunch::Outcome::Unverifiable,
            QStringLiteral("Kurulum dosyası imza doğrulaması yapılamadığı için otomatik başlatılmadı.")};
}
