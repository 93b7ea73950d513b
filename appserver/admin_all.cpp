#include "admin.h"
#include "admin_info.h"

// Each area adds one line here.
void registerAllAdminVerbs()
{
    registerInfoAdminVerbs();
}
