// A server on PostgreSQL whose database connections break: backends ended from another connection
// (as an administrator or an idle timeout does), calls cut while they wait inside the database, and a
// database that restarts or goes away and comes back. Nothing is lost, nothing runs twice, and a call
// while the database is away answers at once.
#include "demo_ordering.h"
#include "methods_basket.h"
#include "methods_main.h"
#include "server/server_methods.h"
#include "server/transfer_objects.h"
#include "support/test_server.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <future>

namespace {

constexpr qint32 kCustomer = 1001;
constexpr qint32 kUser = 7;
constexpr int kWorkers = 8;
constexpr qint64 kWriteLock = 0x4d525654;   // the advisory lock every writing transaction takes

void prepareData(QSqlDatabase &db)
{
    runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name) VALUES (1001, '120.01', 'Anadolu Oto')"));
    runQuery(db, QStringLiteral("INSERT INTO stock_items (id, code, name, quantity, status, search_text, list_price,"
                                " vat_rate) VALUES (1, 'FR-100', 'Fren Balatası', 12, 1, 'fren', 100, 20)"));
    seedDemoOrdering(db);
}

MethodRegistry registry()
{
    MethodRegistry r;
    registerBasketMethods(r);
    registerMainMethods(r);
    return r;
}

std::unique_ptr<TSonucBilgisi> record()
{
    auto r = std::make_unique<TSonucBilgisi>();
    r->CARINO = kCustomer;
    r->Sirano = kUser;
    r->ADI = QStringLiteral("ANADOLU");
    return r;
}

// What a call on a connection of its own answered: empty when it succeeded, else the error's text.
using Outcome = std::future<QString>;

class Client {
public:
    Client(const TestServer &server, const wire::Identity &identity) : m_settings(server.settings()), m_identity(identity) {}

    template<class Call>
    Outcome start(Call call) const
    {
        return std::async(std::launch::async, [settings = m_settings, identity = m_identity, call]() -> QString {
            RemoteConnection c(settings);
            c.setIdentity(identity);
            try {
                QString refused;
                if (!c.open(&refused))
                    return refused;
                TServerMethods1Client proxy(c);
                call(proxy);
                return {};
            } catch (const RemoteError &e) {
                return e.message();
            }
        });
    }

    Outcome addToBasket(double quantity) const
    {
        return start([quantity](TServerMethods1Client &p) {
            p.SepetEkle(record(), kCustomer, 1, QStringLiteral("FR-100"), QStringLiteral("Fren"), quantity, 20, 100, 0,
                        kUser, 0);
        });
    }

private:
    ConnectionSettings m_settings;
    wire::Identity m_identity;
};

} // namespace

class PgReconnectTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Client> m_client;

    // The test's own connection, beside the server's workers.
    QSqlDatabase admin() const { return openThreadDatabase(m_server->config()); }

    QVariant scalar(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlDatabase db = admin();
        QSqlQuery q = runQuery(db, sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

    // Statements on the admin connection that are no transaction of the server's kind.
    void adminExec(const QString &sql) const
    {
        QSqlDatabase db = admin();
        QSqlQuery q(db);
        if (!q.exec(sql))
            QFAIL(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
    }

    int waitingOnLocks() const
    {
        // Inside the admin's transaction the activity view keeps its first answer unless told not to.
        scalar(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        return scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                     " AND wait_event_type = 'Lock' AND pid <> pg_backend_pid()"))
            .toInt();
    }

    // Ends every server connection to the database, as an administrator's pg_terminate_backend does.
    int terminateServerBackends() const
    {
        return scalar(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                     " WHERE datname = current_database() AND pid <> pg_backend_pid()"
                                     " AND backend_type = 'client backend'"))
            .toInt();
    }

    double basketQuantity() const
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM basket_lines")).toDouble();
    }

    static QStringList outcomes(std::vector<Outcome> &calls)
    {
        QStringList out;
        for (Outcome &call : calls)
            out << call.get();
        return out;
    }

