/*
 * Shows an account's open order balances in a grid over bakiyesepet, with a legend of the stock
 * states and a footer panel for totals and the focused order's details. BakiyeAlalim fetches the
 * rows from the server, puts the grid back on the table, resets the cached footer order and
 * redraws the totals and the footer. A change of focus fetches an order's footer only when the
 * focused line's IDNO differs from the last one fetched. Each popup action reads the focused line
 * through focusedLine, asks the server to change it and reloads through BakiyeAlalim only if that
 * call succeeded.
 */
#include "history/balances_window.h"

#include "money/order_totals.h"
#include "history/balance_change_dialog.h"
#include "history/order_footer_panel.h"
#include "history/price_change_dialog.h"
#include "login/message_dialog.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "table/table_transfer.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_save_dialog.h"
#include "ui/grid/grid_view.h"
#include "ui/status_icons.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Holds the values of the focused row that the edit calls send; columns that are absent leave the
// quantities at 0 and the barcode empty.
struct Tbakiyesiparisler::Line {
    qint32 stokno = 0;
    qint32 sirano = 0;
    qint32 stokharNo = 0;
    double miktar = 0;
    double kalan = 0;
    QString barkod;
};

namespace {

// "Durum Açıklaması:" and the six states, each text with its exact blanks.
QWidget *legendStrip()
{
    // The strip has no parent until the caller adds it to a layout.
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("Panel2"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Durum Açıklaması:    "));
    row->addWidget(title);
    // The numbers are state codes passed to statusIcon, the same codes the DURUM column maps to
    // icons, so the legend's order (1, 2, 3, 5, 4, 0) differs from the numeric order.
    const struct {
        int state;
        const char *text;
    } entries[] = {{1, " Stok mevcut  "}, {2, " Telefon Açınız  "}, {3, " Yolda  "},
                   {5, " Tedarik Sürecinde "}, {4, " Özel Sipariş  "}, {0, " Yok  "}};
    for (const auto &e : entries) {
        auto *icon = new QLabel;
        icon->setPixmap(statusIcon(e.state).pixmap(16, 16));
        row->addWidget(icon);
        row->addWidget(new QLabel(QString::fromUtf8(e.text)));
    }
    row->addStretch();
    return strip;
}

// Formats with up to 15 significant digits in the current locale and then removes its group
// separator. Under a locale with '.' for grouping and ',' for decimals, 1234.5 becomes "1.234,5"
// and then "1234,5".
QString generalNumber(double value)
{
    return QLocale().toString(value, 'g', 15).remove(QLocale().groupSeparator());
}

} // namespace

// m_embedded is true only for the tab place. m_bilgi copies the session's login record with CARINO
// replaced, so server calls act for the chosen customer and session.sbilgi is left as it was. The
// grid is put on the still empty bakiyesepet here, and BakiyeAlalim fills it.
Tbakiyesiparisler::Tbakiyesiparisler(Session &session, qint32 carino, history::LinePlace place, QWidget *parent)
    : QDialog(parent), m_session(session), m_embedded(place == history::LinePlace::BalancesTab)
{
    m_bilgi.Kopyala(session.sbilgi);
    m_bilgi.CARINO = carino;
    setObjectName(QStringLiteral("Tbakiyesiparisler"));
    setWindowTitle(QStringLiteral("Bakiye Siparişler"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    cxGridDBTableView1 = new DataGrid;
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setColumns(history::orderLineColumns());
    cxGridDBTableView1->setRowHeight(40);
    cxGridDBTableView1->setHeaderHeight(40);
    cxGridDBTableView1->setWeightedSizingOnResize(true);
    cxGridDBTableView1->setLook(GridLook::Whiteprint);
    // This must follow setColumns, because setShown finds the columns by field name and does
    // nothing for a name it cannot find.
    history::adaptOrderLines(*cxGridDBTableView1, m_bilgi.MusteriTipi, place);
    cxGridDBTableView1->setTable(&bakiyesepet);
    layout->addWidget(cxGridDBTableView1, 1);
    layout->addWidget(legendStrip());
    panel = new OrderFooterPanel;
    layout->addWidget(panel);
    connect(panel->Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Button1 accepts and so closes the modal window; Button2 exports whatever the grid currently
    // holds.
    connect(panel->Button2, &QPushButton::clicked, this, [this] { saveToExcelWithDialog(*cxGridDBTableView1, this); });
    connect(cxGridDBTableView1, &DataGrid::currentTableRowChanged, this,
            &Tbakiyesiparisler::cxGridDBTableView1FocusedRecordChanged);

    // Parenting the menu to the grid ties its lifetime to the grid.
    PopupMenu1 = new QMenu(cxGridDBTableView1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    B1 = PopupMenu1->addAction(QStringLiteral("Bakiyeyi Sil"), this, &Tbakiyesiparisler::B1Click);
    B1->setObjectName(QStringLiteral("B1"));
    PopupMenu1->addSeparator();
    B2 = PopupMenu1->addAction(QStringLiteral("Bakiye Değiştir"), this, &Tbakiyesiparisler::B2Click);
    B2->setObjectName(QStringLiteral("B2"));
    PopupMenu1->addSeparator();
    F1 = PopupMenu1->addAction(QStringLiteral("Fiyat Değiştir"), this, &Tbakiyesiparisler::F1Click);
    F1->setObjectName(QStringLiteral("F1"));
    // Only user type 2 sees the price action; F1Click checks the type again because it is public
    // and can be called without the menu.
    F1->setVisible(m_bilgi.MusteriTipi == 2);
    GridView *view = cxGridDBTableView1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is mapped from the view's viewport to global coordinates before the menu
    // pops up.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { PopupMenu1->popup(view->viewport()->mapToGlobal(at)); });
}

Tbakiyesiparisler::~Tbakiyesiparisler() = default;

// While embedded, reject does nothing, so Escape cannot close the window inside its tab; as a
// modal window it closes normally.
void Tbakiyesiparisler::reject()
{
    if (!m_embedded)
        QDialog::reject();
}

// Each server call gets its own heap copy of the acting login record.
std::unique_ptr<TSonucBilgisi> Tbakiyesiparisler::record() const
{
    return copyOfRecord(m_bilgi);
}

// callServer reports whether the lambda finished without an error. The grid is detached only after
// the server returned rows, and it is refilled while detached. The steps after the call run
// whether or not it succeeded. setTable puts the grid back on the table, and m_footerOrder = -1
// makes the focus handler fetch the footer again even when the focused order is unchanged, since a
// reload may have changed it.
bool Tbakiyesiparisler::BakiyeAlalim()
{
    const bool loaded = callServer(m_session.bagc, [this](TServerMethods1Client &proxy) {
        MemTable *rows = proxy.BakiyelerVer(m_bilgi.CARINO);
        if (!rows)
            throw RemoteError(QStringLiteral("Sipariş bakiyeleri alınamadı."));
        cxGridDBTableView1->detach();
        TabloyaAktar(*rows, bakiyesepet);
        FormatAyarla(bakiyesepet);
    });
    m_footerOrder = -1;
    cxGridDBTableView1->setTable(&bakiyesepet);
    panel->showTotals(orderLineTotals(bakiyesepet));
    cxGridDBTableView1FocusedRecordChanged();
    return loaded;
}

// Uses the parent's screen, or the primary screen when there is no parent, and its full geometry.
// For a 1920×1080 screen at 0,0 this gives x 50, y 50, width 1820, height 930.
void Tbakiyesiparisler::Goster()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    setGeometry(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 150);
}

// With no focused row, no IDNO column or a null IDNO, the cached footer is shown again unchanged.
// With IDNO values 7, 7 and 9, moving from the first line to the second makes no call, and moving
// to the third makes one.
void Tbakiyesiparisler::cxGridDBTableView1FocusedRecordChanged()
{
    const qsizetype row = cxGridDBTableView1->currentTableRow();
    const int idno = bakiyesepet.isOpen() ? bakiyesepet.columnIndex(u"IDNO") : -1;
    if (row >= 0 && idno >= 0 && !bakiyesepet.isNull(row, idno)) {
        const qint64 order = bakiyesepet.intValue(row, idno);
        // Lines of one order share its footer: moving along them needs no new call.
        if (order != m_footerOrder) {
            // If the call fails or returns null, fresh stays default-constructed, so the footer is
            // cleared. m_footerOrder is still set, so the same order is not fetched again until
            // focus moves to another order or the list is reloaded.
            TSiparisDipAyrinti fresh;
            callServer(m_session.bagc, [&](TServerMethods1Client &proxy) {
                if (const TSiparisDipAyrinti *footer = proxy.SiparisAytintisiDip(0, qint32(order)))
                    fresh.Kopyala(*footer);
            });
            asagi.Kopyala(fresh);
            m_footerOrder = order;
        }
    }
    showFooter();
}

// The seller note is cleared in the cached asagi itself when the user type may not see it, so it
// never reaches the panel.
void Tbakiyesiparisler::showFooter()
{
    if (!seesSellerNote(m_bilgi.MusteriTipi))
        asagi.SaticiNotu.clear();
    panel->showOrder(asagi);
}

// Returns false when no row is focused, the table is closed, or any of the three key columns is
// missing from the table.
bool Tbakiyesiparisler::focusedLine(Line &line) const
{
    const qsizetype row = cxGridDBTableView1->currentTableRow();
    if (row < 0 || !bakiyesepet.isOpen())
        return false;
    const auto cell = [&](const char *field) {
        const int col = bakiyesepet.columnIndex(QString::fromLatin1(field));
        return col < 0 ? QVariant() : bakiyesepet.value(row, col);
    };
    // The line's numbers identify it on the server: without them nothing is sent.
    for (const char *key : {"STOK_STOKNO", "SIRANO", "STOKHAR_NO"})
        if (!cell(key).isValid())
            return false;
    line.stokno = cell("STOK_STOKNO").toInt();
    line.sirano = cell("SIRANO").toInt();
    line.stokharNo = cell("STOKHAR_NO").toInt();
    line.miktar = cell("MIKTAR").toDouble();
    line.kalan = cell("KALAN").toDouble();
    line.barkod = cell("BARKOD").toString();
    return true;
}

// Asks for confirmation and sends the focused line's values. The list reloads only after the
// server call succeeded, and a cancel changes nothing.
void Tbakiyesiparisler::B1Click()
{
    Line line;
    if (!focusedLine(line))
        return;
    if (!askQuestion(QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"), true))
        return;
    if (!callServer(m_session.bagc, [&](TServerMethods1Client &proxy) {
            proxy.BakiyeDuzenle(record(), line.stokno, line.sirano, line.stokharNo, line.miktar, line.kalan,
                                line.barkod);
        }))
        return;
    BakiyeAlalim();
}

// The confirmation comes before the dialog, so a refusal opens nothing. text reads a cell's text
// form, and number reads a missing or null cell as 0. The new quantity from adet is sent in both
// quantity positions, and the notice follows only after a successful call and reload.
void Tbakiyesiparisler::B2Click()
{
    Line line;
    if (!focusedLine(line))
        return;
    const qsizetype row = cxGridDBTableView1->currentTableRow();
    const auto text = [&](const char *field) {
        const int col = bakiyesepet.columnIndex(QString::fromLatin1(field));
        return col < 0 ? QString() : bakiyesepet.text(row, col);
    };
    const auto number = [&](const char *field) {
        const int col = bakiyesepet.columnIndex(QString::fromLatin1(field));
        return col < 0 || bakiyesepet.isNull(row, col) ? 0.0 : bakiyesepet.doubleValue(row, col);
    };
    if (!askQuestion(QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?")))
        return;
    Tbakiyedegistir dialog(this);
    dialog.barkod->setText(line.barkod);
    dialog.adi->setText(text("ACIKLAMA"));
    dialog.finishkod->setText(text("FINISHKOD"));
    dialog.marka->setText(text("MARKA"));
    dialog.model->setText(text("MODEL"));
    dialog.alinansiparis->setText(generalNumber(line.miktar));
    dialog.teslimedilen->setText(generalNumber(number("TESLIMEDILEN")));
    dialog.eskibakiye->setText(generalNumber(line.kalan));
    dialog.elimizde->setText(text("ELDEKI"));
    // The stock on hand is hidden only for user type 0.
    dialog.elimizde->setVisible(m_bilgi.MusteriTipi != 0);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double quantity = dialog.adet->value();
    if (!callServer(m_session.bagc, [&](TServerMethods1Client &proxy) {
            proxy.BakiyeDegistir(record(), line.stokno, line.sirano, line.stokharNo, quantity, quantity, line.barkod);
        }))
        return;
    BakiyeAlalim();
    showNotice(QStringLiteral("Bakiye Değiştirildi !"), MessageKind::Information);
}

// Starts the dialog with the focused line's tax rate, unit price and first discount rate, each
// read as 0 when the column is missing or null. It sends the line's miktar in both quantity
// positions, together with the new price and discount.
void Tbakiyesiparisler::F1Click()
{
    if (m_bilgi.MusteriTipi != 2)
        return;
    Line line;
    if (!focusedLine(line))
        return;
    const qsizetype row = cxGridDBTableView1->currentTableRow();
    const auto number = [&](const char *field) {
        const int col = bakiyesepet.columnIndex(QString::fromLatin1(field));
        return col < 0 || bakiyesepet.isNull(row, col) ? 0.0 : bakiyesepet.doubleValue(row, col);
    };
    Tfiyatdegistir dialog(number("KDV"), this);
    dialog._fiyat->setValue(number("BIRIMFIYAT"));
    dialog._iskonto->setValue(number("INDIRIMORANI1"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double price = dialog._fiyat->value();
    const double discount = dialog._iskonto->value();
    if (!callServer(m_session.bagc, [&](TServerMethods1Client &proxy) {
            proxy.BakiyeFiyatDegistir(record(), 0, line.sirano, line.stokharNo, line.miktar, line.miktar, line.barkod,
                                      price, discount);
        }))
        return;
    BakiyeAlalim();
    showPlainMessage(QStringLiteral("Fiyat Değiştirildi !"), QStringLiteral("Bilgi"), QMessageBox::Information);
}

// A stack-allocated modal window: if the first load fails, it is never sized or shown.
void openBalances(Session &session, QWidget *parent, qint32 carino)
{
    Tbakiyesiparisler window(session, carino, history::LinePlace::BalancesWindow, parent);
    if (!window.BakiyeAlalim())
        return;
    window.Goster();
    window.exec();
}
