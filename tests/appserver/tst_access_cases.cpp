// Every built server method against every kind of caller, on the real server with real logins:
// allowed or refused as the method's access rule says, and a refused call changes nothing.
#include "demo_ordering.h"
#include "methods_all.h"
#include "server/server_methods.h"
#include "support/test_server.h"

#include <QJsonArray>
#include <QTest>
#include <QUuid>
#include <functional>
#include <map>
#include <set>

namespace {

constexpr qint32 kTarget = 1001;   // the customer account every call names
// The only stock item that prepare inserts, code FR-100.
constexpr qint32 kItem = 1;

// Nobody sends no credentials. WrongPassword sends the own customer's computer and user with a
// password that does not match.
enum class Who { Nobody, WrongPassword, OwnCustomer, OtherCustomer, AssignedSalesperson, UnassignedSalesperson, Dealer };
constexpr Who kEveryone[] = {Who::Nobody,        Who::WrongPassword,         Who::OwnCustomer, Who::OtherCustomer,
                             Who::AssignedSalesperson, Who::UnassignedSalesperson, Who::Dealer};

const char *nameOf(Who who)
{
    switch (who) {
    case Who::Nobody: return "nobody";
    case Who::WrongPassword: return "wrong password";
    case Who::OwnCustomer: return "own customer";
    case Who::OtherCustomer: return "other customer";
    case Who::AssignedSalesperson: return "assigned salesperson";
    case Who::UnassignedSalesperson: return "unassigned salesperson";
    // The dealer prints as "type 2", the same number its login in loginOf carries.
    case Who::Dealer: return "type 2";
    }
    return "";
}

// Customer 1001 belongs to salesperson 10, customer 1002 to salesperson 20.
TestLogin loginOf(Who who)
{
    switch (who) {
    case Who::OwnCustomer:
    case Who::WrongPassword:
        // WrongPassword shares this login; initTestCase replaces only its password.
        return {QStringLiteral("PC-OWN"), QStringLiteral("MUSTERI"), QStringLiteral("M1"), 0, kTarget, 0};
    case Who::OtherCustomer:
        return {QStringLiteral("PC-OTHER"), QStringLiteral("DIGER"), QStringLiteral("D1"), 3, 1002, 0};
    case Who::AssignedSalesperson:
        return {QStringLiteral("PC-SALES-10"), QStringLiteral("SATICI10"), QStringLiteral("S10"), 1, 0, 10};
    case Who::UnassignedSalesperson:
        return {QStringLiteral("PC-SALES-20"), QStringLiteral("SATICI20"), QStringLiteral("S20"), 1, 0, 20};
    case Who::Dealer:
        return {QStringLiteral("PC-DEALER"), QStringLiteral("BAYI"), QStringLiteral("B2"), 2, 0, 0};
    case Who::Nobody:
        break;
    }
    // Nobody gets an empty login. initTestCase never registers it, so m_identities[Nobody] stays
    // default-constructed.
    return {};
}

void prepare(QSqlDatabase &db)
{
    // Seeds two customers, each tied to a different salesperson, so the rules can tell an assigned
    // salesperson from an unassigned one. Also adds one stock item for the basket and search
    // calls.
    runQuery(db, QStringLiteral("INSERT INTO salespeople (id, name) VALUES (10, 'On'), (20, 'Yirmi')"));
    runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name, salesperson_id) VALUES"
                                " (1001, 'C1', 'Hedef Cari', 10), (1002, 'C2', 'Diğer Cari', 20)"));
    runQuery(db, QStringLiteral("INSERT INTO stock_items (id, code, name, list_price, search_text)"
                                " VALUES (1, 'FR-100', 'Fren Balatası', 100, 'fren balatasi')"));
    seedDemoOrdering(db);
}

std::unique_ptr<TSonucBilgisi> recordFor(qint32 carino)
{
    // A caller record that names only the customer number; every other field keeps its default.
    auto r = std::make_unique<TSonucBilgisi>();
    r->CARINO = carino;
    return r;
}

// What a rule lets through.
bool allows(wire::Access rule, Who who)
{
    switch (rule) {
    case wire::Access::Open:
        return true;
    case wire::Access::User:
        return who != Who::Nobody && who != Who::WrongPassword;
    case wire::Access::Customer:
        // Customer admits whoever may act for 1001: the customer itself, its salesperson 10 and
        // the dealer. It refuses customer 1002 and salesperson 20.
        return who == Who::OwnCustomer || who == Who::AssignedSalesperson || who == Who::Dealer;
    case wire::Access::Staff:
        // Staff admits both salespeople and the dealer, but no customer.
        return who == Who::AssignedSalesperson || who == Who::UnassignedSalesperson || who == Who::Dealer;
    }
    return false;
}

