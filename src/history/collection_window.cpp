#include "history/collection_window.h"

#include "history/history_columns.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "table/table_transfer.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_save_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tayrinti_tahsilat::Tayrinti_tahsilat(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tayrinti_tahsilat"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntı"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    cxGridDBTableView1 = new DataGrid;
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setColumns(history::collectionColumns());
    cxGridDBTableView1->setRowHeight(40);
    cxGridDBTableView1->setHeaderHeight(40);
    cxGridDBTableView1->setWeightedSizingOnResize(true);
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
    resize(1064, 529);
}

Tayrinti_tahsilat::~Tayrinti_tahsilat() = default;

bool Tayrinti_tahsilat::load(qint32 idno)
{
    bool refused = false;
    callRemote(
        m_session.bagc, true,
        [&](TServerMethods1Client &proxy) {
            MemTable *rows = proxy.Tahsilat(idno);
            if (!rows)
                throw RemoteError(QStringLiteral("Tahsilat evrakı alınamadı."));
            TabloyaAktar(*rows, TAH);
        },
        [&refused](const QString &message) {
            refused = true;
            showNotice(message, MessageKind::Error);
        });
    return !refused;
}

void Tayrinti_tahsilat::EnIyile()
{
    FormatAyarla(TAH);
    cxGridDBTableView1->setTable(&TAH);
    cxGridDBTableView1->setLook(GridLook::Whiteprint);
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->geometry();
        move(owner.center() - rect().center());
    }
}

void openCollection(Session &session, QWidget *parent, qint32 idno)
{
    Tayrinti_tahsilat window(session, parent);
    if (!window.load(idno))
        return;
    window.EnIyile();
    window.exec();
}
