#include "admin.h"
#include "history_admin.h"

// Each area adds one line here.
void registerAllAdminVerbs()
{
    registerHistoryAdminVerbs();
}
