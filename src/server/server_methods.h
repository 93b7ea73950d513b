#pragma once
// The client-side proxy of the server class TServerMethods1: one operation per catalogue row, built
// from catalogue.def, so the slot layout lives in one place for client and server.
#include "catalogue.h"
#include "catalogue_macros.h"
#include "connection.h"
#include "json_form.h"
#include "remote_error.h"
#include "login/login_record.h"
#include "transfer_objects.h"

#include <QBuffer>
#include <QJsonArray>
#include <QObject>
#include <array>
#include <memory>

class TServerMethods1Client {
public:
    // The connection must be open; the proxy never opens or closes it.
    explicit TServerMethods1Client(RemoteConnection &connection);
    ~TServerMethods1Client();
    TServerMethods1Client(const TServerMethods1Client &) = delete;
    TServerMethods1Client &operator=(const TServerMethods1Client &) = delete;

    // How many commands this proxy has prepared (one per method it has called).
    int preparedCommandCount() const { return m_prepared; }

// Parameter types: inputs by value, objects consumed by the call, outputs by reference.
#define MORVATEK_DECL(x) MORVATEK_DECL_##x
#define MORVATEK_DECL_IN(K, n) MORVATEK_IN_##K n
#define MORVATEK_DECL_OUT(K, n) MORVATEK_OUT_##K &n
#define MORVATEK_IN_TEXT const QString &
#define MORVATEK_IN_INT32 qint32
#define MORVATEK_IN_INT64 qint64
#define MORVATEK_IN_DOUBLE double
#define MORVATEK_IN_BOOL bool
#define MORVATEK_IN_CALLBACK QObject *
#define MORVATEK_IN_OBJECT(T) std::unique_ptr<T>
#define MORVATEK_IN_JSONARR const QJsonArray &
#define MORVATEK_OUT_TEXT QString
#define MORVATEK_OUT_INT32 qint32
#define MORVATEK_OUT_INT64 qint64
#define MORVATEK_OUT_DOUBLE double
#define MORVATEK_OUT_BOOL bool
// Results: plain values by value; tables, streams, JSON arrays and objects stay owned by the proxy
// until the same method runs again or the proxy is released.
#define MORVATEK_RES_NONE void
#define MORVATEK_RES_TEXT QString
#define MORVATEK_RES_INT32 qint32
#define MORVATEK_RES_BOOL bool
#define MORVATEK_RES_TABLE MemTable *
#define MORVATEK_RES_STREAM QIODevice *
#define MORVATEK_RES_JSONARR QJsonArray *
#define MORVATEK_RES_OBJECT(T) T *

#define MORVATEK_RPC(Name, A, R, ...) MORVATEK_RES_##R Name(MORVATEK_MAP(MORVATEK_DECL, __VA_ARGS__));
#include "catalogue.def"
#undef MORVATEK_RPC

private:
    struct Held;
    wire::Values invoke(const char *name, wire::Values inputs);
    MemTable *keepTable(const char *name, wire::Value &v);
    QIODevice *keepStream(const char *name, wire::Value &v);
    QJsonArray *keepJson(const char *name, wire::Value &v);
    void keepObject(const char *name, std::unique_ptr<TransferObject> object);

    static wire::Value objectValue(const std::unique_ptr<TSonucBilgisi> &object);
    static wire::Value objectValue(const std::unique_ptr<TransferObject> &object);
    static wire::Value callbackValue(QObject *) { return std::monostate{}; }

    template <typename T> static T take(wire::Value &v);
    template <typename T> T finish(const char *name, wire::Values &out, std::size_t at);

    RemoteConnection &m_connection;
    std::array<std::unique_ptr<Held>, 128> m_held;
    int m_prepared = 0;
};

template <typename T>
T TServerMethods1Client::take(wire::Value &v)
{
    if (auto p = std::get_if<T>(&v))
        return std::move(*p);
    throw RemoteError(QStringLiteral("Sunucu yanıtında beklenmeyen değer türü."));
}

template <typename T>
T TServerMethods1Client::finish(const char *name, wire::Values &out, std::size_t at)
{
    if constexpr (std::is_void_v<T>) {
        (void)name, (void)out, (void)at;
    } else if constexpr (std::is_same_v<T, MemTable *>) {
        return keepTable(name, out.at(at));
    } else if constexpr (std::is_same_v<T, QIODevice *>) {
        return keepStream(name, out.at(at));
    } else if constexpr (std::is_same_v<T, QJsonArray *>) {
        return keepJson(name, out.at(at));
    } else if constexpr (std::is_pointer_v<T>) {
        using Object = std::remove_pointer_t<T>;
        std::unique_ptr<Object> object;
        try {
            object = fromJsonFormAs<Object>(take<QCborValue>(out.at(at)));
        } catch (const RemoteError &e) {
            throw RemoteError(QStringLiteral("Sunucu yanıtındaki nesne okunamadı: %1").arg(e.message()), e.errorClass());
        }
        Object *raw = object.get();
        keepObject(name, std::move(object));
        return raw;
    } else {
        return take<T>(out.at(at));
    }
}
