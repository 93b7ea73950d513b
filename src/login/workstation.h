#pragma once

// Workstation identity: the values the client reports about the machine it runs on.
// The functions keep no state and may be called from any thread.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// Computer identity: the first physical disk's serial (trimmed, no spaces, upper case),
// else the MAC address, else empty. The server knows a workstation under this key.
QString BilgisayarIdAl();
// Serial number of the first physical disk, letters a-z in upper case; empty when the disk
// has none. Throws WorkstationError when the system cannot be asked.
QString DiskSeriNoAl();
// Hardware address of the first adapter that reports a non-zero one, as "00-1A-2B-3C-4D-5E";
// "00-00-00-00-00-00" when every answering adapter reports zeros; empty when the first is silent.
QString MacAdresiAl();
// Short computer name, at most 15 characters; empty when it cannot be read.
QString BilgisayarAdiAl();
// Name of the user running the program, truncated to 15 characters; empty when it cannot be read.
QString KullaniciAdiAl();
// Local IPv4 address in dotted form; "127.0.0.1" when it cannot be determined.
QString IcIpAl();
// The per-user settings folder "morvatek" inside the application-data folder, created (one level)
// when missing. No trailing separator.
QString AyarKlasoruAl();
// The user's documents folder without a trailing separator; empty when unknown.
QString BelgelerKlasoruAl();

// Raised by a platform source that cannot read its value.
class WorkstationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raw values read from the operating system. Implementations only read; every rule
// (trimming, upper case, adapter order, limits, fallbacks) is applied by the functions above.
// Any method may throw; the functions above turn a failure into their documented fallback.
class WorkstationSources {
public:
    virtual ~WorkstationSources() = default;

    // Serial of the first physical disk as the system reports it; empty when there is none.
    virtual QString diskSerial() const = 0;
    // Hardware addresses of the network adapters in system order; nullopt for an adapter
    // that did not answer.
    virtual QList<std::optional<QByteArray>> adapters() const = 0;
    virtual QString computerName() const = 0;
    virtual QString userName() const = 0;
    // First IPv4 address the machine's own host name resolves to; empty when unknown.
    virtual QString hostAddress() const = 0;
    // The user's (roaming) application-data folder; empty when unknown.
    virtual QString appDataFolder() const = 0;
    // The user's documents folder; empty when unknown.
    virtual QString documentsFolder() const = 0;
};

// The implementation for the platform the program was built for (one file per OS).
const WorkstationSources &platformWorkstationSources();

// Replaces the sources process-wide; nullptr restores the platform's. The caller keeps ownership
// and must keep the object alive until it is replaced.
void setWorkstationSourcesForTest(const WorkstationSources *sources);
