// The main window on the demo data, for looking at the dealer's information:
//   info_demo [TAB]   TAB: reklam (the opening adverts, as at every start) | duyuru | dosyalar
// Runs the reference server in-process with the demo data and logs in as the demo customer.
#include "app/app_config.h"
#include "app/main_window.h"
#include "app/style.h"
#include "demo_seed.h"
#include "info/opening_adverts.h"
#include "methods_all.h"
#include "support/test_server.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyApplicationStyle(app);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QString tab = app.arguments().value(1, QStringLiteral("reklam"));
    MethodRegistry registry;
    registerAllMethods(registry);
    TestServer server(std::move(registry), [](QSqlDatabase &db) { seedDemo(db); });
    appConfig().serverPublicAddress = QStringLiteral("127.0.0.1");
    appConfig().port = server.settings().Port;
    appConfig().useTls = false;   // the in-process server is on loopback
    TForm1 form([](TForm1 &f) {
        f.sbilgi.ADI = demo::kUser;
        f.sbilgi.SIFRE = demo::kPassword;
        f.sbilgi.BILGISAYARID = demo::kComputerId;
        f.sbilgi.CARINO = 1001;
        f.sbilgi.CariAdi = QStringLiteral("Anadolu Oto Yedek Parça Ltd. Şti.");
        f.sbilgi.SaticiAdi = QStringLiteral("Murat Yıldırım");
        f.sbilgi.SaticiTelefon = QStringLiteral("0312 354 10 20");
        f.sbilgi.SaticiMail = QStringLiteral("murat.yildirim@morvatek.example");
        f.sbilgi.Disip = QStringLiteral("127.0.0.1");
        f.bagc.setIdentity({f.sbilgi.BILGISAYARID, f.sbilgi.ADI, f.sbilgi.SIFRE, {}});
        return true;
    });
    // Without a window manager (Xvfb) maximising does nothing: take the whole screen instead.
    form.setGeometry(form.screen()->availableGeometry());
    form.showMaximized();
    if (tab != QStringLiteral("reklam")) {
        // The adverts open at every start: close them, then show the tab.
        QTimer *closer = new QTimer(&form);
        QObject::connect(closer, &QTimer::timeout, &form, [&form, closer, tab] {
            auto *reklam = qobject_cast<Tacilisreklam *>(QApplication::activeModalWidget());
            if (!reklam)
                return;
            closer->stop();
            reklam->reject();
            form.sPageControl1->setCurrentWidget(tab == QStringLiteral("dosyalar") ? form.tabdosyalar : form.sTabSheetduyuru);
        });
        closer->start(50);
    }
    return app.exec();
}
