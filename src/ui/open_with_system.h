#pragma once
#include <QString>

#include <functional>

// Opens a file the program saved with the program the system associates with its type (a PDF
// viewer for a report). False when the system could not start one. Tests replace the opener.
bool openWithSystem(const QString &path);

using SystemOpener = std::function<bool(const QString &path)>;
void setSystemOpenerForTest(SystemOpener opener);
