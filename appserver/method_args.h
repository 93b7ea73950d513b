#pragma once
// Typed arguments of the server's handlers, generated from catalogue.def. rpc::Args<MethodId::X>,
// also named rpc::X, has one field per parameter slot named as in the catalogue, then `result` when
// the method has one. A handler reads its inputs and sets its out-parameters and result there:
//     void sepetVer(CallContext &ctx, rpc::SepetVer &args) { ... args.carino ... args.result = ...; }
// Objects arrive decoded (null when the client sent none); tables, streams and objects are owned.
#include "login/login_record.h"
#include "server/catalogue.h"
#include "server/catalogue_macros.h"
#include "server/json_form.h"
#include "server/remote_error.h"
#include "server/transfer_objects.h"
#include "server/wire_value.h"

#include <concepts>
#include <memory>

namespace rpc {

using wire::MethodId;

template <MethodId> struct Args;

// The C++ type of each slot kind.
#define MORVATEK_CTYPE_TEXT QString
#define MORVATEK_CTYPE_INT32 qint32
#define MORVATEK_CTYPE_INT64 qint64
#define MORVATEK_CTYPE_DOUBLE double
#define MORVATEK_CTYPE_BOOL bool
#define MORVATEK_CTYPE_TABLE std::unique_ptr<MemTable>
#define MORVATEK_CTYPE_STREAM QByteArray
#define MORVATEK_CTYPE_JSONARR QJsonArray
#define MORVATEK_CTYPE_CALLBACK std::monostate
#define MORVATEK_CTYPE_OBJECT(T) std::unique_ptr<T>

#define MORVATEK_FIELD(x) MORVATEK_FIELD_##x
#define MORVATEK_FIELD_IN(K, n) MORVATEK_CTYPE_##K n{};
#define MORVATEK_FIELD_OUT(K, n) MORVATEK_CTYPE_##K n{};
#define MORVATEK_VISIT(x) MORVATEK_VISIT_##x
#define MORVATEK_VISIT_IN(K, n) visit(n, false);
#define MORVATEK_VISIT_OUT(K, n) visit(n, true);

#define MORVATEK_RESULT_NONE
#define MORVATEK_RESULT_TEXT QString result{};
#define MORVATEK_RESULT_INT32 qint32 result{};
#define MORVATEK_RESULT_BOOL bool result{};
#define MORVATEK_RESULT_TABLE std::unique_ptr<MemTable> result{};
#define MORVATEK_RESULT_STREAM QByteArray result{};
#define MORVATEK_RESULT_JSONARR QJsonArray result{};
#define MORVATEK_RESULT_OBJECT(T) std::unique_ptr<T> result{};
#define MORVATEK_VISIT_RESULT_NONE
#define MORVATEK_VISIT_RESULT_TEXT visit(result, true);
#define MORVATEK_VISIT_RESULT_INT32 visit(result, true);
#define MORVATEK_VISIT_RESULT_BOOL visit(result, true);
#define MORVATEK_VISIT_RESULT_TABLE visit(result, true);
#define MORVATEK_VISIT_RESULT_STREAM visit(result, true);
#define MORVATEK_VISIT_RESULT_JSONARR visit(result, true);
#define MORVATEK_VISIT_RESULT_OBJECT(T) visit(result, true);

// eachSlot calls visit(field, isOutput) for every slot in slot order, then for the result.
#define MORVATEK_RPC(Name, A, R, ...)                                                                        \
    template <> struct Args<MethodId::Name> {                                                                \
        static constexpr MethodId kId = MethodId::Name;                                                      \
        MORVATEK_EACH(MORVATEK_FIELD, __VA_ARGS__)                                                           \
        MORVATEK_RESULT_##R                                                                                  \
        template <class Visit> void eachSlot(Visit &&visit)                                                  \
        {                                                                                                    \
            (void)visit;                                                                                     \
            MORVATEK_EACH(MORVATEK_VISIT, __VA_ARGS__)                                                       \
            MORVATEK_VISIT_RESULT_##R                                                                        \
        }                                                                                                    \
    };                                                                                                       \
    using Name = Args<MethodId::Name>;
#include "server/catalogue.def"
#undef MORVATEK_RPC

// Moving values between the decoded slots and the fields. The request decoder has checked every
// input's kind against the catalogue already.
template <class T> void readSlot(T &field, wire::Value &value)
{
    if (T *v = std::get_if<T>(&value))
        field = std::move(*v);
    else
        throw RemoteError(QStringLiteral("Geçersiz parametre."), QStringLiteral("InvalidParameter"));
}

template <std::derived_from<TransferObject> T> void readSlot(std::unique_ptr<T> &field, wire::Value &value)
{
    const QCborValue *form = std::get_if<QCborValue>(&value);
    field = form ? fromJsonFormAs<T>(*form) : nullptr;
}

inline void readSlot(std::monostate &, wire::Value &) {}

template <class T> wire::Value writeSlot(T &field)
{
    return std::move(field);
}

template <std::derived_from<TransferObject> T> wire::Value writeSlot(std::unique_ptr<T> &field)
{
    return toJsonForm(field.get());
}

} // namespace rpc
