#pragma once
#include "method_registry.h"

// Every server method this server implements; the others answer "not supported".
void registerAllMethods(MethodRegistry &registry);
