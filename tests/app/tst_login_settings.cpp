// ayar.ini: our INI codec with the literal key "hatırla", UTF-8 and Windows-1254 files, and files
// that are empty, truncated or not text at all.
#include "app/login_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test works on ayar.ini in a temporary directory; cleanup removes the file after every test
// function.
class TestLoginSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("ayar.ini")); }

    // Writes the given bytes exactly, with no encoding applied, replacing any earlier content.
    void writeBytes(const QByteArray &bytes)
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readBytes()
    {
        QFile f(path());
        // A file that cannot be opened reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void cleanup() { QFile::remove(path()); }

    // A missing file gives no settings at all, whereas an empty file gives defaults.
    void missingFileIsNoSettings() { QVERIFY(!readLoginSettings(path())); }

    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("isim");
        QTest::addColumn<bool>("hatirla");
        QTest::addColumn<QString>("sifre");   // "-" when absent

        QTest::newRow("utf8 with all keys")
            << QStringLiteral("[kullanici]\r\nisim=ŞÜKRÜ\r\nsifre=İĞNE\r\nhatırla=0\r\n").toUtf8()
            << QStringLiteral("ŞÜKRÜ") << false << QStringLiteral("İĞNE");
        // Written by an earlier version on Turkish Windows: Ş=DE, Ü=DC, ı=FD, İ=DD, Ğ=D0.
        QTest::newRow("windows-1254")
            << QByteArray("[kullanici]\r\nisim=\xDE\xDC\x4B\x52\xDC\r\nsifre=\xDD\xD0NE\r\nhat\xFDrla=0\r\n")
            << QStringLiteral("ŞÜKRÜ") << false << QStringLiteral("İĞNE");
        // Section and key names match regardless of case, values are trimmed, and a UTF-8
        // byte-order mark is skipped.
        QTest::newRow("byte-order mark, LF, blanks, other case")
            << QByteArray("\xEF\xBB\xBF[KULLANICI]\n  ISIM = ALİ \nhatırla=1\n") << QStringLiteral("ALİ") << true
            << QStringLiteral("-");
        QTest::newRow("value with =") << QByteArray("[kullanici]\nisim=A=B\n") << QStringLiteral("A=B") << true
                                      << QStringLiteral("-");
        // From here on, anything missing falls back to the defaults: an empty name, hatırla true
        // and no password.
        QTest::newRow("empty") << QByteArray() << QString() << true << QStringLiteral("-");
        // A value cut off by the end of the file is still read up to where the file stops.
        QTest::newRow("truncated") << QByteArray("[kullanici]\r\nisim=AL") << QStringLiteral("AL") << true
                                   << QStringLiteral("-");
        QTest::newRow("truncated header") << QByteArray("[kullan") << QString() << true << QStringLiteral("-");
        QTest::newRow("other section only") << QByteArray("[baska]\nisim=X\nhatırla=0\n") << QString() << true
                                            << QStringLiteral("-");
        // Keys that come before any section are ignored, even when a kullanici section follows.
        QTest::newRow("keys before any section") << QByteArray("isim=X\n[kullanici]\n") << QString() << true
                                                 << QStringLiteral("-");
        QTest::newRow("hatırla not a number") << QByteArray("[kullanici]\nhatırla=evet\n") << QString() << true
                                               << QStringLiteral("-");
        // The length 11 is given explicitly because the bytes include NULs that would otherwise
        // end the literal early.
        QTest::newRow("binary garbage") << QByteArray("\x00\xFF\x01[\x80]=\xFE\n\x00\x00", 11) << QString()
                                        << true << QStringLiteral("-");
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        writeBytes(bytes);
        const std::optional<LoginSettings> s = readLoginSettings(path());
        QVERIFY(s);
        QTEST(s->isim, "isim");
        QTEST(s->hatirla, "hatirla");
        // value_or turns an absent password into "-" to match the table's marker.
        QTEST(s->sifre.value_or(QStringLiteral("-")), "sifre");
    }

    // The key is written literally in UTF-8, never escaped; the password is never written.
    void writeIsUtf8WithLiteralKey()
    {
        QVERIFY(writeLoginSettings(path(), QStringLiteral("IŞIK"), false));
        const QByteArray bytes = readBytes();
        QCOMPARE(bytes, QStringLiteral("[kullanici]\r\nisim=IŞIK\r\nhatırla=0\r\n").toUtf8());
        const std::optional<LoginSettings> s = readLoginSettings(path());
        QVERIFY(s);
        QCOMPARE(s->isim, QStringLiteral("IŞIK"));
        QCOMPARE(s->hatirla, false);
    }

    // A file of an earlier version: rewritten in UTF-8 without its plain-text password, keeping
    // what it does not know.
    void rewriteDropsPasswordKeepsOthers()
    {
        // An old Windows-1254 file with an extra section and a stored password.
        writeBytes("[pencere]\r\nsol=10\r\n[kullanici]\r\nisim=ESK\xDD\r\nsifre=G\xDDZL\xDD\r\nhat\xFDrla=1\r\n");
        QVERIFY(writeLoginSettings(path(), QStringLiteral("YENİ"), true));
        QCOMPARE(readBytes(),
                 QStringLiteral("[pencere]\r\nsol=10\r\n[kullanici]\r\nisim=YENİ\r\nhatırla=1\r\n").toUtf8());
    }

    void unwritableFolderFails()
    {
        // The subfolder does not exist, so the write fails instead of creating the folder.
        QVERIFY(!writeLoginSettings(dir.filePath(QStringLiteral("yok/ayar.ini")), QStringLiteral("A"), true));
    }
};

QTEST_GUILESS_MAIN(TestLoginSettings)
#include "tst_login_settings.moc"
