// The dispatcher's access rules and CallContext::customerFor, on a small set of accounts.
#include "method_registry.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

// Customers 1 and 2 belong to salesperson 10, customer 3 to salesperson 20, customer 4 to nobody.
void prepareAccounts(QSqlDatabase &db)
{
    // Salespeople 10 and 20 must exist before the customers below, which name them as their
    // salesperson.
    runQuery(db, QStringLiteral("INSERT INTO salespeople (id, name) VALUES (10, 'Ali'), (20, 'Veli')"));
    // Customer 4 has a NULL salesperson, so the tests can check a customer that no salesperson
    // owns.
    runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name, salesperson_id) VALUES"
                                " (1, 'C1', 'Bir', 10), (2, 'C2', 'İki', 10), (3, 'C3', 'Üç', 20), (4, 'C4', 'Dört', NULL)"));
}

// Every caller gets the same value 99 and the same two strings, so the rows differ only in type,
// customer and salesperson; salesperson defaults to 0, which the rows use for "no salesperson
// number".
Caller user(int type, qint32 customer, qint32 salesperson = 0)
{
    return Caller{99, type, customer, salesperson, QStringLiteral("U"), QStringLiteral("PC")};
}

} // namespace

// Caller must be a registered metatype, because QTest data columns and QFETCH only take such
// types.
Q_DECLARE_METATYPE(Caller)

class DispatchTest : public QObject {
    Q_OBJECT

private:
    // One database serves every test function; it is filled once in initTestCase and never reset,
    // so no test may rely on rows that another test adds.
    std::unique_ptr<TempDatabase> m_data;

    // Each call builds a fresh CallContext on the shared connection and config; passing
    // std::nullopt stands for a call made before any login.
    CallContext context(const std::optional<Caller> &caller)
    {
        CallContext ctx(m_data->db, m_data->config);
        ctx.setCaller(caller);
        return ctx;
    }

private slots:
    void initTestCase()
    {
        m_data = std::make_unique<TempDatabase>();
        prepareAccounts(m_data->db);
    }

    // Row example: user(1, 0, 10) asking for customer 2 passes because customer 2's salesperson is
    // 10, but asking for customer 3 fails because its salesperson is 20; type 2 reaches any
    // existing customer but not 77 or 0.
    void customerFor_data()
    {
        QTest::addColumn<Caller>("caller");
        QTest::addColumn<qint32>("requested");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("customer user, own account") << user(0, 1) << 1 << true;
        QTest::newRow("customer user, other account") << user(0, 1) << 2 << false;
        // Asking for customer 0 is refused even for a customer user, so 0 never means "my own
        // account".
        QTest::newRow("customer user, no account named") << user(0, 1) << 0 << false;
        QTest::newRow("type 3, own account") << user(3, 3) << 3 << true;
        QTest::newRow("type 4, other account") << user(4, 3) << 1 << false;
        QTest::newRow("salesperson, assigned") << user(1, 0, 10) << 2 << true;
        QTest::newRow("salesperson, another's customer") << user(1, 0, 10) << 3 << false;
        QTest::newRow("salesperson, unassigned customer") << user(1, 0, 10) << 4 << false;
        QTest::newRow("salesperson without a number") << user(1, 0, 0) << 4 << false;
        QTest::newRow("salesperson, missing customer") << user(1, 0, 10) << 77 << false;
        QTest::newRow("type 2, any customer") << user(2, 0) << 3 << true;
        QTest::newRow("type 2, unassigned customer") << user(2, 0) << 4 << true;
        QTest::newRow("type 2, missing customer") << user(2, 0) << 77 << false;
        QTest::newRow("type 2, none picked") << user(2, 0) << 0 << false;
        // Type 5 is refused although the caller names customer 1 as its own.
        QTest::newRow("unknown user type") << user(5, 1) << 1 << false;
    }
    // customerFor is expected to return the requested number unchanged when allowed, and otherwise
    // to throw RemoteError of class AccessDenied with a non-empty message.
    void customerFor()
    {
        QFETCH(Caller, caller);
        QFETCH(qint32, requested);
        QFETCH(bool, allowed);
        CallContext ctx = context(caller);
        try {
            QCOMPARE(ctx.customerFor(requested), requested);
            QVERIFY2(allowed, "allowed a customer it must refuse");
        } catch (const RemoteError &e) {
            QVERIFY2(!allowed, qPrintable(e.message()));
            QCOMPARE(e.errorClass(), QStringLiteral("AccessDenied"));
            QVERIFY(!e.message().isEmpty());
        }
        // The context must count as checked after a refusal as well as after a pass.
        QVERIFY(ctx.customerChecked());
    }

    // Without a caller, isStaff is false, caller() throws RemoteError, and customerFor throws even
    // for an existing customer.
    void noCallerIsRefused()
    {
        CallContext ctx = context(std::nullopt);
        QVERIFY(!ctx.isStaff());
        QVERIFY_THROWS_EXCEPTION(RemoteError, ctx.caller());
        QVERIFY_THROWS_EXCEPTION(RemoteError, ctx.customerFor(1));
    }

