/*
 * Starts a QHttpServer with two GET routes and returns it to the caller, who owns it. /ip.php
 * echoes the caller's address, showing an IPv4-mapped IPv6 address as plain IPv4. /health asks the
 * optional healthy callback on each request.
 */
#include "http_side.h"

#include <QHttpServer>

namespace {

// An IPv4 caller reached over a dual-stack socket shows as ::ffff:a.b.c.d; answer a.b.c.d.
QString plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

QHttpServerResponse plainText(const QString &text)
{
    return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8());
}

} // namespace

std::unique_ptr<QHttpServer> startHttpSide(const QHostAddress &address, quint16 port, quint16 *boundPort,
                                           QString *error, std::function<bool()> healthy)
{
    auto server = std::make_unique<QHttpServer>();
    server->route(QStringLiteral("/ip.php"), QHttpServerRequest::Method::Get,
                  [](const QHttpServerRequest &request) { return plainText(plainAddress(request.remoteAddress())); });
    // A balancer sends no connection to a server that cannot reach its database.
    server->route(QStringLiteral("/health"), QHttpServerRequest::Method::Get, [healthy = std::move(healthy)] {
        // Without a callback the check always answers ok.
        if (healthy && !healthy())
            return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"),
                                       QByteArrayLiteral("database unreachable"),
                                       QHttpServerResponder::StatusCode::ServiceUnavailable);
        return plainText(QStringLiteral("ok"));
    });
    // listen returns the bound port, or 0 on failure. The error and port outputs are optional and
    // written only when given.
    const quint16 bound = server->listen(address, port);
    if (bound == 0) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2").arg(address.toString()).arg(port);
        return nullptr;
    }
    if (boundPort)
        *boundPort = bound;
    return server;
}
