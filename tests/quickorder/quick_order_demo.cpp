// The quick-order window over the main window with a previewed paste of the demo catalogue's codes
// (item codes, a barcode, an OEM number, an unknown code, a bad quantity), for looking at it:
//   quick_order_demo
// Runs the reference server in-process with the demo data and logs in as the demo customer.
#include "app/app_config.h"
#include "app/main_window.h"
#include "app/style.h"
#include "demo_seed.h"
#include "methods_all.h"
#include "quickorder/quick_order_window.h"
#include "support/test_server.h"

#include <QApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

namespace {

// Lines as a customer would paste them from a spreadsheet.
QString demoPaste(const TestServer &server)
{
    QSqlDatabase db = openThreadDatabase(server.config());
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT code, barcode, oem1 FROM stock_items ORDER BY id LIMIT 8"));
    QStringList lines{QStringLiteral("Stok Kodu\tMiktar")};
    for (int i = 0; q.next(); ++i) {
        const QString code = i == 2 ? q.value(1).toString() : i == 4 ? q.value(2).toString() : q.value(0).toString();
        lines << code + QStringLiteral("\t") + QString::number(1 + i % 3);
    }
    lines << QStringLiteral("ABC-0000\t2") << QStringLiteral("%1\tiki").arg(lines.value(1).section(u'\t', 0, 0));
    return lines.join(u'\n');
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyApplicationStyle(app);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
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
        f.sbilgi.MusteriTipi = 0;
        f.sbilgi.CariAdi = QStringLiteral("Anadolu Oto Yedek Parça Ltd. Şti.");
        f.sbilgi.Disip = QStringLiteral("127.0.0.1");
        f.bagc.setIdentity({f.sbilgi.BILGISAYARID, f.sbilgi.ADI, f.sbilgi.SIFRE, {}});
        return true;
    });
    // Without a window manager (Xvfb) maximising does nothing: take the whole screen instead.
    form.setGeometry(form.screen()->availableGeometry());
    form.showMaximized();
    QTimer::singleShot(300, &form, [&form, &server] {
        QuickOrderWindow &w = *form.quickOrder;
        w.setGeometry(form.screen()->availableGeometry());
        w.show();
        w.linesEdit->setPlainText(demoPaste(server));
        w.preview();
    });
    // The demo's opening advert would cover the window: it is closed as soon as it shows.
    QTimer advertCloser;
    QObject::connect(&advertCloser, &QTimer::timeout, &form, [] {
        if (QWidget *advert = QApplication::activeModalWidget())
            advert->close();
    });
    advertCloser.start(100);
    return app.exec();
}
