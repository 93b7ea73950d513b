#pragma once
#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>

class QHttpServer;

// The reference server's small HTTP side, for the demo and the tests: GET /ip.php answers the
// caller's address as plain text (the client's public-IP lookup), GET /health answers "ok", or
// status 503 when `healthy` is given and says no (a load balancer's check).
// It reads no PROXY header: the balancer's checks reach it directly and it is not passed on to
// clients, so /ip.php answers whoever connects to it.
// Returns the running server, or nullptr with the reason in *error. *boundPort receives the port
// (useful when `port` is 0).
std::unique_ptr<QHttpServer> startHttpSide(const QHostAddress &address, quint16 port, quint16 *boundPort,
                                           QString *error, std::function<bool()> healthy = {});
