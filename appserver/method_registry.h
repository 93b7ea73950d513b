#pragma once
#include "call_context.h"
#include "method_args.h"

#include <array>
#include <bitset>
#include <functional>

// A handler as the dispatcher calls it: `values` holds one entry per parameter slot in declaration
// order, then one for the result when the method has one; inputs arrive filled. The typed handlers
// that MethodRegistry::add takes are wrapped into this form. A handler reports failure by throwing
// RemoteError (sent to the client as an error reply).
using MethodHandler = std::function<void(CallContext &, wire::Values &values)>;

namespace rpc::detail {
template <class F> struct HandlerArgs : HandlerArgs<decltype(&F::operator())> {};
template <class A> struct HandlerArgs<void (*)(CallContext &, A &)> { using type = A; };
template <class C, class A> struct HandlerArgs<void (C::*)(CallContext &, A &) const> { using type = A; };
template <class C, class A> struct HandlerArgs<void (C::*)(CallContext &, A &)> { using type = A; };
} // namespace rpc::detail

class MethodRegistry {
public:
    // Registers `handler`, a function or lambda `void(CallContext &, rpc::X &args)`, for method X.
    // The method is known from the argument type at compile time; a later handler for the same
    // method replaces the earlier one.
    template <class Handler> void add(Handler handler);
    // As add(), for an OPEN method the server answers on its I/O thread, without a worker's hand-over:
    // its handler must neither touch the database (it gets no connection) nor wait on anything.
    template <class Handler> void addImmediate(Handler handler);
    bool isImmediate(const wire::MethodSpec &method) const { return m_immediate.test(std::size_t(method.index)); }

    // Checks the method's access rule, runs its handler and checks a customer method resolved its
    // customer. Throws RemoteError; NotSupported when the method has no handler.
    void dispatch(CallContext &ctx, const wire::MethodSpec &method, wire::Values &values) const;

private:
    void put(wire::MethodId id, MethodHandler handler);
    void markImmediate(wire::MethodId id);
    std::array<MethodHandler, std::size_t(wire::MethodId::Count)> m_handlers;
    std::bitset<std::size_t(wire::MethodId::Count)> m_immediate;
};

template <class Handler> void MethodRegistry::add(Handler handler)
{
    using Args = typename rpc::detail::HandlerArgs<Handler>::type;
    put(Args::kId, [handler = std::move(handler)](CallContext &ctx, wire::Values &values) {
        Args args;
        std::size_t slot = 0;
        args.eachSlot([&](auto &field, bool out) {
            if (!out)
                rpc::readSlot(field, values.at(slot));
            ++slot;
        });
        handler(ctx, args);
        slot = 0;
        args.eachSlot([&](auto &field, bool out) {
            if (out)
                values.at(slot) = rpc::writeSlot(field);
            ++slot;
        });
    });
}

template <class Handler> void MethodRegistry::addImmediate(Handler handler)
{
    add(std::move(handler));
    markImmediate(rpc::detail::HandlerArgs<Handler>::type::kId);
}