// One built method: its rule as this table expects it, and a call that names kTarget wherever it
// names a customer. `line` is a basket line of kTarget. A call that returns false was refused.
struct Case {
    wire::MethodId method;
    wire::Access rule;
    // Returns true only when the call was answered with the result expected for kTarget. A refusal
    // either returns false or throws RemoteError.
    std::function<bool(TServerMethods1Client &, qint32 line)> call;
};

const std::vector<Case> &cases()
{
    using A = wire::Access;
    using M = wire::MethodId;
    // Static, so the indices stored by everyMethodForEveryCaller_data still name the same rows
    // when each row runs.
    static const std::vector<Case> table = {
        {M::EchoString, A::Open, [](auto &p, qint32) { return p.EchoString(QStringLiteral("x")) == u"x"; }},
        {M::ReverseString, A::Open, [](auto &p, qint32) { return p.ReverseString(QStringLiteral("ab")) == u"ba"; }},
        {M::BuyukGetir, A::Open, [](auto &p, qint32) { return p.BuyukGetir(QStringLiteral("PC-OWN")) != nullptr; }},
        {M::MobilCariBilgisiGetir, A::Open, [](auto &p, qint32) {
             // The answer is not checked; only a thrown refusal makes this row count as refused.
             p.MobilCariBilgisiGetir(0, QStringLiteral("PC-OWN"));
             return true;
         }},
        {M::MailGonserCari, A::Open, [](auto &p, qint32) {
             const QString t = QStringLiteral("t");
             return p.MailGonserCari(t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t) > 0;
         }},
        {M::DosyaIndir, A::Open, [](auto &p, qint32) {
             // Starts at -1, so a size the call never touched cannot pass for the expected 0.
             qint64 size = -1;
             p.DosyaIndir(size);
             return size == 0;
         }},
        {M::TeslimVer, A::User, [](auto &p, qint32) { return p.TeslimVer()->rowCount() > 0; }},
        {M::KargoVer, A::User, [](auto &p, qint32) { return p.KargoVer()->rowCount() > 0; }},
        {M::KargolarVer, A::User, [](auto &p, qint32) { return p.KargolarVer(1)->rowCount() > 0; }},
        {M::ResimVer5, A::User, [](auto &p, qint32) {
             // Same -1 start as DosyaIndir, so an untouched out value fails.
             qint64 boy = -1;
             p.ResimVer5(kItem, boy);
             return boy == 0;
         }},
        {M::BalonGetir, A::Customer, [](auto &p, qint32) { return p.BalonGetir(recordFor(kTarget))->rowCount() == 1; }},
        {M::SepetVer, A::Customer, [](auto &p, qint32) { return p.SepetVer(kTarget)->rowCount() == 1; }},
        {M::YenilerVer, A::Customer, [](auto &p, qint32) { return p.YenilerVer(kTarget) != nullptr; }},
        {M::KampanyaliVer, A::Customer, [](auto &p, qint32) { return p.KampanyaliVer(kTarget, 0) != nullptr; }},
        {M::Pelvander, A::Customer, [](auto &p, qint32) {
             // "fren" matches the search_text of the single seeded item, so one row comes back.
             return p.Pelvander(QStringLiteral("fren"), recordFor(kTarget))->rowCount() == 1;
         }},
        {M::SepetEkle, A::Customer, [](auto &p, qint32) {
             return p.SepetEkle(recordFor(kTarget), kTarget, kItem, {}, {}, 1, 20, 100, 0, 0, 0) == 1;
         }},
        {M::SepetGuncelle, A::Customer, [](auto &p, qint32 line) {
             // Raises the quantity of the line made by resetBasket from 1 to 2. state() records
             // quantities, so a refused update that still wrote would show there.
             return p.SepetGuncelle(recordFor(kTarget), kTarget, kItem, {}, {}, 2, 20, 100, 0, 0, line) == 1;
         }},
        {M::SepetSatirSil, A::Customer, [](auto &p, qint32 line) {
             return p.SepetSatirSil(recordFor(kTarget), line, {}) == 1;
         }},
        {M::SepetHepsiniSil, A::Customer, [](auto &p, qint32) { return p.SepetHepsiniSil(recordFor(kTarget)) == 1; }},
        {M::SiparisKaydet, A::Customer, [](auto &p, qint32) {
             // A fresh UUID on every call, so no two rows of the test pass the same value.
             return p.SiparisKaydet(recordFor(kTarget), kTarget, 2, 1, QStringLiteral("not"), 0, 1, QUuid::createUuid().toString());
         }},
        {M::HizliSiparisEslestir, A::Customer, [](auto &p, qint32) {
             // Each inner array pairs a stock code with a quantity; FR-100 is the one seeded code,
             // so one row matches.
             return p.HizliSiparisEslestir(kTarget, QJsonArray{QJsonArray{QStringLiteral("FR-100"), 1}})->rowCount() == 1;
         }},
        {M::HizliSiparisEkle, A::Customer, [](auto &p, qint32) {
             return p.HizliSiparisEkle(recordFor(kTarget), kTarget, QJsonArray{QJsonArray{kItem, 1, 1}}) == 1;
         }},
        // Last: it ends the caller's session.
        {M::CikisGonder, A::User, [](auto &p, qint32) {
             p.CikisGonder(recordFor(kTarget));
             return true;
         }},
    };
    return table;
}

