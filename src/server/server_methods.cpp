#include "server_methods.h"

#include <QHash>

// What a call returned and the proxy keeps until the same method runs again or the proxy goes.
struct TServerMethods1Client::Held {
    std::unique_ptr<MemTable> table;
    std::unique_ptr<QBuffer> stream;
    QByteArray streamBytes;
    std::unique_ptr<QJsonArray> json;
    std::unique_ptr<TransferObject> object;
    bool prepared = false;
};

TServerMethods1Client::TServerMethods1Client(RemoteConnection &connection) : m_connection(connection) {}

TServerMethods1Client::~TServerMethods1Client() = default;

wire::Values TServerMethods1Client::invoke(const char *name, wire::Values inputs)
{
    const wire::MethodSpec *method = wire::findMethod(QLatin1String(name));
    Q_ASSERT(method && method->index < int(m_held.size()));
    auto &slot = m_held[std::size_t(method->index)];
    if (!slot) {
        // First use of this method on this proxy: prepare its command.
        slot = std::make_unique<Held>();
        slot->prepared = true;
        ++m_prepared;
    } else {
        // The previous result of this method is released when it runs again.
        *slot = Held{};
        slot->prepared = true;
    }
    return m_connection.call(*method, inputs);
}

MemTable *TServerMethods1Client::keepTable(const char *name, wire::Value &v)
{
    auto &h = *m_held[std::size_t(wire::findMethod(QLatin1String(name))->index)];
    h.table = take<std::unique_ptr<MemTable>>(v);
    return h.table.get();
}

QIODevice *TServerMethods1Client::keepStream(const char *name, wire::Value &v)
{
    auto &h = *m_held[std::size_t(wire::findMethod(QLatin1String(name))->index)];
    h.streamBytes = take<QByteArray>(v);
    h.stream = std::make_unique<QBuffer>(&h.streamBytes);
    h.stream->open(QIODevice::ReadOnly);
    return h.stream.get();
}

QJsonArray *TServerMethods1Client::keepJson(const char *name, wire::Value &v)
{
    auto &h = *m_held[std::size_t(wire::findMethod(QLatin1String(name))->index)];
    h.json = std::make_unique<QJsonArray>(take<QJsonArray>(v));
    return h.json.get();
}

void TServerMethods1Client::keepObject(const char *name, std::unique_ptr<TransferObject> object)
{
    m_held[std::size_t(wire::findMethod(QLatin1String(name))->index)]->object = std::move(object);
}

wire::Value TServerMethods1Client::objectValue(const std::unique_ptr<TSonucBilgisi> &object)
{
    return toJsonForm(object.get());
}

wire::Value TServerMethods1Client::objectValue(const std::unique_ptr<TransferObject> &object)
{
    return toJsonForm(object.get());
}

// The operations, one per catalogue row.
#define MORVATEK_PUSH(x) MORVATEK_PUSH_##x
// Plain values are built in place: a temporary variant moved into the vector makes GCC 12 warn
// (wrongly) that its text may be used uninitialised.
#define MORVATEK_PUSH_IN(K, n) in.emplace_back(MORVATEK_TOVALUE_##K(n))
#define MORVATEK_PUSH_OUT(K, n) (void)0
#define MORVATEK_TOVALUE_TEXT
#define MORVATEK_TOVALUE_INT32
#define MORVATEK_TOVALUE_INT64
#define MORVATEK_TOVALUE_DOUBLE
#define MORVATEK_TOVALUE_BOOL
#define MORVATEK_TOVALUE_CALLBACK callbackValue
#define MORVATEK_TOVALUE_JSONARR
#define MORVATEK_TOVALUE_OBJECT(T) objectValue

// Out-parameters are filled only after the whole reply has been read and checked.
#define MORVATEK_ASSIGN(x) MORVATEK_ASSIGN_##x
#define MORVATEK_ASSIGN_IN(K, n) (void)0
#define MORVATEK_ASSIGN_OUT(K, n) (void)(n = take<MORVATEK_OUT_##K>(out.at(at++)))

#define MORVATEK_RPC(Name, A, R, ...)                                                                         \
    MORVATEK_RES_##R TServerMethods1Client::Name(MORVATEK_MAP(MORVATEK_DECL, __VA_ARGS__))               \
    {                                                                                                    \
        wire::Values in;                                                                                 \
        ((void)0 __VA_OPT__(, MORVATEK_MAP(MORVATEK_PUSH, __VA_ARGS__)));                                \
        wire::Values out = invoke(#Name, std::move(in));                                                 \
        std::size_t at = 0;                                                                              \
        ((void)0 __VA_OPT__(, MORVATEK_MAP(MORVATEK_ASSIGN, __VA_ARGS__)));                              \
        return finish<MORVATEK_RES_##R>(#Name, out, at);                                                 \
    }
#include "catalogue.def"
#undef MORVATEK_RPC
