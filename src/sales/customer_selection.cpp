/*
 * Builds the customer-selection dialog: a row of list buttons and a search box on top, the
 * customer grid with a details panel beside it, and "Seç"/"Vazgeç" below. A search and every
 * workflow list both go through listCustomers, which replaces CARILER with the server's table and
 * focuses its first row; the details panel shows the focused row's fields. Choosing, by button or
 * by activating a row, copies the focused row's CARINO, code and name into bilgim and accepts. The
 * grid's context menu asks for dates and fetches a PDF report through RaporAc, which saves and
 * opens it. chooseCustomer loads the basket count and the workflow counters before exec and
 * returns Failed without showing the window when either call fails.
 */
#include "sales/customer_selection.h"

#include "app/process_exit.h"
#include "login/message_dialog.h"
#include "sales/date_dialog.h"
#include "sales/report_file.h"
#include "sales/selection_art.h"
#include "server/remote_call.h"
#include "server/stream_result.h"
#include "table/table_transfer.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"
#include "money/number_format.h"
#include "ui/shell_open.h"
#include "ui/upper_case.h"

#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The customer table's columns in the grid's order; a column shows its field name as caption.
struct CustomerColumn {
    // The column's name in CARILER, used both as the grid field and as its caption.
    const char *field;
    // Only the grid's visibility; showDetails reads hidden columns such as TEL1 or EMAIL straight
    // from CARILER.
    bool shown;
};

// The order is the grid's column order, and buildGrid puts its count footer on index 1, which is
// CARIKOD; inserting a column before it moves the footer.
constexpr CustomerColumn kColumns[] = {
    {"CARINO", false},     {"CARIKOD", true},        {"CARIADI", true},        {"SATICISI", true},
    {"TLBAKIYE", true},    {"DURUM", true},          {"OZELKOD", false},       {"KOD1", false},
    {"KOD2", false},       {"KOD3", false},          {"KOD4", false},          {"KOD5", false},
    {"TEL1", false},       {"TEL2", false},          {"ILCE", false},          {"IL", false},
    {"GSM", false},        {"SEPET", true},          {"YETKILI", false},       {"INDIRIM", false},
    {"VADE", false},       {"VADEKONTROLGUN", false}, {"VADEKONTROLAY", false}, {"VERGIDAIRESI", false},
    {"VERGINO", false},    {"ADRES1", false},        {"ADRES2", false},        {"ANAGRUP", false},
    {"ALTGRUP", false},    {"FAX1", false},          {"FAX2", false},          {"EMAIL", false},
    {"ALINDI", true},      {"ONAYLANDI", true},      {"GORULDU", true},        {"HAZIRLANDI", true},
    {"PARCALIHAZIRLANDI", true},
};

// The pattern handed to numfmt::formatPattern for the balance in the details panel.
const QString kMoney = QStringLiteral("#,###,##0.00");

// Tahoma is asked for first, with DejaVu Sans as the next family when Tahoma is not installed; a
// pixel size keeps the text the same number of pixels whatever the screen's DPI.
QFont tahoma(int pixelSize, bool bold = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A cell as the details panel shows it: null as empty text, numbers in the locale's form.
QString cellText(const MemTable &t, qsizetype row, const char *column)
{
    // A column missing from the server's table gives a negative index, so a panel field stays
    // empty instead of failing.
    const int col = t.columnIndex(QString::fromLatin1(column));
    if (col < 0 || t.isNull(row, col))
        return {};
    // Format 'g' with 15 significant digits drops trailing zeros, so 12.50 shows as "12.5" ("12,5"
    // in a Turkish locale) and 30.0 as "30".
    if (t.column(col).type == ColumnType::Double)
        return QLocale().toString(t.doubleValue(row, col), 'g', 15);
    return t.text(row, col);
}

} // namespace

