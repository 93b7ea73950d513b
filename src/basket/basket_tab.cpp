/*
 * Builds the basket sheet and runs its actions: a grid over the sepet table with the columns of
 * kColumns, a popup menu for changing and deleting lines, and a bottom panel with the order
 * choices, five totals labels and the export button. The constructor creates the OrderSubmission
 * before the bottom panel, because that panel places the submission's widgets. Showing the sheet
 * calls ssepetShow, which reloads sepet through SepetVer and then loads the delivery and cargo
 * options. Deletions go to the server and are followed by reload, which refreshes grid, caption
 * and totals; a line change is only signalled.
 */
#include "basket/basket_tab.h"

#include "basket/order_submission.h"
#include "money/order_totals.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "session/tab_host.h"
#include "table/table_transfer.h"
#include "ui/count_caption.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_save_dialog.h"
#include "ui/grid/grid_view.h"
#include "money/number_format.h"
#include "ui/status_icons.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One design-time column: field serves as both the GridColumn's field and its name, caption may be
// empty, weight is passed as the column's sizing weight, and shown and offered are copied into the
// GridColumn flags of the same name.
struct BasketColumn {
    const char *field;
    const char *caption;
    int weight;
    bool shown;
    bool offered;
};

// The basket grid's 50 columns in design order; the customer type adapts KALAN and DURUM.
constexpr BasketColumn kColumns[] = {
    {"SEC", "Seç", 1, false, false},
    {"VERILISTARIHI", "Sipariş Tarihi", 1, true, true},
    {"SIRANO", "", 0, false, false},
    {"SIPARISNO", "Sipariş No", 0, false, true},
    {"CARINO", "", 0, false, false},
    {"TARIH", "Tarih", 1, false, true},
    {"AKTAR", "", 0, false, false},
    {"STOKNO", "", 0, false, false},
    {"BARKOD", "Barkod", 2, true, true},
    {"FINISHKOD", "FinishKod", 2, false, true},
    {"OEMNO", "OEMNo", 2, false, true},
    {"STOKADI", "Stok Açıklama", 3, true, true},
    {"MIKTAR", "Miktar", 1, true, true},
    {"BIRIMFIYAT", "Birim Fiyat", 1, true, true},
    {"TUTAR", "Tutar", 1, true, true},
    {"INDIRIMORANI1", "İndirim Oranı %", 1, true, true},
    {"INDIRIMORANI2", "", 1, false, false},
    {"INDIRIMORANI3", "", 1, false, false},
    {"INDIRIMTUTAR", "", 1, false, false},
    {"NETBIRIMFIYAT", "Net Fiyat", 1, true, true},
    {"KDV", "", 1, true, true},
    {"VERGITUTARI", "Vergi Tutarı", 1, true, true},
    {"NETTUTAR", "Net Tutar", 1, true, true},
    {"KUR", "Kur", 1, false, true},
    {"KURTL", "", 1, false, false},
    {"VERENIDNO", "", 1, false, false},
    {"SAAT", "Saat", 1, false, true},
    {"TESLIMID", "", 1, false, false},
    {"KARGOID", "", 1, false, false},
    {"ACIKLAMA", "Açıklama", 1, false, true},
    {"IDNO", "", 1, false, false},
    {"VERENSIRANO", "", 1, false, false},
    {"VEREN", "Veren", 1, true, true},
    {"CARIKOD", "", 1, false, false},
    {"CARIADI", "", 1, false, false},
    {"OEM1", "", 1, false, true},
    {"OEM2", "", 1, false, true},
    {"OEM3", "", 1, false, true},
    {"OEM4", "", 1, false, true},
    {"STOK_STOKNO", "", 1, false, false},
    {"URETICIKODU", "", 1, false, false},
    {"DIGERADI", "", 1, false, true},
    {"DPKOD", "", 1, false, true},
    {"MARKA", "Marka", 1, false, true},
    {"MODEL", "Model", 1, false, true},
    {"ANAGRUP", "Ana Grup", 1, false, true},
    {"OZELKOD", "Özel Kod", 1, false, true},
    {"PKOD", "", 1, false, true},
    {"DURUM", "Durum", 1, true, true},
    {"KALAN", "Kalan", 1, false, false},
};

