/*
 * Builds and shows the announcement grid. announcementRows turns the AcilisEkranlarVer2 screens
 * into a three-column table, and AnnouncementsScreen shows only its picture column, reloading each
 * time the tab is shown. The load runs on a cloned connection in a background task and fills a
 * shared table. loadCompleted swaps that table in only if the worker opened one, so a failed call
 * leaves the old rows showing. Activating a row emits its arrama text as jumpRequested.
 */
#include "info/announcements.h"

#include "info/hex_picture.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "session/tab_host.h"
#include "ui/background_task.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"
#include "ui/list_load.h"

#include <QHeaderView>
#include <QImage>
#include <QLayout>

namespace {

// These positions match the order announcementRows creates its columns in and the order
// announcementColumns lists them. The same numbers index both the table and the view.
enum Column { Picture = 0, Title = 1, Jump = 2 };
constexpr int kRowHeight = 405;
constexpr int kPictureWidth = 605;

GridColumns announcementColumns()
{
    GridColumn picture(QStringLiteral("duyuru"), QStringLiteral("duyuru"));
    picture.kind = CellKind::Picture;
    picture.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    GridColumn title(QStringLiteral("baslik"), QStringLiteral("baslik"));
    GridColumn jump(QStringLiteral("arama"), QStringLiteral("arama"));
    // Title and jump stay in the model, hidden and not offered, so the jump text can still be read
    // from the table on a double-click.
    for (GridColumn *hidden : {&title, &jump}) {
        hidden->shown = false;
        hidden->offered = false;
    }
    return {picture, title, jump};
}

} // namespace

MemTable announcementRows(const TAcilisEkranlariki &screens)
{
    MemTable rows;
    // reset gives the table its columns even when there are no screens, so the grid can bind to an
    // open, empty table before the first load.
    rows.reset({{QStringLiteral("duyuru"), ColumnType::Blob},
                {QStringLiteral("baslik"), ColumnType::Text},
                {QStringLiteral("arama"), ColumnType::Text}});
    for (const auto &screen : screens.Ekranlar) {
        // Null entries get no row, so row numbers count only real screens.
        if (!screen)
            continue;
        const qsizetype row = rows.appendRow();
        // A picture that is not valid hexadecimal text or not a picture leaves the row without one.
        const std::optional<QByteArray> bytes = decodeHexPicture(screen->Resim);
        // The decoded image serves only as a test; the raw bytes are what the table stores for the
        // grid to draw.
        if (bytes && !bytes->isEmpty() && !QImage::fromData(*bytes).isNull())
            rows.setBlob(row, Picture, *bytes);
        rows.setText(row, Title, screen->Baslik);
        rows.setText(row, Jump, screen->Arama);
    }
    return rows;
}

AnnouncementsScreen::AnnouncementsScreen(Session &session, TabHost &tabs, QWidget *sheet, BusyIndicator *gifduyuru)
    : m_session(session), m_tabs(tabs), m_sheet(sheet), cxGridduyuru(new DataGrid(sheet)),
      m_load(cxGridduyuru, gifduyuru)
{
    cxGridduyuru->setObjectName(QStringLiteral("cxGridduyuru"));
    cxGridduyuru->view()->setObjectName(QStringLiteral("cxGridduyuruBandedDuyuru"));
    cxGridduyuru->setColumns(announcementColumns());
    // With both headers hidden and sections fixed, the view shows only the pictures, at the width
    // set below.
    cxGridduyuru->view()->horizontalHeader()->hide();
    cxGridduyuru->view()->verticalHeader()->hide();
    cxGridduyuru->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGridduyuru->view()->setSortingEnabled(false);
    cxGridduyuru->setRowHeight(kRowHeight);
    sheet->layout()->addWidget(cxGridduyuru);
    // Built from an empty set, so the grid has its columns before any load.
    m_table = announcementRows({});
    cxGridduyuru->setTable(&m_table);
    // Set after binding here and again after each rebind in loadCompleted.
    cxGridduyuru->view()->setColumnWidth(Picture, kPictureWidth);
    connect(cxGridduyuru, &DataGrid::rowActivated, this, [this] { cxGridduyuruBandedDuyuruDblClick(); });
    m_tabs.whenShown(m_sheet, this, [this] { sTabSheetduyuruShow(); });
}

AnnouncementsScreen::~AnnouncementsScreen() = default;

void AnnouncementsScreen::sTabSheetduyuruShow()
{
    // The grid keeps its rows until new ones arrive.
    if (!m_load.begin(false))
        return;
    std::shared_ptr<RemoteConnection> connection = m_session.bagc.clone();
    auto rows = std::make_shared<MemTable>();
    m_load.task = startTask<bool>(
        this,
        [connection, rows] {
            // The callback writes rows only when the server returns screens. If the server returns
            // none, rows stays unopened and loadCompleted keeps the current table.
            return loadKeepingOnError(*connection, [&](TServerMethods1Client &proxy) {
                if (const TAcilisEkranlariki *screens = proxy.AcilisEkranlarVer2())
                    *rows = announcementRows(*screens);
            });
        },
        [this, rows](bool failed) { loadCompleted(failed, rows); });
}

void AnnouncementsScreen::loadCompleted(bool failed, std::shared_ptr<MemTable> rows)
{
    // The decision rests on whether the worker produced an open table, not on failed.
    if (rows->isOpen()) {
        // The grid is detached before m_table's contents are replaced, so it does not read the
        // table while it changes.
        cxGridduyuru->detach();
        m_table = std::move(*rows);
    }
    cxGridduyuru->setTable(&m_table);
    cxGridduyuru->view()->setColumnWidth(Picture, kPictureWidth);
    m_load.end(failed);
    emit loadFinished();
}

void AnnouncementsScreen::cxGridduyuruBandedDuyuruDblClick()
{
    const qsizetype row = cxGridduyuru->currentTableRow();
    // The row is checked against the table size as well as for being negative.
    if (row < 0 || row >= m_table.rowCount())
        return;
    const QString jump = m_table.text(row, Jump);
    // Text made only of spaces counts as blank.
    if (jump.trimmed().isEmpty())
        return;
    emit jumpRequested(jump);
}
