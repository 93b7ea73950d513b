// The proxy against the reference server, end to end over loopback.
#include "demo_seed.h"
#include "login/workstation.h"
#include "methods_core.h"
#include "server/server_methods.h"
#include "support/test_server.h"

#include <QSqlQuery>

class RemoteEndToEnd : public QObject {
    Q_OBJECT

private:
    static MethodRegistry coreRegistry()
    {
        MethodRegistry r;
        registerCoreMethods(r);
        return r;
    }
    static void seed(QSqlDatabase &db) { seedDemo(db, DemoOptions{}); }

private Q_SLOTS:
    void plainCallsAndErrors()
    {
        TestServer server(coreRegistry(), seed);
        RemoteConnection c(server.settings());
        QVERIFY(c.open());
        TServerMethods1Client proxy(c);
        QCOMPARE(proxy.EchoString(QStringLiteral("Şanzıman İtici")), QStringLiteral("Şanzıman İtici"));
        QCOMPARE(proxy.ReverseString(QStringLiteral("abcİ😀")), QStringLiteral("😀İcba"));
        QCOMPARE(proxy.preparedCommandCount(), 2);
        QCOMPARE(proxy.EchoString(QString()), QString());
        QCOMPARE(proxy.preparedCommandCount(), 2);   // the second Echo reuses its command

        // A method no one has built yet answers a clear error, and the connection stays usable.
        try {
            proxy.SepetVer(1);
            QFAIL("SepetVer should fail on this server");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("desteklemiyor")), qPrintable(e.message()));
        }
        QCOMPARE(proxy.EchoString(QStringLiteral("x")), QStringLiteral("x"));
    }

    void loginRecordRoundTrip()
    {
        TestServer server(coreRegistry(), seed);
        RemoteConnection c(server.settings());
        QVERIFY(c.open());
        TServerMethods1Client proxy(c);

        // The logout needs a proven user; before login it is refused.
        TSonucBilgisi probe;
        probe.BilgiSayarAdi = QStringLiteral("LOGOUT-PROBE");
        auto copy = [&probe] {
            auto r = std::make_unique<TSonucBilgisi>();
            r->Kopyala(probe);
            return r;
        };
        QVERIFY_THROWS_EXCEPTION(RemoteError, proxy.CikisGonder(copy()));

        // Before login the record tells only that the workstation is known.
        TSonucBilgisi *known = proxy.BuyukGetir(BilgisayarIdAl());
        QVERIFY(known);
        QVERIFY(known->Varmi);
        QCOMPARE(known->ADI, QString());
        QCOMPARE(known->SIFRE, QString());
        QCOMPARE(known->CARINO, 0);

        TSonucBilgisi *unknown = proxy.BuyukGetir(QStringLiteral("NO-SUCH-DISK"));
        QVERIFY(unknown);
        QVERIFY(!unknown->Varmi);

        // The login's hello proves the typed password; the record then carries it back, and the
        // connection goes on with a session token instead.
        RemoteConnection in(server.settings());
        in.setIdentity({QString(demo::kComputerId), QString(demo::kUser), QString(demo::kPassword), {}});
        QVERIFY(in.open());
        QVERIFY(!in.identity().token.isEmpty());
        TServerMethods1Client logged(in);
        TSonucBilgisi *mine = logged.BuyukGetir(QString(demo::kComputerId));
        QCOMPARE(mine->ADI, QString(demo::kUser));
        QCOMPARE(mine->SIFRE, QString(demo::kPassword));
        QCOMPARE(mine->AKTIF, 1);
        QVERIFY(mine->CARINO > 0);

        // The logout is recorded for the proven user, with what the record says about the machine,
        // and ends the session.
        logged.CikisGonder(copy());
        QVERIFY(in.open());
        QVERIFY_THROWS_EXCEPTION(RemoteError, TServerMethods1Client(in).CikisGonder(copy()));
        QSqlDatabase db = openThreadDatabase(server.config());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT user_name, computer_id FROM session_events"
                                      " WHERE computer_name = 'LOGOUT-PROBE'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString(demo::kUser));
        QCOMPARE(q.value(1).toString(), QString(demo::kComputerId));
        QVERIFY(!q.next());
    }

    // The hello carries the caller's identity; a missing object argument travels as null.
    void identityAndNullObjects()
    {
        MethodRegistry r;
        r.add([](CallContext &ctx, rpc::EchoString &args) {
            args.result = ctx.caller().computerId + QLatin1Char('/') + ctx.caller().loginName;
        });
        r.add([](CallContext &ctx, rpc::Pelvander &args) {
            ctx.customerFor(ctx.caller().customerId);
            args.result = std::make_unique<MemTable>();
            args.result->reset({{QStringLiteral("NULL_RECORD"), ColumnType::Bool, 0, 0}});
            args.result->setBool(args.result->appendRow(), 0, args.bilgi == nullptr);
        });
        TestServer server(std::move(r));
        const std::unique_ptr<RemoteConnection> c =
            server.connectAs({QStringLiteral("DISK1"), QStringLiteral("ali"), QStringLiteral("pw")});
        TServerMethods1Client proxy(*c);
        QCOMPARE(proxy.EchoString(QString()), QStringLiteral("DISK1/ali"));
        MemTable *t = proxy.Pelvander(QStringLiteral("abc"), nullptr);
        QVERIFY(t);
        QCOMPARE(t->rowCount(), 1);
        QVERIFY(t->boolValue(0, 0));
    }

    void tlsOnTheSameProtocol()
    {
        TestServer server(coreRegistry(), {}, /*tls=*/true);
        ConnectionSettings s = server.settings();
        s.useTls = true;
        s.peerName = QStringLiteral("localhost");
        s.caCertificates = QSslCertificate::fromPath(TestServer::fixture(QStringLiteral("tls/cert.pem")));
        RemoteConnection trusted(s);
        QVERIFY(trusted.open());
        TServerMethods1Client proxy(trusted);
        QCOMPARE(proxy.EchoString(QStringLiteral("gizli")), QStringLiteral("gizli"));

        // A certificate the client does not trust is refused; so is plain TCP against a TLS port.
        s.caCertificates.clear();
        RemoteConnection untrusted(s);
        QString why;
        QVERIFY(!untrusted.open(&why));
        QVERIFY(!why.isEmpty());
        RemoteConnection plain(server.settings());
        QVERIFY(!plain.open());
    }
};

QTEST_GUILESS_MAIN(RemoteEndToEnd)
#include "test_remote_e2e.moc"
