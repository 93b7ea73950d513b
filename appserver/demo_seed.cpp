/*
 * Seeds a demo database once: accounts and log-ins, a generated stock catalogue with pictures,
 * ordering options, info content, sales data and order history. All of it runs inside one
 * transaction guarded by a marker setting. seedDemo checks the marker first and writes it last, so
 * a seed that throws part-way leaves no marker, and a database that has one is left untouched.
 * LoadCache widens SQLite's page cache around the whole transaction and restores it afterwards.
 * demoSeedMarker and demoLoginsText describe the result: the marker records the stock size and
 * random seed, and the text lists every demo log-in.
 */
#include "demo_seed.h"

#include "credentials.h"
#include "database.h"
#include "demo_catalogue.h"
#include "demo_info.h"
#include "demo_history.h"
#include "demo_ordering.h"
#include "demo_sales.h"
#include "login/workstation.h"
#include "server/remote_error.h"
#include "sql_dialect.h"
#include "stock_search.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QStringList>

namespace {

const QString kSeedMarker = QStringLiteral("demo_seed");

// Ids are explicit: salesperson 1, customers 1001–1003, and users numbered from 1 in kLogins
// order, because later seeds look them up by these numbers. Every customer and user created here
// is tied to salesperson 1 in the SQL itself.
void seedAccounts(QSqlDatabase &db)
{
    runQuery(db, QStringLiteral("INSERT INTO salespeople (id, name, mail, phone) VALUES (?, ?, ?, ?)"),
             {1, QStringLiteral("Murat Yıldırım"), QStringLiteral("murat.yildirim@morvatek.example"),
              QStringLiteral("0312 354 10 20")});

    const QString insertCustomer = QStringLiteral(
        "INSERT INTO customers (id, code, name, address1, address2, district, city, country, phone1, fax1,"
        " tax_office, tax_number, contact, mail, main_group, debit, credit, discount_rate, salesperson_id)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, 'TÜRKİYE', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
    // Customer 1001's card gives 48,250.75 − 31,000 = 17,250.75, the balance the history seed
    // carries over.
    runQuery(db, insertCustomer,
             {1001, QStringLiteral("120.01.001"), QStringLiteral("Anadolu Oto Yedek Parça Ltd. Şti."),
              QStringLiteral("1234. Cadde No: 18"), QStringLiteral("Ostim OSB"), QStringLiteral("Yenimahalle"),
              QStringLiteral("ANKARA"), QStringLiteral("0312 385 44 55"), QStringLiteral("0312 385 44 56"),
              QStringLiteral("Ostim"), QStringLiteral("0680012345"), QStringLiteral("Hüseyin Çelik"),
              QStringLiteral("siparis@anadolu-oto.example"), QStringLiteral("BAYİ"), 48250.75, 31000.0, 12.5});
    runQuery(db, insertCustomer,
             {1002, QStringLiteral("120.01.002"), QStringLiteral("Ege Kardeşler Otomotiv"),
              QStringLiteral("Sanayi Sitesi 3. Blok No: 7"), QString(), QStringLiteral("Bornova"),
              QStringLiteral("İZMİR"), QStringLiteral("0232 462 11 22"), QString(),
              QStringLiteral("Bornova"), QStringLiteral("3250098765"), QStringLiteral("Gülşen Öztürk"),
              QStringLiteral("ege.kardesler@ege-oto.example"), QStringLiteral("SERVİS"), 9800.0, 12450.4, 8.0});
    // Its code contains "BDM": campaign items are priced from cost for such accounts.
    runQuery(db, insertCustomer,
             {1003, QStringLiteral("120.01.BDM.003"), QStringLiteral("Karadeniz BDM Oto Market"),
              QStringLiteral("Değirmendere Mah. Sahil Cad. No: 41"), QString(), QStringLiteral("Ortahisar"),
              QStringLiteral("TRABZON"), QStringLiteral("0462 223 90 91"), QString(),
              QStringLiteral("Karadeniz"), QStringLiteral("5470033221"), QStringLiteral("İsmail Şahin"),
              QStringLiteral("muhasebe@karadeniz-bdm.example"), QStringLiteral("BAYİ"), 0.0, 0.0, 0.0});

    qint64 userId = 0;
    for (const demo::Login &login : demo::kLogins) {
        ++userId;
        runQuery(db,
                 QStringLiteral("INSERT INTO users (id, login_name, password_salt, password_hash,"
                                " password_iterations, mail, active, user_type, customer_id,"
                                " salesperson_id) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, 1)"),
                 {userId, QString(login.user), QByteArray(""), QByteArray(""), QString(QString(login.user).toLower() % QStringLiteral("@musteri.example")),
                  login.active ? 1 : 0, login.userType,
                  login.customerId ? QVariant(login.customerId) : QVariant(QMetaType::fromType<int>())});
        // The row was inserted with an empty salt and hash; setUserPassword fills them in for this
        // id.
        setUserPassword(db, userId, QString(login.password));
        runQuery(db, QStringLiteral("INSERT INTO workstations (computer_id, user_id) VALUES (?, ?)"),
                 {QString(login.computerId), userId});
    }
}

// Binds this machine's own computer id to the kUser log-in. A blank id does nothing, and ON
// CONFLICT DO NOTHING leaves any existing binding in place.
void bindThisWorkstation(QSqlDatabase &db)
{
    const QString id = BilgisayarIdAl();
    if (id.trimmed().isEmpty())
        return;
    runQuery(db,
             QStringLiteral("INSERT INTO workstations (computer_id, user_id)"
                            " SELECT ?, id FROM users WHERE login_name = ? ON CONFLICT DO NOTHING"),
             {id, QString(demo::kUser)});
}

void seedStock(QSqlDatabase &db, const DemoOptions &options)
{
    // A generator seeded with randomSeed produces the same sequence on every run, so the same
    // options give the same catalogue.
    QRandomGenerator rng(options.randomSeed);
    // Half the pictures go to new and campaign items, which the demo shows first; the rest are spread
    // evenly over the catalogue.
    const int featuredBudget = options.pictureItems / 2;
    const int spreadBudget = options.pictureItems - featuredBudget;
    // Example: 101 picture items give a featured budget of 50 and a spread budget of 51. With
    // 5,000 items the step is 98, so items 1, 99, 197 … get spread pictures until 51 are used. The
    // max calls guard the divisions: with no picture budget, the step is the item count and no
    // spread picture is given.
    const int pictureStep = std::max(1, options.stockItems / std::max(1, spreadBudget));
    QStringList marks;
    for (int i = 0; i < kStockColumnCount; ++i)
        marks.append(QStringLiteral("?"));
    // Both statements are prepared once and then rebound for each row.
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO stock_items (") % QLatin1String(kStockColumns)
                   % QStringLiteral(") VALUES (") % marks.join(u',') % u')');
    QSqlQuery picture(db);
    picture.prepare(QStringLiteral("INSERT INTO stock_pictures (stock_id, image) VALUES (?, ?)"));
    int spreadPictures = 0;
    int featuredPictures = 0;
    for (qint64 id = 1; id <= options.stockItems; ++id) {
        const bool spread = spreadPictures < spreadBudget && (id - 1) % pictureStep == 0;
        QVariantList item = demoStockItem(rng, id, spread);
        // New or campaign items get a picture while the featured budget lasts. An item that
        // already has a spread picture does not draw on that budget.
        const bool featured = item.at(kStockIsNewColumn).toInt() != 0 || item.at(kStockCampaignColumn).toInt() != 0;
        const bool hasPicture = spread || (featured && featuredPictures < featuredBudget);
        spreadPictures += spread ? 1 : 0;
        featuredPictures += hasPicture && !spread ? 1 : 0;
        // has_picture is set from the final decision and overrides whatever demoStockItem put in
        // that column. This keeps the flag in line with the stock_pictures rows written below.
        item[kStockHasPictureColumn] = hasPicture ? 1 : 0;
        bindAll(insert, item);
        // A failed insert throws RemoteError with code DatabaseError and the driver's text, which
        // ends the seed before the marker is written.
        if (!insert.exec())
            throw RemoteError(QStringLiteral("demo stock: ") % insert.lastError().text(),
                              QStringLiteral("DatabaseError"));
        if (hasPicture) {
            picture.bindValue(0, id);
            picture.bindValue(1, demoPicture(id));
            if (!picture.exec())
                throw RemoteError(QStringLiteral("demo picture: ") % picture.lastError().text(),
                                  QStringLiteral("DatabaseError"));
        }
    }
}

// The load writes far more pages than the usual page cache holds, and pages pushed out of it mid-
// transaction are written and read again; SQLite gets a large cache for the load alone (it takes
// memory only as pages are used).
class LoadCache {
public:
    // Only SQLite is touched. The current cache_size is saved, then replaced by a negative value,
    // which SQLite reads as KiB.
    explicit LoadCache(QSqlDatabase &db) : m_db(db)
    {
        if (backendOf(db) != Backend::SQLite)
            return;
        QSqlQuery q = runQuery(db, QStringLiteral("PRAGMA cache_size"));
        m_usual = q.next() ? q.value(0) : QVariant();
        runQuery(db, QStringLiteral("PRAGMA cache_size = -1048576"));   // KiB: 1 GiB at most
    }
    // The saved value is put back with a plain exec whose result is ignored, so nothing escapes
    // the destructor. An invalid m_usual, from another backend or a failed read, means nothing to
    // restore.
    ~LoadCache()
    {
        if (m_usual.isValid())
            QSqlQuery(m_db).exec(QStringLiteral("PRAGMA cache_size = ") + QString::number(m_usual.toLongLong()));
    }
    // Copying is disabled because each copy would restore the setting again when destroyed.
    LoadCache(const LoadCache &) = delete;
    LoadCache &operator=(const LoadCache &) = delete;

private:
    // This is a reference, so the connection must outlive the LoadCache.
    QSqlDatabase &m_db;
    QVariant m_usual;
};

} // namespace

void seedDemo(QSqlDatabase &db, const DemoOptions &options)
{
    // The object lives outside the lambda, so the cache is widened before the transaction begins
    // and restored only after it ends.
    const LoadCache cache(db);
    inTransaction(db, [&] {
        // A stored marker means the database was already seeded, and nothing is changed. The check
        // runs inside the transaction, together with the writes.
        if (!setting(db, kSeedMarker).isEmpty())
            return;
        seedAccounts(db);
        if (options.bindThisWorkstation)
            bindThisWorkstation(db);
        // The search index is paused for the bulk load and rebuilt once from the finished
        // catalogue.
        pauseStockSearch(db);
        seedStock(db, options);
        rebuildStockSearch(db);
        // Later steps depend on earlier ones. History uses the ordering options, the stock items,
        // and the customers and users from seedAccounts. Sales uses customers 1001–1003 and the
        // catalogue.
        seedDemoOrdering(db);
        seedDemoInfo(db);
        seedDemoSales(db);
        seedDemoHistory(db);
        // The marker is written last, so it only exists once every step has succeeded.
        setSetting(db, kSeedMarker, demoSeedMarker(options));
    });
}

QString demoSeedMarker(const DemoOptions &options)
{
    // For example, 5,000 stock items with seed 7 give "stock=5000 seed=7".
    return QStringLiteral("stock=%1 seed=%2").arg(options.stockItems).arg(options.randomSeed);
}

QString demoSeedMarker(QSqlDatabase &db)
{
    // Returns the stored marker, or an empty string if the database was never seeded.
    return setting(db, kSeedMarker);
}

QString demoLoginsText()
{
    QString out = QStringLiteral("Demo log-ins (computer identity / user / password / type):\n");
    // One line per kLogins entry, with inactive log-ins flagged after their type.
    for (const demo::Login &login : demo::kLogins)
        out += QStringLiteral("  %1 / %2 / %3 / %4%5\n")
                   .arg(login.computerId, login.user, login.password)
                   .arg(login.userType)
                   .arg(login.active ? QString() : QStringLiteral(" (inactive)"));
    for (const demo::SalesLogin &s : demo::kSalesLogins)
        out += QStringLiteral("  %1 / %2 / %3 / %4\n").arg(s.login.computerId, s.login.user, s.login.password).arg(s.login.userType);
    // The extra line for this machine matches bindThisWorkstation: it appears only for a non-blank
    // id and shows type 0 with kUser and kPassword.
    if (const QString here = BilgisayarIdAl(); !here.trimmed().isEmpty())
        out += QStringLiteral("  %1 (this machine) / %2 / %3 / 0\n").arg(here, demo::kUser, demo::kPassword);
    return out;
}