// One pattern for the NETTUTAR footer and all five totals labels, so the sum under the grid and
// the totals panel are formatted alike.
const QString kMoney = QStringLiteral("#,###,##0.00");

// Turns kColumns into GridColumns in the same order, then sets the extras by field name: a check
// box for SEC, status icons for DURUM, a row count under VERILISTARIHI and sums under MIKTAR and
// NETTUTAR.
GridColumns basketColumns()
{
    // The name at index d goes with statusIcon(d) in DURUM's icon map, so a cell holding 2 shows
    // the third icon with "Telefon Açınız".
    static const char *const statusNames[kStatusCount] = {"Yok", "Var", "Telefon Açınız", "Yolda", "Özel Sipariş",
                                                         "Tedarik Sürecinde"};
    GridColumns columns;
    for (const BasketColumn &c : kColumns) {
        const QString field = QLatin1String(c.field);
        GridColumn column(field, field, QString::fromUtf8(c.caption), c.weight);
        column.shown = c.shown;
        column.offered = c.offered;
        columns.append(column);
    }
    // Lookup by field name; every name asked for below must exist in kColumns, since a miss
    // reaches Q_UNREACHABLE.
    auto at = [&columns](const char *field) -> GridColumn & {
        for (GridColumn &c : columns)
            if (c.field == QLatin1String(field))
                return c;
        Q_UNREACHABLE();
    };
    at("SEC").kind = CellKind::CheckBox;
    GridColumn &durum = at("DURUM");
    durum.kind = CellKind::IconMap;
    for (int d = 0; d < kStatusCount; ++d)
        durum.icons.insert(d, {statusIcon(d), QString::fromUtf8(statusNames[d])});
    at("VERILISTARIHI").footer = FooterKind::Count;
    at("MIKTAR").footer = FooterKind::Sum;
    at("NETTUTAR").footer = FooterKind::Sum;
    at("NETTUTAR").footerPattern = kMoney;
    return columns;
}

// Size in pixels, not points; DejaVu Sans is the next family in the list when Tahoma is not
// installed.
QFont tahoma(int pixelSize, bool bold = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A column of the current line as the grid shows it; empty when the column is absent.
QString shownText(const MemTable &t, QStringView column)
{
    const int col = t.columnIndex(column);
    // Reads the table's current row, so the caller must first make the wanted line current, as
    // focusedLine does.
    return col < 0 ? QString() : t.displayText(t.currentRow(), col);
}

} // namespace

BasketTab::BasketTab(Session &session, TabHost &tabs, QWidget *sheet)
    : m_session(session), m_tabs(tabs), m_sheet(sheet)
{
    // Created first: buildBottomPanel puts this object's choice widgets and its Button1 into the
    // panel.
    m_order = std::make_unique<OrderSubmission>(session, *this);
    buildGrid();
    buildBottomPanel();
    // Loading waits until the sheet is shown instead of running at construction.
    m_tabs.whenShown(m_sheet, this, [this] { ssepetShow(); });
}

BasketTab::~BasketTab() = default;

