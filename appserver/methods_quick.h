#pragma once
#include "method_registry.h"

// Quick order: HizliSiparisEslestir (the items of many typed codes at once) and HizliSiparisEkle
// (many lines into the basket in one transaction).
void registerQuickOrderMethods(MethodRegistry &registry);
