/*
 * Runs the previous-orders tab. The constructor builds the grid over m_orders, its context menu
 * and the double-click route, and asks the tab host to call soncekiShow each time the sheet is
 * shown. soncekiShow loads the account's orders into a separate table in a background task, and
 * loadCompleted moves that table into m_orders and rebinds the grid. The menu actions read the
 * focused row's IDNO to open or reorder that order, and emit basketChanged when lines reach the
 * basket.
 */
#include "history/previous_orders.h"

#include "history/history_columns.h"
#include "history/order_detail_window.h"
#include "history/reorder.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "session/tab_host.h"
#include "ui/background_task.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"
#include "ui/list_load.h"

#include <QAction>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>

PreviousOrdersScreen::PreviousOrdersScreen(Session &session, TabHost &tabs, QWidget *sheet, BusyIndicator *busy)
    : cxGridDBTableView2(new DataGrid(sheet)), m_session(session), m_tabs(tabs), m_sheet(sheet),
      m_load(cxGridDBTableView2, busy)
{
    cxGridDBTableView2->setObjectName(QStringLiteral("cxGridDBTableView2"));
    cxGridDBTableView2->view()->setObjectName(QStringLiteral("cxGrid3"));
    cxGridDBTableView2->setColumns(history::previousOrderColumns());
    cxGridDBTableView2->setRowHeight(40);
    cxGridDBTableView2->setHeaderHeight(40);
    cxGridDBTableView2->view()->setWordWrap(true);
    cxGridDBTableView2->setTable(&m_orders);
    sheet->layout()->addWidget(cxGridDBTableView2);
    // Activating a row opens the same detail as "Siparişi İncele".
    connect(cxGridDBTableView2, &DataGrid::rowActivated, this, &PreviousOrdersScreen::S1Click);

    poponceki = new QMenu(cxGridDBTableView2);
    poponceki->setObjectName(QStringLiteral("poponceki"));
    S1 = poponceki->addAction(QStringLiteral("Siparişi İncele"), this, &PreviousOrdersScreen::S1Click);
    S1->setObjectName(QStringLiteral("S1"));
    TekrarSiparis1 = poponceki->addAction(QStringLiteral("Tekrar Sipariş Ver"), this, &PreviousOrdersScreen::TekrarSiparisClick);
    TekrarSiparis1->setObjectName(QStringLiteral("TekrarSiparis1"));
    poponceki->addSeparator();
    SipariBakiyeleriniz1 = poponceki->addAction(QStringLiteral("Sipariş Bakiyeleriniz"), this,
                                                &PreviousOrdersScreen::balancesRequested);
    SipariBakiyeleriniz1->setObjectName(QStringLiteral("SipariBakiyeleriniz1"));
    poponceki->addSeparator();
    T1 = poponceki->addAction(QStringLiteral("Tüm Siparişler"), this, &PreviousOrdersScreen::allOrdersRequested);
    T1->setObjectName(QStringLiteral("T1"));
    GridView *view = cxGridDBTableView2->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { poponceki->popup(view->viewport()->mapToGlobal(at)); });

    m_tabs.whenShown(m_sheet, this, [this] { soncekiShow(); });
}

PreviousOrdersScreen::~PreviousOrdersScreen() = default;

void PreviousOrdersScreen::soncekiShow()
{
    // begin returns false while the previous load still runs, so showing the tab again in the
    // middle of a load starts no second request.
    if (!m_load.begin(true))
        return;
    // The task gets its own clone of the connection and copies the account number, so the
    // background work does not read the session.
    std::shared_ptr<RemoteConnection> connection = m_session.bagc.clone();
    const qint32 carino = m_session.sbilgi.CARINO;
    // Shared by the task and the completion callback, so the table stays alive until both are done
    // with it.
    auto result = std::make_shared<MemTable>();
    m_load.task = startTask<bool>(
        this,
        [connection, carino, result] {
            return loadList(
                *connection, [carino](TServerMethods1Client &proxy) { return proxy.OncekiSiparisler2(carino); },
                *result);
        },
        [this, result](bool failed) { loadCompleted(failed, *result); });
}

void PreviousOrdersScreen::loadCompleted(bool failed, MemTable &result)
{
    // On failure, m_orders keeps the rows of the previous load; loadFinished is emitted either
    // way.
    if (!failed)
        m_orders = std::move(result);
    cxGridDBTableView2->setTable(&m_orders);
    widenNotes();
    m_load.end(failed);
    emit loadFinished();
}

void PreviousOrdersScreen::widenNotes()
{
    QHeaderView *header = cxGridDBTableView2->view()->horizontalHeader();
    for (const char *note : {"VERENINNOTU", "ALANNOTU", "SATICINOTU"}) {
        const int column = cxGridDBTableView2->columnIndex(QString::fromLatin1(note));
        // A column absent from the grid gives -1 and is skipped; each present note column becomes
        // 200 pixels wide.
        if (column >= 0)
            header->resizeSection(column, 200);
    }
}

void PreviousOrdersScreen::adaptToCustomerType(int customerType)
{
    m_customerType = customerType;
    history::adaptPreviousOrders(*cxGridDBTableView2, customerType);
    // The note widths are set again after the columns have been adapted to the customer type.
    widenNotes();
}

void PreviousOrdersScreen::TekrarSiparisClick()
{
    const qsizetype row = cxGridDBTableView2->currentTableRow();
    const int idno = m_orders.isOpen() ? m_orders.columnIndex(u"IDNO") : -1;
    if (row < 0 || idno < 0 || m_orders.isNull(row, idno))
        return;
    // Only a positive count is signalled; a failed read (-1) or no line added emits nothing.
    if (reorder(m_session, qint32(m_orders.intValue(row, idno))) > 0)
        emit basketChanged();
}

void PreviousOrdersScreen::S1Click()
{
    const qsizetype row = cxGridDBTableView2->currentTableRow();
    const int idno = m_orders.isOpen() ? m_orders.columnIndex(u"IDNO") : -1;
    if (row < 0 || idno < 0 || m_orders.isNull(row, idno))
        return;
    // Opens modally, with the grid's top-level window as the parent; the detail returns true only
    // when a reorder from it added lines.
    if (openOrderDetail(m_session, cxGridDBTableView2->window(), qint32(m_orders.intValue(row, idno))))
        emit basketChanged();
}