void BasketTab::buildGrid()
{
    cxGridDBTableView1 = new DataGrid;
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->view()->setObjectName(QStringLiteral("cxGrid2"));
    cxGridDBTableView1->setFont(tahoma(13));
    cxGridDBTableView1->setColumns(basketColumns());
    cxGridDBTableView1->setRowHeight(40);
    cxGridDBTableView1->setHeaderHeight(40);
    cxGridDBTableView1->setWeightedSizingOnResize(true);
    m_sheet->layout()->addWidget(cxGridDBTableView1);
    // Activating a row runs the same change as the "Satır Değiştir" menu item.
    connect(cxGridDBTableView1, &DataGrid::rowActivated, this, &BasketTab::Deitir1Click);

    PopupMenu1 = new QMenu(cxGridDBTableView1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Deitir1 = PopupMenu1->addAction(QStringLiteral("Satır Değiştir"), this, &BasketTab::Deitir1Click);
    Deitir1->setObjectName(QStringLiteral("Deitir1"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("Sil1"));
    SatrSil1 = PopupMenu1->addAction(QStringLiteral("Satır Sil"), this, &BasketTab::SatrSil1Click);
    SatrSil1->setObjectName(QStringLiteral("SatrSil1"));
    // Delete on the focused line asks the same question as the menu.
    SatrSil1->setShortcut(QKeySequence::Delete);
    // The widget shortcut context, together with adding the action to the grid's view, limits
    // Delete to the moments that view has focus, so Delete in the message memo does not offer to
    // remove a line.
    SatrSil1->setShortcutContext(Qt::WidgetShortcut);
    cxGridDBTableView1->view()->addAction(SatrSil1);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    HepsiniSil1 = PopupMenu1->addAction(QStringLiteral("Hepsini Sil"), this, &BasketTab::HepsiniSil1Click);
    HepsiniSil1->setObjectName(QStringLiteral("HepsiniSil1"));
    GridView *view = cxGridDBTableView1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in viewport coordinates, so it is mapped through viewport() to
    // open the menu at the pointer.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { PopupMenu1->popup(view->viewport()->mapToGlobal(at)); });
}

void BasketTab::buildBottomPanel()
{
    Panel4 = new QFrame;
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(131);
    auto *row = new QHBoxLayout(Panel4);
    row->setContentsMargins(2, 2, 2, 2);
    // The delivery, cargo-type, cargo and message boxes come first in the row, ahead of the totals
    // and the buttons.
    m_order->addChoicesTo(*row);

    Panel6 = new QFrame;
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFrameShape(QFrame::StyledPanel);
    Panel6->setMinimumWidth(220);
    auto *totals = new QGridLayout(Panel6);
    totals->setContentsMargins(8, 4, 8, 4);
    totals->setVerticalSpacing(1);
    // Pointer-to-member table: each entry yields a caption label and a value label, and the value
    // label is stored in the named BasketTab member; the order here is the top-to-bottom order of
    // the totals.
    const struct {
        const char *caption;
        QLabel *BasketTab::*label;
        const char *name;
    } rows[] = {
        {"Toplam:", &BasketTab::aratoplaml, "aratoplaml"},
        {"İndirim Toplam:", &BasketTab::indiriml, "indiriml"},
        {"Ara Toplam:", &BasketTab::nettutarl, "nettutarl"},
        {"Vergi:", &BasketTab::vergil, "vergil"},
        {"Genel Toplam:", &BasketTab::geneltoplaml, "geneltoplaml"},
    };
    int r = 0;
    for (const auto &row : rows) {
        const bool bold = row.label == &BasketTab::geneltoplaml;
        auto *caption = new QLabel(QString::fromUtf8(row.caption));
        caption->setFont(tahoma(13, bold));
        auto *value = new QLabel;
        value->setObjectName(QLatin1String(row.name));
        value->setFont(tahoma(13, bold));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(caption, r, 0);
        totals->addWidget(value, r, 1);
        this->*row.label = value;
        ++r;
    }
    row->addWidget(Panel6);

    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"));
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button2, &QPushButton::clicked, this, &BasketTab::Button2Click);
    auto *buttons = new QVBoxLayout;
    // Gönder, which OrderSubmission owns, goes above Excel Kaydet.
    for (QPushButton *b : {m_order->Button1, Button2}) {
        b->setMinimumSize(120, 50);
        buttons->addWidget(b);
    }
    row->addLayout(buttons);
    m_sheet->layout()->addWidget(Panel4);
    // Must follow the loop: showTotals writes to all five labels, and they exist only from here
    // on.
    showTotals();
}

bool BasketTab::reload()
{
    // The fetch runs on a clone of the main connection; the deletions and the order use bagc
    // itself.
    const auto clone = m_session.bagc.clone();
    const bool called = callServer(*clone, [this](TServerMethods1Client &proxy) {
        MemTable *rows = proxy.SepetVer(m_session.sbilgi.CARINO);
        if (!rows)
            throw RemoteError(QStringLiteral("Sepet alınamadı."));
        // The grid lets go of sepet while TabloyaAktar refills it and FormatAyarla sets its
        // formats, and it is attached again only afterwards.
        cxGridDBTableView1->detach();
        TabloyaAktar(*rows, m_basket);
        FormatAyarla(m_basket);
        cxGridDBTableView1->setTable(&m_basket);
    });
    if (!called)
        return false;
    // Set only after a successful fetch; HepsiniSil1Click and the order's line check depend on it.
    m_loaded = true;
    m_tabs.setTabCaption(m_sheet, countCaption(double(m_basket.rowCount()), QStringLiteral("=Sepet")));
    showTotals();
    return true;
}

bool BasketTab::isLoaded() const
{
    return m_loaded;
}

void BasketTab::ssepetShow()
{
    // A failed load has already shown the connection message; the options would only repeat it.
    if (reload())
        m_order->loadChoices();
}

void BasketTab::showTotals()
{
    const OrderTotals t = computeOrderTotals(m_basket);
    // Pairs each label with its total in the panel's order.
    const std::pair<QLabel *, double> shown[] = {
        {aratoplaml, t.toplam}, {indiriml, t.indirim}, {nettutarl, t.net}, {vergil, t.vergi}, {geneltoplaml, t.genel},
    };
    for (const auto &[label, value] : shown)
        label->setText(numfmt::formatPattern(value, kMoney));
}

// Customer type 2 shows and offers KALAN, and type 3 hides and withdraws DURUM; for example type 1
// leaves KALAN hidden and DURUM shown, and type 3 hides both.
void BasketTab::adaptToCustomerType(int customerType)
{
    const int kalan = cxGridDBTableView1->columnIndex(u"KALAN");
    cxGridDBTableView1->setColumnShown(kalan, customerType == 2);
    cxGridDBTableView1->setColumnOffered(kalan, customerType == 2);
    const int durum = cxGridDBTableView1->columnIndex(u"DURUM");
    cxGridDBTableView1->setColumnShown(durum, customerType != 3);
    cxGridDBTableView1->setColumnOffered(durum, customerType != 3);
}

qint32 BasketTab::focusedLine()
{
    const qsizetype row = cxGridDBTableView1->currentTableRow();
    const int sirano = m_basket.isOpen() ? m_basket.columnIndex(u"SIRANO") : -1;
    // -1 when the grid has no focused row, sepet is not open, or sepet has no SIRANO column.
    if (row < 0 || sirano < 0)
        return -1;
    // Making the grid's line the current row of sepet lets shownText read BARKOD and STOKADI from
    // that same line.
    m_basket.setCurrentRow(row);
    return qint32(m_basket.intValue(row, sirano));
}

void BasketTab::Deitir1Click()
{
    // Used by both the menu item and row activation; nothing happens without a focused line.
    const qint32 sirano = focusedLine();
    if (sirano >= 0)
        emit lineChangeRequested(sirano);
}

void BasketTab::SatrSil1Click()
{
    const qint32 sirano = focusedLine();
    if (sirano < 0)
        return;
    // Built before the question, while the focused line is still current: a line with BARKOD "123"
    // and STOKADI "Filtre" is sent with the text "123-Filtre".
    const QString aciklama = shownText(m_basket, u"BARKOD") + QStringLiteral("-") + shownText(m_basket, u"STOKADI");
    if (!askQuestion(QStringLiteral("Satırı silmek istiyor musunuz "), true))
        return;
    // Runs on bagc with a copy of the session record and the line's SIRANO.
    const bool called = callServer(m_session.bagc, [&](TServerMethods1Client &proxy) {
        proxy.SepetSatirSil(copyOfRecord(m_session.sbilgi), sirano, aciklama);
    });
    if (!called)
        return;
    // The grid, the caption and the totals refresh before the notice appears.
    reload();
    showNotice(QStringLiteral("Satır silindi !"), MessageKind::Information);
}

void BasketTab::HepsiniSil1Click()
{
    // Nothing to ask about until the basket has been loaded and holds at least one row.
    if (!m_loaded || m_basket.rowCount() == 0)
        return;
    if (!askQuestion(QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "), true))
        return;
    const bool called = callServer(m_session.bagc, [this](TServerMethods1Client &proxy) {
        proxy.SepetHepsiniSil(copyOfRecord(m_session.sbilgi));
    });
    if (!called)
        return;
    // Unlike a single-line delete, the notice here comes before the reload.
    showNotice(QStringLiteral("Sepet Silindi !"), MessageKind::Information);
    reload();
}

void BasketTab::Button2Click()
{
    // Exports through the grid, so the file follows the grid's columns; the dialog opens over the
    // sheet's window and is passed "Sepet" as the name.
    saveToExcelWithDialog(*cxGridDBTableView1, m_sheet->window(), QStringLiteral("Sepet"));
}
