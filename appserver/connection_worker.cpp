/*
 * Turns a connection's hello and request frames into WorkerAnswer values. readHello checks the
 * protocol and answerHello admits the login against the database. answerRequest decodes the
 * request, applies the rate limit and dispatches the call on the thread's database. The AtOnce
 * variants try to answer without a database and return nullopt to leave the frame to the database
 * path. A hello sent with a request is answered first, its head placed in front through
 * behindGreeting, and failing calls become encoded error replies.
 */
#include "connection_worker.h"
#include "database.h"
#include "sessions.h"
#include "server/wire_codec.h"

#include <variant>

namespace {

WorkerAnswer closing(const QByteArray &payload)
{
    WorkerAnswer a;
    a.head = payload;
    // Used for refused hellos and unreadable requests; answerRequest may clear close again for an
    // unknown method.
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
                // A unique_ptr cannot be copied, so table slots are replaced by empty ones, and
                // any other alternative goes through the variant's own copy.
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
    // BuyukGetir matches exactly; every method whose name begins with MailGonserCari matches too.
    return name == QLatin1String("BuyukGetir") || name.startsWith(QLatin1String("MailGonserCari"));
}

namespace {

// The hello's protocol check: the identity it names, or the answer that refuses it and closes.
std::variant<wire::Identity, WorkerAnswer> readHello(const QByteArray &frame, const QString &peer)
{
    try {
        wire::Hello hello = wire::decodeHello(frame);
        // Protocol name, version and path must all match; a mismatch is logged with the values
        // received and the connection closes.
        if (hello.protocol != QLatin1String(wire::kProtocolName) || hello.version != wire::kProtocolVersion
            || hello.path != QLatin1String(wire::kPathContext)) {
            logPeerProblem(peer, QStringLiteral("hello refused (%1 %2 %3)").arg(hello.protocol).arg(hello.version).arg(hello.path));
            return closing(wire::encodeError(QStringLiteral("ProtocolError"), QStringLiteral("Desteklenmeyen protokol.")));
        }
        return std::move(hello.identity);
    } catch (const RemoteError &e) {
        logPeerProblem(peer, QStringLiteral("bad hello: ") + e.message());
        // A hello that fails to decode is answered with the decoder's own error class and text
        // before closing.
        return closing(wire::encodeError(e.errorClass(), e.message()));
    }
}

QByteArray encodedGreeting(const HelloLogin &login)
{
    wire::Hello reply;
    reply.server = QStringLiteral("morvatek-server");
    reply.session = login.newToken;
    reply.refusal = login.refusal;
    return wire::encodeHello(reply);
}

WorkerAnswer greeting(AdmittedHello admitted)
{
    // Most hellos get the same answer: it is encoded once.
    static const QByteArray plain = encodedGreeting({});
    WorkerAnswer answer;
    const bool same = admitted.login.newToken.isEmpty() && admitted.login.refusal.isEmpty();
    answer.head = same ? plain : encodedGreeting(admitted.login);
    answer.caller = std::move(admitted.caller);
    answer.login = std::move(admitted.login);
    return answer;
}

// Puts the hello's answer in front of its request's.
WorkerAnswer behindGreeting(WorkerAnswer greeted, WorkerAnswer answer)
{
    // The request's answer carries the hello's head, caller and login on.
    answer.helloHead = std::move(greeted.head);
    answer.caller = std::move(greeted.caller);
    answer.login = std::move(greeted.login);
    return answer;
}

// Runs a decoded request with `db` (an invalid one on the I/O thread) and encodes its reply.
void runDecoded(const ServingContext &serving, QSqlDatabase &db, const std::optional<Caller> &caller,
                const HelloLogin &login, wire::Request &req, const QString &peer, WorkerAnswer &answer)
{
    CallContext ctx(db, serving.config, peer);
    ctx.setCaller(caller);
    ctx.setLogin(login);
    // dispatch may write results into req.values, which encodeReply then reads back. A handler
    // that called streamResultFrom leaves its result slot empty, and the reply announces the
    // streamed length instead.
    serving.registry.dispatch(ctx, *req.method, req.values);
    std::optional<StreamedResult> streamed = ctx.takeStreamedResult();
    wire::EncodedReply reply = streamed ? wire::encodeStreamedReply(*req.method, req.values, streamed->length)
                                        : wire::encodeReply(*req.method, req.values);
    answer.head = std::move(reply.head);
    answer.tail = std::move(reply.tail);
    // Only a streamed reply carries a tail source, with the length encodeStreamedReply announced.
    if (streamed) {
        answer.tailSource = std::move(streamed->source);
        answer.tailLength = streamed->length;
    }
}

// Runs `work`, answering with the error a call ends with.
template <typename Work> WorkerAnswer answerCatching(const wire::Request &req, const QString &peer, Work work)
{
    WorkerAnswer answer;
    try {
        work(answer);
    } catch (const RemoteError &e) {
        // Whatever the work had put into the answer is discarded before the error is encoded.
        answer = {};
        answer.head = wire::encodeError(e.errorClass(), e.message());
    } catch (const std::exception &e) {
        // Only unexpected exceptions are logged with the method; the client gets a fixed text,
        // never e.what().
        logPeerProblem(peer, QStringLiteral("%1 failed: %2").arg(req.method->commandText(), QString::fromLocal8Bit(e.what())));
        answer = {};
        answer.head = wire::encodeError(QStringLiteral("ServerError"), QStringLiteral("Sunucuda beklenmeyen bir hata oluştu."));
    }
    return answer;
}

} // namespace

WorkerAnswer answerHello(const ServerConfig &config, const QByteArray &frame, const QString &peer)
{
    std::variant<wire::Identity, WorkerAnswer> read = readHello(frame, peer);
    // A refused hello returns its closing answer without touching the database.
    if (auto *refused = std::get_if<WorkerAnswer>(&read))
        return std::move(*refused);
    const auto &identity = std::get<wire::Identity>(read);
    AdmittedHello admitted;
    try {
        withThreadDatabase(config, [&](QSqlDatabase &db) { admitted = admitHello(db, config, identity); });
    } catch (const RemoteError &e) {
        logPeerProblem(peer, QStringLiteral("login check: ") + e.message());
        // A RemoteError from the login check is logged and answered with the database-unavailable
        // error, and the connection closes.
        return closing(wire::encodeError(kDatabaseUnavailable, kDatabaseUnavailableText));
    }
    return greeting(std::move(admitted));
}

WorkerAnswer answerHelloAndRequest(const ServingContext &serving, const QByteArray &hello, QByteArray request,
                                   const QString &peer, const QString &address)
{
    WorkerAnswer greeted = answerHello(serving.config, hello, peer);
    // A refused hello ends here, and its request is never decoded.
    if (greeted.close)
        return greeted;
    // A greeting without a login passes a default HelloLogin, whose outcome is Anonymous.
    WorkerAnswer answer = answerRequest(serving, greeted.caller, greeted.login.value_or(HelloLogin{}), std::move(request),
                                        peer, address);
    return behindGreeting(std::move(greeted), std::move(answer));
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
        // Decode failures close the connection except UnknownMethod: a readable frame naming an
        // unregistered method gets the error while the connection stays open.
        a.close = e.errorClass() != QLatin1String("UnknownMethod");
        return a;
    }
    // Drops this function's hold on the raw frame once it is decoded, before the call runs.
    frame = QByteArray();
    // Checked before any database work, and only for the methods isRateLimited names;
    // preLoginCalls decides by the caller's address.
    if (isRateLimited(*req.method) && !serving.preLoginCalls.allow(address)) {
        logPeerProblem(peer, QStringLiteral("%1 refused: too many calls").arg(req.method->commandText()));
        WorkerAnswer answer;
        answer.head = wire::encodeError(QStringLiteral("RateLimited"),
                                        QStringLiteral("Bu adresten çok sık istek geldi; lütfen bir dakika sonra yeniden deneyin."));
        return answer;
    }
    return answerCatching(req, peer, [&](WorkerAnswer &answer) {
        // A call cut by a lost database connection before it committed anything runs again from its
        // own arguments, not from what the first run left in them.
        const wire::Values arguments = copyOfArguments(req.values);
        bool firstRun = true;
        withThreadDatabase(serving.config, [&](QSqlDatabase &db) {
            // exchange returns the old flag and clears it: the first run uses the decoded values,
            // and each later run a fresh copy of arguments, since dispatch may have written
            // results into req.values.
            if (!std::exchange(firstRun, false))
                req.values = copyOfArguments(arguments);
            runDecoded(serving, db, caller, login, req, peer, answer);
        });
    });
}

