#include "history/all_orders_window.h"

#include "history/history_columns.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "table/table_transfer.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_save_dialog.h"
#include "ui/grid/grid_view.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

Ttumsiparisler::Ttumsiparisler(Session &session, qint32 itemNumber, QWidget *parent)
    : QDialog(parent), stokno(itemNumber), m_session(session), bagim(session.bagc.clone())
{
    setObjectName(QStringLiteral("Ttumsiparisler"));
    setWindowTitle(QStringLiteral("Sipariş Hareketleri"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    cxGridDBTableView1 = new DataGrid;
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setColumns(history::orderLineColumns());
    cxGridDBTableView1->setRowHeight(40);
    cxGridDBTableView1->setHeaderHeight(40);
    // Shares the width by weight on a wide screen, fits the contents on a narrow one (no cut captions).
    cxGridDBTableView1->setWeightedSizingOnResize(true);
    history::adaptOrderLines(*cxGridDBTableView1, session.sbilgi.MusteriTipi, history::LinePlace::AllOrders);
    layout->addWidget(cxGridDBTableView1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *excel = new QPushButton(QStringLiteral("Excel Kaydet"));
    excel->setObjectName(QStringLiteral("Button2"));
    auto *close = new QPushButton(QStringLiteral("Kapat"));
    close->setObjectName(QStringLiteral("Button1"));
    for (QPushButton *b : {excel, close}) {
        b->setMinimumSize(110, 36);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(excel, &QPushButton::clicked, this, [this] { saveToExcelWithDialog(*cxGridDBTableView1, this); });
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
    cxGridDBTableView1->setTable(&bakiyesepet);
    return loaded;
}

void Ttumsiparisler::Goster()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    setGeometry(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 150);
}

void openAllOrders(Session &session, QWidget *parent, qint32 stokno)
{
    Ttumsiparisler window(session, stokno, parent);
    if (!window.Getir())
        return;
    window.Goster();
    window.exec();
}
