#include "admin.h"

void registerSalesAdminVerbs();

// Each area adds one line here.
void registerAllAdminVerbs()
{
    registerSalesAdminVerbs();
}
