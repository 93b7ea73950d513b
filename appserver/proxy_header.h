#pragma once
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

// The PROXY protocol header (version 2, binary, and version 1, text) that a TCP load balancer puts
// in front of a client's bytes to name the client. Only balancers the operator lists may send one
// (ServerConfig::trustedProxies): anyone else could name any address.
namespace proxyproto {

// The longest header taken: a version 2 header's addresses and extensions (TLVs) may announce up
// to 64 KiB; a balancer sends a few dozen bytes, and more is refused rather than buffered.
constexpr qsizetype kMaxAddressBlock = 4096;
constexpr qsizetype kMaxHeaderBytes = 16 + kMaxAddressBlock;
constexpr qsizetype kMaxTextHeaderBytes = 107;   // version 1: "PROXY ... \r\n" at most

struct Header {
    enum class Status { NeedMore, Invalid, Complete };
    Status status = Status::NeedMore;
    qsizetype length = 0;     // Complete: the header's bytes, which the connection's own bytes follow
    // The balancer's own connection (a health check, version 2's LOCAL): the connection's own
    // address stands, as does its own standing.
    bool local = false;
    // The client's address; null when the header gives none this server can use (an unknown or
    // unix-socket family): the connection's own address is then kept for counting, but it is not
    // the client's, so the client gets no privilege of that address.
    QHostAddress source;
    quint16 sourcePort = 0;
    QString problem;          // Invalid: why, for the log
};

// Reads a header from the first bytes of a connection. NeedMore while `bytes` is a true beginning
// of one; Invalid as soon as it cannot be (wrong signature, unknown command or family, addresses
// longer than announced, an announced length over the bound).
Header parse(QByteArrayView bytes);

using Subnet = QPair<QHostAddress, int>;

// "ADDR" or "ADDR/prefix"; false when it is neither.
bool parseSubnet(const QString &text, Subnet *subnet);

// An IPv4 peer reached over a dual-stack socket (::ffff:a.b.c.d) is matched as a.b.c.d.
bool isTrusted(const QHostAddress &peer, const QList<Subnet> &trusted);

} // namespace proxyproto
