// The main window's widgets, top to bottom: header, search bar, tabs, status legend, scrolling text.
#include "main_window.h"

#include "ui/busy_indicator.h"
#include "ui/marquee.h"
#include "ui/scaled_picture.h"
#include "ui/status_icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the resource path of a bundled PNG; for example icon("menu") gives
// ":/app/icons/menu.png".
QString icon(const char *name)
{
    return QStringLiteral(":/app/icons/") + QLatin1String(name) + QStringLiteral(".png");
}

// Creates a W from the given constructor arguments and sets its object name, so each widget can
// later be found by that name; a widget made without a parent belongs to whichever layout or
// parent it is added to.
template <typename W, typename... Args>
W *named(const char *objectName, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)...);
    w->setObjectName(QLatin1String(objectName));
    return w;
}

// A named frame with a fixed height, so these panels keep their height and only the tab area takes
// extra height in buildWindow.
QFrame *panel(const char *objectName, int height)
{
    auto *p = named<QFrame>(objectName);
    p->setFixedHeight(height);
    return p;
}

// The Turkish fonts of the design with their stand-ins where they are not installed.
QFont designFont(const QString &family, int pixelSize, bool bold, const QString &standIn = QStringLiteral("DejaVu Sans"))
{
    // The families are tried in list order: the design font, then the fallback family, then the
    // generic "Sans Serif". The size is set in pixels, not points.
    QFont f;
    f.setFamilies({family, standIn, QStringLiteral("Sans Serif")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A flat (auto-raise) 31×31 button with a 24×24 icon and a tooltip, used for the search and clear
// buttons of the search bar.
QToolButton *speedButton(const char *objectName, const char *iconName, const QString &hint)
{
    auto *b = named<QToolButton>(objectName);
    b->setIcon(QIcon(icon(iconName)));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(31, 31);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

// One tab of sPageControl1: the TForm1 member that receives the sheet (as a pointer to member),
// the sheet's object name, the UTF-8 caption and the icon file name.
struct TabSpec {
    QWidget *TForm1::*sheet;
    const char *name;
    const char *caption;
    const char *iconName;
};

} // namespace

// Stacks the five parts in one column with no margins or spacing; only the tabs get stretch 1, so
// extra height goes to them. buildMenu has to run after buildHeader, because it attaches the menu
// to Button3, which buildHeader creates.
void TForm1::buildWindow()
{
    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildSearchBar());
    column->addWidget(buildTabs(), 1);
    column->addWidget(buildLegend());
    column->addWidget(buildBottomBand());
    setCentralWidget(central);
    buildMenu();
    resize(1344, 652);
}

QWidget *TForm1::buildHeader()
{
    // The header is 116 px high, and its contents (margins 5 + 5) get 106 px, which is exactly
    // Button3's height.
    Panel1 = panel("Panel1", 116);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(20, 5, 20, 5);
    row->setSpacing(16);

    // The logo and the banner shrink (proportionally) before anything else: at their full widths the
    // header alone would be about 1,250 px and push the menu button and price columns off a 1024 px screen.
    Image1 = named<ScaledPicture>("Image1");
    // The logo may shrink from 258 px down to 150 px.
    Image1->setMinimumWidth(150);
    Image1->setMaximumWidth(258);
    Image1->setPixmap(QPixmap(icon("logo")));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(Image1);

    // The design's 355 px where there is room; it takes the free width of the header so that the
    // representative's line (name, phone and mail) wraps into no more than two lines.
    GridPanel1 = named<QWidget>("GridPanel1");
    GridPanel1->setMinimumWidth(430);
    GridPanel1->setFixedHeight(98);
    GridPanel1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Width left over after the minimum widths is shared 20:80, so the values column grows four
    // times as fast as the captions column.
    grid->setColumnStretch(0, 20);
    grid->setColumnStretch(1, 80);
    // Three parallel arrays, where entry i fills grid row i. values holds the addresses of the
    // label members, so the loop can assign the members themselves.
    const char *captions[] = {"Kullanıcı: ", "Firma: ", "Temsilci: "};
    QLabel **values[] = {&kullanicilbl, &cariadilbl, &saticilbl};
    const char *valueNames[] = {"kullanicilbl", "cariadilbl", "saticilbl"};
    for (int i = 0; i < 3; ++i) {
        auto *caption = new QLabel(QString::fromUtf8(captions[i]));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        *values[i] = named<QLabel>(valueNames[i]);
        (*values[i])->setWordWrap(true);
        (*values[i])->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // With no spacing, three rows of at least 30 px take 90 of the panel's 98 px, and row 2
        // receives the remaining 8 px.
        grid->setRowMinimumHeight(i, 30);
        grid->addWidget(caption, i, 0);
        grid->addWidget(*values[i], i, 1);
    }
    grid->setRowStretch(2, 1);   // the two-line representative row takes the rest
    row->addWidget(GridPanel1, 1);

    // The banner may shrink from 458 to 200 px. At the smallest widths the header needs 150 + 430
    // + 200 + 84 px plus margins of 40 and three gaps of 16, which is 952 px and fits a 1024 px
    // screen.
    RxGIFAnimator1 = named<ScaledPicture>("RxGIFAnimator1");
    RxGIFAnimator1->setMinimumWidth(200);
    RxGIFAnimator1->setMaximumWidth(458);
    RxGIFAnimator1->setAlignment(Qt::AlignCenter);
    RxGIFAnimator1->setPixmap(QPixmap(icon("banner")));
    row->addWidget(RxGIFAnimator1);

    Button3 = named<QToolButton>("Button3");
    Button3->setFixedSize(84, 106);
    Button3->setIcon(QIcon(icon("menu")));
    Button3->setIconSize(QSize(48, 48));
    // In MenuButtonPopup mode, a click on the main part emits clicked and runs Button3Click, while
    // the arrow part opens the menu that buildMenu attaches.
    Button3->setPopupMode(QToolButton::MenuButtonPopup);
    connect(Button3, &QToolButton::clicked, this, &TForm1::Button3Click);
    row->addWidget(Button3);
    return Panel1;
}

QWidget *TForm1::buildSearchBar()
{
    Panel2 = panel("Panel2", 35);
    auto *row = new QHBoxLayout(Panel2);
    row->setContentsMargins(8, 1, 8, 1);
    row->setSpacing(4);

    Image2 = named<QLabel>("Image2");
    Image2->setPixmap(QPixmap(icon("magnifier")));
    row->addWidget(Image2);

    araedit = named<QLineEdit>("araedit");
    // A fixed 340×31 field with a 20 px font, which fills the 33 px left inside the 35 px bar
    // after its 1 px margins.
    araedit->setFixedSize(340, 31);
    araedit->setFont(designFont(QStringLiteral("Tahoma"), 20, false));
    row->addWidget(araedit);

    // The search and clear buttons are not connected here; buildScreens passes them, with araedit,
    // to StockListScreen.
    SpeedButton2 = speedButton("SpeedButton2", "search", QStringLiteral("Ara"));
    SpeedButton1 = speedButton("SpeedButton1", "clear", QStringLiteral("Temizle"));
    row->addWidget(SpeedButton2);
    row->addWidget(SpeedButton1);

    // Hidden at start; buildScreens connects its click to musteritusClick.
    musteritus = named<QPushButton>("musteritus", QStringLiteral("Başka Cari Seç"));
    musteritus->hide();
    row->addWidget(musteritus);

    // One busy indicator for each tab that loads data, given in the same order as indicatorNames.
    // buildScreens hands each one to its screen.
    BusyIndicator **indicators[] = {&gifstokara, &gifyeniler, &gifkampanyali, &gifduyuru,
                                    &gifoncekiler, &gifekstre, &gifdosyalar};
    const char *indicatorNames[] = {"gifstokara", "gifyeniler", "gifkampanyali", "gifduyuru",
                                    "gifoncekiler", "gifekstre", "gifdosyalar"};
    // The bound 7 has to match the length of both arrays above.
    for (int i = 0; i < 7; ++i) {
        *indicators[i] = named<BusyIndicator>(indicatorNames[i]);
        row->addWidget(*indicators[i]);
    }
    // The stretch pushes kurlabel to the right end of the bar.
    row->addStretch(1);

    kurlabel = named<QLabel>("kurlabel");
    kurlabel->hide();
    row->addWidget(kurlabel);
    return Panel2;
}

QWidget *TForm1::buildTabs()
{
    // The table order is the tab order. The pointer-to-member in each entry lets one loop both
    // create a sheet and store it in its TForm1 member.
    static const TabSpec tabs[] = {
        {&TForm1::sstoklistesi, "sstoklistesi", "Stok Listesi", "tab_stok"},
        {&TForm1::ssepet, "ssepet", "Sepet", "tab_sepet"},
        {&TForm1::sonceki, "sonceki", "Önceki Siparişler", "tab_onceki"},
        {&TForm1::sccariekstre, "sccariekstre", "Cari Ekstre", "tab_ekstre"},
        {&TForm1::syeniler, "syeniler", "Yeni Stoklar", "tab_yeni"},
        {&TForm1::skampanyali, "skampanyali", "Kampanyalı Stoklar", "tab_kampanya"},
        {&TForm1::sTabSheetduyuru, "sTabSheetduyuru", "Duyurular", "tab_duyuru"},
        {&TForm1::sTabbakiyeler, "sTabbakiyeler", "Bakiyeler", "tab_bakiye"},
        {&TForm1::tabdosyalar, "tabdosyalar", "Dosyalar", "tab_dosya"},
    };
    sPageControl1 = named<QTabWidget>("sPageControl1");
    sPageControl1->setIconSize(QSize(32, 32));
    // A little smaller than the window's font, so that the nine tabs fit one row on a 1366 px screen.
    sPageControl1->tabBar()->setFont(
        designFont(QStringLiteral("Tahoma"), 12, true, QStringLiteral("DejaVu Sans Condensed")));
    // When the nine tabs do not fit in one row, scroll buttons appear instead of a second row.
    sPageControl1->setUsesScrollButtons(true);
    sPageControl1->setDocumentMode(false);
    for (const TabSpec &tab : tabs) {
        QWidget *sheet = named<QWidget>(tab.name);
        // Each sheet gets an empty vertical layout with 4 px margins; the screens built in
        // buildScreens put their widgets into it.
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(4, 4, 4, 4);
        // Stores the sheet in the member named by the table entry, for example sstoklistesi for
        // the first entry.
        this->*tab.sheet = sheet;
        sPageControl1->addTab(sheet, QIcon(icon(tab.iconName)), QString::fromUtf8(tab.caption));
    }
    // The stock list is the tab shown at start.
    sPageControl1->setCurrentWidget(sstoklistesi);
    return sPageControl1;
}

QWidget *TForm1::buildLegend()
{
    // In legend order; the codes are DURUM values.
    static const std::pair<int, const char *> entries[] = {
        {1, " Stok mevcut  "}, {2, " Telefon Açınız  "}, {3, " Yolda  "},
        {5, " Tedarik Sürecinde "}, {4, " Özel Sipariş  "}, {0, " Yok  "},
    };
    Panel3 = panel("Panel3", 27);
    auto *row = new QHBoxLayout(Panel3);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    row->addWidget(new QLabel(QStringLiteral("Durum Açıklaması:    ")));
    // For each entry the row gets an 18×18 icon from statusIcon for that code, then the caption
    // and a 6 px gap. The order follows the table, so code 5 comes before code 4.
    for (const auto &[durum, caption] : entries) {
        auto *picture = new QLabel;
        picture->setPixmap(statusIcon(durum).pixmap(18, 18));
        row->addWidget(picture);
        row->addWidget(new QLabel(QString::fromUtf8(caption)));
        row->addSpacing(6);
    }
    row->addStretch(1);
    return Panel3;
}

QWidget *TForm1::buildBottomBand()
{
    Panel5 = panel("Panel5", 40);
    auto *row = new QHBoxLayout(Panel5);
    row->setContentsMargins(20, 0, 20, 0);
    kayanyazi = named<Marquee>("kayanyazi");
    // Sets the Window role of the marquee's palette to blue and the WindowText role to white.
    QPalette colours = kayanyazi->palette();
    colours.setColor(QPalette::Window, QColor(12, 112, 200));
    colours.setColor(QPalette::WindowText, Qt::white);
    kayanyazi->setPalette(colours);
    kayanyazi->setFont(designFont(QStringLiteral("Arial"), 24, false));
    kayanyazi->setItemSpacing(5);
    row->addWidget(kayanyazi);
    return Panel5;
}

void TForm1::buildMenu()
{
    // The menu is a child of the window, so the window deletes it.
    Genelmenu = named<QMenu>("Genelmenu", this);
    // Creates the menu item, stores it in the given member through the reference, and names it.
    // separator does the same for a separator, so separators also get their own members.
    auto item = [this](QAction *&action, const char *name, const QString &caption) {
        action = Genelmenu->addAction(caption);
        action->setObjectName(QLatin1String(name));
    };
    auto separator = [this](QAction *&action, const char *name) {
        action = Genelmenu->addSeparator();
        action->setObjectName(QLatin1String(name));
    };
    // M1 and websitesi1 are wired with the screens (main_window_screens.cpp).
    item(M1, "M1", QStringLiteral("İstek ve Görüşlerinizi Gönderin"));
    separator(N8, "N8");
    item(N4, "N4", QStringLiteral("Şifre Değiştirme İsteği"));
    separator(N3, "N3");
    // The caption starts empty; websitesi1Click opens whatever text the item carries when it is
    // clicked.
    item(websitesi1, "websitesi1", QString());
    separator(N2, "N2");
    item(G1, "G1", QStringLiteral("Çıkış"));
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(G1, &QAction::triggered, this, &TForm1::G1Click);
    // Attaches the menu to Button3's arrow part, which is why buildHeader has to have run first.
    Button3->setMenu(Genelmenu);
}
