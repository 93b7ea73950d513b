// A load balancer's PROXY header: how it is read, and that the client it names is the peer the
// server counts, limits and logs, while nobody but a listed balancer can name one.
#include "proxy_header.h"
#include "server/frame.h"
#include "server/remote_error.h"
#include "server/wire_codec.h"
#include "support/test_server.h"

#include <QSslSocket>
#include <QtEndian>

namespace {

using Status = proxyproto::Header::Status;

const QByteArray kSignature("\r\n\r\n\0\r\nQUIT\n", 12);

// Builds a version 2 header: the signature, the version-and-command byte, the family byte and a
// big-endian 16-bit body length. `announced` lets a header claim a length its body does not have;
// the default of -1 takes the body's own size.
QByteArray binary(quint8 versionCommand, quint8 family, const QByteArray &body, int announced = -1)
{
    QByteArray h = kSignature;
    h.append(char(versionCommand)).append(char(family));
    QByteArray length(2, Qt::Uninitialized);
    qToBigEndian<quint16>(quint16(announced < 0 ? body.size() : announced), length.data());
    return h + length + body;
}

// Two bytes in network order, as the version 2 header carries each port.
QByteArray port(quint16 p)
{
    QByteArray b(2, Qt::Uninitialized);
    qToBigEndian<quint16>(p, b.data());
    return b;
}

QByteArray addressBytes(const QString &text)
{
    const QHostAddress a(text);
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        QByteArray b(4, Qt::Uninitialized);
        qToBigEndian<quint32>(a.toIPv4Address(), b.data());
        return b;
    }
    const Q_IPV6ADDR v6 = a.toIPv6Address();
    return QByteArray(reinterpret_cast<const char *>(v6.c), 16);
}

// A version 2 PROXY (relayed) header for a TCP client.
QByteArray relayed(const QString &client, quint16 clientPort, const QByteArray &tlvs = {})
{
    // The family follows the client's text, and the balancer's own address matches that family.
    // Example: an IPv4 client gives a body of 4+4 addresses and 2+2 ports, 12 bytes, and with the
    // 16 fixed bytes a 28-byte header.
    const bool v4 = QHostAddress(client).protocol() == QAbstractSocket::IPv4Protocol;
    const QString server = v4 ? QStringLiteral("10.0.0.11") : QStringLiteral("2001:db8::11");
    return binary(0x21, v4 ? 0x11 : 0x21,
                  addressBytes(client) + addressBytes(server) + port(clientPort) + port(9090) + tlvs);
}

// A LOCAL header has no body, just the 16 fixed bytes; the parse rows expect length 16 and no
// source for it.
const QByteArray kLocal = binary(0x20, 0x00, {});

// Echo answers the peer its method sees; the account request costs a pre-login token.
MethodRegistry peerRegistry()
{
    MethodRegistry r;
    // Echo returns the address:port the server attributes to the call, so the reply tells the test
    // which peer the server counted.
    r.add([](CallContext &ctx, rpc::EchoString &args) { args.result = ctx.peer(); });
    r.add([](CallContext &, rpc::MailGonserCari &args) { args.result = 1; });
    return r;
}

// A frame is a header of wire::kFrameHeaderBytes whose first four bytes hold the payload size
// big-endian, followed by the payload.
QByteArray framed(const QByteArray &payload)
{
    QByteArray header(wire::kFrameHeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), header.data());
    return header + payload;
}

const wire::MethodSpec &echo()
{
    return *wire::findMethod(QStringLiteral("EchoString"));
}

QByteArray echoRequest()
{
    wire::Values inputs;
    inputs.emplace_back(QStringLiteral("x"));
    return wire::encodeRequest(echo(), inputs);
}

