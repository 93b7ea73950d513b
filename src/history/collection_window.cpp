/*
 * Shows the items of one collection document. load fetches TAH from the server, EnIyile formats
 * it, puts the grid on it and centers the window, and openCollection runs the two in that order
 * before exec.
 */
#include "history/collection_window.h"

#include "history/history_columns.h"
#include "history/list_window.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "table/table_transfer.h"
#include "ui/grid/data_grid.h"

Tayrinti_tahsilat::Tayrinti_tahsilat(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tayrinti_tahsilat"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntı"));
    cxGridDBTableView1 = history::buildListWindow(*this, history::collectionColumns());
    resize(1064, 529);
}

Tayrinti_tahsilat::~Tayrinti_tahsilat() = default;

bool Tayrinti_tahsilat::load(qint32 idno)
{
    bool refused = false;
    // refused is set only by the error handler, so only an error message from the server stops the
    // window from opening.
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
        // Centers this dialog over its owner's top-level window. For an owner at 0,0 sized
        // 1200×800, the centers meet at 600,400.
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
