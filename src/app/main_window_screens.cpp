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
#include "info/announcements.h"
#include "info/documents.h"
#include "info/jump.h"
#include "info/mail_form.h"
#include "info/opening_adverts.h"
#include "quickorder/quick_order_window.h"
#include "sales/customer_selection.h"
#include "ui/shell_open.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>

// Builds each tab's screen on its sheet, giving it the shared Session and this window as TabHost,
// and then connects the screens' signals. The widgets and menu items used here come from
// buildWindow, so buildWindow has to run first.
void TForm1::buildScreens()
{
    // -- build --
    stockList = std::make_unique<StockListScreen>(
        session, *this, StockListWidgets{sstoklistesi, araedit, SpeedButton2, SpeedButton1, gifstokara});
    newItems = ItemListScreen::newItems(session, *this, syeniler, gifyeniler);
    campaignItems = ItemListScreen::campaignItems(session, *this, skampanyali, gifkampanyali);
    basketTab = std::make_unique<BasketTab>(session, *this, ssepet);
    // The line editor works on basketTab, so basketTab is built first.
    basketLines = std::make_unique<BasketLineEditor>(session, *basketTab, this);
    announcements = std::make_unique<AnnouncementsScreen>(session, *this, sTabSheetduyuru, gifduyuru);
    documents = std::make_unique<DocumentsScreen>(session, *this, tabdosyalar, gifdosyalar);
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
    connect(announcements.get(), &AnnouncementsScreen::jumpRequested, this, &TForm1::DuyuruAtla);
    connect(M1, &QAction::triggered, this, &TForm1::M1Click);
    connect(websitesi1, &QAction::triggered, this, &TForm1::websitesi1Click);
    connect(musteritus, &QPushButton::clicked, this, &TForm1::musteritusClick);
    // sbilgi.CARINO is read when the signal fires, so after a customer switch this shows the new
    // customer's balances.
    const auto openOwnBalances = [this] { openBalances(session, this, sbilgi.CARINO); };
    connect(stockList.get(), &StockListScreen::balancesRequested, this, openOwnBalances);
    connect(previousOrders.get(), &PreviousOrdersScreen::balancesRequested, this, openOwnBalances);
    connect(stockList.get(), &StockListScreen::itemOrdersRequested, this,
            [this](qint32 stokno) { openAllOrders(session, this, stokno); });
    connect(previousOrders.get(), &PreviousOrdersScreen::basketChanged, this, [this] { basketTab->reload(); });
    // Passes 0 where the stock list passes the item's stokno.
    connect(previousOrders.get(), &PreviousOrdersScreen::allOrdersRequested, this,
            [this] { openAllOrders(session, this, 0); });

    // -- quick order: the menu item, its shortcut on the whole window, the basket after it --
    quickOrder = std::make_unique<QuickOrderWindow>(session, this);
    quickOrderAction = new QAction(QStringLiteral("Hızlı Sipariş"), this);
    quickOrderAction->setObjectName(QStringLiteral("quickOrderAction"));
    quickOrderAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Inserted before M1, so quick order becomes the first menu item, with its separator right
    // after it.
    Genelmenu->insertAction(M1, quickOrderAction);
    Genelmenu->insertSeparator(M1)->setObjectName(QStringLiteral("quickOrderSeparator"));
    // Adding the action to the window makes Ctrl+Q work while the window is active, not only while
    // the menu is open.
    addAction(quickOrderAction);
    connect(quickOrderAction, &QAction::triggered, this, [this] {
        quickOrder->show();
        quickOrder->raise();
        quickOrder->activateWindow();
    });
    // After a quick order changes the basket, the basket tab reloads and comes to the front.
    connect(quickOrder.get(), &QuickOrderWindow::basketChanged, this, [this] {
        basketTab->reload();
        activateTab(ssepet);
    });
}

// jumpKind decides where the text leads. For Search the text is always put into araedit, but the
// search runs only when araedit is enabled.
void TForm1::DuyuruAtla(const QString &arama)
{
    switch (jumpKind(arama)) {
    case JumpKind::None:
        break;
    case JumpKind::Campaign:
        activateTab(skampanyali);
        break;
    case JumpKind::NewItems:
        activateTab(syeniler);
        break;
    case JumpKind::Search:
        araedit->setText(arama);
        if (araedit->isEnabled())
            stockList->Ara();
        break;
    }
}

void TForm1::AcilisReklamlariniGoster()
{
    // Nothing is shown when the start-up found no adverts.
    if (_acilisadet == 0)
        return;
    const std::unique_ptr<Tacilisreklam> reklam = Tacilisreklam::Ac(this, bagc, sbilgi);
    // Only an accepted dialog leads to a jump, through the same path an announcement uses.
    if (reklam->exec() != QDialog::Accepted)
        return;
    const QString arama = reklam->arama;
    DuyuruAtla(arama);
}

void TForm1::M1Click()
{
    const std::unique_ptr<Tmailform> form = Tmailform::Ac(this, bagc, sbilgi);
    form->exec();
}

void TForm1::websitesi1Click()
{
    // The caption is the configured address; it is opened as a web address with the path "/".
    QUrl site = QUrl::fromUserInput(websitesi1->text());
    site.setPath(QStringLiteral("/"));
    openWithSystem(site);
    araedit->selectAll();
    araedit->setFocus();
}

CustomerChoice TForm1::CariSecimiAc(QWidget *owner)
{
    // "Bakiyelerini Göster" shows the focused customer's balances without choosing it.
    return chooseCustomer(owner, bagc, sbilgi, [this](Tseccari &window) {
        connect(&window, &Tseccari::balancesRequested, &window,
                [this, &window](qint32 carino) { openBalances(session, &window, carino); });
    });
}

void TForm1::musteritusClick()
{
    // Any result other than Failed refreshes, in this order: the header, the basket, the stock
    // list, then the stock tab with the search field focused.
    if (CariSecimiAc(this) == CustomerChoice::Failed)
        return;   // the window never opened: nothing changed
    AnaBilgiAl();
    basketTab->reload();
    stockList->clearForNewCustomer();
    activateTab(sstoklistesi);
    araedit->selectAll();
    araedit->setFocus();
}

// Every screen gets the same sbilgi.MusteriTipi.
void TForm1::adaptScreensToCustomerType()
{
    // -- customer type --
    stockList->adaptToCustomerType(sbilgi.MusteriTipi);
    newItems->adaptToCustomerType(sbilgi.MusteriTipi);
    campaignItems->adaptToCustomerType(sbilgi.MusteriTipi);
    basketTab->adaptToCustomerType(sbilgi.MusteriTipi);
    previousOrders->adaptToCustomerType(sbilgi.MusteriTipi);
}
