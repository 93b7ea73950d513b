#pragma once
#include "method_registry.h"

// Account history: previous orders and their lines and footer, the statement with its invoices and
// collections, open order balances and their changes, all order lines of an item.
void registerHistoryMethods(MethodRegistry &registry);
