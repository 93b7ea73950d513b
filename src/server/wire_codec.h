#pragma once
#include "catalogue.h"

#include <QByteArray>
#include <QString>

// Encoding of the protocol's messages (see docs/protocol.md). Each function works on one frame's
// payload. Decoders validate every slot against the catalogue and throw RemoteError with a clear
// message on anything that does not fit; nothing half-decoded is returned.
namespace wire {

inline constexpr const char *kProtocolName = "morvatek-rpc";
inline constexpr int kProtocolVersion = 1;
inline constexpr const char *kPathContext = "datasnap/";

// Who is calling. The login's hello carries the typed user name and password once; the server then
// grants a session token, which every later hello carries instead of the password.
struct Identity {
    QString computerId;
    QString userName;
    QString password;
    QString token;
    bool isEmpty() const
    {
        return computerId.isEmpty() && userName.isEmpty() && password.isEmpty() && token.isEmpty();
    }
};

struct Hello {
    QString protocol = QLatin1String(kProtocolName);
    int version = kProtocolVersion;
    QString path = QLatin1String(kPathContext);
    Identity identity;      // client -> server only; empty before login
    QString server;         // server -> client only
    QString session;        // server -> client only: the token granted for a proven password
    QString refusal;        // server -> client only: why the password was not even checked
};

QByteArray encodeHello(const Hello &hello);
Hello decodeHello(const QByteArray &payload);   // also raises an error reply sent instead of a hello

// Client side: inputs are the method's input slots in declaration order.
QByteArray encodeRequest(const MethodSpec &method, const Values &inputs);
// Returns the out-parameters and then the result, in slot order; raises the server's error.
Values decodeReply(const MethodSpec &method, QByteArray payload);

// Server side: `values` holds every parameter slot (inputs filled, outputs empty) and a trailing
// result slot when the method has a result.
struct Request {
    const MethodSpec *method = nullptr;
    Values values;
};
// Object and array slots cost one unit of `itemBudget` per CBOR item (and may nest at most
// kMaxNesting deep), counted before anything is built from them: decoding a request then costs
// memory in proportion to the budget, not to what a peer packs into a frame.
inline constexpr qint64 kRequestItemBudget = 100000;
inline constexpr int kMaxNesting = 32;
Request decodeRequest(const QByteArray &payload, qint64 itemBudget = kRequestItemBudget);
// A reply is `head` followed by `tail`: a stream result travels as `tail` without being copied.
struct EncodedReply {
    QByteArray head;
    QByteArray tail;
    QByteArray joined() const { return head + tail; }
};
EncodedReply encodeReply(const MethodSpec &method, const Values &values);
// The same for a stream result that is not in `values` (its slot holds no bytes): the head announces
// `streamLength` bytes, which the caller sends after it.
EncodedReply encodeStreamedReply(const MethodSpec &method, const Values &values, qint64 streamLength);
QByteArray encodeError(const QString &errorClass, const QString &message);

} // namespace wire