// Default inputs for a raw call of any method.
wire::Values defaultInputs(const wire::MethodSpec &spec)
{
    // Output slots are skipped. Each input slot gets one zero or empty value, in order, so the
    // count matches what the method expects.
    wire::Values inputs;
    for (const wire::SlotSpec &slot : spec.params) {
        if (slot.out)
            continue;
        switch (slot.kind) {
        case wire::Kind::Text: inputs.emplace_back(QString()); break;
        case wire::Kind::Int32: inputs.emplace_back(qint32(0)); break;
        case wire::Kind::Int64: inputs.emplace_back(qint64(0)); break;
        case wire::Kind::Double: inputs.emplace_back(0.0); break;
        case wire::Kind::Bool: inputs.emplace_back(false); break;
        case wire::Kind::Object: inputs.emplace_back(QCborValue(QCborValue::Null)); break;
        // Kinds not named above get an empty std::monostate.
        default: inputs.emplace_back(std::monostate{}); break;
        }
    }
    return inputs;
}

} // namespace

class TestAccessCases : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    std::map<Who, wire::Identity> m_identities;

    std::unique_ptr<RemoteConnection> connect(Who who)
    {
        // Nobody's identity is default-constructed, so its connection carries no login.
        auto c = std::make_unique<RemoteConnection>(m_server->settings());
        c->setIdentity(m_identities[who]);
        // qFatal stops the whole run, since no row could proceed without a connection.
        if (!c->open())
            qFatal("the test server refused a connection");
        return c;
    }

    int count(const QString &sql)
    {
        QSqlDatabase db = openThreadDatabase(m_server->config());
        QSqlQuery q = runQuery(db, sql);
        // Gives -1 when the query returns no row.
        return q.next() ? q.value(0).toInt() : -1;
    }

    // kTarget's basket holds exactly one line; returns its number.
    qint32 resetBasket()
    {
        QSqlDatabase db = openThreadDatabase(m_server->config());
        // Deletes every basket line, not only kTarget's, so earlier rows that added lines leave
        // nothing behind. MAX(id) is then the one fresh line.
        runQuery(db, QStringLiteral("DELETE FROM basket_lines"));
        runQuery(db, QStringLiteral("INSERT INTO basket_lines (customer_id, stock_id, quantity, unit_price, vat_rate)"
                                    " VALUES (?, ?, 1, 100, 20)"),
                 {kTarget, kItem});
        return count(QStringLiteral("SELECT MAX(id) FROM basket_lines"));
    }

    // What a call could change: the basket lines and the orders.
    QString state()
    {
        QSqlDatabase db = openThreadDatabase(m_server->config());
        QStringList lines;
        for (QSqlQuery q = runQuery(db, QStringLiteral("SELECT id, quantity FROM basket_lines ORDER BY id")); q.next();)
            lines << q.value(0).toString() + u':' + q.value(1).toString();
        QSqlQuery orders = runQuery(db, QStringLiteral("SELECT COUNT(*) FROM orders"));
        orders.next();
        // For example "7:1/0" means one line with id 7 and quantity 1, and no orders.
        return lines.join(u',') + u'/' + orders.value(0).toString();
    }

