/*
 * Pins the numfmt rules for money text: a pattern such as "#,###,##0.00" is read into grouping and
 * digit counts, values are formatted with it under English and Turkish separators, round2 rounds
 * to cents, and parse reads locale text back into a number. The central contract is that round2
 * gives exactly the number obtained by formatting to two decimals and parsing the text, checked on
 * chosen ties and on a sweep of over a million prices and derived amounts. Ties go away from zero
 * and are judged on the decimal a double stands for, not on its exact binary value.
 */
#include "money/number_format.h"

#include <QTest>
#include <cmath>

namespace {
const QLocale english(QLocale::English, QLocale::UnitedStates);
// The two locales swap the marks: English groups with a comma and writes decimals after a point,
// Turkish the other way round.
const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
} // namespace

class TestNumberFormat : public QObject {
    Q_OBJECT
private slots:
    void parsePattern_data();
    void parsePattern();
    void format_data();
    void format();
    void round2_data();
    void round2();
    void round2IsTheFormattedTextReadBack_data();
    void round2IsTheFormattedTextReadBack();
    void round2AgreesWithTheTextOnPricesAndTies();
    void parse_data();
    void parse();
};

// Zeros before the point set the minimum integer digits, zeros after it the minimum decimals,
// zeros and hashes after it together the maximum, and a comma turns on grouping.
void TestNumberFormat::parsePattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<int>("minInteger");
    QTest::addColumn<int>("minDecimals");
    QTest::addColumn<int>("maxDecimals");
    QTest::newRow("money") << QStringLiteral("#,###,##0.00") << true << 1 << 2 << 2;
    QTest::newRow("two integer digits") << QStringLiteral("#,###,##00.00") << true << 2 << 2 << 2;
    QTest::newRow("no integer digit") << QStringLiteral("#,###,##.00") << true << 0 << 2 << 2;
    QTest::newRow("no grouping, optional decimals") << QStringLiteral("0.0##") << false << 1 << 1 << 3;
    QTest::newRow("integer only") << QStringLiteral("#,##0") << true << 1 << 0 << 0;
}

void TestNumberFormat::parsePattern()
{
    QFETCH(QString, pattern);
    QFETCH(bool, grouping);
    QFETCH(int, minInteger);
    QFETCH(int, minDecimals);
    QFETCH(int, maxDecimals);
    // The extra parentheses keep the braced initialiser's commas from splitting the macro's
    // arguments; Pattern needs an equality operator for QCOMPARE.
    QCOMPARE(numfmt::parsePattern(pattern), (numfmt::Pattern{grouping, minInteger, minDecimals, maxDecimals}));
}

