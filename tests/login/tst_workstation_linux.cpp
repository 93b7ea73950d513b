// The Linux readers: which disk counts as the first physical one, and the live sources.

#include "login/workstation.h"
#include "login/workstation_linux.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One fake block device; an empty serial field means that file or udev entry is not written at
// all.
struct Disk {
    QString name;
    bool isVirtual = false;
    bool removable = false;
    QString deviceSerial; // block/<name>/device/serial
    QString blockSerial;  // block/<name>/serial
    QString udevSerial;   // ID_SERIAL_SHORT in udev's database
};

// Appends a newline the way sysfs files end; the "serial kept raw" row expects the leading and
// trailing spaces back, without this newline. Fails when the file cannot be opened or nothing is
// written.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8() + '\n') > 0;
}

// Lays a disk out as the kernel does: the device under devices/, a link to it under block/.
bool addDisk(const QString &root, const Disk &disk, int minor)
{
    const QString device = root + (disk.isVirtual ? QStringLiteral("/sys/devices/virtual/block/")
                                                  : QStringLiteral("/sys/devices/pci0000:00/block/"))
        + disk.name;
    // Major 8 with the disk's index as minor; the udev file is named b8:minor, which ties it to
    // the disk through its dev file.
    const QString majorMinor = QStringLiteral("8:%1").arg(minor);
    // removable and dev are always written, and block/name is a symbolic link to the device
    // folder, as the readers expect.
    bool ok = QDir().mkpath(device + QStringLiteral("/device"))
        && writeFile(device + QStringLiteral("/removable"), disk.removable ? QStringLiteral("1") : QStringLiteral("0"))
        && writeFile(device + QStringLiteral("/dev"), majorMinor)
        && QFile::link(device, root + QStringLiteral("/sys/block/") + disk.name);
    if (!disk.deviceSerial.isEmpty())
        ok = ok && writeFile(device + QStringLiteral("/device/serial"), disk.deviceSerial);
    if (!disk.blockSerial.isEmpty())
        ok = ok && writeFile(device + QStringLiteral("/serial"), disk.blockSerial);
    if (!disk.udevSerial.isEmpty())
        ok = ok && writeFile(root + QStringLiteral("/udev/data/b") + majorMinor,
                             QStringLiteral("S:disk/by-id/x\nE:ID_SERIAL=Model_") + disk.udevSerial
                                 + QStringLiteral("\nE:ID_SERIAL_SHORT=") + disk.udevSerial);
    return ok;
}

Disk disk(const QString &name)
{
    Disk d;
    d.name = name;
    return d;
}

// Takes the Disk by value and returns a changed copy, so calls can be nested inside the data rows.
Disk withDeviceSerial(Disk d, const QString &serial)
{
    d.deviceSerial = serial;
    return d;
}

} // namespace

using Disks = QList<Disk>;
// Registers the list type so QTest can carry it in a data column.
Q_DECLARE_METATYPE(Disks)

class WorkstationLinuxTest : public QObject {
    Q_OBJECT

private slots:
    void firstDiskSerial_data()
    {
        QTest::addColumn<Disks>("disks");
        QTest::addColumn<QString>("expected");

        Disk loop = disk(QStringLiteral("loop0"));
        loop.isVirtual = true;
        loop.blockSerial = QStringLiteral("LOOP");
        Disk cdrom = withDeviceSerial(disk(QStringLiteral("sr0")), QStringLiteral("CD"));
        cdrom.removable = true;
        Disk virtio = disk(QStringLiteral("vda"));
        virtio.blockSerial = QStringLiteral("virtio-7");
        Disk udevOnly = disk(QStringLiteral("sda"));
        udevOnly.udevSerial = QStringLiteral("S3Z9NB0K");

        QTest::newRow("serial kept raw") << Disks{withDeviceSerial(disk(QStringLiteral("sda")), QStringLiteral(" wd 12 "))}
                                         << QStringLiteral(" wd 12 ");
        // nvme0n1 sorts before sda by name, so its serial wins.
        QTest::newRow("name order") << Disks{withDeviceSerial(disk(QStringLiteral("sda")), QStringLiteral("SATA")),
                                             withDeviceSerial(disk(QStringLiteral("nvme0n1")), QStringLiteral("NVME"))}
                                    << QStringLiteral("NVME");
        // loop0 lies under virtual and sr0 is removable, so both are skipped; vda is the first
        // disk left, and its block serial is returned.
        QTest::newRow("virtual and removable skipped") << Disks{loop, cdrom, virtio} << QStringLiteral("virtio-7");
        // Without a sysfs serial, the value comes from ID_SERIAL_SHORT in the udev file.
        QTest::newRow("udev when sysfs has none") << Disks{udevOnly} << QStringLiteral("S3Z9NB0K");
        // sda has no serial anywhere, and the result stays empty even though sdb has one.
        QTest::newRow("only the first disk is asked")
            << Disks{disk(QStringLiteral("sda")), withDeviceSerial(disk(QStringLiteral("sdb")), QStringLiteral("B"))}
            << QString();
        QTest::newRow("no physical disk") << Disks{loop} << QString();
    }

    void firstDiskSerial()
    {
        QFETCH(Disks, disks);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/sys/block")));
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/udev/data")));
        // Disk i gets minor i, so each disk's udev file name is unique.
        for (int i = 0; i < disks.size(); ++i)
            QVERIFY(addDisk(root.path(), disks.at(i), i));

        // The reader takes the sys and udev roots as arguments, so it runs on the temporary tree
        // instead of the machine's own.
        QTEST(firstPhysicalDiskSerial(root.path() + QStringLiteral("/sys"), root.path() + QStringLiteral("/udev")),
              "expected");
    }

    // The live sources on this machine: plausible values in the agreed forms, no crash.
    // (The settings folder is left out: it would create a folder in the real home.)
    void liveSources()
    {
        QVERIFY(!BilgisayarIdAl().isEmpty());
        const QString mac = MacAdresiAl();
        // The MAC may be empty; otherwise it is six upper-case hex pairs joined by '-'.
        QVERIFY2(mac.isEmpty() || QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$")).match(mac).hasMatch(),
                 qPrintable(mac));
        // Machine and user names must fit in 15 characters.
        QVERIFY(BilgisayarAdiAl().size() <= 15);
        QVERIFY(!KullaniciAdiAl().isEmpty());
        QVERIFY(KullaniciAdiAl().size() <= 15);
        const QString ip = IcIpAl();
        // The address must be in dotted IPv4 form; an empty string fails.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$")).match(ip).hasMatch(), qPrintable(ip));
        QVERIFY(!BelgelerKlasoruAl().endsWith(QLatin1Char('/')));
    }
};

// No widgets are used, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(WorkstationLinuxTest)
#include "tst_workstation_linux.moc"
