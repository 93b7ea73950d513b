#pragma once
#include "method_registry.h"

// The customer's basket and turning it into an order: SepetVer, SepetEkle, SepetGuncelle,
// SepetSatirSil, SepetHepsiniSil, TeslimVer, KargoVer, KargolarVer, SiparisKaydet, SiparisSonucu.
void registerBasketMethods(MethodRegistry &registry);
