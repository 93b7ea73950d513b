/*
 * Shows the server's document list from DosyaListesi in a grid with a drawn İndir button in each
 * row, and downloads the chosen document through Tbelgeindir. Each time the tab is shown, the list
 * reloads in a background task on a cloned connection. loadCompleted swaps the new table in only
 * if the worker filled one, and puts the row count in the tab caption. A click on the button
 * column or a row activation asks for confirmation, then runs the download dialog modally with its
 * own connection and a copy of the login record.
 */
#include "info/documents.h"

#include "info/document_download.h"
#include "login/login_record.h"
#include "login/message_dialog.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "session/tab_host.h"
#include "ui/background_task.h"
#include "ui/count_caption.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"
#include "ui/list_load.h"
#include "table/table_transfer.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// A push button drawn in the cell; clicks on the column reach the screen through the view.
void paintDownloadButton(QPainter *painter, const QStyleOptionViewItem &cell, const MemTable &, qsizetype)
{
    // Only the look of a button is drawn; no widget sits in the cell, so the table and row
    // arguments go unused.
    QStyleOptionButton button;
    // Inset by 6 pixels on each side within the cell.
    button.rect = cell.rect.adjusted(6, 6, -6, -6);
    button.text = QStringLiteral("İndir");
    button.icon = QApplication::style()->standardIcon(QStyle::SP_ArrowDown);
    button.iconSize = QSize(20, 20);
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.fontMetrics = cell.fontMetrics;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, cell.widget);
}

GridColumns documentColumns()
{
    // SIRANO and DOSYAYOL stay in the model, hidden and not offered, so the click handler can read
    // SIRANO from the table.
    GridColumn id(QStringLiteral("id"), QStringLiteral("SIRANO"));
    id.shown = false;
    id.offered = false;
    GridColumn description(QStringLiteral("foo2"), QStringLiteral("ACIKLAMA"), QStringLiteral("Dosya Açıklama"));
    description.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // No field lies behind the button column; paintDownloadButton paints its cells.
    GridColumn button(QStringLiteral("BUTTON"), QString(), QStringLiteral("İndir"));
    button.kind = CellKind::Drawn;
    button.painter = paintDownloadButton;
    GridColumn path(QStringLiteral("DOSYAYOL"), QStringLiteral("DOSYAYOL"));
    path.shown = false;
    path.offered = false;
    return {id, description, button, path};
}

} // namespace

DocumentsScreen::DocumentsScreen(Session &session, TabHost &tabs, QWidget *sheet, BusyIndicator *gifdosyalar)
    : m_session(session), m_tabs(tabs), m_sheet(sheet), cxgriddosyalar(new DataGrid(sheet)),
      m_load(cxgriddosyalar, gifdosyalar)
{
    cxgriddosyalar->setObjectName(QStringLiteral("cxgriddosyalar"));
    cxgriddosyalar->view()->setObjectName(QStringLiteral("cxGridDBTableViewdosyalar"));
    cxgriddosyalar->setColumns(documentColumns());
    cxgriddosyalar->setRowHeight(45);
    cxgriddosyalar->setHeaderHeight(40);
    // Widths are looked up by column name, so they still fit if the order in documentColumns
    // changes.
    cxgriddosyalar->view()->setColumnWidth(cxgriddosyalar->columnIndex(u"foo2"), 679);
    cxgriddosyalar->view()->setColumnWidth(cxgriddosyalar->columnIndex(u"BUTTON"), 113);
    sheet->layout()->addWidget(cxgriddosyalar);
    cxgriddosyalar->setTable(&dosyatable);
    const int buttonColumn = cxgriddosyalar->columnIndex(u"BUTTON");
    // A click anywhere in a button-column cell counts as pressing the button; clicks in other
    // columns do nothing here.
    connect(cxgriddosyalar->view(), &QAbstractItemView::clicked, this, [this, buttonColumn](const QModelIndex &index) {
        if (index.column() == buttonColumn)
            cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick();
    });
    // Activating a row anywhere also downloads, after the same confirmation.
    connect(cxgriddosyalar, &DataGrid::rowActivated, this, [this] { cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick(); });
    m_tabs.whenShown(m_sheet, this, [this] { tabdosyalarShow(); });
}

DocumentsScreen::~DocumentsScreen() = default;

void DocumentsScreen::tabdosyalarShow()
{
    if (!m_load.begin(true))
        return;
    std::shared_ptr<RemoteConnection> connection = m_session.bagc.clone();
    auto rows = std::make_shared<MemTable>();
    m_load.task = startTask<bool>(
        this,
        [connection, rows] {
            return loadKeepingOnError(*connection, [&](TServerMethods1Client &proxy) {
                if (MemTable *list = proxy.DosyaListesi()) {
                    // The copy and its formatting both happen in the worker, before the table
                    // reaches loadCompleted.
                    TabloyaAktar(*list, *rows);
                    FormatAyarla(*rows);
                }
            });
        },
        [this, rows](bool failed) { loadCompleted(failed, rows); });
}

void DocumentsScreen::loadCompleted(bool failed, std::shared_ptr<MemTable> rows)
{
    // An unopened rows table, after a failed call or a null list, leaves the old list and caption
    // in place.
    if (rows->isOpen()) {
        dosyatable = std::move(*rows);
        dosyatable.first();
        m_tabs.setTabCaption(m_sheet, countCaption(double(dosyatable.rowCount()), QStringLiteral("=Dosyalar")));
    }
    cxgriddosyalar->setTable(&dosyatable);
    m_load.end(failed);
    emit loadFinished();
}

void DocumentsScreen::cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick()
{
    const qsizetype row = cxgriddosyalar->currentTableRow();
    // No download starts while the list is reloading, because the table it reads from may be
    // replaced.
    if (m_load.running() || row < 0 || row >= dosyatable.rowCount())
        return;
    const int idColumn = dosyatable.columnIndex(u"SIRANO");
    const int descriptionColumn = dosyatable.columnIndex(u"ACIKLAMA");
    // Without SIRANO there is no document number to request.
    if (idColumn < 0)
        return;
    const auto sirano = qint32(dosyatable.intValue(row, idColumn));
    const QString description = descriptionColumn >= 0 ? dosyatable.text(row, descriptionColumn) : QString();
    // Yes is the default button; any answer other than Yes ends here.
    if (MesajVer(QStringLiteral("Belge: ") % description % QStringLiteral("\r\nİndirmek İstiyor musunuz ?"),
                 MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != ButtonCode::Yes)
        return;
    const std::unique_ptr<Tbelgeindir> window =
        Tbelgeindir::Yeni(m_sheet->window(), sirano, description, copyOfRecord(m_session.sbilgi));
    // Assigned before exec, because the dialog downloads on its first activation and ends with a
    // connection error if bag is empty.
    window->bag = m_session.bagc.clone();
    // exec blocks until the dialog closes; the window is destroyed when this function returns.
    window->exec();
}
