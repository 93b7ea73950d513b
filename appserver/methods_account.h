#pragma once
#include "method_registry.h"

// MobilCariBilgisiGetir (the customer card of a workstation) and MailGonserCari (a request for a new
// account or a new password, kept in account_requests for the dealer's staff; no mail is sent).
void registerAccountMethods(MethodRegistry &registry);
