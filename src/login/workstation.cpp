#include "login/workstation.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<const WorkstationSources *> testSources{nullptr};

const WorkstationSources &sources()
{
    const WorkstationSources *replaced = testSources.load();
    return replaced ? *replaced : platformWorkstationSources();
}

// Runs a read that may throw and gives the fallback instead; the identity functions never
// report a failure of their own.
template <typename Read>
QString readOr(Read read, const QString &fallback = QString())
{
    try {
        return read();
    } catch (const std::exception &) {
        return fallback;
    }
}

// Only a-z are raised: the identity must not depend on the locale's idea of upper case.
QString asciiUpper(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = c.toUpper();
    }
    return text;
}

QString formatHardwareAddress(const QByteArray &address)
{
    const QByteArray six = address.leftJustified(6, '\0', true);
    return QString::fromLatin1(six.toHex('-').toUpper());
}

const int nameLimit = 15;
const QString zeroAddress = QStringLiteral("00-00-00-00-00-00");

QString withoutTrailingSeparator(const QString &path)
{
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

} // namespace

void setWorkstationSourcesForTest(const WorkstationSources *replacement)
{
    testSources.store(replacement);
}

QString DiskSeriNoAl()
{
    return asciiUpper(sources().diskSerial());
}

QString MacAdresiAl()
{
    QString result;
    for (const std::optional<QByteArray> &answer : sources().adapters()) {
        // A silent adapter leaves the result as it was: empty stops at once, zeros go on.
        if (answer)
            result = formatHardwareAddress(*answer);
        if (result != zeroAddress)
            break;
    }
    return result;
}

QString BilgisayarIdAl()
{
    QString id = readOr([] { return DiskSeriNoAl().trimmed().remove(QLatin1Char(' ')); });
    if (id.trimmed().isEmpty())
        id = readOr([] { return MacAdresiAl().trimmed(); });
    return id;
}

QString BilgisayarAdiAl()
{
    return readOr([] { return sources().computerName().left(nameLimit); });
}

QString KullaniciAdiAl()
{
    // A longer name is cut rather than dropped: the server shows it only as information.
    return readOr([] { return sources().userName().left(nameLimit); });
}

QString IcIpAl()
{
    const QString loopback = QStringLiteral("127.0.0.1");
    const QString address = readOr([] { return sources().hostAddress(); }, loopback);
    return address.isEmpty() ? loopback : address;
}

QString AyarKlasoruAl()
{
    const QString appData = withoutTrailingSeparator(readOr([] { return sources().appDataFolder(); }));
    // Without an application-data folder the path falls back to the root, as the old client did.
    const QString path = (appData == QDir::rootPath() ? QString() : appData) + QStringLiteral("/morvatek");
    if (!QFileInfo::exists(path))
        QDir().mkdir(path);
    return path;
}

QString BelgelerKlasoruAl()
{
    return withoutTrailingSeparator(readOr([] { return sources().documentsFolder(); }));
}
