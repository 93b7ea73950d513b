#pragma once
#include <QByteArray>
#include <QStringView>

#include <optional>

// A picture written as hexadecimal text: two digits per byte, no separators, either case. A last
// single digit is one byte of its own ("ABC" gives 171, 12). nullopt when a character is not a
// hexadecimal digit; an empty text gives no bytes.
std::optional<QByteArray> decodeHexPicture(QStringView text);
