/*
 * Finds this machine's public IP address by fetching a configured URL with a small HTTP/1.1 client
 * on a blocking QSslSocket, and checks whether a host resolves to a given address. httpGet sends
 * one GET with "Connection: close" and reads until parseReply finds the body complete, through
 * Content-Length, chunked encoding or the peer closing. It gives up on timeouts, on replies over
 * the size limit and on any status other than 200. DisIpAl repeats the fetch the configured number
 * of times, with a pause that tests can replace. All these functions block the calling thread.
 */
#include "public_ip.h"

#include "app_config.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

PublicIpPause &pauseHook()
{
    static PublicIpPause pause;
    return pause;
}

// The body of a chunked transfer; nullopt while incomplete or when malformed.
std::optional<QByteArray> dechunk(const QByteArray &data)
{
    // Reads chunk after chunk, each with a hex size line whose extensions after ';' are dropped.
    // For "5\r\nhello\r\n0\r\n\r\n" the first size is 5, the body becomes "hello", pos moves to
    // 1+2+5+2 = 10, and the zero size there ends the body without waiting for trailers.
    QByteArray body;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype eol = data.indexOf("\r\n", pos);
        if (eol < 0)
            return std::nullopt;
        bool ok = false;
        const qsizetype size = data.mid(pos, eol - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        // Too few bytes for this chunk yet is reported like a malformed size, and the caller keeps
        // reading unless the peer has closed.
        if (!ok || size < 0 || data.size() < eol + 2 + size)
            return std::nullopt;
        if (size == 0)
            return body;
        body += data.mid(eol + 2, size);
        // The +2 skips the CRLF after the chunk data without checking it.
        pos = eol + 2 + size + 2;
    }
}

struct Reply {
    enum class State { Incomplete, Done, Failed } state = State::Incomplete;
    QByteArray body;
};

// Reads what has arrived so far; `closed` says the peer has finished sending.
Reply parseReply(const QByteArray &data, bool closed)
{
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    // Until the blank line after the headers arrives, the reply is incomplete, or failed if the
    // peer has already closed.
    if (headerEnd < 0)
        return {closed ? Reply::State::Failed : Reply::State::Incomplete, {}};
    const QList<QByteArray> lines = data.first(headerEnd).split('\n');
    const QList<QByteArray> status = lines.first().simplified().split(' ');
    // Only status 200 is accepted, so redirects and errors fail at once.
    if (status.size() < 2 || !status[0].startsWith("HTTP/") || status[1] != "200")
        return {Reply::State::Failed, {}};
    std::optional<qsizetype> length;
    bool chunked = false;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // A line with no colon gives colon -1: its name is empty, its value is the whole line, and
        // it is ignored.
        const QByteArray name = line.first(qMax<qsizetype>(colon, 0)).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "transfer-encoding")
            chunked = value.toLower().contains("chunked");
    }
    const QByteArray rest = data.sliced(headerEnd + 4);
    // Chunked encoding takes precedence over Content-Length. With neither, the body is everything
    // received up to the close.
    if (chunked) {
        std::optional<QByteArray> body = dechunk(rest);
        if (body)
            return {Reply::State::Done, *body};
    } else if (length) {
        if (rest.size() >= *length)
            return {Reply::State::Done, rest.first(*length)};
    } else if (closed) {
        return {Reply::State::Done, rest};
    }
    return {closed ? Reply::State::Failed : Reply::State::Incomplete, {}};
}

