#pragma once
#include "method_registry.h"

// DosyaIndir: the program update configured as ServerConfig::updateFile.
void registerUpdateMethods(MethodRegistry &registry);
