#pragma once
#include <QLatin1String>
#include <QSqlDatabase>

// The demo data set: a deterministic catalogue and a few accounts to log in with.
struct DemoOptions {
    int stockItems = 300;          // benchmarks ask for up to 1,000,000
    int pictureItems = 48;         // items that get a generated JPEG picture (half of them new or campaign items)
    quint32 randomSeed = 1923;
    bool bindThisWorkstation = true;   // bind this machine's BilgisayarIdAl() to the demo user
};

// The demo log-ins, in one place (written by the server at start with --demo to an owner-only file
// beside the database). The login window
// forces typed letters to upper case, so names and passwords are upper case or they could never match.
namespace demo {
inline constexpr QLatin1String kUser{"DEMO"};                 // customer user, type 0
inline constexpr QLatin1String kPassword{"DEMO123"};
inline constexpr QLatin1String kComputerId{"DEMO-PC-001"};   // bound to kUser on every machine
inline constexpr QLatin1String kSalesUser{"SATICI"};          // salesperson user, type 1
inline constexpr QLatin1String kSalesPassword{"SATICI123"};
inline constexpr QLatin1String kSalesComputerId{"DEMO-PC-SATICI"};

struct Login {
    QLatin1String computerId;
    QLatin1String user;
    QLatin1String password;
    int userType;
    int customerId;   // CARINO; 0 for the salesperson, who picks a customer after login
    bool active;
};
// Every demo user with its workstation; the machine's own identity is bound to kUser as well.
inline constexpr Login kLogins[] = {
    {kComputerId, kUser, kPassword, 0, 1001, true},
    {kSalesComputerId, kSalesUser, kSalesPassword, 1, 0, true},
    {QLatin1String("DEMO-PC-EGE"), QLatin1String("EGE"), QLatin1String("EGE123"), 3, 1002, true},
    {QLatin1String("DEMO-PC-KARADENIZ"), QLatin1String("KARADENIZ"), QLatin1String("KARA123"), 4, 1003, true},
    {QLatin1String("DEMO-PC-PASIF"), QLatin1String("PASIF"), QLatin1String("PASIF123"), 0, 1001, false},
};
} // namespace demo

// Fills a migrated, empty database with the demo data in one transaction; the stock catalogue
// depends only on the options, so two runs give identical stock rows. A database that already holds
// the demo data is left as it is. Throws RemoteError on a database failure.
void seedDemo(QSqlDatabase &db, const DemoOptions &options = {});

// What a seeded database records of its options ("stock=N seed=S"), and what `db` holds (empty when
// it was never seeded), so that a kept database can be told apart from one seeded otherwise.
QString demoSeedMarker(const DemoOptions &options);
QString demoSeedMarker(QSqlDatabase &db);

// A text listing the demo log-ins with their passwords.
QString demoLoginsText();