// Only a plain IPv4 or IPv6 address (no scope, no port, no name) is taken as what the page says.
bool isIpAddress(const QString &text)
{
    // The character classes come first, so a scoped address such as "fe80::1%eth0" is rejected
    // because '%' is not allowed. QHostAddress then has to parse the text as the expected
    // protocol.
    static const QRegularExpression v4(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
    static const QRegularExpression v6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    QHostAddress address;
    if (text.contains(QLatin1Char(':')))
        return v6.match(text).hasMatch() && address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
    return v4.match(text).hasMatch() && address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

QByteArray requestFor(const QUrl &url)
{
    // An empty path becomes "/", and the Host header carries a port only when the URL gives one
    // explicitly.
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return "GET " + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nAccept: text/plain\r\nConnection: close\r\nUser-Agent: Morvatek\r\n\r\n";
}

} // namespace

std::optional<QByteArray> httpGet(const QUrl &url, const HttpLimits &limits)
{
    const bool tls = url.scheme() == QStringLiteral("https");
    // Any scheme other than http or https fails without any connection attempt.
    if (!tls && url.scheme() != QStringLiteral("http"))
        return std::nullopt;
    QSslSocket socket;
    // The buffer holds one byte more than the limit, so a reply larger than maxBytes can be
    // detected.
    socket.setReadBufferSize(limits.maxBytes + 1);
    const auto port = quint16(url.port(tls ? 443 : 80));
    if (tls)
        socket.connectToHostEncrypted(url.host(), port);
    else
        socket.connectToHost(url.host(), port);
    // For https the connect timeout also covers the TLS handshake.
    if (!(tls ? socket.waitForEncrypted(limits.connectMs) : socket.waitForConnected(limits.connectMs)))
        return std::nullopt;
    socket.write(requestFor(url));

    QElapsedTimer replyTime;
    replyTime.start();
    QByteArray data;
    for (;;) {
        // The reply budget counts from after the request is sent, and each wait lasts no longer
        // than the silence limit or the time left, whichever is shorter.
        const qint64 left = limits.replyMs - replyTime.elapsed();
        if (left <= 0)
            return std::nullopt;
        const bool arrived = socket.waitForReadyRead(int(qMin<qint64>(limits.silenceMs, left)));
        // Reads at most up to one byte over maxBytes, which is just enough to notice an oversize
        // reply.
        data += socket.read(limits.maxBytes + 1 - data.size());
        if (data.size() > limits.maxBytes)
            return std::nullopt;
        const bool closed = socket.state() != QAbstractSocket::ConnectedState;
        if (!arrived && !closed)
            return std::nullopt;   // silent too long, or the whole reply took too long
        const Reply reply = parseReply(data, closed);
        if (reply.state == Reply::State::Done)
            return reply.body;
        if (reply.state == Reply::State::Failed)
            return std::nullopt;
    }
}

QString DisIpAl()
{
    const QUrl url(appConfig().publicIpUrl);
    const int attempts = appConfig().publicIpAttempts;
    // With attempts at 0 or less, no request is made and the result is empty.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (const std::optional<QByteArray> body = httpGet(url)) {
            // The body is trimmed, so a trailing newline after the address is accepted.
            const QString ip = QString::fromUtf8(*body).trimmed();
            if (isIpAddress(ip))
                return ip;
        }
        // There is no pause after the last attempt.
        if (attempt == attempts)
            break;
        if (pauseHook())
            pauseHook()(kPublicIpRetryPauseMs);
        else
            QThread::msleep(kPublicIpRetryPauseMs);
    }
    return {};
}

bool hostHasAddress(const QString &host, const QString &ip, int timeoutMs)
{
    // An invalid ip gives false before any lookup.
    if (!isIpAddress(ip))
        return false;
    const QHostAddress wanted(ip);
    const auto matches = [&](const QList<QHostAddress> &addresses) {
        return std::any_of(addresses.begin(), addresses.end(), [&](const QHostAddress &a) {
            // TolerantConversion lets an IPv4 address match its IPv4-mapped IPv6 form.
            return a.isEqual(wanted, QHostAddress::TolerantConversion);
        });
    };
    // A host that is already an address literal is compared directly, without a lookup.
    const QHostAddress literal(host);
    if (!literal.isNull())
        return matches({literal});
    // The lookup reports to this thread's own loop, so a worker can bound it with a timer.
    QEventLoop loop;
    QList<QHostAddress> found;
    // The timer ends the wait if the lookup is slow; the addresses are then still empty, so the
    // result is false.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    const int id = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo &info) {
        found = info.addresses();
        loop.quit();
    });
    loop.exec();
    // Stops a lookup that is still running when the timeout has ended the loop.
    QHostInfo::abortHostLookup(id);
    return matches(found);
}

void setPublicIpPauseForTest(PublicIpPause pause)
{
    pauseHook() = std::move(pause);
}