void TestNumberFormat::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("inEnglish");
    QTest::addColumn<QString>("inTurkish");
    const QString money = QStringLiteral("#,###,##0.00");
    const QString twoDigits = QStringLiteral("#,###,##00.00");
    const QString bare = QStringLiteral("#,###,##.00");
    QTest::newRow("grouping") << 1234.5 << money << QStringLiteral("1,234.50") << QStringLiteral("1.234,50");
    QTest::newRow("millions, negative")
        << -1234567.891 << money << QStringLiteral("-1,234,567.89") << QStringLiteral("-1.234.567,89");
    // With no minimum integer digit, a value below one has no leading zero, and zero itself prints
    // as ".00".
    QTest::newRow("below one, bare") << 0.5 << bare << QStringLiteral(".50") << QStringLiteral(",50");
    QTest::newRow("zero, bare") << 0.0 << bare << QStringLiteral(".00") << QStringLiteral(",00");
    QTest::newRow("below one, money") << 0.5 << money << QStringLiteral("0.50") << QStringLiteral("0,50");
    QTest::newRow("two integer digits") << 5.0 << twoDigits << QStringLiteral("05.00") << QStringLiteral("05,00");
    QTest::newRow("two integer digits, large")
        << 12345.678 << twoDigits << QStringLiteral("12,345.68") << QStringLiteral("12.345,68");
    QTest::newRow("tie goes away from zero") << 0.125 << money << QStringLiteral("0.13") << QStringLiteral("0,13");
    QTest::newRow("a price of 2.675") << 2.675 << money << QStringLiteral("2.68") << QStringLiteral("2,68");
    // Rounding 999999.996 carries through every digit and opens a new thousands group.
    QTest::newRow("carry into a new group") << 999999.996 << money << QStringLiteral("1,000,000.00")
                                            << QStringLiteral("1.000.000,00");
    // A negative value that rounds to zero prints without a minus sign.
    QTest::newRow("negative rounding to zero") << -0.001 << money << QStringLiteral("0.00") << QStringLiteral("0,00");
    QTest::newRow("beyond 18 digits") << 1e20 << money << QStringLiteral("100,000,000,000,000,000,000.00")
                                      << QStringLiteral("100.000.000.000.000.000.000,00");
    QTest::newRow("optional decimals") << 2.5 << QStringLiteral("0.0##") << QStringLiteral("2.5") << QStringLiteral("2,5");
    QTest::newRow("optional decimals used") << 2.12345 << QStringLiteral("0.0##") << QStringLiteral("2.123")
                                            << QStringLiteral("2,123");
    // An integer pattern rounds 1234.5 away from zero to 1,235.
    QTest::newRow("integer pattern") << 1234.5 << QStringLiteral("#,##0") << QStringLiteral("1,235")
                                     << QStringLiteral("1.235");
}

void TestNumberFormat::format()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, inEnglish);
    QFETCH(QString, inTurkish);
    QCOMPARE(numfmt::formatPattern(value, pattern, english), inEnglish);
    QCOMPARE(numfmt::formatPattern(value, pattern, turkish), inTurkish);
}

// The expected values match first reading the double to 15 significant digits and then rounding
// half away from zero: 1.4749999999999999 reads as 1.475 and goes up, while 2.67499999999999
// already has 15 digits and goes down.
void TestNumberFormat::round2_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("exact tie up") << 0.125 << 0.13;
    QTest::newRow("exact tie, negative") << -0.125 << -0.13;
    // Stored just below the tie (2.67499999999999982...), but a price of 2.675 is the tie itself.
    QTest::newRow("2.675 rounds as the decimal it stands for") << 2.675 << 2.68;
    QTest::newRow("-2.675") << -2.675 << -2.68;
    QTest::newRow("1.005 rounds as the decimal it stands for") << 1.005 << 1.01;
    QTest::newRow("plain") << 254.2372 << 254.24;
    // Whether the stored double lies above or below the tie, 254.235, 0.285 and 999999.995 all
    // round up as the decimals they stand for.
    QTest::newRow("254.235 is stored above the tie") << 254.235 << 254.24;
    QTest::newRow("0.285 is stored below the tie") << 0.285 << 0.29;
    QTest::newRow("999999.995 is stored below the tie") << 999999.995 << 1000000.0;
    QTest::newRow("stored below the tie, large") << 1021560.995 << 1021561.0;
    // Arithmetic noise below 15 digits: 1.18 x 1.25 is 1.4749999999999999 in binary, 1.475 in decimal.
    QTest::newRow("a computed tie") << 1.18 * 1.25 << 1.48;
    QTest::newRow("just below a tie at 15 digits") << 2.67499999999999 << 2.67;
    // Twelve integer digits leave three for the fraction within 15 significant digits, so .345 is
    // still seen as a tie.
    QTest::newRow("large with cents") << 123456789012.345 << 123456789012.35;
    // Above 2^53 every double is an integer, so the value must come back untouched.
    QTest::newRow("large beyond 2^53") << 12345678901234567.0 << 12345678901234567.0;
    QTest::newRow("carry") << 9.999 << 10.0;
    QTest::newRow("tiny") << 1e-300 << 0.0;
    QTest::newRow("half a cent") << 0.005 << 0.01;
    QTest::newRow("just below half a cent") << 0.0049999 << 0.0;
    // Products like those in line pricing must land on the cents they stand for: 1.18 × 87.5 gives
    // 103.25.
    QTest::newRow("basket line") << 100.0 * 12.5 / 100 << 12.5;
    QTest::newRow("vat") << 1.18 * 87.5 << 103.25;
}

