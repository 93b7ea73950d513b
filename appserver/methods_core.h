#pragma once
#include "method_registry.h"

#include <QString>

// BuyukGetir (the login record of a workstation), CikisGonder (logout: audit, end of the session), EchoString, ReverseString.
void registerCoreMethods(MethodRegistry &registry);

// The text reversed by user-perceived characters: surrogate pairs, combining marks and emoji
// sequences stay whole.
QString reverseByCharacters(const QString &text);
