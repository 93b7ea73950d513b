/*
 * Tests the core remote methods against one seeded temporary database. initTestCase creates the
 * database, seeds the small demo set and fills the registry once. Each test then goes through
 * call(), which runs a method as a connection worker would: it admits a hello for the given
 * identity, puts the resulting caller and login on a CallContext and dispatches into a slot
 * vector. Most checks are about what BuyukGetir discloses to callers with and without proof, how
 * CikisGonder logs a logout, string echo and reversal, and provenCaller's rules. Every test shares
 * the same database, so a row one test changes stays changed for the tests declared after it.
 */
#include "credentials.h"
#include "login/login_record.h"
#include "methods_core.h"
#include "sessions.h"
#include "server/json_form.h"
#include "support/temp_database.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

// One input slot (a braced list would have to copy the move-only values).
wire::Values oneInput(wire::Value value)
{
    wire::Values values;
    values.push_back(std::move(value));
    return values;
}

} // namespace

// Lets wire::Identity serve as a QTest data column, so the _data functions can add it with
// addColumn and the tests can read it with QFETCH.
Q_DECLARE_METATYPE(wire::Identity)

class TestMethodsCore : public QObject {
    Q_OBJECT

private:
    // Holds the database connection, its config and its store. It is created in initTestCase and
    // lives for every test.
    std::unique_ptr<TempDatabase> m_data;
    // Filled once by registerCoreMethods. Each call() dispatches through it.
    MethodRegistry m_registry;

    // Runs a registered method the way the connection worker does, on a connection whose hello
    // carried `who`.
    wire::Values call(const char *method, wire::Values inputs, const wire::Identity &who = {})
    {
        const wire::MethodSpec *found = wire::findMethod(QLatin1String(method));
        // One slot per parameter, plus a trailing result slot unless the method returns nothing.
        // BuyukGetir, with one parameter and a result, gets 2 slots, so its answer is at index 1.
        // CikisGonder returns nothing, so it keeps only its single input slot.
        inputs.resize(found->params.size() + (found->result == wire::Kind::None ? 0 : 1));
        CallContext ctx(m_data->db, m_data->config);
        // The hello is admitted again on every call. A default, empty identity gives whatever an
        // unproven caller gets, and the identity decides what the handler may disclose.
        AdmittedHello admitted = admitHello(m_data->db, m_data->config, who);
        ctx.setCaller(admitted.caller);
        ctx.setLogin(admitted.login);
        // The handler writes its result into the same vector. Any RemoteError it throws reaches
        // the test unchanged.
        m_registry.dispatch(ctx, *found, inputs);
        return inputs;
    }

    // The fourth field is the session token, left empty here so the password is what proves the
    // caller.
    static wire::Identity demoUser()
    {
        return {QString(demo::kComputerId), QString(demo::kUser), QString(demo::kPassword), {}};
    }

    std::unique_ptr<TSonucBilgisi> buyukGetir(const QString &computerId, const wire::Identity &who = {})
    {
        wire::Values out = call("BuyukGetir", oneInput(computerId), who);
        // The record comes back in its JSON-form CBOR encoding and is decoded into a TSonucBilgisi
        // here.
        return fromJsonFormAs<TSonucBilgisi>(std::get<QCborValue>(out.at(1)));
    }

private slots:
    void initTestCase()
    {
        m_data = std::make_unique<TempDatabase>();
        seedDemo(m_data->db, smallDemo());
        registerCoreMethods(m_registry);
    }

