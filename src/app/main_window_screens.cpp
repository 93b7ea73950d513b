// Building the tab screens of the main window, wiring them to each other and applying the
// customer-type rules to them. Each screen adds one line to each function.
#include "main_window.h"

#include "basket/basket_line_editor.h"
#include "basket/basket_tab.h"
#include "catalogue/item_lists.h"
#include "catalogue/stock_list.h"
#include "sales/customer_selection.h"

#include <QLineEdit>
#include <QPushButton>

void TForm1::buildScreens()
{
    // -- build --
    stockList = std::make_unique<StockListScreen>(
        session, *this, StockListWidgets{sstoklistesi, araedit, SpeedButton2, SpeedButton1, gifstokara});
    newItems = ItemListScreen::newItems(session, *this, syeniler, gifyeniler);
    campaignItems = ItemListScreen::campaignItems(session, *this, skampanyali, gifkampanyali);
    basketTab = std::make_unique<BasketTab>(session, *this, ssepet);
    basketLines = std::make_unique<BasketLineEditor>(session, *basketTab, this);

    // -- wiring --
    const auto openItem = [this](ItemSource source, MemTable &table, qint32 stokno) {
        basketLines->openForItem(source, table, stokno);
    };
    connect(stockList.get(), &StockListScreen::itemChosen, this, openItem);
    connect(newItems.get(), &ItemListScreen::itemChosen, this, openItem);
    connect(campaignItems.get(), &ItemListScreen::itemChosen, this, openItem);
    connect(basketTab.get(), &BasketTab::lineChangeRequested, this,
            [this](qint32 sirano) { basketLines->openForBasketLine(sirano); });
    connect(musteritus, &QPushButton::clicked, this, &TForm1::musteritusClick);
}

CustomerChoice TForm1::CariSecimiAc(QWidget *owner)
{
    return chooseCustomer(owner, bagc, sbilgi);
}

void TForm1::musteritusClick()
{
    if (CariSecimiAc(this) == CustomerChoice::Failed)
        return;   // the window never opened: nothing changed
    AnaBilgiAl();
    basketTab->reload();
    stockList->clearForNewCustomer();
    activateTab(sstoklistesi);
    araedit->selectAll();
    araedit->setFocus();
}

void TForm1::adaptScreensToCustomerType()
{
    // -- customer type --
    stockList->adaptToCustomerType(sbilgi.MusteriTipi);
    newItems->adaptToCustomerType(sbilgi.MusteriTipi);
    campaignItems->adaptToCustomerType(sbilgi.MusteriTipi);
    basketTab->adaptToCustomerType(sbilgi.MusteriTipi);
}
