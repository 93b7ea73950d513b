#pragma once
#include "method_registry.h"

// BalonGetir: the counters the main window shows on its tab captions.
void registerMainMethods(MethodRegistry &registry);
