// The main window with a stock search of the demo catalogue, for looking at the stock list:
//   stock_list_demo [SEARCH-WORD] [TAB]   TAB: yeni | kampanya (shows that tab instead)
// Runs the reference server in-process with the demo data and logs in as the demo customer.
#include "app/app_config.h"
#include "app/main_window.h"
#include "catalogue/stock_list.h"
#include "demo_seed.h"
#include "methods_all.h"
#include "server/test_server.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    MethodRegistry registry;
    registerAllMethods(registry);
    TestServer server(std::move(registry), [](QSqlDatabase &db) { seedDemo(db); });
    appConfig().serverPublicAddress = QStringLiteral("127.0.0.1");
    appConfig().port = server.settings().Port;
    TForm1 form([](TForm1 &f) {
        f.sbilgi.ADI = demo::kUser;
        f.sbilgi.SIFRE = demo::kPassword;
        f.sbilgi.BILGISAYARID = demo::kComputerId;
        f.sbilgi.CARINO = 1001;
        f.sbilgi.MusteriTipi = 0;
        f.sbilgi.CariAdi = QStringLiteral("Anadolu Oto Yedek Parça Ltd. Şti.");
        f.sbilgi.Disip = QStringLiteral("127.0.0.1");
        f.bagc.setIdentity({f.sbilgi.BILGISAYARID, f.sbilgi.ADI, f.sbilgi.SIFRE});
        return true;
    });
    form.showMaximized();
    const QString tab = args.value(2);
    QTimer::singleShot(300, &form, [&form, &args, &tab] {
        if (tab == QStringLiteral("yeni")) {
            form.sPageControl1->setCurrentWidget(form.syeniler);
        } else if (tab == QStringLiteral("kampanya")) {
            form.sPageControl1->setCurrentWidget(form.skampanyali);
        } else {
            form.araedit->setText(args.value(1, QStringLiteral("FREN")));
            form.stockList->SpeedButton2Click();
        }
    });
    return app.exec();
}
