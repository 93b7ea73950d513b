// The main window with a stock search of the demo catalogue, for looking at the stock list:
//   stock_list_demo [SEARCH-WORD] [TAB]   TAB: yeni | kampanya | sepet (shows that tab instead;
//   sepet first puts two items of the search into the basket)
// Runs the reference server in-process with the demo data and logs in as the demo customer.
#include "app/app_config.h"
#include "app/main_window.h"
#include "app/style.h"
#include "catalogue/stock_list.h"
#include "demo_seed.h"
#include "methods_all.h"
#include "server/server_methods.h"
#include "support/test_server.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace {

// Two items of a search, added the way the add-to-basket dialog sends them.
void fillBasket(TForm1 &form, const QString &word)
{
    RemoteConnection c(form.bagc.settings());
    c.setIdentity(form.bagc.identity());
    if (!c.open())
        return;
    TServerMethods1Client proxy(c);
    const auto copy = [&form] {
        auto r = std::make_unique<TSonucBilgisi>();
        r->Kopyala(form.sbilgi);
        return r;
    };
    MemTable *found = proxy.Pelvander(word, copy());
    for (qsizetype row = 0; row < qMin<qsizetype>(2, found->rowCount()); ++row) {
        const auto value = [&](const char *name) {
            return found->value(row, found->columnIndex(QString::fromLatin1(name)));
        };
        proxy.SepetEkle(copy(), form.sbilgi.CARINO, value("STOK_STOKNO").toInt(), value("BARKOD").toString(),
                        value("ADI").toString(), double(row + 2), value("KDV").toDouble(), value("FIYAT").toDouble(),
                        value("INDIRIM").toDouble(), form.sbilgi.Sirano, 0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyApplicationStyle(app);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QStringList args = app.arguments();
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
    const QString tab = args.value(2);
    QTimer::singleShot(300, &form, [&form, &args, &tab] {
        if (tab == QStringLiteral("yeni")) {
            form.sPageControl1->setCurrentWidget(form.syeniler);
        } else if (tab == QStringLiteral("kampanya")) {
            form.sPageControl1->setCurrentWidget(form.skampanyali);
        } else if (tab == QStringLiteral("sepet")) {
            fillBasket(form, args.value(1, QStringLiteral("FREN")));
            form.sPageControl1->setCurrentWidget(form.ssepet);
        } else {
            form.araedit->setText(args.value(1, QStringLiteral("FREN")));
            form.stockList->SpeedButton2Click();
        }
    });
    // "kapat" as the third argument closes the opening advert, to look at what lies beneath it.
    // It may open late on a busy machine, so it is looked for every second of the first minute.
    if (args.value(3) == QStringLiteral("kapat")) {
        auto *closer = new QTimer(&form);
        QObject::connect(closer, &QTimer::timeout, &form, [closer] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            else if (closer->property("ticks").toInt() > 60)
                closer->stop();
            closer->setProperty("ticks", closer->property("ticks").toInt() + 1);
        });
        closer->start(1000);
    }
    return app.exec();
}
