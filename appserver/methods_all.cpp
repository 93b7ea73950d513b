/*
 * Fills one registry with every method group's handlers; because a later add replaces an earlier
 * handler for the same method, the call order matters only where two groups register the same
 * method.
 */
#include "methods_all.h"
#include "methods_account.h"
#include "methods_basket.h"
#include "methods_catalogue.h"
#include "methods_core.h"
#include "methods_info.h"
#include "methods_history.h"
#include "methods_main.h"
#include "methods_quick.h"
#include "methods_sales.h"
#include "methods_update.h"

void registerAllMethods(MethodRegistry &registry)
{
    registerCoreMethods(registry);
    registerAccountMethods(registry);
    registerUpdateMethods(registry);
    registerMainMethods(registry);
    registerBasketMethods(registry);
    registerCatalogueMethods(registry);
    registerInfoMethods(registry);
    registerSalesMethods(registry);
    registerHistoryMethods(registry);
    registerQuickOrderMethods(registry);
}