    void buyukGetirKnownWorkstation()
    {
        // The demo user asks about its own workstation and proves it with its password, so the
        // whole record is returned.
        const auto r = buyukGetir(QString(demo::kComputerId), demoUser());
        QVERIFY(r);
        QVERIFY(r->Varmi);
        QCOMPARE(r->BILGISAYARID, QString(demo::kComputerId));
        QCOMPARE(r->ADI, QString(demo::kUser));
        QCOMPARE(r->SIFRE, QString(demo::kPassword));   // the typed one, which the client compares
        QCOMPARE(r->AKTIF, 1);
        QCOMPARE(r->MusteriTipi, 0);
        // 6 is what a user with no expected_version of its own gets, as
        // buyukGetirFollowsPerUserVersion shows.
        QCOMPARE(r->Version, 6);
        QCOMPARE(r->CARINO, 1001);
        QCOMPARE(r->carikod, QStringLiteral("120.01.001"));
        QCOMPARE(r->CariAdi, QStringLiteral("Anadolu Oto Yedek Parça Ltd. Şti."));
        QCOMPARE(r->SaticiNo, 1);
        QCOMPARE(r->SaticiAdi, QStringLiteral("Murat Yıldırım"));
        QVERIFY(!r->SaticiMail.isEmpty());
        QVERIFY(!r->SaticiTelefon.isEmpty());
        QVERIFY(r->Sirano > 0);
        QVERIFY(r->Kullanicimail.contains(u'@'));
    }

    void buyukGetirOtherUsers_data()
    {
        QTest::addColumn<QString>("computerId");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("carino");
        // One row per active demo login, named after its user, expecting that login's type, AKTIF
        // 1 and its customer number.
        for (const demo::Login &l : demo::kLogins)
            if (l.active)
                QTest::newRow(l.user.data()) << QString(l.computerId) << l.userType << 1 << l.customerId;
    }
    void buyukGetirOtherUsers()
    {
        QFETCH(QString, computerId);
        // The lookup always finds the login, because every row's computerId came from this same
        // table.
        const demo::Login *login = std::find_if(std::begin(demo::kLogins), std::end(demo::kLogins),
                                                [&](const demo::Login &l) { return l.computerId == computerId; });
        // Each login proves itself on its own workstation with its own password.
        const auto r = buyukGetir(computerId, {computerId, QString(login->user), QString(login->password), {}});
        QVERIFY(r->Varmi);
        QTEST(r->MusteriTipi, "type");
        QTEST(r->AKTIF, "active");
        QTEST(r->CARINO, "carino");
    }

    void buyukGetirUnknownWorkstation()
    {
        // No identity and an unknown workstation: the result is still a record, but Varmi is
        // false.
        const auto r = buyukGetir(QStringLiteral("NO-SUCH-DISK"));
        QVERIFY(r);
        QVERIFY(!r->Varmi);
        QCOMPARE(r->Sirano, 0);
        QCOMPARE(r->ADI, QString());
        QCOMPARE(r->SIFRE, QString());
        QCOMPARE(r->AKTIF, 0);
        QCOMPARE(r->CARINO, 0);
        // Every other field stays empty or zero. MusteriTipi is 1 here and 0 for the known demo
        // user.
        QCOMPARE(r->MusteriTipi, 1);
        QCOMPARE(r->Version, 6);   // so the client goes to the new-user request, not to an update
    }

    void buyukGetirFollowsPerUserVersion()
    {
        // The query runs without an identity, so Version follows the stored per-user value even
        // for an unproven caller.
        runQuery(m_data->db, QStringLiteral("UPDATE users SET expected_version = 7 WHERE login_name = 'EGE'"));
        QCOMPARE(buyukGetir(QStringLiteral("DEMO-PC-EGE"))->Version, 7);
        // Setting the value back to NULL returns EGE to the default of 6 and leaves the row as the
        // later tests expect.
        runQuery(m_data->db, QStringLiteral("UPDATE users SET expected_version = NULL WHERE login_name = 'EGE'"));
        QCOMPARE(buyukGetir(QStringLiteral("DEMO-PC-EGE"))->Version, 6);
    }

