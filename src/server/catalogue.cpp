/*
 * Builds the method catalogue from catalogue.def at compile time. The rows are expanded twice: the
 * first expansion makes one slot array per method, closed by an empty SlotSpec, and the second
 * fills kMethods in MethodId order with spans over those arrays that leave the closing entry out.
 * A lookup by id indexes the table directly. A lookup by name strips an optional command prefix
 * and scans the table. MethodSpec counts its inputs and outputs from the out flag of each slot.
 */
#include "catalogue.h"
#include "catalogue_macros.h"

#include <array>

namespace wire {

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::None: return "none";
    case Kind::Text: return "text";
    case Kind::Int32: return "int32";
    case Kind::Int64: return "int64";
    case Kind::Double: return "double";
    case Kind::Bool: return "boolean";
    case Kind::Table: return "table";
    case Kind::Stream: return "stream";
    case Kind::JsonArray: return "JSON array";
    case Kind::Object: return "object";
    case Kind::Callback: return "callback";
    }
    return "?";
}

namespace {

// One static slot array per method, then the method table pointing at them.
#define MORVATEK_RPC(Name, A, R, ...) \
    constexpr SlotSpec slots_##Name[] = {MORVATEK_MAP(MORVATEK_SPEC, __VA_ARGS__) __VA_OPT__(, ) SlotSpec{}};
#include "catalogue.def"
#undef MORVATEK_RPC

// The closing empty SlotSpec keeps every array non-empty, even for a method with no parameters. A
// row with three slots gives an array of four and a span of three.
constexpr std::size_t slotCount(std::span<const SlotSpec> withSentinel) { return withSentinel.size() - 1; }

#define MORVATEK_ACCESS_OPEN Access::Open
#define MORVATEK_ACCESS_USER Access::User
#define MORVATEK_ACCESS_CUST Access::Customer
#define MORVATEK_ACCESS_STAFF Access::Staff

// The rows expand in the same order as the MethodId enum, so kMethods[int(id)].index equals
// int(id), which is what methodSpec relies on.
const std::array<MethodSpec, std::size_t(MethodId::Count)> kMethods = {{
#define MORVATEK_RPC(Name, A, R, ...) \
    {int(MethodId::Name), #Name, MORVATEK_ACCESS_##A, MORVATEK_KIND_##R, MORVATEK_TYPE_##R, \
     std::span<const SlotSpec>(slots_##Name, slotCount(slots_##Name))},
#include "catalogue.def"
#undef MORVATEK_RPC
}};

} // namespace

int MethodSpec::inputCount() const
{
    int n = 0;
    for (const auto &s : params)
        n += s.out ? 0 : 1;
    return n;
}

int MethodSpec::outputCount() const
{
    // For example, two in-slots, one out-slot and an Int32 result give 3 - 2 + 1 = 2 outputs.
    return int(params.size()) - inputCount() + (result == Kind::None ? 0 : 1);
}

QString MethodSpec::commandText() const
{
    return QLatin1String(kCommandPrefix) + QLatin1String(name);
}

std::span<const MethodSpec> catalogue() { return kMethods; }
const MethodSpec &methodSpec(MethodId id) { return kMethods[std::size_t(id)]; }

template <typename View>
const MethodSpec *findIn(View name)
{
    const QLatin1String prefix(kCommandPrefix);
    // The prefixed command text and the bare name find the same entry.
    if (name.startsWith(prefix))
        name = name.mid(prefix.size());
    // This is a linear scan. If two rows share a name, the first one wins, and an unknown name
    // gives nullptr.
    for (const auto &m : kMethods)
        if (name == QLatin1String(m.name))
            return &m;
    return nullptr;
}

const MethodSpec *findMethod(QStringView commandOrName) { return findIn(commandOrName); }
const MethodSpec *findMethod(QLatin1String commandOrName) { return findIn(commandOrName); }

} // namespace wire
