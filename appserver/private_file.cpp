/*
 * Creates and replaces files with owner-only read and write permissions; each function reports a
 * failure by returning false and, when given one, filling the error text.
 */
#include "private_file.h"

#include <QFile>
#include <QSaveFile>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool createPrivateFile(const QString &path, QString *error)
{
    QFile file(path);
    // An existing file keeps its content and its permissions.
    if (file.exists())
        return true;
    // NewOnly: of two processes starting at once, one creates the file and the other uses it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) && !file.exists())
        return failed(error, file.errorString());
    return true;
}

bool writePrivateFile(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    // Any failed step leaves the target as it was, since QSaveFile replaces it only at commit.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) || file.write(content) != content.size()
        || !file.commit())
        return failed(error, file.errorString());
    return true;
}
