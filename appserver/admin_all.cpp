#include "admin.h"
#include "admin_info.h"

void registerSalesAdminVerbs();

// Each area adds one line here.
void registerAllAdminVerbs()
{
    registerInfoAdminVerbs();
    registerSalesAdminVerbs();
}
