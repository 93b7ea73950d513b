/*
 * Runs the Cari Ekstre tab: a grid over m_statement, an ageing label above it, and row activation
 * or a context menu that opens the document behind a movement. Each time the tab is shown,
 * sccariekstreShow asks for CariEkstreVer of the session's CARINO on a cloned connection in a
 * background task. loadCompleted then takes the result, writes the balances, refreshes the ageing,
 * rebinds the grid and ends the load. m_load guards the cycle: begin refuses a new load while one
 * runs, and loadCompleted calls end on success and on failure alike.
 */
#include "history/statement_tab.h"

#include "history/collection_window.h"
#include "history/invoice_window.h"
#include "history/history_columns.h"
#include "history/statement_rules.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "session/tab_host.h"
#include "ui/background_task.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"
#include "ui/list_load.h"
#include "money/number_format.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>

StatementScreen::StatementScreen(Session &session, TabHost &tabs, QWidget *sheet, BusyIndicator *busy)
    : cxGridDBTableView4(new DataGrid(sheet)), m_session(session), m_sheet(sheet), m_load(cxGridDBTableView4, busy)
{
    cxGridDBTableView4->setObjectName(QStringLiteral("cxGridDBTableView4"));
    cxGridDBTableView4->view()->setObjectName(QStringLiteral("cxGrid5"));
    QFont font = cxGridDBTableView4->font();
    font.setPixelSize(15);
    cxGridDBTableView4->setFont(font);
    cxGridDBTableView4->setColumns(history::statementColumns());
    cxGridDBTableView4->setRowHeight(40);
    cxGridDBTableView4->setHeaderHeight(40);
    // The running balance follows the server's order of the rows.
    cxGridDBTableView4->view()->setSortingEnabled(false);
    cxGridDBTableView4->setTable(&m_statement);
    // The label is added to the sheet's layout before the grid, so it comes first.
    yaslandirma = new QLabel(sheet);
    yaslandirma->setObjectName(QStringLiteral("yaslandirma"));
    yaslandirma->setContentsMargins(6, 2, 6, 2);
    sheet->layout()->addWidget(yaslandirma);
    sheet->layout()->addWidget(cxGridDBTableView4);
    // Called on the table before it was ever filled. receivablesAgeing returns zero buckets for an
    // unopened table, so the label starts with four zero amounts.
    showAgeing();
    // Row activation and the menu item both go to H1Click.
    connect(cxGridDBTableView4, &DataGrid::rowActivated, this, &StatementScreen::H1Click);

    popekstre = new QMenu(cxGridDBTableView4);
    popekstre->setObjectName(QStringLiteral("popekstre"));
    H1 = popekstre->addAction(QStringLiteral("Hareket İncele"), this, &StatementScreen::H1Click);
    H1->setObjectName(QStringLiteral("H1"));
    GridView *view = cxGridDBTableView4->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // customContextMenuRequested on a scroll view reports its point in viewport coordinates, hence
    // the mapping from the viewport.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { popekstre->popup(view->viewport()->mapToGlobal(at)); });

    // The statement reloads on every show of the tab, not only the first.
    tabs.whenShown(m_sheet, this, [this] { sccariekstreShow(); });
}

StatementScreen::~StatementScreen() = default;

void StatementScreen::sccariekstreShow()
{
    if (!m_load.begin(true))
        return;
    // The worker gets its own connection clone and a copy of the account number, so it reads no
    // session state while it runs. result is shared so the completion callback sees what the
    // worker filled.
    std::shared_ptr<RemoteConnection> connection = m_session.bagc.clone();
    const qint32 carino = m_session.sbilgi.CARINO;
    auto result = std::make_shared<MemTable>();
    m_load.task = startTask<bool>(
        this,
        [connection, carino, result] {
            // loadList's boolean becomes the failed flag passed to loadCompleted.
            return loadList(
                *connection, [carino](TServerMethods1Client &proxy) { return proxy.CariEkstreVer(carino); }, *result);
        },
        [this, result](bool failed) { loadCompleted(failed, *result); });
}

void StatementScreen::loadCompleted(bool failed, MemTable &result)
{
    // On failure the previous statement stays; the grid is still rebound and the load ended below.
    if (!failed) {
        // The balances are written into the moved table's own BAKIYE and D columns, so the grid
        // shows them directly.
        m_statement = std::move(result);
        statement::computeRunningBalance(m_statement);
        showAgeing();
    }
    cxGridDBTableView4->setTable(&m_statement);
    m_load.end(failed);
    // Emitted only after end, so listeners see the load as finished.
    emit loadFinished();
}

void StatementScreen::showAgeing()
{
    // Ageing is measured against the date at display time, so it advances only when the statement
    // reloads.
    const statement::Ageing ageing = statement::receivablesAgeing(m_statement, QDate::currentDate());
    const auto money = [](double v) { return numfmt::formatPattern(v, u"#,###,##0.00"); };
    yaslandirma->setText(QStringLiteral("Açık Borç Yaşlandırma:    0-30 gün: %1    31-60 gün: %2    61-90 gün: %3"
                                        "    90 gün üstü: %4")
                             .arg(money(ageing.buckets[0]), money(ageing.buckets[1]), money(ageing.buckets[2]),
                                  money(ageing.buckets[3])));
}

void StatementScreen::H1Click()
{
    const qsizetype row = cxGridDBTableView4->currentTableRow();
    // A negative row means there is no current row.
    if (row < 0 || !m_statement.isOpen())
        return;
    const int turadi = m_statement.columnIndex(u"TURADI");
    const int idno = m_statement.columnIndex(u"IDNO");
    // A missing TURADI or IDNO column, or an empty IDNO, opens nothing.
    if (turadi < 0 || idno < 0 || m_statement.isNull(row, idno))
        return;
    const qint32 id = qint32(m_statement.intValue(row, idno));
    // The detail window is opened for the grid's top-level window.
    QWidget *owner = cxGridDBTableView4->window();
    switch (statement::documentKind(m_statement.text(row, turadi))) {
    case statement::DocumentKind::Invoice:
        openInvoice(m_session, owner, id);
        break;
    case statement::DocumentKind::Collection:
        openCollection(m_session, owner, id);
        break;
    case statement::DocumentKind::None:
        break;
    }
}
