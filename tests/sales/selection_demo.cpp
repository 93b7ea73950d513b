// The customer selection of a demo salesperson, for looking at it:
//   selection_demo [USER]             USER: SATICI (default), SATICI2 or YONETICI; lists every customer
//   selection_demo USER report N C OUT.pdf   saves report N of customer C (last 90 days) and ends
// Runs the reference server in-process with the demo data.
#include "app/app_config.h"
#include "app/style.h"
#include "demo_sales.h"
#include "methods_all.h"
#include "sales/customer_selection.h"
#include "server/server_methods.h"
#include "support/test_server.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {

demo::Login loginNamed(const QString &user)
{
    for (const demo::Login &l : demo::kLogins)
        if (user == l.user)
            return l;
    for (const demo::SalesLogin &s : demo::kSalesLogins)
        if (user == s.login.user)
            return s.login;
    return demo::kLogins[1];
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
    const demo::Login login = loginNamed(args.value(1, QStringLiteral("SATICI")));

    RemoteConnection bag(server.settings());
    bag.setIdentity({QString(login.computerId), QString(login.user), QString(login.password), {}});
    TSonucBilgisi bilgim;
    bilgim.ADI = login.user;
    bilgim.MusteriTipi = login.userType;

    if (args.value(2) == QLatin1String("report")) {
        if (!bag.open())
            return 1;
        TServerMethods1Client proxy(bag);
        const double today = std::floor(MemTable::daysFromDateTime(QDateTime::currentDateTime()));
        qint64 size = 0;
        const int number = args.value(3).toInt();
        QIODevice *pdf = proxy.RaporGetir(number, number, 0, args.value(4).toInt(), QStringLiteral("."), today - 90,
                                          today, size);
        QFile out(args.value(5));
        return pdf && out.open(QIODevice::WriteOnly) && out.write(pdf->readAll()) == size ? 0 : 1;
    }

    Tseccari window(nullptr, bag, bilgim);
    window.SepetSayisiYaz();
    window.TusSonuclari();
    QTimer::singleShot(200, &window, [&window] { window.sBitBtn2->click(); });
    window.show();
    return app.exec();
}
