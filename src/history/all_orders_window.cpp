/*
 * Shows a modal window of the account's order lines for one stock item. The constructor builds the
 * grid and adapts it to the login record's customer type. Getir fetches the lines into bakiyesepet
 * on the window's cloned connection, Goster sizes the window to the screen, and openAllOrders runs
 * them in that order.
 */
#include "history/all_orders_window.h"

#include "history/history_columns.h"
#include "history/list_window.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "table/table_transfer.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"

#include <QGuiApplication>
#include <QScreen>

Ttumsiparisler::Ttumsiparisler(Session &session, qint32 itemNumber, QWidget *parent)
    : QDialog(parent), stokno(itemNumber), m_session(session), bagim(session.bagc.clone())
{
    setObjectName(QStringLiteral("Ttumsiparisler"));
    setWindowTitle(QStringLiteral("Sipariş Hareketleri"));
    cxGridDBTableView1 = history::buildListWindow(*this, history::orderLineColumns());
    history::adaptOrderLines(*cxGridDBTableView1, session.sbilgi.MusteriTipi, history::LinePlace::AllOrders);
}

Ttumsiparisler::~Ttumsiparisler() = default;

bool Ttumsiparisler::Getir()
{
    cxGridDBTableView1->setLook(GridLook::Whiteprint);
    const bool loaded = callServer(*bagim, [this](TServerMethods1Client &proxy) {
        MemTable *rows = proxy.TumSiparislerVer(m_session.sbilgi.CARINO, stokno);
        if (!rows)
            throw RemoteError(QStringLiteral("Sipariş hareketleri alınamadı."));
        TabloyaAktar(*rows, bakiyesepet);
        FormatAyarla(bakiyesepet);
    });
    // The grid is attached to bakiyesepet whether or not the load succeeded.
    cxGridDBTableView1->setTable(&bakiyesepet);
    return loaded;
}

void Ttumsiparisler::Goster()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    // 50 px in from the left and top, 50 px short of the right and 100 px short of the bottom; a
    // 1920x1080 screen gives an 1820x930 window at 50,50.
    setGeometry(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 150);
}

void openAllOrders(Session &session, QWidget *parent, qint32 stokno)
{
    Ttumsiparisler window(session, stokno, parent);
    // A failed load returns before the window is sized or shown, and the dialog is destroyed on
    // return.
    if (!window.Getir())
        return;
    window.Goster();
    window.exec();
}
