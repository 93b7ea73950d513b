/*
 * Sends each installer start to the process-wide test launcher when one is set, otherwise to the
 * platform's check with the configured publisher.
 */
#include "login/update_launcher.h"

#include "app/app_config.h"

namespace {

InstallerLauncher &testLauncher()
{
    static InstallerLauncher launcher;
    return launcher;
}

} // namespace

InstallerLaunch startVerifiedInstaller(const QString &file, const QStringList &arguments)
{
    // An empty std::function tests false, so clearing the launcher restores the platform path.
    if (testLauncher())
        return testLauncher()(file, arguments);
    return platformStartVerifiedInstaller(file, arguments, appConfig().updatePublisher);
}

void setInstallerLauncherForTest(InstallerLauncher launcher)
{
    testLauncher() = std::move(launcher);
}
