// Building the tab screens of the main window and applying the customer-type rules to them.
// Each screen adds one line to each function.
#include "main_window.h"

#include "basket/basket_line_editor.h"
#include "basket/basket_tab.h"
#include "catalogue/item_lists.h"
#include "catalogue/stock_list.h"

void TForm1::buildScreens()
{
    // -- build --
    stockList = std::make_unique<StockListScreen>(*this);
    newItems = ItemListScreen::newItems(*this);
    campaignItems = ItemListScreen::campaignItems(*this);
    basketLines = std::make_unique<BasketLineEditor>(*this);
    basketTab = std::make_unique<BasketTab>(*this);
}

void TForm1::adaptScreensToCustomerType()
{
    // -- customer type --
    stockList->adaptToCustomerType(sbilgi.MusteriTipi);
    newItems->adaptToCustomerType(sbilgi.MusteriTipi);
    campaignItems->adaptToCustomerType(sbilgi.MusteriTipi);
    basketTab->MusteriTipineUyarla(sbilgi.MusteriTipi);
}
