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

struct MethodSpec {
    int index;                // position in the catalogue
    const char *name;         // e.g. "CariAra"; the command text is "TServerMethods1." + name
    Kind result;
    const char *resultType;   // class name for Object results, else nullptr
    std::span<const SlotSpec> params;

    int inputCount() const;
    int outputCount() const;  // out-parameters plus the result, if any
    QString commandText() const;
};

std::span<const MethodSpec> catalogue();
const MethodSpec *findMethod(QStringView commandOrName);   // accepts "TServerMethods1.X" or "X"
const MethodSpec *findMethod(QLatin1String commandOrName);

inline constexpr const char *kCommandPrefix = "TServerMethods1.";

} // namespace wire
