#pragma once
#include "method_registry.h"
#include "peer_limits.h"

#include <QByteArray>
#include <QIODevice>
#include <memory>
#include <optional>

// The work a connection's frames cause, run on a pool thread with that thread's own database
// connection. Reading and writing the socket stays on the I/O thread (peer_connection.h), so a slow
// or silent peer holds no worker.

// What a worker hands back to its connection: one frame to send, and what happens then.
struct WorkerAnswer {
    QByteArray helloHead;             // the hello's answer, sent first, when a request came with it
    QByteArray head;
    QByteArray tail;                  // a stream result, sent after head without a copy
    std::shared_ptr<QIODevice> tailSource;   // or a stream result read from here as the peer takes it
    qint64 tailLength = 0;                   // ... this many bytes
    bool close = false;               // send, then close the connection
    std::optional<Caller> caller;     // the proven user, set by an accepted hello
    std::optional<HelloLogin> login;  // how the hello stands with the login, set by an accepted hello
};

// What every worker of one server shares.
struct ServingContext {
    const ServerConfig &config;
    const MethodRegistry &registry;
    RateLimiter &preLoginCalls;
};

// The hello: the protocol check, the caller its identity proves, and the server's answer.
WorkerAnswer answerHello(const ServerConfig &config, const QByteArray &frame, const QString &peer);

// One request of a connection whose hello proved `caller` (none before login).
// The frame is let go once decoded: a large request should not stay in memory twice.
WorkerAnswer answerRequest(const ServingContext &serving, const std::optional<Caller> &caller, const HelloLogin &login,
                           QByteArray frame, const QString &peer, const QString &address);

// A hello and the request that arrived right behind it, on one worker: the request runs only when
// the hello is accepted, as the caller the hello proves.
WorkerAnswer answerHelloAndRequest(const ServingContext &serving, const QByteArray &hello, QByteArray request,
                                   const QString &peer, const QString &address);

// The same answers given at once on the I/O thread, when they need neither the database nor anything
// that may wait: a hello that names nobody (or one refused for its protocol), and a small request
// for a method the registry marks immediate. Empty when the frame must go to a worker.
constexpr qsizetype kAtOnceRequestBytes = 4096;
std::optional<WorkerAnswer> answerHelloAtOnce(const QByteArray &frame, const QString &peer);
std::optional<WorkerAnswer> answerRequestAtOnce(const ServingContext &serving, const std::optional<Caller> &caller,
                                                const HelloLogin &login, const QByteArray &frame, const QString &peer);
std::optional<WorkerAnswer> answerHelloAndRequestAtOnce(const ServingContext &serving, const QByteArray &hello,
                                                        const QByteArray &request, const QString &peer);

// Methods a caller may use before login whose every call costs the server (or a user) something:
// limited per address.
bool isRateLimited(const wire::MethodSpec &method);

void logPeerProblem(const QString &peer, const QString &what);
