// The plain rules of the dealer's information: the hexadecimal picture text, the jump of an
// announcement, the safe name of a downloaded document, what counts as a program, the rates label.
#include "info/hex_picture.h"
#include "info/jump.h"
#include "info/safe_file_name.h"
#include "info/startup_info.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Table-driven checks of the plain helpers behind the dealer's information. Each _data slot fills
// rows with QTest::addColumn and newRow, and the slot of the same name fetches one row at a time
// and compares a single helper call, so a new case is one more row. Q_DECLARE_METATYPE lets
// JumpKind be a QTest column read back by QFETCH. The rows cover hex picture decoding, the
// announcement jump kind, the saved document name, program detection by extension and by the
// owner-execute bit, and the locale-formatted rates label. QTEST_GUILESS_MAIN runs them without a
// GUI application.
Q_DECLARE_METATYPE(JumpKind)

class InfoRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Decoding reads pairs of hex digits in either case. An odd trailing digit becomes a byte of
    // its own, so "ABC" gives 0xAB then 0x0C. Any character that is not a hex digit, a blank
    // included, rejects the whole text. An empty text is valid and gives no bytes.
    void hexPictureText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("mixed case") << QStringLiteral("FFd8") << true << QByteArray("\xFF\xD8", 2);
        QTest::newRow("last single digit is a byte") << QStringLiteral("ABC") << true << QByteArray("\xAB\x0C", 2);
        QTest::newRow("empty") << QString() << true << QByteArray();
        // The explicit length keeps the embedded zero bytes; a QByteArray built from a plain C
        // string would stop at the first zero.
        QTest::newRow("zero bytes kept") << QStringLiteral("00ff00") << true << QByteArray("\x00\xFF\x00", 3);
        QTest::newRow("not a digit") << QStringLiteral("FFG8") << false << QByteArray();
        QTest::newRow("blank inside") << QStringLiteral("FF D8") << false << QByteArray();
        QTest::newRow("odd last not a digit") << QStringLiteral("FFx") << false << QByteArray();
    }

    void hexPictureText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, bytes);
        // An empty optional means the text was rejected. Bytes are compared only for valid rows,
        // because invalid rows carry an empty placeholder.
        const std::optional<QByteArray> decoded = decodeHexPicture(text);
        QCOMPARE(decoded.has_value(), valid);
        if (valid)
            QCOMPARE(*decoded, bytes);
    }

    // Only the exact upper-case markers with nothing before them are special. Any other text that
    // is not blank is a search, and blank or empty text means no jump.
    void jumpText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<JumpKind>("kind");
        QTest::newRow("campaign") << QStringLiteral("#KAMPANYA#") << JumpKind::Campaign;
        QTest::newRow("new items") << QStringLiteral("#YENİ#") << JumpKind::NewItems;
        QTest::newRow("blank before the marker") << QStringLiteral(" #KAMPANYA#") << JumpKind::Search;
        QTest::newRow("dotless capital is not the marker") << QStringLiteral("#YENI#") << JumpKind::Search;
        QTest::newRow("lower case marker") << QStringLiteral("#kampanya#") << JumpKind::Search;
        QTest::newRow("search text") << QStringLiteral("FREN BALATASI") << JumpKind::Search;
        QTest::newRow("only blanks") << QStringLiteral("   ") << JumpKind::None;
        QTest::newRow("empty") << QString() << JumpKind::None;
    }

    void jumpText()
    {
        QFETCH(QString, text);
        QFETCH(JumpKind, kind);
        QCOMPARE(jumpKind(text), kind);
    }

    // The saved name keeps only the last path part, whether the parts are split by slash,
    // backslash or a drive prefix. A name that ends up empty, or is only dots and blanks, falls
    // back to "belge".
    void safeDocumentName_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("saved");
        QTest::newRow("plain") << QStringLiteral("fiyat listesi.pdf") << QStringLiteral("fiyat listesi.pdf");
        QTest::newRow("Turkish letters") << QStringLiteral("Şubat Kataloğu.xlsx") << QStringLiteral("Şubat Kataloğu.xlsx");
        QTest::newRow("folder parts") << QStringLiteral("belgeler/2026/fiyat.pdf") << QStringLiteral("fiyat.pdf");
        QTest::newRow("parent steps") << QStringLiteral("../../.config/autostart/x.pdf") << QStringLiteral("x.pdf");
        QTest::newRow("backslash parent steps") << QStringLiteral("..\\..\\Windows\\evil.dll") << QStringLiteral("evil.dll");
        QTest::newRow("drive path") << QStringLiteral("C:\\Users\\ali\\fiyat.pdf") << QStringLiteral("fiyat.pdf");
        QTest::newRow("drive relative") << QStringLiteral("D:fiyat.pdf") << QStringLiteral("fiyat.pdf");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
        QTest::newRow("only parent") << QStringLiteral("..") << QStringLiteral("belge");
        QTest::newRow("ends in a folder") << QStringLiteral("belgeler/") << QStringLiteral("belge");
        QTest::newRow("empty") << QString() << QStringLiteral("belge");
        QTest::newRow("only dots and blanks") << QStringLiteral(" . . ") << QStringLiteral("belge");
        // Windows device names get a leading underscore, in any case. This applies only when the
        // device name is the whole base name, so CONSOLE passes unchanged.
        QTest::newRow("reserved device") << QStringLiteral("CON.txt") << QStringLiteral("_CON.txt");
        QTest::newRow("reserved device, lower case") << QStringLiteral("lpt1") << QStringLiteral("_lpt1");
        QTest::newRow("not reserved") << QStringLiteral("CONSOLE.txt") << QStringLiteral("CONSOLE.txt");
        // Each character Windows refuses in a name, and each control character, becomes exactly
        // one underscore, so the name keeps its length.
        QTest::newRow("refused characters") << QStringLiteral("a<b>c:d\"e|f?g*.pdf") << QStringLiteral("a_b_c_d_e_f_g_.pdf");
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc.pdf") << QStringLiteral("a_b_c.pdf");
        QTest::newRow("trailing dots and blanks") << QStringLiteral("rapor.pdf. .") << QStringLiteral("rapor.pdf");
        // A 300-letter base plus ".pdf" is cut to 176 letters, 180 characters in all, with the
        // extension kept at the end.
        QTest::newRow("too long keeps extension")
            << QString(QString(300, QLatin1Char('a')) + QStringLiteral(".pdf")) << QString(QString(176, QLatin1Char('a')) + QStringLiteral(".pdf"));
    }

    void safeDocumentName()
    {
        QFETCH(QString, serverName);
        QFETCH(QString, saved);
        QCOMPARE(safeDocumentFileName(serverName), saved);
    }

    // Programs are recognised by extension in any case. "exe.pdf" checks that only the final
    // extension counts, and "benioku" that a name without an extension is not a program.
    void programFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("program");
        for (const char *name : {"kurulum.exe", "SETUP.EXE", "x.bat", "x.cmd", "x.msi", "x.js", "x.vbs", "x.ps1",
                                 "x.sh", "uygulama.desktop", "x.scr", "x.jar"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        for (const char *name : {"fiyat.pdf", "liste.xlsx", "liste.csv", "katalog.docx", "resim.jpg", "benioku", "exe.pdf"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }

    void programFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, program);
        QCOMPARE(isProgramFile(name), program);
    }

    // On a real file, the owner-execute permission alone makes a .pdf count as a program. The same
    // file first reads false, so the bit is what changes the answer.
    void fileMarkedExecutableIsAProgram()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("liste.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!isProgramFile(file.fileName()));
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
        QVERIFY(isProgramFile(file.fileName()));
    }

    // The label puts six blanks between the two rates. Each rate uses the given locale's decimal
    // separator, with no thousands grouping and no trailing zeros.
    void ratesLabel_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("usd");
        QTest::addColumn<double>("eur");
        QTest::addColumn<QString>("text");
        QTest::newRow("Turkish separator") << QStringLiteral("tr_TR") << 34.5 << 37.25 << QStringLiteral("$: 34,5      €: 37,25");
        QTest::newRow("English separator") << QStringLiteral("en_US") << 34.5 << 37.25 << QStringLiteral("$: 34.5      €: 37.25");
        QTest::newRow("no grouping, no trailing zeros") << QStringLiteral("tr_TR") << 12345.0 << 0.1 << QStringLiteral("$: 12345      €: 0,1");
        // 34.123456789012345 has seventeen significant digits; the label keeps fifteen, giving
        // 34.1234567890123.
        QTest::newRow("fifteen significant digits") << QStringLiteral("en_US") << 34.123456789012345 << 1.0
                                                    << QStringLiteral("$: 34.1234567890123      €: 1");
    }

    void ratesLabel()
    {
        QFETCH(QString, locale);
        QFETCH(double, usd);
        QFETCH(double, eur);
        QFETCH(QString, text);
        QCOMPARE(ratesLabelText(usd, eur, QLocale(locale)), text);
    }
};

QTEST_GUILESS_MAIN(InfoRulesTest)
#include "tst_info_rules.moc"
