#pragma once
#include "method_registry.h"

// Announcements, opening adverts, scrolling text, banner, exchange rates, the documents and the
// mail to the dealer (info_content.h holds what they serve).
void registerInfoMethods(MethodRegistry &registry);
