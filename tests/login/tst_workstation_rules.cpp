// The identity rules over played sources: what the server sees as this workstation's key.

#include "support/fake_sources.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Answers = QList<std::optional<QByteArray>>;
// Registers the list type so QTest data columns and QFETCH can carry it; each entry is one
// adapter's answer in order, std::nullopt being an adapter that gave none.
Q_DECLARE_METATYPE(Answers)

namespace {

// Six zero bytes: an adapter whose address is all zeros, which the MAC rule passes over when a
// later adapter has a real address.
const QByteArray zeros(6, '\0');
const QByteArray address = QByteArray::fromHex("001a2b3c4d5e");
const QByteArray otherAddress = QByteArray::fromHex("0a0b0c0d0e0f");
// The text the rules expect for address: its six bytes as upper-case hex pairs joined by hyphens.
const QString addressText = QStringLiteral("00-1A-2B-3C-4D-5E");

} // namespace

// Each test fills a FakeSources with the answers of one case and holds a SourcesScope over it
// while it calls the function under test, so the scope lives until the end of that test.
class WorkstationRulesTest : public QObject {
    Q_OBJECT

private slots:
    void identity_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("serialFails");
        QTest::addColumn<Answers>("adapters");
        QTest::addColumn<QString>("expected");

        const Answers oneAdapter{address};
        QTest::newRow("serial trimmed, spaces removed, upper case")
            << QStringLiteral("  ab 12 Cd  ") << false << oneAdapter << QStringLiteral("AB12CD");
        // A full Unicode upper-casing would turn the dotless ı into I; the expected text keeps it,
        // so only the ASCII letters a to z are raised.
        QTest::newRow("only a-z raised, whatever the locale")
            << QStringLiteral("wd-ıx9") << false << oneAdapter << QStringLiteral("WD-ıX9");
        // Both fallbacks end at the MAC text: an all-blank serial counts as no serial, and so does
        // a serial source that fails.
        QTest::newRow("blank serial gives the MAC") << QStringLiteral("   ") << false << oneAdapter << addressText;
        QTest::newRow("failing serial gives the MAC") << QStringLiteral("X1") << true << oneAdapter << addressText;
        // The fallback takes whatever the MAC rule gives, and that rule stops at a silent first
        // adapter, so the identity is empty although the second adapter has an address.
        QTest::newRow("no serial, first adapter silent") << QString() << false << Answers{std::nullopt, address}
                                                         << QString();
    }

    void identity()
    {
        QFETCH(QString, serial);
        QFETCH(bool, serialFails);
        QFETCH(Answers, adapters);
        FakeSources fake;
        fake.serial = serial;
        fake.serialFails = serialFails;
        fake.adapterAnswers = adapters;
        const SourcesScope scope(fake);

        QTEST(BilgisayarIdAl(), "expected");
    }

    // With the serial and the adapter list both failing there is nothing to fall back to, and the
    // identity must come back empty instead of raising.
    void identityEmptyWhenEverythingFails()
    {
        FakeSources fake;
        fake.serialFails = true;
        fake.adaptersFail = true;
        const SourcesScope scope(fake);

        QCOMPARE(BilgisayarIdAl(), QString());
        // The serial's failure reaches a direct caller; only the identity swallows it.
        QVERIFY_THROWS_EXCEPTION(WorkstationError, DiskSeriNoAl());
    }

    // Adapters are taken in order: the first non-zero address wins, an all-zero answer gives way
    // to a later address yet is still shown when it is the only one, and only six bytes are
    // formatted.
    void macAddress_data()
    {
        QTest::addColumn<Answers>("adapters");
        QTest::addColumn<QString>("expected");

        QTest::newRow("first non-zero wins") << Answers{address, otherAddress} << addressText;
        QTest::newRow("zeros, then an address") << Answers{zeros, address} << addressText;
        // A silent first adapter ends the search with an empty result, even though the second one
        // has an address.
        QTest::newRow("first adapter silent") << Answers{std::nullopt, address} << QString();
        QTest::newRow("one adapter with zeros") << Answers{zeros} << QStringLiteral("00-00-00-00-00-00");
        // Silence ends the search only when it comes first: here the adapter after the zeros is
        // skipped and the third one's address wins.
        QTest::newRow("silent adapter after zeros is passed over")
            << Answers{zeros, std::nullopt, address} << addressText;
        QTest::newRow("no adapter") << Answers{} << QString();
        // Eight bytes come back; the expected text holds the first six, AB-CD-EF-01-02-03, and
        // leaves out 04 and 05.
        QTest::newRow("upper-case hex of the first six bytes")
            << Answers{QByteArray::fromHex("abcdef0102030405")} << QStringLiteral("AB-CD-EF-01-02-03");
    }

    void macAddress()
    {
        QFETCH(Answers, adapters);
        FakeSources fake;
        fake.adapterAnswers = adapters;
        const SourcesScope scope(fake);

        QTEST(MacAdresiAl(), "expected");
    }

    // Both names are cut to their first 15 characters, and a read failure leaves both empty.
    void names_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expectedComputer");
        QTest::addColumn<QString>("expectedUser");

        QTest::newRow("short names kept") << QStringLiteral("MUHASEBE-PC") << QStringLiteral("ayse") << false
                                          << QStringLiteral("MUHASEBE-PC") << QStringLiteral("ayse");
        // The user name contains dotless ı letters, so the cut counts characters, not encoded
        // bytes: 16 characters become 15.
        QTest::newRow("16 characters cut to 15")
            << QStringLiteral("ABCDEFGHIJKLMNOP") << QStringLiteral("kullanıcıadıuzun") << false
            << QStringLiteral("ABCDEFGHIJKLMNO") << QStringLiteral("kullanıcıadıuzu");
        QTest::newRow("unreadable names are empty")
            << QStringLiteral("PC") << QStringLiteral("ali") << true << QString() << QString();
    }

    void names()
    {
        FakeSources fake;
        QFETCH(QString, computer);
        QFETCH(QString, user);
        QFETCH(bool, fails);
        fake.computer = computer;
        fake.user = user;
        fake.namesFail = fails;
        const SourcesScope scope(fake);

        QTEST(BilgisayarAdiAl(), "expectedComputer");
        QTEST(KullaniciAdiAl(), "expectedUser");
    }

    void localAddress_data()
    {
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expected");

        QTest::newRow("resolved") << QStringLiteral("192.168.1.20") << false << QStringLiteral("192.168.1.20");
        QTest::newRow("unresolved") << QString() << false << QStringLiteral("127.0.0.1");
        QTest::newRow("socket layer failed") << QString() << true << QStringLiteral("127.0.0.1");
    }

    void localAddress()
    {
        QFETCH(QString, resolved);
        QFETCH(bool, fails);
        FakeSources fake;
        fake.address = resolved;
        fake.addressFails = fails;
        const SourcesScope scope(fake);

        QTEST(IcIpAl(), "expected");
    }

    void settingsFolderCreatedOneLevel()
    {
        QTemporaryDir appData;
        QVERIFY(appData.isValid());
        FakeSources fake;
        // appData ends in a separator; the expected path shows that joining it with the folder
        // name leaves no doubled slash.
        fake.appData = appData.path() + QStringLiteral("/");
        const SourcesScope scope(fake);

        const QString expected = appData.path() + QStringLiteral("/morvatek");
        QCOMPARE(AyarKlasoruAl(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        QCOMPARE(AyarKlasoruAl(), expected); // an existing folder is simply used

        // With a parent that does not exist the folder path is still returned, but the absent
        // parent is not created, since only the last level is made.
        fake.appData = appData.path() + QStringLiteral("/missing");
        QCOMPARE(AyarKlasoruAl(), fake.appData + QStringLiteral("/morvatek"));
        QVERIFY(!QFileInfo::exists(fake.appData));
    }

    // The folder comes back without a trailing separator, and an unknown folder stays empty.
    void documentsFolder_data()
    {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("expected");

        QTest::newRow("trailing separator dropped")
            << QStringLiteral("/home/ayse/Belgeler/") << QStringLiteral("/home/ayse/Belgeler");
        QTest::newRow("plain path kept") << QStringLiteral("/home/ayse/Belgeler") << QStringLiteral("/home/ayse/Belgeler");
        QTest::newRow("unknown") << QString() << QString();
    }

    void documentsFolder()
    {
        QFETCH(QString, reported);
        FakeSources fake;
        fake.documents = reported;
        const SourcesScope scope(fake);

        QTEST(BelgelerKlasoruAl(), "expected");
    }
};

QTEST_GUILESS_MAIN(WorkstationRulesTest)
#include "tst_workstation_rules.moc"
