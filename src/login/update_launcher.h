#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// Starting a downloaded program update. Downloaded code is started only after the platform has
// verified its code signature and the signer is our configured publisher (appConfig().updatePublisher).
struct InstallerLaunch {
    enum class Outcome {
        Started,        // verified and handed to the system shell
        Rejected,       // unsigned, badly signed or signed by someone else
        Unverifiable,   // this platform cannot check a signature
    };
    Outcome outcome = Outcome::Unverifiable;
    QString reason;   // for the user (Turkish); empty when started
};

// Verifies `file` and, when trusted, asks the system shell to open it with `arguments` in a normally
// shown window, without waiting and without looking at the outcome.
InstallerLaunch startVerifiedInstaller(const QString &file, const QStringList &arguments);

// The platform's own check and start (one file per OS).
InstallerLaunch platformStartVerifiedInstaller(const QString &file, const QStringList &arguments,
                                               const QString &publisher);

// Replaces the launcher process-wide (tests record the start instead); an empty function restores it.
using InstallerLauncher = std::function<InstallerLaunch(const QString &file, const QStringList &arguments)>;
void setInstallerLauncherForTest(InstallerLauncher launcher);