    // Each rule against each kind of caller, through the dispatcher with a handler that would
    // answer; the handler runs only where the rule lets the call through.
    void rulesAreEnforcedBeforeTheHandler_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<std::optional<Caller>>("caller");
        QTest::addColumn<bool>("runs");
        const auto add = [](const char *name, wire::MethodId m, std::optional<Caller> c, bool runs) {
            QTest::newRow(name) << int(m) << c << runs;
        };
        add("open, nobody", wire::MethodId::EchoString, std::nullopt, true);
        add("user, nobody", wire::MethodId::KargoVer, std::nullopt, false);
        add("user, customer", wire::MethodId::KargoVer, user(0, 1), true);
        add("customer method, nobody", wire::MethodId::SepetVer, std::nullopt, false);
        add("customer method, own", wire::MethodId::SepetVer, user(0, 1), true);
        add("staff, nobody", wire::MethodId::CariAra, std::nullopt, false);
        add("staff, customer user", wire::MethodId::CariAra, user(0, 1), false);
        add("staff, salesperson", wire::MethodId::CariAra, user(1, 0, 10), true);
        add("staff, type 2", wire::MethodId::CariAra, user(2, 0), true);
    }
    void rulesAreEnforcedBeforeTheHandler()
    {
        QFETCH(int, method);
        QFETCH(std::optional<Caller>, caller);
        QFETCH(bool, runs);
        bool ran = false;
        MethodRegistry r;
        // Each handler only records that it ran, so `ran` shows whether dispatch reached it; add
        // picks the method from the handler's argument type.
        r.add([&ran](CallContext &, rpc::EchoString &) { ran = true; });
        r.add([&ran](CallContext &, rpc::KargoVer &args) {
            ran = true;
            args.result = std::make_unique<MemTable>();
        });
        // With the int arguments filled as 1 below, carino is 1, which user(0, 1) owns, so the
        // "own" row passes this check.
        r.add([&ran](CallContext &ctx, rpc::SepetVer &args) {
            ctx.customerFor(args.carino);
            ran = true;
            args.result = std::make_unique<MemTable>();
        });
        r.add([&ran](CallContext &, rpc::CariAra &args) {
            ran = true;
            args.result = std::make_unique<MemTable>();
        });
        // The spec's parameter list decides how many values to build and which kind each one gets.
        const wire::MethodSpec &spec = wire::methodSpec(wire::MethodId(method));
        // One slot more than the parameters: the last slot takes the method's result, as in
        // argumentsTravelByName.
        wire::Values values(spec.params.size() + 1);
        for (std::size_t i = 0; i < spec.params.size(); ++i) {
            const wire::Kind kind = spec.params[i].kind;
            if (kind == wire::Kind::Int32)
                values[i] = qint32(1);
            else if (kind == wire::Kind::Text)
                values[i] = QString();
            else
                values[i] = QCborValue(QCborValue::Null);
        }
        // A refused call must throw AccessDenied, and `ran` must match `runs`, so a refused
        // handler never ran, not even partway.
        CallContext ctx = context(caller);
        try {
            r.dispatch(ctx, spec, values);
            QVERIFY2(runs, "a refused call was answered");
        } catch (const RemoteError &e) {
            QVERIFY2(!runs, qPrintable(e.message()));
            QCOMPARE(e.errorClass(), QStringLiteral("AccessDenied"));
        }
        QCOMPARE(ran, runs);
    }

    // A customer method whose handler never asks whose data it may touch gets no answer out.
    void customerMethodThatSkipsTheCheckIsWithheld()
    {
        // This handler sets a result but never calls customerFor.
        MethodRegistry r;
        r.add([](CallContext &, rpc::SepetVer &args) { args.result = std::make_unique<MemTable>(); });
        // Customer 2 in slot 0 and the result in slot 1; the caller owns customer 1, yet the
        // expected error is ServerError rather than AccessDenied, because no check was asked for.
        wire::Values values(2);
        values[0] = qint32(2);
        CallContext ctx = context(user(0, 1));
        try {
            r.dispatch(ctx, wire::methodSpec(wire::MethodId::SepetVer), values);
            QFAIL("the answer of an unchecked customer method went out");
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), QStringLiteral("ServerError"));
        }
    }

    // Typed arguments: inputs arrive by name, outputs go back to their slots.
    void argumentsTravelByName()
    {
        // The handler reads stokno and writes both boy and result, so the test covers input and
        // output slots together.
        MethodRegistry r;
        r.add([](CallContext &, rpc::BuyukResimVer &args) {
            args.boy = args.stokno * 2;
            args.result = QString::number(args.stokno);
        });
        wire::Values values(3);
        values[0] = qint32(21);
        CallContext ctx = context(user(0, 1));
        r.dispatch(ctx, wire::methodSpec(wire::MethodId::BuyukResimVer), values);
        // 21 * 2 = 42 comes back in boy's slot 1, and the result "21" comes back in the last slot.
        QCOMPARE(std::get<qint32>(values[1]), 42);
        QCOMPARE(std::get<QString>(values[2]), QStringLiteral("21"));
    }

    void unregisteredMethodIsNotSupported()
    {
        // With an empty registry, a customer method called without a caller gives NotSupported
        // rather than AccessDenied, so a missing handler is reported before any access rule.
        MethodRegistry r;
        wire::Values values(2);
        CallContext ctx = context(std::nullopt);
        try {
            r.dispatch(ctx, wire::methodSpec(wire::MethodId::SepetVer), values);
            QFAIL("answered without a handler");
        } catch (const RemoteError &e) {
            QCOMPARE(e.errorClass(), QStringLiteral("NotSupported"));
        }
    }
};

QTEST_GUILESS_MAIN(DispatchTest)
#include "tst_dispatch.moc"
