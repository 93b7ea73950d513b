#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

inline constexpr int kPublicIpConnectTimeoutMs = 15000;
inline constexpr int kPublicIpReadTimeoutMs = 1500;
inline constexpr int kPublicIpReplyTimeoutMs = 5000;
inline constexpr qsizetype kPublicIpMaxReplyBytes = 8 * 1024;
inline constexpr int kPublicIpRetryPauseMs = 1000;
inline constexpr int kServerHostLookupTimeoutMs = 5000;

// What one GET may cost: the connection, the longest silence while reading, the whole reply from
// the request on (a peer trickling bytes cannot stretch it), and the size of the reply, head and
// body together.
struct HttpLimits {
    int connectMs = kPublicIpConnectTimeoutMs;
    int silenceMs = kPublicIpReadTimeoutMs;
    int replyMs = kPublicIpReplyTimeoutMs;
    qsizetype maxBytes = kPublicIpMaxReplyBytes;
};

// One blocking HTTP/1.1 GET (http or https), usable on any thread without an event loop. The body
// on status 200; nullopt on any failure: no connection, a limit exceeded, another status, a
// truncated or malformed reply.
std::optional<QByteArray> httpGet(const QUrl &url, const HttpLimits &limits = {});

// The workstation's public IP address as appConfig().publicIpUrl reports it, trimmed. A reply that
// is not an IP address counts as a failed attempt. A failed attempt is retried after 1000 ms, at
// most appConfig().publicIpAttempts attempts in all; then the result is empty text. Blocks: call
// it on a worker.
QString DisIpAl();

// Whether `ip` is one of the addresses `host` stands for (a host name is resolved; a lookup that
// fails or takes longer than `timeoutMs` counts as no). Blocks: call it on a worker.
bool hostHasAddress(const QString &host, const QString &ip, int timeoutMs = kServerHostLookupTimeoutMs);

// The pause between attempts; tests replace it so that they do not wait. Empty restores it.
using PublicIpPause = std::function<void(int milliseconds)>;
void setPublicIpPauseForTest(PublicIpPause pause);
