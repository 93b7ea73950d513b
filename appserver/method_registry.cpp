#include "method_registry.h"

#include <QtGlobal>

void MethodRegistry::add(const char *methodName, MethodHandler handler)
{
    const wire::MethodSpec *method = wire::findMethod(QLatin1String(methodName));
    if (!method)
        qFatal("MethodRegistry: %s is not a catalogue method", methodName);
    m_handlers[method->index] = std::move(handler);
}

const MethodHandler *MethodRegistry::find(int methodIndex) const
{
    const auto it = m_handlers.find(methodIndex);
    return it == m_handlers.end() ? nullptr : &it->second;
}
