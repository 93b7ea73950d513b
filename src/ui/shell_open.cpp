/*
 * Opens a URL with QDesktopServices unless a non-empty hook has been stored in the function-local
 * static; in that case the hook answers instead.
 */
#include "ui/shell_open.h"

#include <QDesktopServices>

namespace {

std::function<bool(const QUrl &)> &hook()
{
    static std::function<bool(const QUrl &)> h;
    return h;
}

} // namespace

bool openWithSystem(const QUrl &url)
{
    if (hook())
        return hook()(url);
    return QDesktopServices::openUrl(url);
}

void setShellOpenHook(std::function<bool(const QUrl &url)> h)
{
    hook() = std::move(h);
}