    void passwordNeverStoredInClear()
    {
        // Each of a user row's first twelve columns is searched for the demo password's bytes.
        QSqlQuery q = runQuery(m_data->db, QStringLiteral("SELECT * FROM users"));
        const QByteArray clear = QByteArray(demo::kPassword.data(), demo::kPassword.size());
        while (q.next())
            for (int i = 0; i < 12; ++i)
                QVERIFY(!q.value(i).toByteArray().contains(clear));
        if (m_data->store.isPostgres())
            return;   // the rows above are all there is; no file of its own to read
        // For a file-backed store the raw file is searched too, which would also catch a clear
        // copy outside the current rows.
        QFile file(m_data->config.databasePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(clear));
    }

    // What a caller learns of a workstation's login record depends on what its hello proved.
    void buyukGetirTellsOnlyTheProvenCaller_data()
    {
        QTest::addColumn<QString>("idsi");
        QTest::addColumn<wire::Identity>("who");
        QTest::addColumn<QString>("adi");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<int>("aktif");
        QTest::addColumn<int>("carino");
        const QString pc = QString(demo::kComputerId);
        const QString user = QString(demo::kUser);
        const QString pass = QString(demo::kPassword);
        // An empty identity proves nothing.
        const wire::Identity nobody;
        const wire::Identity pasif{QStringLiteral("DEMO-PC-PASIF"), QStringLiteral("PASIF"), QStringLiteral("PASIF123"), {}};
        QTest::newRow("right password") << pc << demoUser() << user << pass << 1 << 1001;
        QTest::newRow("nobody") << pc << nobody << QString() << QString() << 0 << 0;
        // A computer id without a user and password is not proof.
        QTest::newRow("computer identity only") << pc << wire::Identity{pc, {}, {}, {}} << QString() << QString() << 0 << 0;
        QTest::newRow("wrong password") << pc << wire::Identity{pc, user, QStringLiteral("DEMO124"), {}} << QString()
                                        << QString() << 0 << 0;
        // The demo user proves itself but asks about EGE's workstation. Proof only opens the
        // record of the workstation it names.
        QTest::newRow("another workstation's record")
            << QStringLiteral("DEMO-PC-EGE") << demoUser() << QString() << QString() << 0 << 0;
        // The Part's flow tells an inactive account by AKTIF alone, after the name and password matched.
        QTest::newRow("inactive, right password") << pasif.computerId << pasif << pasif.userName << pasif.password << 0 << 0;
        // With the wrong password the inactive account gets nothing, not even AKTIF.
        QTest::newRow("inactive, wrong password")
            << pasif.computerId << wire::Identity{pasif.computerId, pasif.userName, QStringLiteral("X"), {}} << QString()
            << QString() << 0 << 0;
    }
    void buyukGetirTellsOnlyTheProvenCaller()
    {
        QFETCH(QString, idsi);
        QFETCH(wire::Identity, who);
        const auto r = buyukGetir(idsi, who);
        // Every row expects Varmi to be true, so whether a workstation is known is told even to an
        // unproven caller.
        QVERIFY(r->Varmi);
        QTEST(r->ADI, "adi");
        QTEST(r->SIFRE, "sifre");
        QTEST(r->AKTIF, "aktif");
        QTEST(r->CARINO, "carino");
        // When the customer number is withheld, the customer name, seller name and user mail are
        // withheld with it.
        if (r->CARINO == 0) {
            QCOMPARE(r->CariAdi, QString());
            QCOMPARE(r->SaticiAdi, QString());
            QCOMPARE(r->Kullanicimail, QString());
        }
    }

    // A session's connection gets its account again, but no password: none is kept to give.
    void buyukGetirForASession()
    {
        // Admitting the demo user with its password issues a fresh session token, which the next
        // call presents in place of a password.
        const AdmittedHello login = admitHello(m_data->db, m_data->config, demoUser());
        QVERIFY(!login.login.newToken.isEmpty());
        const auto r = buyukGetir(QString(demo::kComputerId),
                                  {QString(demo::kComputerId), QString(demo::kUser), {}, login.login.newToken});
        QCOMPARE(r->ADI, QString(demo::kUser));
        QCOMPARE(r->CARINO, 1001);
        QCOMPARE(r->SIFRE, QString());
    }

