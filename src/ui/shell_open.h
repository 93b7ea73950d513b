#pragma once
#include <QUrl>

#include <functional>

// Opening a file or a web address with the program the system associates with it, without waiting.
// Returns whether the system took it. Tests install a hook in its place (an empty hook restores it).
bool openWithSystem(const QUrl &url);
void setShellOpenHook(std::function<bool(const QUrl &url)> hook);
