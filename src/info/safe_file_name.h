#pragma once
#include <QString>

// The name a downloaded document is saved under, from the name the server gave: its last path
// part only (no folders, no drive, never "." or ".."), characters that file systems refuse and
// control characters replaced by "_", no trailing dots or blanks, reserved device names (CON,
// NUL, COM1 …) prefixed with "_", at most 180 characters with the extension kept, never empty.
QString safeDocumentFileName(const QString &serverName);

// A file that would run as a program or script when opened: such a download is saved, not opened.
bool isProgramFile(const QString &path);