    void cikisGonderRecordsLogout()
    {
        // The logout record is built by hand, and toJsonForm turns it into the CBOR form that
        // CikisGonder takes as input.
        TSonucBilgisi r;
        r.Sirano = 1;
        r.ADI = QStringLiteral("DEMO");
        r.CARINO = 1001;
        r.BILGISAYARID = QStringLiteral("DEMO-PC-001");
        r.BilgiSayarAdi = QStringLiteral("MUHASEBE-PC");
        r.BilgisayarKullanici = QStringLiteral("gülşen");
        r.Icip = QStringLiteral("192.168.1.20");
        r.Disip = QStringLiteral("85.105.1.2");
        // CikisGonder returns nothing, so only its input slot is left.
        const wire::Values out = call("CikisGonder", oneInput(toJsonForm(&r)), demoUser());
        QCOMPARE(out.size(), std::size_t(1));

        // The newest session_events row by id is the logout just recorded.
        QSqlQuery q = runQuery(m_data->db,
                               QStringLiteral("SELECT event, user_id, user_name, customer_id, computer_id,"
                                              " computer_name, os_user, local_ip, public_ip, at"
                                              " FROM session_events ORDER BY id DESC LIMIT 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("logout"));
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString(), QStringLiteral("DEMO"));
        QCOMPARE(q.value(3).toInt(), 1001);
        QCOMPARE(q.value(4).toString(), QStringLiteral("DEMO-PC-001"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("MUHASEBE-PC"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("gülşen"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("192.168.1.20"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("85.105.1.2"));
        // Only its presence is checked, because the time depends on the clock.
        QVERIFY(!q.value(9).toString().isEmpty());
    }

    void cikisGonderRefusesBadRecords_data()
    {
        QTest::addColumn<QCborValue>("record");
        QTest::newRow("null") << QCborValue(QCborValue::Null);
        // A map shaped like a JSON-form record but naming a different class.
        QCborMap wrongType;
        wrongType.insert(QStringLiteral("type"), QStringLiteral("baglantiu.TTusSonuclari"));
        wrongType.insert(QStringLiteral("id"), 1);
        wrongType.insert(QStringLiteral("fields"), QCborMap());
        QTest::newRow("another class") << QCborValue(wrongType);
    }
    void cikisGonderRefusesBadRecords()
    {
        QFETCH(QCborValue, record);
        // Both rows are refused by a RemoteError thrown out of dispatch.
        QVERIFY_THROWS_EXCEPTION(RemoteError, call("CikisGonder", oneInput(record), demoUser()));
    }

    void cikisGonderNeedsAProvenUser()
    {
        TSonucBilgisi r;
        r.Sirano = 1;
        r.ADI = QStringLiteral("DEMO");
        // The record is well formed, but it is refused both with no identity and with a wrong
        // password.
        QVERIFY_THROWS_EXCEPTION(RemoteError, call("CikisGonder", oneInput(toJsonForm(&r))));
        QVERIFY_THROWS_EXCEPTION(RemoteError, call("CikisGonder", oneInput(toJsonForm(&r)),
                                                   {QString(demo::kComputerId), QString(demo::kUser),
                                                    QStringLiteral("YANLIS"), {}}));
    }

    void echoAndReverse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reversed");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("ascii") << QStringLiteral("abc") << QStringLiteral("cba");
        QTest::newRow("turkish") << QStringLiteral("ŞanzımanİĞ") << QStringLiteral("ĞİnamıznaŞ");
        QTest::newRow("emoji") << QStringLiteral("a🚗b") << QStringLiteral("b🚗a");
        QTest::newRow("combining dot") << QStringLiteral("ai\u0307b") << QStringLiteral("bi\u0307a");
        QTest::newRow("family emoji") << QStringLiteral("x👨\u200D👩\u200D👧y")
                                      << QStringLiteral("y👨\u200D👩\u200D👧x");
    }
    void echoAndReverse()
    {
        QFETCH(QString, text);
        QFETCH(QString, reversed);
        // EchoString hands its input back unchanged in result slot 1.
        QCOMPARE(std::get<QString>(call("EchoString", oneInput(text)).at(1)), text);
        QCOMPARE(std::get<QString>(call("ReverseString", oneInput(text)).at(1)), reversed);
    }

    void verifyCallerCases_data()
    {
        QTest::addColumn<QString>("computerId");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        const QString id = QString(demo::kComputerId);
        const QString user = QString(demo::kUser);
        const QString pass = QString(demo::kPassword);
        QTest::newRow("right") << id << user << pass << true;
        QTest::newRow("wrong password") << id << user << QStringLiteral("DEMO124") << false;
        // Passwords are compared exactly, so a change of case or a trailing blank fails.
        QTest::newRow("password case") << id << user << pass.toLower() << false;
        QTest::newRow("trailing blank") << id << user << (pass + u' ') << false;
        QTest::newRow("empty password") << id << user << QString() << false;
        // The right user and password on another user's workstation fail, because the workstation
        // is part of the proof.
        QTest::newRow("other user's workstation") << QString(demo::kSalesComputerId) << user << pass << false;
        QTest::newRow("unknown workstation") << QStringLiteral("NO-SUCH-DISK") << user << pass << false;
        QTest::newRow("no workstation") << QString() << user << pass << false;
        QTest::newRow("salesperson") << QString(demo::kSalesComputerId) << QString(demo::kSalesUser)
                                     << QString(demo::kSalesPassword) << true;
        // An inactive account is refused here even with the right password, while BuyukGetir still
        // returns its name and password with AKTIF 0.
        QTest::newRow("inactive") << QStringLiteral("DEMO-PC-PASIF") << QStringLiteral("PASIF")
                                  << QStringLiteral("PASIF123") << false;
    }
    void verifyCallerCases()
    {
        QFETCH(QString, computerId);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        const wire::Identity caller{computerId, user, password, {}};
        // The check runs straight against the database, with no hello or connection.
        const std::optional<Caller> proven = provenCaller(m_data->db, caller);
        QCOMPARE(proven.has_value(), accepted);
        if (proven)
            QCOMPARE(proven->loginName, user);
    }

    void provenCallerCarriesTheStoredAccount()
    {
        // The salesperson's proven caller carries its stored type, customer number, salesperson
        // number and workstation.
        const std::optional<Caller> c = provenCaller(m_data->db, {QString(demo::kSalesComputerId),
                                                                  QString(demo::kSalesUser), QString(demo::kSalesPassword), {}});
        QVERIFY(c);
        QCOMPARE(c->userType, 1);
        QCOMPARE(c->customerId, 0);
        QCOMPARE(c->salespersonId, 1);
        QCOMPARE(c->computerId, QString(demo::kSalesComputerId));
    }

    void verifyCallerFollowsPasswordChange()
    {
        const wire::Identity old{QStringLiteral("DEMO-PC-EGE"), QStringLiteral("EGE"), QStringLiteral("EGE123"), {}};
        QVERIFY(provenCaller(m_data->db, old));
        QSqlQuery id = runQuery(m_data->db, QStringLiteral("SELECT id FROM users WHERE login_name = 'EGE'"));
        QVERIFY(id.next());
        // setUserPassword takes the row id, so the id is looked up first. The new password is not
        // set back afterwards.
        setUserPassword(m_data->db, id.value(0).toLongLong(), QStringLiteral("YENI456"));
        QVERIFY(!provenCaller(m_data->db, old));
        const wire::Identity changed{old.computerId, old.userName, QStringLiteral("YENI456"), {}};
        QVERIFY(provenCaller(m_data->db, changed));
        // SIFRE is the password typed in the hello, so the new one comes back.
        QCOMPARE(buyukGetir(old.computerId, changed)->SIFRE, QStringLiteral("YENI456"));
    }
};

// Builds main around a QCoreApplication. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMethodsCore)
#include "tst_methods_core.moc"
