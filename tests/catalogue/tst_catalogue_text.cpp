// The texts of the stock list that need no server: the search edit's folding and the price cell.
#include "catalogue/price_cell.h"
#include "catalogue/search_text.h"
#include "support/typing.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

// Needs no server, only widgets and the formatting functions.
class CatalogueTextTest : public QObject {
    Q_OBJECT
private slots:
    // The price text follows the default locale; fixing it to English (US) makes the expected
    // "1,234.50" the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void typedLettersAreFolded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ç a ğ") << QStringLiteral("çağ") << QStringLiteral("CAG");
        QTest::newRow("lower Turkish") << QStringLiteral("ışüöç") << QStringLiteral("ISUOC");
        QTest::newRow("upper Turkish") << QStringLiteral("İĞÜŞÖÇ") << QStringLiteral("IGUSOC");
        // Digits, blanks and hyphens pass through unchanged, and the trailing blank is kept, not
        // trimmed.
        QTest::newRow("code with blanks") << QStringLiteral("ab 12-x ") << QStringLiteral("AB 12-X ");
        // A plain i is not a dotted capital either: the box holds Latin letters only.
        QTest::newRow("plain i") << QStringLiteral("itici") << QStringLiteral("ITICI");
    }
    void typedLettersAreFolded()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit edit;
        installSearchFolding(&edit);
        // Goes through typeText rather than setText, so the folding installed on the edit acts on
        // typed input.
        typeText(&edit, typed);
        QCOMPARE(edit.text(), shown);
    }

    void priceCellText_data()
    {
        QTest::addColumn<double>("kampanya");
        QTest::addColumn<double>("indirim");
        QTest::addColumn<QString>("text");
        // Every case shares the list-price line at the start and the net and VAT-included lines at
        // the end; only the campaign and discount lines between them vary.
        const QString liste = QStringLiteral("Liste Fiyatı: 1,234.50\r\n");
        const QString tail = QStringLiteral("NetFiyat: 987.60\r\nKDV li Fiyat: 1,185.12\r\n");
        QTest::newRow("no campaign, no discount") << 0.0 << 0.0 << liste + tail;
        // A campaign price below zero gives the same text as zero: no campaign line.
        QTest::newRow("negative campaign price") << -1.0 << 0.0 << liste + tail;
        QTest::newRow("campaign only") << 1100.0 << 0.0
                                       << liste + QStringLiteral("Kampanyalı Fiyat: 1,100.00\r\n") + tail;
        QTest::newRow("discount only") << 0.0 << 20.0 << liste + QStringLiteral("İskonto %: 20.00\r\n") + tail;
        // When both appear, the campaign line comes before the discount line, and the discount
        // keeps two decimals (12.50).
        QTest::newRow("both") << 1100.0 << 12.5
                              << liste + QStringLiteral("Kampanyalı Fiyat: 1,100.00\r\nİskonto %: 12.50\r\n") + tail;
    }
    void priceCellText()
    {
        QFETCH(double, kampanya);
        QFETCH(double, indirim);
        QFETCH(QString, text);
        // The values in order are list price, campaign price, discount percent, net price and
        // VAT-included price, as the expected lines show.
        QCOMPARE(fiyatBilgisiText({1234.5, kampanya, indirim, 987.6, 1185.12}), text);
    }
};

QTEST_MAIN(CatalogueTextTest)
#include "tst_catalogue_text.moc"
