/*
 * Shows one order in a modal dialog. load fills sepet with the lines and asagi with the footer,
 * and SepetHesapla writes the totals and footer into the panel and places the window;
 * openOrderDetail calls them in that order before exec. The grid's context menu sends the whole
 * order, or the focused line, back to the basket through reorder, and any success is remembered
 * for the caller.
 */
#include "history/order_detail_window.h"
#include "history/reorder.h"

#include "money/order_totals.h"
#include "history/history_columns.h"
#include "history/order_footer_panel.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "table/table_transfer.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_save_dialog.h"
#include "ui/grid/grid_view.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

Tayrinti_siparis::Tayrinti_siparis(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tayrinti_siparis"));
    setWindowTitle(QStringLiteral("Sipariş Ayrıntısı"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    cxGridDBTableView1 = new DataGrid;
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setColumns(history::orderDetailColumns());
    cxGridDBTableView1->setRowHeight(40);
    cxGridDBTableView1->setHeaderHeight(40);
    cxGridDBTableView1->setWeightedSizingOnResize(true);
    cxGridDBTableView1->setLook(GridLook::Whiteprint);
    layout->addWidget(cxGridDBTableView1, 1);
    panel = new OrderFooterPanel;
    layout->addWidget(panel);
    connect(panel->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(panel->Button2, &QPushButton::clicked, this, [this] { saveToExcelWithDialog(*cxGridDBTableView1, this); });

    popdetay = new QMenu(cxGridDBTableView1);
    popdetay->setObjectName(QStringLiteral("popdetay"));
    TekrarSiparis1 = popdetay->addAction(QStringLiteral("Tekrar Sipariş Ver"), this, &Tayrinti_siparis::reorderAll);
    TekrarSiparis1->setObjectName(QStringLiteral("TekrarSiparis1"));
    TekrarSiparis2 = popdetay->addAction(QStringLiteral("Bu Satırı Tekrar Sipariş Ver"), this, &Tayrinti_siparis::reorderFocused);
    TekrarSiparis2->setObjectName(QStringLiteral("TekrarSiparis2"));
    GridView *view = cxGridDBTableView1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { popdetay->popup(view->viewport()->mapToGlobal(at)); });
}

void Tayrinti_siparis::reorderAll()
{
    // reorder returns -1 when the lines cannot be read and 0 when none was added; only a positive
    // count marks the basket as changed.
    if (reorder(m_session, m_idno) > 0)
        m_basketChanged = true;
}

void Tayrinti_siparis::reorderFocused()
{
    const qsizetype row = cxGridDBTableView1->currentTableRow();
    const int sirano = sepet.isOpen() ? sepet.columnIndex(u"SIRANO") : -1;
    // The focused row's SIRANO picks the line; nothing happens without a focused row, an open
    // table, that column or a value in that cell.
    if (row < 0 || sirano < 0 || sepet.isNull(row, sirano))
        return;
    if (reorder(m_session, m_idno, {qint32(sepet.intValue(row, sirano))}) > 0)
        m_basketChanged = true;
}

Tayrinti_siparis::~Tayrinti_siparis() = default;

bool Tayrinti_siparis::load(qint32 idno)
{
    m_idno = idno;
    const bool lines = callServer(m_session.bagc, [&](TServerMethods1Client &proxy) {
        MemTable *rows = proxy.SiparisAyrintisi(m_session.sbilgi.CARINO, idno);
        if (!rows)
            throw RemoteError(QStringLiteral("Siparişin satırları alınamadı."));
        TabloyaAktar(*rows, sepet);
        FormatAyarla(sepet);
    });
    // This call's success is not checked: a missing footer leaves asagi as it was, and only the
    // lines decide what load returns.
    callServer(m_session.bagc, [&](TServerMethods1Client &proxy) {
        if (const TSiparisDipAyrinti *footer = proxy.SiparisAytintisiDip(0, idno))
            asagi.Kopyala(*footer);
        // Cleared after the copy for the user types seesSellerNote excludes, so showOrder finds a
        // blank note and adds nothing.
        if (!seesSellerNote(m_session.sbilgi.MusteriTipi))
            asagi.SaticiNotu.clear();
    });
    cxGridDBTableView1->setTable(&sepet);
    return lines;
}

void Tayrinti_siparis::SepetHesapla()
{
    panel->showTotals(orderLineTotals(sepet));
    panel->showOrder(asagi);
    // Uses the parent's screen when there is a parent, else the primary screen; for example, a
    // 1920 by 1080 screen at the origin gives a window at 50,50 sized 1820 by 930.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    setGeometry(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 150);
}

bool openOrderDetail(Session &session, QWidget *parent, qint32 idno)
{
    Tayrinti_siparis window(session, parent);
    if (!window.load(idno))
        return false;
    window.SepetHesapla();
    window.exec();
    return window.basketChanged();
}
