#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

inline constexpr int kPublicIpConnectTimeoutMs = 15000;
inline constexpr int kPublicIpReadTimeoutMs = 1500;
inline constexpr int kPublicIpRetryPauseMs = 1000;

// One blocking HTTP/1.1 GET (http or https), usable on any thread without an event loop. The body
// on status 200; nullopt on any failure: no connection, a timeout (the read timeout counts from
// the last bytes received), another status, a truncated or malformed reply.
std::optional<QByteArray> httpGet(const QUrl &url, int connectTimeoutMs, int readTimeoutMs);

// The workstation's public IP address as appConfig().publicIpUrl reports it, trimmed. A failed
// attempt is retried after 1000 ms, at most appConfig().publicIpAttempts attempts in all; then
// the result is empty text. Blocks: call it on a worker.
QString DisIpAl();

// The pause between attempts; tests replace it so that they do not wait. Empty restores it.
using PublicIpPause = std::function<void(int milliseconds)>;
void setPublicIpPauseForTest(PublicIpPause pause);
