#include "connection_worker.h"
#include "database.h"
#include "sessions.h"
#include "server/wire_codec.h"

namespace {

WorkerAnswer closing(const QByteArray &payload)
{
    WorkerAnswer a;
    a.head = payload;
    a.close = true;
    return a;
}

// The request's arguments, kept for a second run of the call (the texts are shared, not copied). No
// method takes a table in: a table slot is a result, and starts empty again.
wire::Values copyOfArguments(const wire::Values &values)
{
    wire::Values copy;
    copy.reserve(values.size());
    for (const wire::Value &value : values)
        copy.push_back(std::visit(
            [](const auto &v) -> wire::Value {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::unique_ptr<MemTable>>)
                    return std::unique_ptr<MemTable>();
                else
                    return v;
            },
            value));
    return copy;
}

} // namespace

void logPeerProblem(const QString &peer, const QString &what)
{
    qWarning("connection %s: %s", qPrintable(peer), qPrintable(what));
}

bool isRateLimited(const wire::MethodSpec &method)
{
    const QLatin1String name(method.name);
    return name == QLatin1String("BuyukGetir") || name.startsWith(QLatin1String("MailGonserCari"));
}

WorkerAnswer answerHello(const ServerConfig &config, const QByteArray &frame, const QString &peer)
{
    wire::Identity identity;
    try {
        const wire::Hello hello = wire::decodeHello(frame);
        if (hello.protocol != QLatin1String(wire::kProtocolName) || hello.version != wire::kProtocolVersion
            || hello.path != QLatin1String(wire::kPathContext)) {
            logPeerProblem(peer, QStringLiteral("hello refused (%1 %2 %3)").arg(hello.protocol).arg(hello.version).arg(hello.path));
            return closing(wire::encodeError(QStringLiteral("ProtocolError"), QStringLiteral("Desteklenmeyen protokol.")));
        }
        identity = hello.identity;
    } catch (const RemoteError &e) {
        logPeerProblem(peer, QStringLiteral("bad hello: ") + e.message());
        return closing(wire::encodeError(e.errorClass(), e.message()));
    }

    WorkerAnswer answer;
    wire::Hello reply;
    reply.server = QStringLiteral("morvatek-server");
    try {
        withThreadDatabase(config, [&](QSqlDatabase &db) {
            AdmittedHello admitted = admitHello(db, config, identity);
            reply.session = admitted.login.newToken;
            reply.refusal = admitted.login.refusal;
            answer.caller = std::move(admitted.caller);
            answer.login = std::move(admitted.login);
        });
    } catch (const RemoteError &e) {
        logPeerProblem(peer, QStringLiteral("login check: ") + e.message());
        return closing(wire::encodeError(kDatabaseUnavailable, kDatabaseUnavailableText));
    }
    answer.head = wire::encodeHello(reply);
    return answer;
}

WorkerAnswer answerHelloAndRequest(const ServingContext &serving, const QByteArray &hello, QByteArray request,
                                   const QString &peer, const QString &address)
{
    WorkerAnswer greeted = answerHello(serving.config, hello, peer);
    if (greeted.close)
        return greeted;
    WorkerAnswer answer = answerRequest(serving, greeted.caller, greeted.login.value_or(HelloLogin{}), std::move(request),
                                        peer, address);
    answer.helloHead = std::move(greeted.head);
    answer.caller = std::move(greeted.caller);
    answer.login = std::move(greeted.login);
    return answer;
}

WorkerAnswer answerRequest(const ServingContext &serving, const std::optional<Caller> &caller,
                           const HelloLogin &login, QByteArray frame, const QString &peer, const QString &address)
{
    wire::Request req;
    try {
        req = wire::decodeRequest(frame, serving.config.requestItemBudget);
    } catch (const RemoteError &e) {
        // A request we cannot read leaves the stream in doubt; an unknown method can be answered.
        logPeerProblem(peer, e.message());
        WorkerAnswer a = closing(wire::encodeError(e.errorClass(), e.message()));
        a.close = e.errorClass() != QLatin1String("UnknownMethod");
        return a;
    }
    frame = QByteArray();
    WorkerAnswer answer;
    if (isRateLimited(*req.method) && !serving.preLoginCalls.allow(address)) {
        logPeerProblem(peer, QStringLiteral("%1 refused: too many calls").arg(req.method->commandText()));
        answer.head = wire::encodeError(QStringLiteral("RateLimited"),
                                        QStringLiteral("Bu adresten çok sık istek geldi; lütfen bir dakika sonra yeniden deneyin."));
        return answer;
    }
    try {
        // A call cut by a lost database connection before it committed anything runs again from its
        // own arguments, not from what the first run left in them.
        const wire::Values arguments = copyOfArguments(req.values);
        bool firstRun = true;
        withThreadDatabase(serving.config, [&](QSqlDatabase &db) {
            if (!std::exchange(firstRun, false))
                req.values = copyOfArguments(arguments);
            CallContext ctx(db, serving.config, peer);
            ctx.setCaller(caller);
            ctx.setLogin(login);
            serving.registry.dispatch(ctx, *req.method, req.values);
            std::optional<StreamedResult> streamed = ctx.takeStreamedResult();
            wire::EncodedReply reply = streamed ? wire::encodeStreamedReply(*req.method, req.values, streamed->length)
                                                : wire::encodeReply(*req.method, req.values);
            answer.head = std::move(reply.head);
            answer.tail = std::move(reply.tail);
            if (streamed) {
                answer.tailSource = std::move(streamed->source);
                answer.tailLength = streamed->length;
            }
        });
    } catch (const RemoteError &e) {
        answer.head = wire::encodeError(e.errorClass(), e.message());
    } catch (const std::exception &e) {
        logPeerProblem(peer, QStringLiteral("%1 failed: %2").arg(req.method->commandText(), QString::fromLocal8Bit(e.what())));
        answer.head = wire::encodeError(QStringLiteral("ServerError"), QStringLiteral("Sunucuda beklenmeyen bir hata oluştu."));
    }
    return answer;
}
