/*
 * Reads the raw workstation values on Linux from sysfs, udev's runtime database, Qt's network and
 * path classes and the password database. The disk serial comes from the first physical block
 * device in name order, with sysfs serial files tried before udev's record. Adapters are kept only
 * when a real device backs them. platformWorkstationSources hands out one shared LinuxSources
 * instance, and its methods keep no state of their own.
 */
#include "login/workstation_linux.h"

#include "login/workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

// Gives the first line without its newline, or empty when the file cannot be opened, so a missing
// sysfs attribute reads as empty.
QString readFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray line = file.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// canonicalFilePath follows the /sys/block symlink to the real device path, which is where the
// virtual marker shows up; a removable attribute that cannot be read counts as not removable.
bool isPhysicalDisk(const QString &blockDir)
{
    // Loop, zram, device-mapper and md devices live under devices/virtual; CD drives and
    // USB sticks are removable. Neither is the machine's first disk.
    return !QFileInfo(blockDir).canonicalFilePath().contains(QStringLiteral("/devices/virtual/"))
        && readFirstLine(blockDir + QStringLiteral("/removable")) != QStringLiteral("1");
}

// udev names its database file after the device number, so a dev attribute of "8:0" leads to
// data/b8:0; the value after E:ID_SERIAL_SHORT= is returned. A missing dev attribute, a missing
// file or a missing key each give empty.
QString udevSerial(const QString &blockDir, const QString &udevRoot)
{
    const QString majorMinor = readFirstLine(blockDir + QStringLiteral("/dev"));
    if (majorMinor.isEmpty())
        return QString();
    QFile data(udevRoot + QStringLiteral("/data/b") + majorMinor);
    if (!data.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray key = "E:ID_SERIAL_SHORT=";
    while (!data.atEnd()) {
        const QByteArray line = data.readLine().trimmed();
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(key.size()));
    }
    return QString();
}

// Interfaces without a device behind them (bridges, tunnels, ifb) get random addresses
// at boot and would make the identity change between runs.
bool isPhysicalAdapter(const QNetworkInterface &adapter)
{
    return !adapter.flags().testFlag(QNetworkInterface::IsLoopBack)
        && !adapter.hardwareAddress().isEmpty()
        && QFileInfo::exists(QStringLiteral("/sys/class/net/") + adapter.name() + QStringLiteral("/device"));
}

QByteArray addressBytes(const QString &hardwareAddress)
{
    // Qt reports the address as colon-separated hex, and fromHex skips the colons, so
    // "00:1A:2B:3C:4D:5E" becomes six bytes.
    return QByteArray::fromHex(hardwareAddress.toLatin1());
}

class LinuxSources final : public WorkstationSources {
public:
    QString diskSerial() const override
    {
        // Reads the live system trees; the same reader can be pointed at other roots.
        return firstPhysicalDiskSerial(QStringLiteral("/sys"), QStringLiteral("/run/udev"));
    }

    QList<std::optional<QByteArray>> adapters() const override
    {
        // Every listed adapter can report its address, so none counts as silent here.
        QList<std::optional<QByteArray>> result;
        for (const QNetworkInterface &adapter : QNetworkInterface::allInterfaces()) {
            if (isPhysicalAdapter(adapter))
                result.append(addressBytes(adapter.hardwareAddress()));
        }
        return result;
    }

    QString computerName() const override
    {
        // Only the part before the first dot is kept, so "host.lan" becomes "host".
        return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
    }

    QString userName() const override
    {
        // The effective user id is used, so a program running under another identity reports that
        // identity's name.
        const passwd *entry = getpwuid(geteuid());
        if (!entry)
            throw WorkstationError("no password entry for the effective user");
        return QString::fromLocal8Bit(entry->pw_name);
    }

    QString hostAddress() const override
    {
        // The lookup blocks the calling thread. The first IPv4 address in resolver order is taken
        // and IPv6 results are skipped; a failed lookup returns no addresses and so gives an empty
        // string.
        const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
        for (const QHostAddress &address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                return address.toString();
        }
        return QString();
    }

    QString appDataFolder() const override
    {
        // GenericDataLocation is the user's shared data folder, to which AyarKlasoruAl adds its
        // own subfolder.
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }

    QString documentsFolder() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
};

} // namespace

QString firstPhysicalDiskSerial(const QString &sysRoot, const QString &udevRoot)
{
    const QDir blocks(sysRoot + QStringLiteral("/block"));
    // Entries are sorted by name, so sda comes before sdb, and nvme0n1 comes before sda.
    const QStringList names = blocks.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString blockDir = blocks.filePath(name);
        if (!isPhysicalDisk(blockDir))
            continue;
        // device/serial is tried before serial; a blank value falls through to the next source and
        // finally to udev.
        for (const QString &file : {QStringLiteral("/device/serial"), QStringLiteral("/serial")}) {
            const QString serial = readFirstLine(blockDir + file);
            if (!serial.trimmed().isEmpty())
                return serial;
        }
        return udevSerial(blockDir, udevRoot);
    }
    return QString();
}

const WorkstationSources &platformWorkstationSources()
{
    // A function-local static is built once, on first use, with thread-safe initialisation, and
    // lives until the process exits.
    static const LinuxSources linuxSources;
    return linuxSources;
}
