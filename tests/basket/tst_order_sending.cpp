// Sending an order when its reply is lost: the client asks the server what became of the request
// before it says anything, so a placed order is never reported as failed nor placed twice.
#include "basket/order_submission.h"
#include "demo_ordering.h"
#include "methods_basket.h"
#include "server/baglanti_kur.h"
#include "server/frame.h"
#include "support/fault_server.h"
#include "support/test_server.h"

#include <QTest>
#include <atomic>

namespace {

constexpr qint32 kCustomer = 1001;

void prepareData(QSqlDatabase &db)
{
    runQuery(db, QStringLiteral("INSERT INTO stock_items (id, code, name, search_text, list_price) VALUES"
                                " (1, 'FR-100', 'Fren Balatası', 'fren', 100)"));
    seedDemoOrdering(db);
}

MethodRegistry basketRegistry()
{
    MethodRegistry r;
    registerBasketMethods(r);
    return r;
}

// What the relay between client and server does with the order request (SiparisKaydet).
enum class Fault {
    None,
    LoseReply,           // the server places it; its reply never reaches the client
    LoseRequest,         // the server never sees it
    LoseReplyAndServer,  // the reply is lost and the server cannot be reached afterwards
};

// Passes frames between the client and the server, one request and one reply at a time.
class Relay {
public:
    explicit Relay(quint16 serverPort)
        : m_faults([this, serverPort](QTcpSocket &client) { pass(client, serverPort); })
    {
    }
    quint16 port() const { return m_faults.port(); }
    std::atomic<Fault> fault{Fault::None};

private:
    void pass(QTcpSocket &client, quint16 serverPort)
    {
        if (m_serverGone)
            return;
        QTcpSocket server;
        server.connectToHost(QHostAddress::LocalHost, serverPort);
        if (!server.waitForConnected(3000))
            return;
        try {
            while (client.bytesAvailable() > 0 || client.waitForReadyRead(3000)) {
                const QByteArray request = wire::readFrame(client, 1 << 24, 3000);
                const bool order = request.contains("SiparisKaydet");
                if (order && fault == Fault::LoseRequest)
                    return;
                wire::writeFrame(server, request, 3000);
                const QByteArray reply = wire::readFrame(server, 1 << 24, 3000);
                if (order && fault != Fault::None) {
                    m_serverGone = fault == Fault::LoseReplyAndServer;
                    return;
                }
                wire::writeFrame(client, reply, 3000);
            }
        } catch (const RemoteError &) {
        }
    }

    std::atomic<bool> m_serverGone{false};
    FaultServer m_faults;
};

int count(const TestServer &server, const char *table)
{
    QSqlDatabase db = openThreadDatabase(server.config());
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(OrderOutcome)

class OrderSendingTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        setRetryPauseForTest([](int) {});
    }

    void theClientAsksBeforeItSaysAnything_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<OrderOutcome>("outcome");
        QTest::addColumn<int>("orders");
        QTest::newRow("answered") << Fault::None << OrderOutcome::Saved << 1;
        QTest::newRow("placed, reply lost") << Fault::LoseReply << OrderOutcome::Saved << 1;
        QTest::newRow("request lost") << Fault::LoseRequest << OrderOutcome::NotSaved << 0;
        QTest::newRow("reply lost, server gone") << Fault::LoseReplyAndServer << OrderOutcome::Unknown << 1;
    }

    void theClientAsksBeforeItSaysAnything()
    {
        QFETCH(Fault, fault);
        TestServer server(basketRegistry(), prepareData);
        const TestLogin login{QStringLiteral("TEST-PC-1"), QStringLiteral("ANADOLU"), QStringLiteral("ANA123"), 0,
                              kCustomer};
        const wire::Identity identity = server.addLogin(login);
        QSqlDatabase db = openThreadDatabase(server.config());
        runQuery(db, QStringLiteral("INSERT INTO basket_lines (customer_id, stock_id, quantity, unit_price, vat_rate)"
                                    " VALUES (?, 1, 2, 100, 20)"),
                 {kCustomer});

        Relay relay(server.settings().Port);
        relay.fault = fault;
        ConnectionSettings settings = server.settings();
        settings.Port = relay.port();
        RemoteConnection connection(settings);
        connection.setIdentity(identity);
        TSonucBilgisi record;
        record.CARINO = kCustomer;
        const OrderRequest request{2, 1, 1, QStringLiteral("Acil"), QStringLiteral("istek-1")};

        const OrderSendResult result = sendOrder(connection, record, request);
        QTEST(result.outcome, "outcome");
        QTEST(count(server, "orders"), "orders");
        if (result.outcome != OrderOutcome::Saved)
            QVERIFY2(!result.message.isEmpty(), "the user is told nothing about the failure");

        // The same request again, once the way is clear, never makes a second order.
        relay.fault = Fault::None;
        RemoteConnection direct(server.settings());
        direct.setIdentity(identity);
        const OrderSendResult again = sendOrder(direct, record, request);
        QCOMPARE(again.outcome == OrderOutcome::Saved, count(server, "orders") == 1);
        QTEST(count(server, "orders"), "orders");
    }
};

QTEST_MAIN(OrderSendingTest)
#include "tst_order_sending.moc"