private slots:
    void initTestCase()
    {
        MethodRegistry registry;
        registerAllMethods(registry);
        // The registry is moved into the server; prepare seeds its database.
        m_server = std::make_unique<TestServer>(std::move(registry), prepare);
        for (Who who : kEveryone) {
            if (who == Who::Nobody || who == Who::WrongPassword)
                continue;
            m_identities[who] = m_server->addLogin(loginOf(who));
            QVERIFY(!m_identities[who].token.isEmpty());
        }
        const TestLogin own = loginOf(Who::OwnCustomer);
        m_identities[Who::WrongPassword] = {own.computerId, own.user, QStringLiteral("YANLIS"), {}};
    }

    void everyMethodForEveryCaller_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("who");
        // Rows run method by method, each against all seven callers. With 23 cases that gives 161
        // rows, and CikisGonder's rows come last.
        for (std::size_t i = 0; i < cases().size(); ++i)
            for (Who who : kEveryone)
                QTest::addRow("%s, %s", wire::methodSpec(cases()[i].method).name, nameOf(who)) << int(i) << int(who);
    }
    void everyMethodForEveryCaller()
    {
        QFETCH(int, index);
        QFETCH(int, who);
        const Case &c = cases()[std::size_t(index)];
        const Who caller = Who(who);
        // The table's rule must equal the access the built method declares, so a change to a
        // method's rule fails here before any call.
        QCOMPARE(int(wire::methodSpec(c.method).access), int(c.rule));
        const bool allowed = allows(c.rule, caller);
        // The basket is reset and a snapshot taken for every row, so changes from an earlier
        // allowed call cannot mask or fake a change here.
        const qint32 line = resetBasket();
        const QString before = state();

        auto connection = connect(caller);
        TServerMethods1Client proxy(*connection);
        bool answered = false;
        QString refusal;
        try {
            answered = c.call(proxy, line);
        } catch (const RemoteError &e) {
            // Only AccessDenied counts as a refusal; any other remote error class fails the row
            // with its message.
            QVERIFY2(e.errorClass() == QLatin1String("AccessDenied"), qPrintable(e.errorClass() + u": " + e.message()));
            refusal = e.message();
        }
        if (allowed) {
            QVERIFY2(answered, qPrintable(u"refused: " + refusal));
            // An allowed call may change state, so only refused calls are compared below.
            return;
        }
        QVERIFY2(!answered, "a call the rule forbids was answered");
        // SiparisKaydet answers a refusal with false; every other method names the reason.
        if (c.method != wire::MethodId::SiparisKaydet)
            QVERIFY(!refusal.isEmpty());
        // A refused call must leave the basket lines, their quantities and the order count exactly
        // as they were.
        QCOMPARE(state(), before);
    }

    // The logout above ended every logged-in caller's session: its token opens nothing any more.
    void logoutEndedTheSessions()
    {
        // Both ran CikisGonder successfully in the last rows of the matrix, which ended their
        // sessions.
        for (Who who : {Who::OwnCustomer, Who::Dealer}) {
            auto connection = connect(who);
            TServerMethods1Client proxy(*connection);
            try {
                proxy.KargoVer();
                QFAIL("a revoked session was served");
            } catch (const RemoteError &e) {
                QCOMPARE(e.errorClass(), QStringLiteral("AccessDenied"));
                // The server's text for an ended session must be in the refusal.
                QVERIFY(e.message().contains(QStringLiteral("Oturumunuz sona erdi")));
            }
        }
    }

    // Every method without a row above (their own tests check what they answer) still refuses a
    // caller who has not logged in, unless its rule lets anyone call it.
    void everyOtherMethodRefusesAnonymousCallers()
    {
        std::set<int> listed;
        for (const Case &c : cases())
            listed.insert(int(c.method));
        // No identity is set, so every call is anonymous.
        RemoteConnection connection(m_server->settings());
        QVERIFY(connection.open());
        for (const wire::MethodSpec &spec : wire::catalogue()) {
            // Methods covered by the matrix, and methods open to anyone, are skipped.
            if (listed.count(spec.index) || spec.access == wire::Access::Open)
                continue;
            try {
                connection.call(spec, defaultInputs(spec));
                QFAIL(qPrintable(QStringLiteral("%1 answered a caller who had not logged in").arg(QLatin1String(spec.name))));
            } catch (const RemoteError &e) {
                // NotSupported is also accepted as a way of not answering; any other class, or an
                // answer, fails.
                QVERIFY2(e.errorClass() == QLatin1String("AccessDenied") || e.errorClass() == QLatin1String("NotSupported"),
                         qPrintable(QStringLiteral("%1: %2: %3").arg(QLatin1String(spec.name), e.errorClass(), e.message())));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestAccessCases)
#include "tst_access_cases.moc"
