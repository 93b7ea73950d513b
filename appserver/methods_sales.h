#pragma once
#include "method_registry.h"

// The salesperson's customer selection: CariAra, CariSepetVer, the counters SepetSayisi and
// TusSonuclariVer, and the PDF reports of RaporGetir.
void registerSalesMethods(MethodRegistry &registry);
