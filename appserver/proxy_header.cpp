/*
 * Recognizes a PROXY header at the start of a connection's bytes and takes the client's address
 * from it. parse picks the binary or the text reader by the first bytes. Each answers NeedMore
 * while the bytes may still grow into a header, Invalid with a reason, or Complete with the
 * header's length and source.
 */
#include "proxy_header.h"

#include <QtEndian>

namespace proxyproto {
namespace {

// The 12-byte version 2 signature; its size is given because it holds a NUL byte.
constexpr QByteArrayView kSignature("\r\n\r\n\0\r\nQUIT\n", 12);
constexpr QByteArrayView kTextPrefix("PROXY ");
constexpr qsizetype kFixedBytes = 16;   // signature, version and command, family, length

// Compares only the bytes present: "PRO" matches "PROXY ", so a header arriving in pieces gets
// NeedMore, not Invalid.
bool beginsLike(QByteArrayView bytes, QByteArrayView prefix)
{
    const qsizetype n = qMin(bytes.size(), prefix.size());
    return bytes.first(n) == prefix.first(n);
}

Header invalid(const QString &why)
{
    Header h;
    h.status = Header::Status::Invalid;
    h.problem = why;
    return h;
}

Header complete(qsizetype length)
{
    Header h;
    h.status = Header::Status::Complete;
    h.length = length;
    return h;
}

// Counting and logging see one form of an IPv4 client, however it was reached.
QHostAddress plain(const QHostAddress &address)
{
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address;
    const Q_IPV6ADDR a = address.toIPv6Address();
    for (int i = 0; i < 10; ++i) {
        if (a[i] != 0)
            return address;
    }
    return a[10] == 0xff && a[11] == 0xff ? QHostAddress(qFromBigEndian<quint32>(a.c + 12)) : address;
}

Header parseBinary(QByteArrayView bytes)
{
    if (bytes.size() < kFixedBytes)
        return {};
    // Byte 12 holds the version (high nibble) and command (low nibble), byte 13 the family, and
    // bytes 14 and 15 the big-endian length of the rest.
    const auto versionCommand = quint8(bytes[12]);
    const auto family = quint8(bytes[13]);
    const qsizetype announced = qFromBigEndian<quint16>(bytes.data() + 14);
    if (versionCommand >> 4 != 2)
        return invalid(QStringLiteral("version %1").arg(versionCommand >> 4));
    const int command = versionCommand & 0x0F;
    if (command > 1)
        return invalid(QStringLiteral("unknown command %1").arg(command));
    // Checked before waiting for the announced bytes, so an oversized header is refused rather
    // than buffered.
    if (announced > kMaxAddressBlock)
        return invalid(QStringLiteral("%1 bytes of addresses announced").arg(announced));
    qsizetype addressBytes = 0;
    if (command == 1) {
        switch (family) {
        case 0x00: break;                                    // unspecified
        // Smallest address blocks: two IPv4 addresses with two ports take 12 bytes, IPv6 36, unix
        // paths 216.
        case 0x11: case 0x12: addressBytes = 12; break;      // IPv4 over TCP, UDP
        case 0x21: case 0x22: addressBytes = 36; break;      // IPv6
        case 0x31: case 0x32: addressBytes = 216; break;     // unix sockets
        default: return invalid(QStringLiteral("unknown family 0x%1").arg(family, 2, 16, QLatin1Char('0')));
        }
        if (announced < addressBytes)
            return invalid(QStringLiteral("%1 bytes for addresses of %2").arg(announced).arg(addressBytes));
    }
    // An announced 12 for IPv4 makes a 28-byte header.
    if (bytes.size() < kFixedBytes + announced)
        return {};
    // Extensions (TLVs) after the addresses are skipped unread, within the announced length.
    Header h = complete(kFixedBytes + announced);
    if (command == 0) {
        h.local = true;   // whatever addresses it carries are the balancer's own
        return h;
    }
    const char *at = bytes.data() + kFixedBytes;
    // Only TCP over IPv4 or IPv6 yields a source; UDP, unix and unspecified leave it null.
    if (family == 0x11) {
        h.source = QHostAddress(qFromBigEndian<quint32>(at));
        h.sourcePort = qFromBigEndian<quint16>(at + 8);
    } else if (family == 0x21) {
        h.source = plain(QHostAddress(reinterpret_cast<const quint8 *>(at)));
        h.sourcePort = qFromBigEndian<quint16>(at + 32);
    }
    return h;
}

bool parsePort(QByteArrayView text, quint16 *port)
{
    // Five digits reach 99999, so the range is checked after the loop: "65536" is refused.
    if (text.isEmpty() || text.size() > 5)
        return false;
    uint value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint(c - '0');
    }
    *port = quint16(value);
    return value <= 65535;
}

Header parseText(QByteArrayView bytes)
{
    // Only the first 107 bytes are searched for CRLF; without it, that many bytes are refused and
    // fewer wait for more.
    const qsizetype end = bytes.first(qMin(bytes.size(), kMaxTextHeaderBytes)).indexOf(QByteArrayView("\r\n"));
    if (end < 0) {
        return bytes.size() >= kMaxTextHeaderBytes ? invalid(QStringLiteral("text header without its line end"))
                                                   : Header{};
    }
    // A valid line has six parts: PROXY, protocol, source, destination, source port, destination
    // port.
    const QList<QByteArray> parts = bytes.first(end).toByteArray().split(' ');
    Header h = complete(end + 2);
    if (parts.value(1) == "UNKNOWN")
        return h;   // the rest of the line may be anything and says nothing usable
    const bool v4 = parts.value(1) == "TCP4";
    if (!v4 && parts.value(1) != "TCP6")
        return invalid(QStringLiteral("unknown text protocol"));
    QHostAddress source;
    QHostAddress destination;
    quint16 destinationPort = 0;
    const auto protocol = v4 ? QAbstractSocket::IPv4Protocol : QAbstractSocket::IPv6Protocol;
    // An IPv4 address must read back exactly as written; the destination is checked but not kept.
    if (parts.size() != 6 || !source.setAddress(QString::fromLatin1(parts[2])) || source.protocol() != protocol
        || !destination.setAddress(QString::fromLatin1(parts[3])) || destination.protocol() != protocol
        || (v4 && (source.toString().toLatin1() != parts[2] || destination.toString().toLatin1() != parts[3]))
        || !parsePort(parts[4], &h.sourcePort) || !parsePort(parts[5], &destinationPort))
        return invalid(QStringLiteral("malformed text header"));
    h.source = plain(source);
    return h;
}

} // namespace

Header parse(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    if (beginsLike(bytes, kSignature))
        return parseBinary(bytes);
    if (beginsLike(bytes, kTextPrefix))
        return parseText(bytes);
    return invalid(QStringLiteral("no PROXY header"));
}

bool parseSubnet(const QString &text, Subnet *subnet)
{
    const Subnet parsed = QHostAddress::parseSubnet(text.trimmed());   // a bare address is a whole-length prefix
    // A failure shows as a null address or a negative prefix.
    if (parsed.first.isNull() || parsed.second < 0)
        return false;
    *subnet = parsed;
    return true;
}

bool isTrusted(const QHostAddress &peer, const QList<Subnet> &trusted)
{
    // Folding lets an IPv4 subnet match a dual-stack peer; an empty list trusts no one.
    const QHostAddress address = plain(peer);
    for (const Subnet &subnet : trusted) {
        if (address.isInSubnet(subnet))
            return true;
    }
    return false;
}

} // namespace proxyproto
