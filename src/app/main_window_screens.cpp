// Building the tab screens of the main window and applying the customer-type rules to them.
// Each screen adds one line to each function.
#include "main_window.h"

void TForm1::buildScreens()
{
    // -- build --
}

void TForm1::adaptScreensToCustomerType()
{
    // -- customer type --
}