std::optional<WorkerAnswer> answerHelloAtOnce(const QByteArray &frame, const QString &peer)
{
    std::variant<wire::Identity, WorkerAnswer> read = readHello(frame, peer);
    if (auto *refused = std::get_if<WorkerAnswer>(&read))
        return std::move(*refused);
    const auto &identity = std::get<wire::Identity>(read);
    if (helloNeedsDatabase(identity))
        return std::nullopt;
    return greeting(anonymousHello(identity));
}

std::optional<WorkerAnswer> answerRequestAtOnce(const ServingContext &serving, const std::optional<Caller> &caller,
                                                const HelloLogin &login, const QByteArray &frame, const QString &peer)
{
    // Frames over kAtOnceRequestBytes are never decoded on this path.
    if (frame.size() > kAtOnceRequestBytes)
        return std::nullopt;
    wire::Request req;
    try {
        req = wire::decodeRequest(frame, serving.config.requestItemBudget);
    } catch (const RemoteError &) {
        return std::nullopt;   // a worker answers it, as any request it cannot read
    }
    // Only methods the registry marks immediate run here; rate-limited ones are left to
    // answerRequest, where the limit is checked.
    if (!serving.registry.isImmediate(*req.method) || isRateLimited(*req.method))
        return std::nullopt;
    return answerCatching(req, peer, [&](WorkerAnswer &answer) {
        QSqlDatabase none;   // anything that tries the database fails instead of blocking
        runDecoded(serving, none, caller, login, req, peer, answer);
    });
}

std::optional<WorkerAnswer> answerHelloAndRequestAtOnce(const ServingContext &serving, const QByteArray &hello,
                                                        const QByteArray &request, const QString &peer)
{
    std::optional<WorkerAnswer> greeted = answerHelloAtOnce(hello, peer);
    // nullopt means the hello needs the database and close means it was refused; either is
    // returned as it is.
    if (!greeted || greeted->close)
        return greeted;
    std::optional<WorkerAnswer> answer = answerRequestAtOnce(serving, greeted->caller, greeted->login.value_or(HelloLogin{}),
                                                             request, peer);
    if (!answer)
        return std::nullopt;
    return behindGreeting(std::move(*greeted), std::move(*answer));
}