private slots:
    void initTestCase()
    {
        if (!TestStorage::postgresRun())
            QSKIP("needs PostgreSQL (the _pg variant)");
        m_server = std::make_unique<TestServer>(registry(), prepareData);
        m_client = std::make_unique<Client>(
            *m_server, m_server->addLogin({QStringLiteral("PC-ANADOLU"), QStringLiteral("ANADOLU"),
                                          QStringLiteral("ANA123"), 0, kCustomer}));
    }

    // A failed test leaves no lock or transaction of the admin connection behind.
    void cleanup()
    {
        QSqlDatabase db = admin();
        db.rollback();
        QSqlQuery(db).exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
    }

    void init()
    {
        QSqlDatabase db = admin();
        runQuery(db, QStringLiteral("DELETE FROM basket_lines"));
    }

    // A call waiting inside the database (its read of the catalogue held by a table lock) when its
    // connection is ended runs again on a new connection and adds its line once. Connections ended
    // while idle are found closed before the next calls use them, on every worker.
    void callCutWhileReadingRunsAgain()
    {
        adminExec(QStringLiteral("BEGIN"));
        adminExec(QStringLiteral("LOCK TABLE stock_items IN ACCESS EXCLUSIVE MODE"));
        Outcome add = m_client->addToBasket(3);
        QTRY_COMPARE_WITH_TIMEOUT(waitingOnLocks(), 1, 20000);
        QVERIFY(terminateServerBackends() >= 1);
        adminExec(QStringLiteral("ROLLBACK"));
        QCOMPARE(add.get(), QString());
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM basket_lines")).toInt(), 1);
        QCOMPARE(basketQuantity(), 3.0);

        std::vector<Outcome> warm;
        for (int i = 0; i < 2 * kWorkers; ++i)
            warm.push_back(m_client->start([](TServerMethods1Client &p) { p.SepetVer(kCustomer); }));
        QCOMPARE(outcomes(warm), QStringList(2 * kWorkers, QString()));
        QVERIFY(terminateServerBackends() >= 1);
        std::vector<Outcome> again;
        for (int i = 1; i <= 2 * kWorkers; ++i)
            again.push_back(m_client->addToBasket(i));
        QCOMPARE(outcomes(again), QStringList(2 * kWorkers, QString()));
        QCOMPARE(basketQuantity(), 3.0 + kWorkers * (2 * kWorkers + 1));
    }

    // An order whose transaction is cut before its commit (waiting for the write lock) is placed once,
    // on a new connection.
    void transactionCutBeforeCommitIsPlacedOnce()
    {
        QCOMPARE(m_client->addToBasket(2).get(), QString());
        adminExec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kWriteLock));
        Outcome order = m_client->start([](TServerMethods1Client &p) {
            if (!p.SiparisKaydet(record(), kCustomer, 2, 1, QStringLiteral("Acil"), kUser, 1, QStringLiteral("istek-kesik")))
                throw RemoteError(QStringLiteral("sipariş kaydedilmedi"));
        });
        QTRY_COMPARE_WITH_TIMEOUT(waitingOnLocks(), 1, 20000);
        QVERIFY(terminateServerBackends() >= 1);
        adminExec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kWriteLock));
        QCOMPARE(order.get(), QString());
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM orders")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM order_lines")).toInt(), 1);
        QCOMPARE(basketQuantity(), 0.0);
    }

    // A lone write cut after it was sent may have been committed: it is not run again, and the caller
    // hears that its outcome is unknown.
    void loneWriteCutIsNotRunAgain()
    {
        adminExec(QStringLiteral("BEGIN"));
        adminExec(QStringLiteral("SELECT 1 FROM customers WHERE id = 1001 FOR UPDATE"));   // the line's key check waits
        Outcome add = m_client->addToBasket(5);
        QTRY_VERIFY_WITH_TIMEOUT(waitingOnLocks() == 1 || add.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 20000);
        if (add.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            QFAIL(qPrintable(QStringLiteral("answered before it waited: ") + add.get()));
        terminateServerBackends();
        adminExec(QStringLiteral("ROLLBACK"));
        QCOMPARE(add.get(), kDatabaseInDoubtText);
        QCOMPARE(basketQuantity(), 0.0);
        QCOMPARE(m_client->addToBasket(5).get(), QString());
        QCOMPARE(basketQuantity(), 5.0);
    }

    // On a cluster of its own: a restart goes unnoticed by the callers; while the database is down a
    // call and the health check answer at once, and once it is back the server serves again.
    void databaseRestartsOrGoesAwayAndComesBack()
    {
        QTemporaryDir dir;
        const QString urlFile = dir.filePath(QStringLiteral("cluster.url"));
        const auto cluster = [&urlFile](const char *verb) {
            return QProcess::execute(QStringLiteral(MORVATEK_PG_CLUSTER_SCRIPT), {QString::fromLatin1(verb), urlFile}) == 0;
        };
        QVERIFY(cluster("start"));
        const std::shared_ptr<void> stop(nullptr, [&cluster](void *) { cluster("stop"); });
        const QByteArray shared = qgetenv("MORVATEK_TEST_PG");
        qputenv("MORVATEK_TEST_PG", urlFile.toLocal8Bit());
        TestServer server(registry(), prepareData);
        qputenv("MORVATEK_TEST_PG", shared);
        const Client client(server, server.addLogin({QStringLiteral("PC-ANADOLU"), QStringLiteral("ANADOLU"),
                                                     QStringLiteral("ANA123"), 0, kCustomer}));
        QCOMPARE(client.addToBasket(1).get(), QString());

        QVERIFY(cluster("restart"));
        QCOMPARE(client.addToBasket(2).get(), QString());

        QVERIFY(cluster("down"));
        QElapsedTimer took;
        took.start();
        QCOMPARE(client.addToBasket(4).get(), kDatabaseUnavailableText);
        QVERIFY(!databaseReachable(server.config()));
        QVERIFY2(took.elapsed() < 3000, qPrintable(QString::number(took.elapsed())));

        QVERIFY(cluster("up"));
        QVERIFY(databaseReachable(server.config()));
        QCOMPARE(client.addToBasket(8).get(), QString());
        QSqlDatabase db = openThreadDatabase(server.config());
        QSqlQuery sum = runQuery(db, QStringLiteral("SELECT SUM(quantity) FROM basket_lines"));
        QVERIFY(sum.next());
        QCOMPARE(sum.value(0).toDouble(), 11.0);
    }
};

QTEST_GUILESS_MAIN(PgReconnectTest)
#include "tst_pg_reconnect.moc"