// Sends `prefix`, the hello and an echo in one write, as a balancer passes a client's first
// packet on. Answers the peer the method saw, "!" and the error class of a refusal, or "closed"
// when the server closed without a word.
QString exchange(QAbstractSocket &s, const QByteArray &prefix)
{
    // Header, hello and request go out in a single write, so the server must stop parsing the
    // header at its announced end and keep the bytes behind it for the hello.
    s.write(prefix + framed(wire::encodeHello(wire::Hello{})) + framed(echoRequest()));
    QByteArray first;
    try {
        // A failure to read the first frame (closed socket or the 3000 ms wait running out) counts
        // as "closed". That separates a connection dropped without a word from one refused with an
        // error.
        first = wire::readFrame(s, 1 << 16, 3000);
    } catch (const RemoteError &) {
        return QStringLiteral("closed");
    }
    try {
        // A hello that decodes badly or an error reply both come here as a RemoteError, reported
        // as "!" plus its class, e.g. "!TlsRequired".
        wire::decodeHello(first);
        return std::get<QString>(wire::decodeReply(echo(), wire::readFrame(s, 1 << 16, 3000)).back());
    } catch (const RemoteError &e) {
        return QLatin1Char('!') + e.errorClass();
    }
}

std::unique_ptr<QTcpSocket> connectTo(const TestServer &server)
{
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, server.settings().Port);
    // qFatal ends the whole test run, not only this test, when the local server cannot be reached.
    if (!s->waitForConnected(2000))
        qFatal("test peer did not connect");
    return s;
}

// A hello through the balancer for `client`; the connection stays open.
std::unique_ptr<QTcpSocket> greeted(const TestServer &server, const QString &client, QString *outcome)
{
    auto s = connectTo(server);
    *outcome = exchange(*s, relayed(client, 40000));
    return s;
}

QString accountRequest(QTcpSocket &s)
{
    const wire::MethodSpec &method = *wire::findMethod(QStringLiteral("MailGonserCari"));
    wire::Values inputs;
    // The account request is sent with 16 empty strings as its inputs.
    for (int i = 0; i < 16; ++i)
        inputs.emplace_back(QString());
    try {
        // Any refusal comes back as its error class, so callers compare "ok", "RateLimited" and
        // the like as plain text.
        wire::writeFrame(s, wire::encodeRequest(method, inputs), 2000);
        wire::decodeReply(method, wire::readFrame(s, 1 << 16, 3000));
        return QStringLiteral("ok");
    } catch (const RemoteError &e) {
        return e.errorClass();
    }
}

void trust(ServerConfig &c, const QString &balancer)
{
    proxyproto::Subnet subnet;
    // On a bad subnet QVERIFY marks the test failed and returns before the list is set, leaving
    // the config without trusted proxies.
    QVERIFY(proxyproto::parseSubnet(balancer, &subnet));
    c.trustedProxies = {subnet};
}

} // namespace

