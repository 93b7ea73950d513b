#include "admin.h"
#include "admin_info.h"

void registerSalesAdminVerbs();
#include "history_admin.h"

// Each area adds one line here.
void registerAllAdminVerbs()
{
    registerInfoAdminVerbs();
    registerSalesAdminVerbs();
    registerHistoryAdminVerbs();
}
