// Building the tab screens of the main window, wiring them to each other and applying the
// customer-type rules to them. Each screen adds one line to each function.
#include "main_window.h"

#include "basket/basket_line_editor.h"
#include "basket/basket_tab.h"
#include "catalogue/item_lists.h"
#include "catalogue/stock_list.h"
#include "history/all_orders_window.h"
#include "history/balances_tab.h"
#include "history/balances_window.h"
#include "history/previous_orders.h"
#include "history/statement_tab.h"

void TForm1::buildScreens()
{
    // -- build --
    stockList = std::make_unique<StockListScreen>(
        session, *this, StockListWidgets{sstoklistesi, araedit, SpeedButton2, SpeedButton1, gifstokara});
    newItems = ItemListScreen::newItems(session, *this, syeniler, gifyeniler);
    campaignItems = ItemListScreen::campaignItems(session, *this, skampanyali, gifkampanyali);
    basketTab = std::make_unique<BasketTab>(session, *this, ssepet);
    basketLines = std::make_unique<BasketLineEditor>(session, *basketTab, this);
    previousOrders = std::make_unique<PreviousOrdersScreen>(session, *this, sonceki, gifoncekiler);
    statement = std::make_unique<StatementScreen>(session, *this, sccariekstre, gifekstre);
    balancesTab = std::make_unique<BalancesTab>(session, *this, sTabbakiyeler);

    // -- wiring --
    const auto openItem = [this](ItemSource source, MemTable &table, qint32 stokno) {
        basketLines->openForItem(source, table, stokno);
    };
    connect(stockList.get(), &StockListScreen::itemChosen, this, openItem);
    connect(newItems.get(), &ItemListScreen::itemChosen, this, openItem);
    connect(campaignItems.get(), &ItemListScreen::itemChosen, this, openItem);
    connect(basketTab.get(), &BasketTab::lineChangeRequested, this,
            [this](qint32 sirano) { basketLines->openForBasketLine(sirano); });
    const auto openOwnBalances = [this] { openBalances(session, this, sbilgi.CARINO); };
    connect(stockList.get(), &StockListScreen::balancesRequested, this, openOwnBalances);
    connect(previousOrders.get(), &PreviousOrdersScreen::balancesRequested, this, openOwnBalances);
    connect(stockList.get(), &StockListScreen::itemOrdersRequested, this,
            [this](qint32 stokno) { openAllOrders(session, this, stokno); });
    connect(previousOrders.get(), &PreviousOrdersScreen::allOrdersRequested, this,
            [this] { openAllOrders(session, this, 0); });
}

void TForm1::adaptScreensToCustomerType()
{
    // -- customer type --
    stockList->adaptToCustomerType(sbilgi.MusteriTipi);
    newItems->adaptToCustomerType(sbilgi.MusteriTipi);
    campaignItems->adaptToCustomerType(sbilgi.MusteriTipi);
    basketTab->adaptToCustomerType(sbilgi.MusteriTipi);
    previousOrders->adaptToCustomerType(sbilgi.MusteriTipi);
}
