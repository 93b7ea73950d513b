#include "admin.h"

// Each area adds one line here.
void registerAllAdminVerbs()
{
}