void TestNumberFormat::round2()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(numfmt::round2(value), rounded);
}

void TestNumberFormat::round2IsTheFormattedTextReadBack_data()
{
    QTest::addColumn<double>("value");
    // 1e15 + 0.125 is exact in a double and has 19 significant digits, beyond the 15 the rounding
    // looks at.
    for (const double v : {0.125, 2.675, 1.005, -0.125, 254.2372, 1234567.891, -9876.545, 0.5, 0.0, 1e15 + 0.125})
        QTest::newRow(qPrintable(QString::number(v, 'g', 17))) << v;
}

// The rule as written: format with "#,###,##.00", remove the group separators, read back.
void TestNumberFormat::round2IsTheFormattedTextReadBack()
{
    QFETCH(double, value);
    for (const QLocale &locale : {english, turkish}) {
        QString text = numfmt::formatPattern(value, u"#,###,##.00", locale);
        text.remove(locale.groupSeparator());
        const std::optional<double> back = numfmt::parse(text, locale);
        QVERIFY2(back, qPrintable(text));
        // The same value must give the same number under both locales, whichever separators its
        // text used.
        QCOMPARE(*back, numfmt::round2(value));
    }
}

// Prices, their VAT and discounts, and values a hair either side of a tie, against the written rule.
void TestNumberFormat::round2AgreesWithTheTextOnPricesAndTies()
{
    // Prices from -2000.00 to 20000.00 in steps of 17 cents; as 17 and 100 share no factor, every
    // pair of cent digits occurs, about 130000 prices in all.
    for (int cents = -200000; cents <= 2000000; cents += 17) {
        const double price = cents / 100.0;
        // For each price: VAT at 18 % and 20 %, discounts, a third plus half a cent, the
        // neighbouring doubles just below and just above price + 0.005, and large multiples.
        for (const double v : {price, price * 1.18, price * 0.85, price * 1.2 * 0.9, price / 3 + 0.005,
                               std::nextafter(price + 0.005, 0.0), std::nextafter(price + 0.005, 1e300),
                               price * 1000 + 0.0049, price * 4999.5}) {
            QString text = numfmt::formatPattern(v, u"0.00", english);
            const std::optional<double> back = numfmt::parse(text, english);
            const double rounded = numfmt::round2(v);
            // The sign is compared as well because -0 and +0 are equal as doubles: a small
            // negative that rounds to zero must carry the same sign as the number read back from
            // its text.
            QVERIFY2(back && *back == rounded && std::signbit(*back) == std::signbit(rounded),
                     qPrintable(QString::number(v, 'g', 17) + u" -> " + text));
        }
    }
}

void TestNumberFormat::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("turkishLocale");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("english grouped") << QStringLiteral("1,234.50") << false << true << 1234.5;
    QTest::newRow("turkish grouped") << QStringLiteral("1.234,50") << true << true << 1234.5;
    QTest::newRow("turkish bare decimals") << QStringLiteral(",50") << true << true << 0.5;
    QTest::newRow("turkish negative") << QStringLiteral("-12,5") << true << true << -12.5;
    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << false << true << 7.0;
    // In Turkish the point groups thousands, so "1.5" must be refused rather than read as 1.5 or
    // 15.
    QTest::newRow("english text in turkish") << QStringLiteral("1.5") << true << false << 0.0;
    QTest::newRow("not a number") << QStringLiteral("on iki") << false << false << 0.0;
    QTest::newRow("empty") << QString() << false << false << 0.0;
}

void TestNumberFormat::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, turkishLocale);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const std::optional<double> parsed = numfmt::parse(text, turkishLocale ? turkish : english);
    QCOMPARE(parsed.has_value(), ok);
    // The value column is read only when parsing succeeds, so the 0.0 in failing rows is never
    // compared.
    if (ok)
        QCOMPARE(*parsed, value);
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_number_format.moc"
