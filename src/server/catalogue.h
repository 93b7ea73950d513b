#pragma once
#include "wire_value.h"

#include <QStringView>
#include <span>

namespace wire {

struct SlotSpec {
    Kind kind;
    bool out;
    const char *name;
    const char *objectType;   // class name for Object slots, else nullptr
};

// Who may call a method; the server's dispatcher enforces it (catalogue.def explains the spellings).
enum class Access : quint8 { Open, User, Customer, Staff };

// A method's compile-time id: its position in the catalogue.
enum class MethodId : int {
#define MORVATEK_RPC(Name, A, R, ...) Name,
#include "catalogue.def"
#undef MORVATEK_RPC
    Count
};

struct MethodSpec {
    int index;                // position in the catalogue (int(MethodId))
    const char *name;         // e.g. "CariAra"; the command text is "TServerMethods1." + name
    Access access;
    Kind result;
    const char *resultType;   // class name for Object results, else nullptr
    std::span<const SlotSpec> params;

    int inputCount() const;
    int outputCount() const;  // out-parameters plus the result, if any
    QString commandText() const;
};

std::span<const MethodSpec> catalogue();
const MethodSpec &methodSpec(MethodId id);
const MethodSpec *findMethod(QStringView commandOrName);   // accepts "TServerMethods1.X" or "X"
const MethodSpec *findMethod(QLatin1String commandOrName);

inline constexpr const char *kCommandPrefix = "TServerMethods1.";

} // namespace wire
