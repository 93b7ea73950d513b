#pragma once
#include "method_registry.h"

// Pelvander (stock search), ResimVer5 (an item's picture), YenilerVer and KampanyaliVer (the new-item
// and campaign lists), each priced for the calling account.
void registerCatalogueMethods(MethodRegistry &registry);
