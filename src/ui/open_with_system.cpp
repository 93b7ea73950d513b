/*
 * Opens a local path through QDesktopServices, unless a test has put a non-empty opener in the
 * function-local static, which then answers instead.
 */
#include "ui/open_with_system.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

SystemOpener &testOpener()
{
    static SystemOpener opener;
    return opener;
}

} // namespace

bool openWithSystem(const QString &path)
{
    if (testOpener())
        return testOpener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setSystemOpenerForTest(SystemOpener opener)
{
    testOpener() = std::move(opener);
}
