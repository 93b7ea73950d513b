#include "methods_all.h"
#include "methods_core.h"

void registerAllMethods(MethodRegistry &registry)
{
    registerCoreMethods(registry);
}
