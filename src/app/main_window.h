#pragma once
#include "login/login_record.h"
#include "server/connection.h"
#include "session/customer_choice.h"
#include "session/session.h"
#include "session/tab_host.h"
#include "ui/count_caption.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class AnnouncementsScreen;
class BasketLineEditor;
class DocumentsScreen;
class BalancesTab;
class BasketTab;
class BusyIndicator;
class ItemListScreen;
class Marquee;
class PreviousOrdersScreen;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QuickOrderWindow;
class QToolButton;
class QWidget;
class StatementScreen;
class StockListScreen;

// One row of BalonGetir: the counters shown on the tab captions.
struct TabCounters {
    qint64 sepet = 0;
    qint64 yeniler = 0;
    qint64 kampanyali = 0;
    qint64 duyurular = 0;
    double bakiye = 0;
};

// The main window: the only long-lived window. It owns the login record and the connection, runs
// the login from its creation, hosts every tab, and ends the program after a confirmed close.
class TForm1 : public QMainWindow, public TabHost {
    Q_OBJECT
public:
    // Shows the login over the window; true only after a successful login, with sbilgi filled.
    // The default shows Tgirisform; tests pass a runner that fills sbilgi themselves.
    using LoginRunner = std::function<bool(TForm1 &form)>;

    explicit TForm1(LoginRunner runLogin = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    // What the screens share; the names below are its members under their usual names.
    Session session;
    TSonucBilgisi &sbilgi = session.sbilgi;
    RemoteConnection &bagc = session.bagc;
    double &_USDKUR = session._USDKUR;
    double &_EURKUR = session._EURKUR;
    int _acilisadet = 0;

    // Header labels from sbilgi; also after a salesperson's customer switch.
    void AnaBilgiAl();
    // Tab counters of one BalonGetir row.
    void BalonSatiriYaz(const TabCounters &counters);
    // The adaptations to sbilgi.MusteriTipi made after login. Each grid adds its columns' part here.
    void MusteriTipineUyarla();

    // The salesperson's customer selection over `owner` (after login, and for "Başka Cari Seç").
    CustomerChoice CariSecimiAc(QWidget *owner);
    // "Başka Cari Seç": another customer, then the header, basket and stock list follow it.
    void musteritusClick();

    void Button3Click();
    void G1Click();
    void N4Click();

    // Header.
    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QWidget *GridPanel1 = nullptr;
    QLabel *kullanicilbl = nullptr;
    QLabel *cariadilbl = nullptr;
    QLabel *saticilbl = nullptr;
    QLabel *RxGIFAnimator1 = nullptr;
    QToolButton *Button3 = nullptr;
    QMenu *Genelmenu = nullptr;
    QAction *M1 = nullptr;
    QAction *N8 = nullptr;
    QAction *N4 = nullptr;
    QAction *N3 = nullptr;
    QAction *websitesi1 = nullptr;
    QAction *N2 = nullptr;
    QAction *G1 = nullptr;
    // Search bar.
    QFrame *Panel2 = nullptr;
    QLabel *Image2 = nullptr;
    QLineEdit *araedit = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QPushButton *musteritus = nullptr;
    BusyIndicator *gifstokara = nullptr;
    BusyIndicator *gifyeniler = nullptr;
    BusyIndicator *gifkampanyali = nullptr;
    BusyIndicator *gifduyuru = nullptr;
    BusyIndicator *gifoncekiler = nullptr;
    BusyIndicator *gifekstre = nullptr;
    BusyIndicator *gifdosyalar = nullptr;
    QLabel *kurlabel = nullptr;
    // Tabs; each sheet has an empty vertical layout that its screen fills.
    QTabWidget *sPageControl1 = nullptr;
    QWidget *sstoklistesi = nullptr;
    QWidget *ssepet = nullptr;
    QWidget *sonceki = nullptr;
    QWidget *sccariekstre = nullptr;
    QWidget *syeniler = nullptr;
    QWidget *skampanyali = nullptr;
    QWidget *sTabSheetduyuru = nullptr;
    QWidget *sTabbakiyeler = nullptr;
    QWidget *tabdosyalar = nullptr;
    // Legend and the scrolling text band.
    QFrame *Panel3 = nullptr;
    QFrame *Panel5 = nullptr;
    Marquee *kayanyazi = nullptr;

    // The screens of the tabs, built before the login so that the customer-type rules find their
    // grids (main_window_screens.cpp). Each screen adds its member here, one line.
    // -- screens --
    std::unique_ptr<StockListScreen> stockList;
    std::unique_ptr<ItemListScreen> newItems;
    std::unique_ptr<ItemListScreen> campaignItems;
    std::unique_ptr<BasketLineEditor> basketLines;
    std::unique_ptr<BasketTab> basketTab;
    std::unique_ptr<AnnouncementsScreen> announcements;
    std::unique_ptr<DocumentsScreen> documents;

    // The jump of an announcement or an opening advert: the campaign tab, the new-items tab, or
    // the text into araedit and the search, when araedit is enabled.
    void DuyuruAtla(const QString &arama);
    // The opening adverts, shown modally when the start-up found some (_acilisadet).
    void AcilisReklamlariniGoster();
    void M1Click();
    void websitesi1Click();
    std::unique_ptr<PreviousOrdersScreen> previousOrders;
    std::unique_ptr<StatementScreen> statement;
    std::unique_ptr<BalancesTab> balancesTab;
    // "Hızlı Sipariş" (Ctrl+Q, first item of Genelmenu): its own window over this one.
    QAction *quickOrderAction = nullptr;
    std::unique_ptr<QuickOrderWindow> quickOrder;

    // TabHost: the tabs of sPageControl1, named by their sheet (page widget).
    QString tabCaption(const QWidget *sheet) const override;
    void setTabCaption(QWidget *sheet, const QString &caption) override;
    void activateTab(QWidget *sheet) override;
    void whenShown(QWidget *sheet, QObject *context, std::function<void()> handler) override;
    void startSearch(const QString &text) override;

signals:
    // The start-up task has run all its steps (its completion, on the user-interface thread).
    void startupFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void buildScreens();
    void adaptScreensToCustomerType();
    bool GirisFormuAc();
    void startStartupTask();
    void CikisGonder();
    void endProgramOnce();

    // Window layout (main_window_layout.cpp).
    void buildWindow();
    QWidget *buildHeader();
    QWidget *buildSearchBar();
    QWidget *buildTabs();
    QWidget *buildLegend();
    QWidget *buildBottomBand();
    void buildMenu();

    LoginRunner m_runLogin;
    bool m_closing = false;
    bool m_ended = false;
};
