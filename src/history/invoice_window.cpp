/*
 * Shows one invoice: its lines in a grid over fatura, with document details and totals below. load
 * makes two server calls in sequence, the second only after the first succeeded. EnIyile must
 * follow a successful load: it puts the grid on the lines, fills the totals from alt's first row
 * and the document details from the grid's first row, then sizes the window.
 */
#include "history/invoice_window.h"

#include "history/history_columns.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "table/table_transfer.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_save_dialog.h"
#include "ui/grid/grid_view.h"
#include "money/number_format.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Labels are selectable, so values can be copied but not edited.
QLabel *value(const char *name, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setAlignment(alignment);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

Tayrinti_fatura::Tayrinti_fatura(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tayrinti_fatura"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntısı"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    cxGridDBTableView1 = new DataGrid;
    cxGridDBTableView1->setObjectName(QStringLiteral("cxGridDBTableView1"));
    cxGridDBTableView1->setColumns(history::invoiceColumns());
    cxGridDBTableView1->setRowHeight(40);
    cxGridDBTableView1->setHeaderHeight(40);
    layout->addWidget(cxGridDBTableView1, 1);

    auto *bottom = new QHBoxLayout;
    auto *header = new QFormLayout;
    header->setVerticalSpacing(2);
    header->addRow(QStringLiteral("Tarih:"), _tarih = value("_tarih"));
    header->addRow(QStringLiteral("Evrak Cinsi:"), _evrakcinsi = value("_evrakcinsi"));
    header->addRow(QStringLiteral("Temsilci:"), _saticiadi = value("_saticiadi"));
    header->addRow(QStringLiteral("Evrak No:"), _evrakno = value("_evrakno"));
    header->addRow(QStringLiteral("Vade (Gün):"), _vadegun = value("_vadegun"));
    auto *headerBox = new QGroupBox(QStringLiteral("Evrak Bilgileri"));
    headerBox->setLayout(header);
    bottom->addWidget(headerBox, 2);
    bottom->addStretch(1);

    auto *totals = new QFormLayout;
    totals->setVerticalSpacing(2);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    totals->addRow(QStringLiteral("Toplam:"), aratoplaml = value("aratoplaml", right));
    totals->addRow(QStringLiteral("İndirim Toplam:"), indiriml = value("indiriml", right));
    totals->addRow(QStringLiteral("Ara Toplam:"), nettutarl = value("nettutarl", right));
    totals->addRow(QStringLiteral("Vergi:"), vergil = value("vergil", right));
    totals->addRow(QStringLiteral("Genel Toplam:"), geneltoplaml = value("geneltoplaml", right));
    QFont bold = geneltoplaml->font();
    bold.setBold(true);
    geneltoplaml->setFont(bold);
    auto *totalsBox = new QGroupBox;
    totalsBox->setLayout(totals);
    totalsBox->setMinimumWidth(260);
    bottom->addWidget(totalsBox);

    auto *buttons = new QVBoxLayout;
    auto *close = new QPushButton(QStringLiteral("Kapat"));
    close->setObjectName(QStringLiteral("Button1"));
    auto *excel = new QPushButton(QStringLiteral("Excel Kaydet"));
    excel->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {close, excel}) {
        b->setMinimumSize(110, 40);
        // With autoDefault off, a button does not become the default button on focus, so Enter
        // does not press it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    bottom->addLayout(buttons);
    layout->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(excel, &QPushButton::clicked, this, [this] { saveToExcelWithDialog(*cxGridDBTableView1, this); });
}

Tayrinti_fatura::~Tayrinti_fatura() = default;

// The lines are requested for the session's own account (CARINO). The totals call fails unless it
// returns at least one row, which EnIyile reads as row 0.
bool Tayrinti_fatura::load(qint32 idno)
{
    const bool lines = callServer(m_session.bagc, [&](TServerMethods1Client &proxy) {
        MemTable *rows = proxy.FaturaGetir(m_session.sbilgi.CARINO, idno);
        if (!rows)
            throw RemoteError(QStringLiteral("Faturanın satırları alınamadı."));
        TabloyaAktar(*rows, fatura);
    });
    if (!lines)
        return false;
    return callServer(m_session.bagc, [&](TServerMethods1Client &proxy) {
        MemTable *rows = proxy.FaturaAltGetir(idno);
        if (!rows || rows->rowCount() == 0)
            throw RemoteError(QStringLiteral("Faturanın toplamları alınamadı."));
        TabloyaAktar(*rows, alt);
    });
}

void Tayrinti_fatura::EnIyile()
{
    cxGridDBTableView1->setTable(&fatura);
    cxGridDBTableView1->bestFit();
    cxGridDBTableView1->setLook(GridLook::Whiteprint);
    const QString money = QStringLiteral("#,###,##0.00");
    // A missing or null totals field is shown as 0 in the money pattern.
    const auto total = [this, &money](const char *field) {
        const int col = alt.columnIndex(QString::fromLatin1(field));
        const double v = col < 0 || alt.isNull(0, col) ? 0.0 : alt.doubleValue(0, col);
        return numfmt::formatPattern(v, money);
    };
    aratoplaml->setText(total("TOPLAM"));
    indiriml->setText(total("TOPLAMINDIRIM"));
    nettutarl->setText(total("MATRAH"));
    geneltoplaml->setText(total("KDVDAHIL"));
    vergil->setText(total("KDVTUTAR"));
    // As the grid shows them (dates in the grid's form).
    const auto header = [this](const char *field) {
        const int col = cxGridDBTableView1->columnIndex(QString::fromLatin1(field));
        return col < 0 || fatura.rowCount() == 0 ? QString() : cxGridDBTableView1->model()->index(0, col).data().toString();
    };
    _tarih->setText(header("STOKHAR_HAREKETTARIHI"));
    _evrakcinsi->setText(header("STOKHAR_HAREKETTIPI2"));
    _saticiadi->setText(header("SATICIADI"));
    _evrakno->setText(header("EVRAKNO"));
    _vadegun->setText(header("STOKHAR_VADE"));
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    // For a 1920×1080 screen at 0,0 this gives x 40, y 50, width 1840, height 930.
    setGeometry(area.left() + 40, area.top() + 50, area.width() - 80, area.height() - 150);
    FormatAyarla(fatura);
}

// Stack-allocated modal window, shown only when both load calls succeeded.
void openInvoice(Session &session, QWidget *parent, qint32 idno)
{
    Tayrinti_fatura window(session, parent);
    if (!window.load(idno))
        return;
    window.EnIyile();
    window.exec();
}
