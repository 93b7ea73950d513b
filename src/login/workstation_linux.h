#pragma once

// Linux readers behind the workstation sources, exposed so that tests can point them at a
// prepared tree instead of the live /sys and /run/udev.

#include <QString>

// Serial of the first physical disk in name order under sysRoot/block (virtual and removable
// devices skipped): device/serial, then serial, then udev's ID_SERIAL_SHORT under udevRoot/data.
// Only that disk is consulted; empty when it has no serial or there is no disk.
QString firstPhysicalDiskSerial(const QString &sysRoot, const QString &udevRoot);
