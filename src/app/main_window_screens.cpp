// Building the tab screens of the main window and applying the customer-type rules to them.
// Each screen adds one line to each function.
#include "main_window.h"

#include "basket/basket_line_editor.h"
#include "basket/basket_tab.h"

void TForm1::buildScreens()
{
    // -- build --
    basketLines = std::make_unique<BasketLineEditor>(*this);
    basketTab = std::make_unique<BasketTab>(*this);
}

void TForm1::adaptScreensToCustomerType()
{
    // -- customer type --
    basketTab->MusteriTipineUyarla(sbilgi.MusteriTipi);
}
