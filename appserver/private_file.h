#pragma once
#include <QByteArray>
#include <QString>

// Files holding the server's data or secrets: readable and writable by the server's user only.

// Creates `path` empty when it does not exist yet, so that SQLite (which gives its journal files
// the database file's permissions) never creates it with the default ones. False with a reason.
bool createPrivateFile(const QString &path, QString *error);

// Writes `content` to `path`, replacing what was there, with owner-only permissions.
bool writePrivateFile(const QString &path, const QByteArray &content, QString *error);