Tseccari::Tseccari(QWidget *owner, RemoteConnection &bag, TSonucBilgisi &bilgim)
    : QDialog(owner), bag(bag), bilgim(bilgim)
{
    setObjectName(QStringLiteral("Tseccari"));
    setWindowTitle(QStringLiteral("Cari Seçimi"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto *layout = new QVBoxLayout(this);
    // buildButtons creates Panel1 and NEdit1, so it has to run before Panel1 is added and before
    // NEdit1 gets focus at the end.
    buildButtons();
    layout->addWidget(Panel1);

    auto *splitter = new QSplitter(Qt::Horizontal);
    // buildGrid creates the grid widget that the splitter takes next.
    buildGrid();
    splitter->addWidget(cxGrid1DBTableView1);
    auto *side = new QWidget;
    // With the fixed width and the stretch factors 1 and 0 below, all extra width on a resize goes
    // to the grid.
    side->setFixedWidth(380);
    buildDetails(side);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    layout->addWidget(splitter, 1);

    Panel2 = new QFrame;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *bottom = new QHBoxLayout(Panel2);
    Button1 = new QPushButton(QStringLiteral("Seç"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Vazgeç"));
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        // No button becomes the dialog's default, so Enter in NEdit1 only runs the search
        // connected to returnPressed.
        b->setAutoDefault(false);
        b->setMinimumSize(120, 36);
    }
    bottom->addWidget(Button1);
    bottom->addStretch(1);
    bottom->addWidget(Button2);
    layout->addWidget(Panel2);
    connect(Button1, &QPushButton::clicked, this, &Tseccari::SecimYap);
    // "Vazgeç" calls endProcess(0) through Button2Click rather than rejecting the dialog.
    connect(Button2, &QPushButton::clicked, this, &Tseccari::Button2Click);

    NEdit1->setFocus();
}

Tseccari::~Tseccari() = default;

void Tseccari::buildButtons()
{
    Panel1 = new QFrame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *column = new QVBoxLayout(Panel1);
    auto *row = new QHBoxLayout;
    // One list button: where its pointer is stored, its object name, its tooltip and the list
    // number passed on to DurumListele.
    struct Button {
        QPushButton **member;
        const char *name;
        const char *hint;
        int list;   // the workflow list it shows; 0: all customers
    };
    // Left-to-right order of the row; the list numbers also pick each button's icon in
    // workflowIcon.
    const Button buttons[] = {
        {&sBitBtn2, "sBitBtn2", "Tüm Carileri Listeler", 0},
        {&sepettus, "sepettus", "Sipariş sepetinde \r\nstok olan carileri listeler.", 1},
        {&alinditus, "alinditus", "Yeni Alınan \r\nSiparişleri Listeler", 2},
        {&onaylanditus, "onaylanditus", "Onaylanan Siparişler", 3},
        {&goruldutus, "goruldutus", "Görülen Siparişler", 4},
        {&parcalihazirlandi, "parcalihazirlandi", "Eksik Hazırlanan siparişler", 5},
        {&hazirlanditus, "hazirlanditus", "Hazırlanan Siparişler", 6},
        {&sevktus, "sevktus", "Sevk Edilen Siparişler", 7},
    };
    for (const Button &b : buttons) {
        auto *button = new QPushButton;
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setIcon(workflowIcon(b.list));
        button->setIconSize(QSize(32, 32));
        button->setFont(tahoma(27, true));
        button->setStyleSheet(QStringLiteral("QPushButton { color: red; }"));
        // 155 x 60 where the screen allows; narrower on a small screen rather than cut off.
        button->setMinimumSize(96, 60);
        button->setMaximumSize(155, 60);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setAutoDefault(false);
        row->addWidget(button);
        *b.member = button;
        // Copied so that each lambda keeps its own button's list number.
        const int list = b.list;
        connect(button, &QPushButton::clicked, this, [this, list] {
            // List 0 empties the search box and runs CariBul with that empty text; lists 1 to 7
            // ask for the customers in that workflow state.
            if (list == 0) {
                NEdit1->clear();
                CariBul();
            } else {
                DurumListele(list);
            }
            // As after a search: ready for the next one.
            if (list <= 1)
                searchAgain();
        });
    }
    // Only this button starts with a "0"; TusSonuclari replaces it, and the other counts stay
    // empty until the counters load.
    goruldutus->setText(QStringLiteral("0"));
    row->addStretch(1);
    column->addLayout(row);

    auto *search = new QHBoxLayout;
    Image2 = new QLabel;
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(searchPicture());
    NEdit1 = new QLineEdit;
    NEdit1->setObjectName(QStringLiteral("NEdit1"));
    NEdit1->setFont(tahoma(20));
    NEdit1->setMaximumWidth(620);
    NEdit1->setMinimumWidth(300);
    forceUpperCase(NEdit1);
    // Enter searches and then selects the search text, so typing the next search replaces it.
    connect(NEdit1, &QLineEdit::returnPressed, this, [this] {
        CariBul();
        searchAgain();
    });
    search->addWidget(Image2);
    search->addWidget(NEdit1, 1);
    search->addStretch(0);
    column->addLayout(search);
}

void Tseccari::buildGrid()
{
    // One grid column per kColumns entry, in the same order and with the field name as caption.
    GridColumns columns;
    for (const CustomerColumn &c : kColumns) {
        const QString field = QLatin1String(c.field);
        GridColumn column(field, field);
        column.shown = c.shown;
        columns.append(column);
    }
    // Index 1 is CARIKOD, so the footer counts the listed customers.
    columns[1].footer = FooterKind::Count;
    cxGrid1DBTableView1 = new DataGrid;
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setColumns(columns);
    cxGrid1DBTableView1->setLook(GridLook::Darkroom);
    // The grid starts on the still empty CARILER; listCustomers detaches and reattaches it on
    // every new list.
    cxGrid1DBTableView1->setTable(&CARILER);
    // Moving the focus refreshes the details panel; activating a row chooses that customer, like
    // "Seç".
    connect(cxGrid1DBTableView1, &DataGrid::currentTableRowChanged, this, &Tseccari::showDetails);
    connect(cxGrid1DBTableView1, &DataGrid::rowActivated, this, &Tseccari::SecimYap);

    // The grid is the menu's parent, so the menu is deleted together with the grid.
    PopupMenu1 = new QMenu(cxGrid1DBTableView1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    C1 = PopupMenu1->addAction(QStringLiteral("Cari Özeti Göster"), this, &Tseccari::C1Click);
    C1->setObjectName(QStringLiteral("C1"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    B1 = PopupMenu1->addAction(QStringLiteral("Bakiyelerini Göster"), this, &Tseccari::B1Click);
    B1->setObjectName(QStringLiteral("B1"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    CariAlSatTablosuSatcl1 = PopupMenu1->addAction(QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)"), this,
                                                   &Tseccari::CariAlSatTablosuSatcl1Click);
    CariAlSatTablosuSatcl1->setObjectName(QStringLiteral("CariAlSatTablosuSatcl1"));
    CariTopluAlacakVadeleri1 = PopupMenu1->addAction(QStringLiteral("Cari Toplu Alacak Vadeleri"), this,
                                                     &Tseccari::CariTopluAlacakVadeleri1Click);
    CariTopluAlacakVadeleri1->setObjectName(QStringLiteral("CariTopluAlacakVadeleri1"));
    GridView *view = cxGrid1DBTableView1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point is mapped through the viewport, the widget whose coordinates a scroll area's
    // context-menu request uses.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { PopupMenu1->popup(view->viewport()->mapToGlobal(at)); });
}

void Tseccari::buildDetails(QWidget *side)
{
    GroupBox1 = new QGroupBox(QStringLiteral("Cari Bilgileri"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Each call adds one grid row; with a null caption the value has no label and continues the
    // field above, so "Adres:" covers adres1, adres2 and ilce.
    const auto value = [&](QLabel *&member, const char *name, const char *caption) {
        member = new QLabel;
        member->setObjectName(QLatin1String(name));
        member->setWordWrap(true);
        member->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (caption)
            grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0, Qt::AlignTop);
        grid->addWidget(member, row++, 1);
    };
    value(carikod, "carikod", "CariKod:");
    value(cariadi, "cariadi", "Cari Adı:");
    value(yetkili, "yetkili", "Yetkili:");
    value(ozelkod, "ozelkod", "Özel Kod:");
    value(anagrup, "anagrup", "Ana Grup:");
    value(altgrup, "altgrup", "Alt Grup:");
    value(adres1, "adres1", "Adres:");
    value(adres2, "adres2", nullptr);
    value(ilce, "ilce", nullptr);
    value(vergi, "vergi", "Vergi D.:");
    value(telefon1, "telefon1", "Telefon:");
    value(telefon2, "telefon2", nullptr);
    value(fax1, "fax1", "Fax:");
    value(fax2, "fax2", nullptr);
    value(gsm, "gsm", "Gsm:");
    value(email, "email", "E-mail:");
    value(indirim, "indirim", "İndirim %:");
    value(vade, "vade", "Vade (Gün):");
    value(bakiye, "bakiye", "Bakiye:");
    bakiye->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bakiye->setFont(tahoma(15, true));
    // The empty row below the last field takes the spare height, keeping the fields at the top.
    grid->setRowStretch(row, 1);
    // Hidden until showDetails finds a valid row.
    GroupBox1->hide();
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);
}

void Tseccari::showEvent(QShowEvent *event)
{
    // Runs on every show after the base class, so the size set below wins over any earlier
    // placement.
    QDialog::showEvent(event);
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // Available area inset by 50 px on each side: an area of 1920x1040 at (0,0) gives (50, 50,
        // 1820, 940).
        setGeometry(area.x() + 50, area.y() + 50, area.width() - 100, area.height() - 100);
    }
}

bool Tseccari::SepetSayisiYaz()
{
    // The basket count; a result below 1 leaves the button with no text, so 0 shows nothing and 3
    // shows "3".
    return callServer(bag, [this](TServerMethods1Client &proxy) {
        const qint32 count = proxy.SepetSayisi(copyOfRecord(bilgim));
        sepettus->setText(count < 1 ? QString() : QString::number(count));
    });
}

bool Tseccari::TusSonuclari()
{
    TTusSonuclari counters;
    const bool ok = callServer(bag, [&](TServerMethods1Client &proxy) {
        // Counted for whoever the connection has logged in; the record carries nothing here.
        if (const TTusSonuclari *answer = proxy.TusSonuclariVer(std::make_unique<TSonucBilgisi>()))
            counters.Kopyala(*answer);
    });
    // On a failed call the button texts keep their earlier values; a null answer from a call that
    // succeeded leaves the counters as constructed.
    if (!ok)
        return false;
    alinditus->setText(QString::number(counters.Alindi));
    onaylanditus->setText(QString::number(counters.Onaylandi));
    goruldutus->setText(QString::number(counters.Goruldu));
    parcalihazirlandi->setText(QString::number(counters.ParcaliHazirlandi));
    hazirlanditus->setText(QString::number(counters.Hazirlandi));
    sevktus->setText(QString::number(counters.SevkEdildi));
    return true;
}

void Tseccari::CariBul()
{
    // The text is read once, before the call, and the lambda uses that copy.
    const QString aranan = NEdit1->text();
    listCustomers([&](TServerMethods1Client &proxy) { return proxy.CariAra(copyOfRecord(bilgim), aranan); });
}

void Tseccari::DurumListele(int n)
{
    listCustomers([&](TServerMethods1Client &proxy) { return proxy.CariSepetVer(copyOfRecord(bilgim), n); });
}

void Tseccari::listCustomers(const std::function<MemTable *(TServerMethods1Client &)> &call)
{
    callServer(bag, [&](TServerMethods1Client &proxy) {
        MemTable *result = call(proxy);
        // Thrown inside callServer's lambda, so a missing table goes the same way as a failed call
        // and CARILER is left untouched.
        if (!result)
            throw RemoteError(QStringLiteral("Sunucu cari listesini göndermedi."));
        // The grid lets go of CARILER while TabloyaAktar refills it and FormatAyarla sets its
        // formats, and gets it back afterwards.
        cxGrid1DBTableView1->detach();
        TabloyaAktar(*result, CARILER);
        FormatAyarla(CARILER);
        cxGrid1DBTableView1->setTable(&CARILER);
    });
    // Runs whether or not the call succeeded, so after a failure the old list is fitted again and
    // its first row focused.
    cxGrid1DBTableView1->bestFit();
    if (CARILER.rowCount() > 0) {
        cxGrid1DBTableView1->setCurrentTableRow(0);
        showDetails(0);
    } else {
        // An empty list hides the details panel.
        showDetails(-1);
    }
}

void Tseccari::searchAgain()
{
    NEdit1->selectAll();
    NEdit1->setFocus();
}

void Tseccari::showDetails(qsizetype row)
{
    // Row -1, which an empty or unfocused grid gives, hides the panel.
    if (row < 0 || row >= CARILER.rowCount()) {
        GroupBox1->hide();
        return;
    }
    const auto cell = [&](const char *column) { return cellText(CARILER, row, column); };
    carikod->setText(cell("CARIKOD"));
    cariadi->setText(cell("CARIADI"));
    yetkili->setText(cell("YETKILI"));
    ozelkod->setText(cell("OZELKOD"));
    anagrup->setText(cell("ANAGRUP"));
    altgrup->setText(cell("ALTGRUP"));
    adres1->setText(cell("ADRES1"));
    adres2->setText(cell("ADRES2"));
    // The two cells are joined with a slash even when both are empty, which shows just "/".
    ilce->setText(cell("ILCE") + u'/' + cell("IL"));
    vergi->setText(cell("VERGIDAIRESI") + u'/' + cell("VERGINO"));
    telefon1->setText(cell("TEL1"));
    telefon2->setText(cell("TEL2"));
    fax1->setText(cell("FAX1"));
    fax2->setText(cell("FAX2"));
    gsm->setText(cell("GSM"));
    email->setText(cell("EMAIL"));
    const int balance = CARILER.columnIndex(u"TLBAKIYE");
    // Only a present, non-null balance is formatted; otherwise the text is a single space followed
    // by DURUM.
    const bool known = balance >= 0 && !CARILER.isNull(row, balance);
    bakiye->setText((known ? numfmt::formatPattern(CARILER.doubleValue(row, balance), kMoney) : QString()) + u' '
                    + cell("DURUM"));
    vade->setText(cell("VADE"));
    indirim->setText(cell("INDIRIM"));
    GroupBox1->show();
}

qint32 Tseccari::focusedCustomer() const
{
    const qsizetype row = cxGrid1DBTableView1->currentTableRow();
    const int col = CARILER.columnIndex(u"CARINO");
    if (row < 0 || col < 0 || CARILER.isNull(row, col))
        return 0;
    // A negative CARINO is clamped to 0, which every caller treats as "no customer".
    return qint32(std::max<qint64>(0, CARILER.intValue(row, col)));
}

QString Tseccari::focusedText(const char *column) const
{
    const qsizetype row = cxGrid1DBTableView1->currentTableRow();
    return row < 0 ? QString() : cellText(CARILER, row, column);
}

void Tseccari::SecimYap()
{
    const qint32 carino = focusedCustomer();
    if (carino <= 0)
        return;
    // bilgim is the opener's record itself, so these writes are what the opener sees after accept.
    bilgim.CARINO = carino;
    bilgim.carikod = focusedText("CARIKOD");
    bilgim.CariAdi = focusedText("CARIADI");
    accept();
}

void Tseccari::Button2Click()
{
    endProcess(0);
}

bool Tseccari::askDates(bool twoDates, double &tarih1, double &tarih2)
{
    Ttarihsec dialog(this);
    dialog.Label2->setVisible(twoDates);
    dialog.DateTimePicker2->setVisible(twoDates);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    tarih1 = dialog.tarih1();
    // A one-date report gets the same day twice, so the server always receives a range.
    tarih2 = twoDates ? dialog.tarih2() : tarih1;
    return true;
}

void Tseccari::C1Click()
{
    const qint32 carino = focusedCustomer();
    double tarih1 = 0, tarih2 = 0;
    // Report 6 for the focused customer, for the single chosen day, with that row's SATICISI.
    if (carino > 0 && askDates(false, tarih1, tarih2))
        RaporAc(6, carino, focusedText("SATICISI"), tarih1, tarih2);
}

void Tseccari::CariAlSatTablosuSatcl1Click()
{
    double tarih1 = 0, tarih2 = 0;
    // The table is of the customer the login record acts for, not of the focused row.
    if (focusedCustomer() > 0 && askDates(true, tarih1, tarih2))
        RaporAc(7, bilgim.CARINO, focusedText("SATICISI"), tarih1, tarih2);
}

void Tseccari::CariTopluAlacakVadeleri1Click()
{
    double tarih1 = 0, tarih2 = 0;
    // Needs no focused row: report 6 with carino 0, and as seller name bilgim.ADI when MusteriTipi
    // is 1, otherwise ".".
    if (askDates(false, tarih1, tarih2))
        RaporAc(6, 0, bilgim.MusteriTipi == 1 ? bilgim.ADI : QStringLiteral("."), tarih1, tarih2);
}

void Tseccari::B1Click()
{
    const qsizetype row = cxGrid1DBTableView1->currentTableRow();
    const int col = CARILER.columnIndex(u"CARINO");
    if (row < 0 || col < 0)
        return;
    // Emits the focused row's CARINO as intValue reads it, without the checks of focusedCustomer,
    // and leaves bilgim unchanged.
    emit balancesRequested(qint32(CARILER.intValue(row, col)));
}

void Tseccari::RaporAc(int raporno, qint32 carino, const QString &saticiadi, double tarih1, double tarih2)
{
    std::optional<QByteArray> pdf;
    const bool fetched = callServer(bag, [&](TServerMethods1Client &proxy) {
        qint64 size = 0;
        // The call fills size, which readStreamedResult uses to read the returned stream into pdf.
        QIODevice *stream = proxy.RaporGetir(raporno, raporno, bilgim.Sirano, carino, saticiadi, tarih1, tarih2, size);
        pdf = readStreamedResult(stream, size);
    });
    // A failed call returns at once; the failure is reported through callServer.
    if (!fetched)
        return;
    // The call succeeded but readStreamedResult returned no bytes.
    if (!pdf) {
        showNotice(QStringLiteral("Rapor alınamadı: sunucu raporu göndermedi."), MessageKind::Error);
        return;
    }
    QString reason;
    const QString path = saveReport(*pdf, raporno, carino, &reason);
    if (path.isEmpty()) {
        showNotice(reason, MessageKind::Error);
        return;
    }
    // The saved file stays on disk even when no program opens it; the warning gives its path.
    if (!openWithSystem(QUrl::fromLocalFile(path)))
        showNotice(QStringLiteral("Rapor kaydedildi ama açılamadı:\n%1").arg(QDir::toNativeSeparators(path)),
                   MessageKind::Warning);
}

CustomerChoice chooseCustomer(QWidget *owner, RemoteConnection &bag, TSonucBilgisi &bilgim,
                              const std::function<void(Tseccari &)> &prepare)
{
    Tseccari window(owner, bag, bilgim);
    // Runs before the counter calls, so signals the opener connects here are in place before the
    // window shows.
    if (prepare)
        prepare(window);
    // The || stops at the first failure, so TusSonuclari is never called when the basket count
    // fails, and the window is never shown.
    if (!window.SepetSayisiYaz() || !window.TusSonuclari())
        return CustomerChoice::Failed;
    return window.exec() == QDialog::Accepted ? CustomerChoice::Chosen : CustomerChoice::NotChosen;
}