class ProxyHeader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("source");   // empty: none
        QTest::addColumn<int>("sourcePort");
        QTest::addColumn<bool>("local");
        // Status values go in as ints because the data columns are ints; parse() converts h.status
        // the same way before comparing.
        const int more = int(Status::NeedMore), bad = int(Status::Invalid), done = int(Status::Complete);
        const QByteArray v4 = relayed(QStringLiteral("203.0.113.7"), 51000);
        const QByteArray tlv("\x04\x00\x04" "abcd", 7);
        const QByteArray hello = framed(wire::encodeHello(wire::Hello{}));

        // The expected length counts only the header: 16 fixed bytes + 12 address bytes = 28, with
        // the hello behind it left alone.
        QTest::newRow("v2 IPv4, the client's bytes behind") << v4 + hello << done << 28 << "203.0.113.7" << 51000 << false;
        // The 7-byte TLV is counted in the length (28 + 7 = 35) and skipped without changing the
        // source.
        QTest::newRow("v2 IPv4 with a TLV skipped") << relayed(QStringLiteral("203.0.113.7"), 1, tlv) + hello << done << 35 << "203.0.113.7" << 1 << false;
        // IPv6 body: 16 + 16 address bytes + 2 + 2 port bytes = 36, plus 16 fixed bytes gives 52.
        QTest::newRow("v2 IPv6") << relayed(QStringLiteral("2001:db8::5"), 443) << done << 52 << "2001:db8::5" << 443 << false;
        // Sent with the IPv6 family and 52 bytes, but the source is reported as the plain IPv4
        // address.
        QTest::newRow("v2 IPv4-mapped IPv6 counts as IPv4") << relayed(QStringLiteral("::ffff:198.51.100.2"), 7) << done << 52 << "198.51.100.2" << 7 << false;
        QTest::newRow("v2 LOCAL (health check)") << kLocal + hello << done << 16 << "" << 0 << true;
        // The LOCAL command's 12 address bytes count toward the length (28) but give no source.
        QTest::newRow("v2 LOCAL ignores its addresses") << binary(0x20, 0x11, v4.mid(16)) << done << 28 << "" << 0 << true;
        QTest::newRow("v2 unspecified family keeps the own address") << binary(0x21, 0x00, tlv) << done << 23 << "" << 0 << false;
        // A 216-byte unix-socket body: 216 + 16 = 232, with no source taken.
        QTest::newRow("v2 unix socket keeps the own address") << binary(0x21, 0x31, QByteArray(216, 'u')) << done << 232 << "" << 0 << false;
        QTest::newRow("v2 UDP keeps the own address") << binary(0x21, 0x12, v4.mid(16)) << done << 28 << "" << 0 << false;
        // Too few bytes to decide is NeedMore, not Invalid, so the server waits for more. That
        // holds up to and including one byte short of the addresses (27 of 28).
        QTest::newRow("empty") << QByteArray() << more << 0 << "" << 0 << false;
        QTest::newRow("half a signature") << kSignature.left(7) << more << 0 << "" << 0 << false;
        QTest::newRow("fixed part cut") << v4.left(15) << more << 0 << "" << 0 << false;
        QTest::newRow("addresses cut") << v4.left(27) << more << 0 << "" << 0 << false;
        // One changed byte inside the signature makes it Invalid at once, not NeedMore.
        QTest::newRow("wrong signature") << QByteArray(v4).replace(10, 1, "X") << bad << 0 << "" << 0 << false;
        QTest::newRow("a hello, not a header") << hello << bad << 0 << "" << 0 << false;
        QTest::newRow("version 1 in binary") << binary(0x11, 0x11, v4.mid(16)) << bad << 0 << "" << 0 << false;
        QTest::newRow("unknown command") << binary(0x22, 0x11, v4.mid(16)) << bad << 0 << "" << 0 << false;
        QTest::newRow("unknown family") << binary(0x21, 0x41, v4.mid(16)) << bad << 0 << "" << 0 << false;
        // Family 0x21 needs 36 address bytes, but the header announces and carries only 12, so the
        // header is Invalid.
        QTest::newRow("addresses longer than announced") << binary(0x21, 0x21, v4.mid(16)) << bad << 0 << "" << 0 << false;
        // Only 16 bytes are sent while 65535 are announced, yet the answer is Invalid, not
        // NeedMore: the length is refused as soon as it is read.
        QTest::newRow("oversize length refused before its bytes") << binary(0x21, 0x11, {}, 65535) << bad << 0 << "" << 0 << false;
        // The body is 12 address bytes + 4084 filler = 4096, the largest accepted, giving 4112
        // with the fixed part.
        QTest::newRow("largest length taken") << binary(0x21, 0x11, v4.mid(16) + QByteArray(4096 - 12, 't')) << done << 4112 << "203.0.113.7" << 51000 << false;

        // The length stops after the CRLF: 41 characters + 2 = 43, and "REST" stays for the next
        // reader.
        QTest::newRow("v1 TCP4") << QByteArray("PROXY TCP4 192.0.2.1 192.0.2.2 56324 9090\r\nREST") << done << 43 << "192.0.2.1" << 56324 << false;
        QTest::newRow("v1 TCP6") << QByteArray("PROXY TCP6 2001:db8::1 2001:db8::2 1 2\r\n") << done << 40 << "2001:db8::1" << 1 << false;
        // UNKNOWN is Complete with the line's 29 bytes used up, but its addresses are ignored.
        QTest::newRow("v1 UNKNOWN keeps the own address") << QByteArray("PROXY UNKNOWN ff::1 ::2 9 9\r\n") << done << 29 << "" << 0 << false;
        QTest::newRow("v1 cut") << QByteArray("PROXY TCP4 192.0.") << more << 0 << "" << 0 << false;
        // 131 bytes with no CRLF is Invalid, not NeedMore; a v1 line is not waited on beyond some
        // length.
        QTest::newRow("v1 without its line end") << QByteArray("PROXY TCP4 ") + QByteArray(120, '1') << bad << 0 << "" << 0 << false;
        QTest::newRow("v1 port out of range") << QByteArray("PROXY TCP4 192.0.2.1 192.0.2.2 65536 9090\r\n") << bad << 0 << "" << 0 << false;
        QTest::newRow("v1 family mismatch") << QByteArray("PROXY TCP4 2001:db8::1 192.0.2.2 1 2\r\n") << bad << 0 << "" << 0 << false;
        // Shortened IPv4 forms such as 127.1 are refused, though some address parsers accept them.
        QTest::newRow("v1 short address form") << QByteArray("PROXY TCP4 127.1 192.0.2.2 1 2\r\n") << bad << 0 << "" << 0 << false;
        QTest::newRow("v1 fields missing") << QByteArray("PROXY TCP4 192.0.2.1\r\n") << bad << 0 << "" << 0 << false;
        QTest::newRow("v1 unknown protocol") << QByteArray("PROXY UDP4 192.0.2.1 192.0.2.2 1 2\r\n") << bad << 0 << "" << 0 << false;
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(int, length);
        QFETCH(QString, source);
        QFETCH(int, sourcePort);
        QFETCH(bool, local);
        const proxyproto::Header h = proxyproto::parse(bytes);
        QCOMPARE(int(h.status), status);
        // Invariant checked on every row: a problem text is set exactly when the status is
        // Invalid.
        QCOMPARE(h.status == Status::Invalid, !h.problem.isEmpty());
        // Length, source, port and the LOCAL flag are only compared for complete headers.
        if (h.status != Status::Complete)
            return;
        QCOMPARE(int(h.length), length);
        // An absent source is a null QHostAddress, compared here as an empty string to match the
        // data's "".
        QCOMPARE(h.source.isNull() ? QString() : h.source.toString(), source);
        QCOMPARE(int(h.sourcePort), sourcePort);
        QCOMPARE(h.local, local);
    }

    void trustedAddresses()
    {
        QList<proxyproto::Subnet> trusted;
        for (const QString &text : {QStringLiteral("10.0.0.0/8"), QStringLiteral(" 192.0.2.4 "), QStringLiteral("2001:db8::/32")}) {
            proxyproto::Subnet s;
            QVERIFY2(proxyproto::parseSubnet(text, &s), qPrintable(text));
            trusted << s;
        }
        proxyproto::Subnet unused;
        // Refused: an empty text, a host name, a prefix past 32 bits for IPv4, and a slash with no
        // prefix.
        for (const QString &text : {QString(), QStringLiteral("balancer"), QStringLiteral("10.0.0.1/33"), QStringLiteral("10.0.0.1/")})
            QVERIFY2(!proxyproto::parseSubnet(text, &unused), qPrintable(text));
        QVERIFY(proxyproto::isTrusted(QHostAddress(QStringLiteral("10.200.1.1")), trusted));
        // A dual-stack socket reports IPv4 peers as ::ffff:a.b.c.d, and these must still match
        // IPv4 subnets.
        QVERIFY(proxyproto::isTrusted(QHostAddress(QStringLiteral("::ffff:10.0.0.1")), trusted));   // dual-stack socket
        QVERIFY(proxyproto::isTrusted(QHostAddress(QStringLiteral("192.0.2.4")), trusted));
        QVERIFY(!proxyproto::isTrusted(QHostAddress(QStringLiteral("192.0.2.5")), trusted));
        QVERIFY(proxyproto::isTrusted(QHostAddress(QStringLiteral("2001:db8:1::9")), trusted));
        QVERIFY(!proxyproto::isTrusted(QHostAddress(QStringLiteral("::1")), trusted));
        // An empty list trusts no address.
        QVERIFY(!proxyproto::isTrusted(QHostAddress(QStringLiteral("10.0.0.1")), {}));
    }

    // What a connection is taken for, by where it comes from and how it starts. This machine's
    // connections come from 127.0.0.1; the server serves plain connections to this machine only.
    void connections_data()
    {
        QTest::addColumn<QString>("balancer");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QString>("outcome");
        const QString self = QStringLiteral("127.0.0.1");
        QTest::newRow("relayed v2: the client is the peer") << self << relayed(QStringLiteral("127.0.0.5"), 40000) << "127.0.0.5:40000";
        QTest::newRow("relayed v1") << self << QByteArray("PROXY TCP4 127.0.0.6 127.0.0.1 40001 9090\r\n") << "127.0.0.6:40001";
        QTest::newRow("the balancer's own (LOCAL)") << self << kLocal << "127.0.0.1:";
        // A relayed remote client, unlike a direct local one, is refused on a plain connection.
        QTest::newRow("a remote client has no local standing") << self << relayed(QStringLiteral("203.0.113.7"), 1) << "!TlsRequired";
        QTest::newRow("an unnamed client has none either") << self << binary(0x21, 0x00, {}) << "!TlsRequired";
        QTest::newRow("balancer without a header: closed") << self << QByteArray() << "closed";
        QTest::newRow("balancer with a bad header: closed") << self << binary(0x21, 0x41, {}) << "closed";
        // 11 + 100 blanks + 2 = 113 bytes, over the length a v1 line may have.
        QTest::newRow("v1 by a balancer over its length: closed") << self << QByteArray("PROXY TCP4 ") + QByteArray(100, ' ') + "\r\n" << "closed";
        QTest::newRow("forged v2 from a stranger: protocol bytes") << QStringLiteral("127.0.0.9") << relayed(QStringLiteral("127.0.0.5"), 1) << "!ProtocolError";
        QTest::newRow("forged v1 from a stranger") << QStringLiteral("127.0.0.9") << QByteArray("PROXY TCP4 127.0.0.6 127.0.0.1 1 2\r\n") << "!ProtocolError";
        // Without a header a stranger is served under its own socket address.
        QTest::newRow("a stranger without a header is served") << QStringLiteral("127.0.0.9") << QByteArray() << "127.0.0.1:";
    }
    void connections()
    {
        QFETCH(QString, balancer);
        QFETCH(QByteArray, prefix);
        QFETCH(QString, outcome);
        TestServer server(peerRegistry(), {}, false, [&](ServerConfig &c) { trust(c, balancer); });
        auto s = connectTo(server);
        const QString got = exchange(*s, prefix);
        // An expected value ending in ':' checks only the address, since the port is the test
        // socket's ephemeral one; got != outcome still requires a port after the colon.
        QVERIFY2(outcome.endsWith(QLatin1Char(':')) ? got.startsWith(outcome) && got != outcome : got == outcome, qPrintable(got));
    }

    // The per-address connection limit and the pre-login rate count each client behind the
    // balancer on its own.
    void limitsCountTheClient()
    {
        TestServer server(peerRegistry(), {}, false, [](ServerConfig &c) {
            trust(c, QStringLiteral("127.0.0.1"));
            c.maxConnectionsPerAddress = 1;
            c.preLoginCallsPerMinute = 1;
        });
        QString outcome;
        // first, second and again are held open, so each still counts against the per-address
        // limit while the next one connects.
        auto first = greeted(server, QStringLiteral("127.0.0.5"), &outcome);
        QVERIFY2(outcome.startsWith(QLatin1String("127.0.0.5:")), qPrintable(outcome));
        auto second = greeted(server, QStringLiteral("127.0.0.6"), &outcome);
        QVERIFY2(outcome.startsWith(QLatin1String("127.0.0.6:")), qPrintable(outcome));
        auto again = greeted(server, QStringLiteral("127.0.0.5"), &outcome);
        QCOMPARE(outcome, QStringLiteral("!ServerBusy"));

        QCOMPARE(accountRequest(*first), QStringLiteral("ok"));
        QCOMPARE(accountRequest(*second), QStringLiteral("ok"));
        // Each client gets one pre-login call per minute on its own. The first client's second
        // request is refused, while the second client's first was not.
        QCOMPARE(accountRequest(*first), QStringLiteral("RateLimited"));
        QSqlDatabase db = openThreadDatabase(server.config());
        QStringList buckets;
        for (QSqlQuery q = runQuery(db, QStringLiteral("SELECT address FROM rate_buckets ORDER BY address")); q.next();)
            buckets << q.value(0).toString();
        QCOMPARE(buckets, (QStringList{QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6")}));
    }

    // A header trickled in a byte at a time meets the header's own short deadline, not the hello's.
    void trickledHeader()
    {
        TestServer server(peerRegistry(), {}, false, [](ServerConfig &c) {
            trust(c, QStringLiteral("127.0.0.1"));
            // A 300 ms header deadline against a 20 s hello deadline, so a close within about 2 s
            // can only come from the header deadline.
            c.proxyHeaderTimeoutMs = 300;
            c.helloTimeoutMs = 20000;
        });
        auto s = connectTo(server);
        const QByteArray header = relayed(QStringLiteral("127.0.0.5"), 1);
        QElapsedTimer t;
        t.start();
        // Each byte is followed by up to 100 ms of waiting for a disconnect, so 28 bytes would
        // take about 2.8 s. The server is expected to close after about 300 ms, which ends the
        // loop early.
        for (int i = 0; i < header.size() && s->state() == QAbstractSocket::ConnectedState; ++i) {
            s->write(header.mid(i, 1));
            s->waitForBytesWritten(100);
            s->waitForDisconnected(100);
        }
        QCOMPARE(s->state(), QAbstractSocket::UnconnectedState);
        // The lower bound of 250 leaves room for timer slack against the 300 ms deadline.
        QVERIFY2(t.elapsed() >= 250 && t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
    }

    // With TLS on, the handshake starts right after the header, in the same stream.
    void tlsAfterTheHeader()
    {
        TestServer server(peerRegistry(), {}, true, [](ServerConfig &c) { trust(c, QStringLiteral("127.0.0.1")); });
        QSslSocket s;
        s.setPeerVerifyMode(QSslSocket::VerifyNone);
        s.connectToHost(QHostAddress::LocalHost, server.settings().Port);
        QVERIFY(s.waitForConnected(2000));
        // The header goes out in plain text before the handshake. The peer seen afterwards is the
        // remote client, which a plain connection would have refused.
        s.write(relayed(QStringLiteral("203.0.113.7"), 51000));
        s.startClientEncryption();
        QVERIFY2(s.waitForEncrypted(5000), qPrintable(s.errorString()));
        QCOMPARE(exchange(s, {}), QStringLiteral("203.0.113.7:51000"));
    }
};

QTEST_GUILESS_MAIN(ProxyHeader)
#include "tst_proxy_header.moc"
