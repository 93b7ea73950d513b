// The reference server's BalonGetir: the tab counters of the caller's customer account.
#include "login/login_record.h"
#include "methods_main.h"
#include "server/json_form.h"
#include "support/temp_database.h"

#include <QTest>

// Every test shares the one database that initTestCase fills. Of its four stock items, two have
// is_new set and two have a non-zero campaign, so each data row expects 2 and 2 whoever the caller
// is.
class BalonGetirTest : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and kept for all test functions. Every call builds its CallContext
    // from this object's db and config.
    std::unique_ptr<TempDatabase> m_data;
    // Empty until initTestCase registers the main methods. dispatch finds BalonGetir here through
    // its wire spec.
    MethodRegistry m_registry;

    const wire::MethodSpec &method() const { return wire::methodSpec(wire::MethodId::BalonGetir); }

    // The counters as the user of `caller` asks for them with a record naming `carino`.
    std::unique_ptr<MemTable> balonGetir(const Caller &caller, qint32 carino)
    {
        TSonucBilgisi bil;
        bil.CARINO = carino;
        // Slot 0 carries the login record in JSON form. Slot 1 starts empty, and dispatch leaves
        // the result table there; std::get throws if that slot holds anything but a MemTable.
        wire::Values values;
        values.push_back(toJsonForm(&bil));
        values.emplace_back();
        CallContext ctx(m_data->db, m_data->config);
        ctx.setCaller(caller);
        m_registry.dispatch(ctx, method(), values);
        return std::move(std::get<std::unique_ptr<MemTable>>(values.at(1)));
    }

private slots:
    void initTestCase()
    {
        m_data = std::make_unique<TempDatabase>();
        registerMainMethods(m_registry);
        QSqlDatabase &db = m_data->db;
        runQuery(db, QStringLiteral("INSERT INTO customers (id, code, name, debit, credit) VALUES"
                                    " (7, '120.07', 'Ege Rulman', 1500.75, 250.25),"
                                    " (8, '120.08', 'Anadolu Oto', 37248.05, 0.2)"));
        // Flags: new, new and on campaign, on campaign, neither.
        const QList<std::pair<int, int>> flags{{1, 0}, {1, 2}, {0, 1}, {0, 0}};
        for (const auto &[isNew, campaign] : flags)
            runQuery(db, QStringLiteral("INSERT INTO stock_items (code, name, is_new, campaign, search_text)"
                                        " VALUES ('K', 'Parça', ?, ?, 'parca')"),
                     {isNew, campaign});
    }

    void countersOfTheCallersAccount_data()
    {
        QTest::addColumn<int>("userType");
        QTest::addColumn<int>("carino");
        QTest::addColumn<double>("balance");
        // 1500.75 debit minus 250.25 credit gives 1250.5 for customer 7.
        QTest::newRow("known customer") << 0 << 7 << 1250.5;
        QTest::newRow("no customer (salesperson before choosing)") << 1 << 0 << 0.0;
        // 37248.05 - 0.2 is 37247.850000000006 in binary: the caption would show the noise.
        QTest::newRow("balance without binary noise") << 2 << 8 << 37247.85;
    }

    void countersOfTheCallersAccount()
    {
        QFETCH(int, userType);
        QFETCH(int, carino);
        QFETCH(double, balance);
        // Only a customer user (type 0) is bound to account 7; the salesperson and staff rows
        // carry account 0.
        const std::unique_ptr<MemTable> t = balonGetir(Caller{3, userType, userType == 0 ? 7 : 0, 0, {}, {}}, carino);
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(t->columnCount(), 5);
        for (int col = 0; col < 4; ++col)
            QCOMPARE(t->column(col).type, ColumnType::Int);
        QCOMPARE(t->column(4).type, ColumnType::Double);
        QCOMPARE(t->intValue(0, 0), 0);   // basket lines: this customer has none
        QCOMPARE(t->intValue(0, 1), 2);   // new items
        QCOMPARE(t->intValue(0, 2), 2);   // campaign items
        QCOMPARE(t->intValue(0, 3), 0);   // announcements: none on this server yet
        // QCOMPARE on doubles is fuzzy, so both sides are printed with 17 significant digits to
        // make 37247.850000000006 fail against 37247.85.
        QCOMPARE(QByteArray::number(t->doubleValue(0, 4), 'g', 17), QByteArray::number(balance, 'g', 17));
    }

    void refusesACallWithoutLoginRecordOrForAnotherAccount()
    {
        // Two empty slots mean there is no login record at all.
        wire::Values values(2);
        CallContext ctx(m_data->db, m_data->config);
        ctx.setCaller(Caller{3, 0, 7, 0, {}, {}});
        QVERIFY_THROWS_EXCEPTION(RemoteError, m_registry.dispatch(ctx, method(), values));
        // A caller bound to account 8 sends a record naming account 7.
        QVERIFY_THROWS_EXCEPTION(RemoteError, balonGetir(Caller{3, 0, 8, 0, {}, {}}, 7));
    }
};

QTEST_GUILESS_MAIN(BalonGetirTest)
#include "tst_balon_getir.moc"
