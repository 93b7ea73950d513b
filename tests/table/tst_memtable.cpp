/*
 * Tests MemTable, an in-memory typed table, through its public calls only. Each test builds
 * columns with reset, adds rows with appendRow and fills them with the typed setters. It then
 * checks reading across kinds, null handling, the row cursor, column lookup by name, setValue
 * conversions, day-count dates, display patterns and the moved-from state. Both close and being
 * moved from leave a table closed, with no columns and no rows.
 */
#include "table/memtable.h"

#include <QTest>

namespace {

// Seven columns, one for each type from Text to Blob, so a single row exercises each storage kind
// used here.
QList<ColumnDesc> allTypes()
{
    return {{QStringLiteral("KOD"), ColumnType::Text, 30, 0},   {QStringLiteral("ADET"), ColumnType::Int, 0, 0},
            {QStringLiteral("FIYAT"), ColumnType::Double, 0, 0}, {QStringLiteral("TARIH"), ColumnType::Date, 0, 0},
            {QStringLiteral("SEC"), ColumnType::Bool, 0, 0},     {QStringLiteral("TUTAR"), ColumnType::Decimal, 18, 2},
            {QStringLiteral("RESIM"), ColumnType::Blob, 0, 0}};
}

} // namespace

class TestMemTable : public QObject {
    Q_OBJECT
private slots:
    void typedValuesAndNulls();
    void textCellsStayIndependent();
    void cursor();
    void columnLookup_data();
    void columnLookup();
    void setValueConverts_data();
    void setValueConverts();
    void dates_data();
    void dates();
    void displayTextUsesPatternOnNumbersOnly();
    void movedFromIsClosedAndUsable();
};

void TestMemTable::typedValuesAndNulls()
{
    MemTable t;
    QVERIFY(!t.isOpen());
    t.reset(allTypes());
    QVERIFY(t.isOpen());
    QCOMPARE(t.columnCount(), 7);
    QCOMPARE(t.column(5), (ColumnDesc{QStringLiteral("TUTAR"), ColumnType::Decimal, 18, 2}));

    const qsizetype r0 = t.appendRow();
    t.setText(r0, 0, u"Fren Balatası Ön");
    // -9007199254740993 is one past -2^53, so a double cannot hold it exactly; it checks that Int
    // cells keep all 64 bits, while the double read below gives -9007199254740992.
    t.setInt(r0, 1, -9007199254740993LL);
    t.setDouble(r0, 2, 1234.5);
    // A Date column takes a day count: 45000.25 is 45000 days after 1899-12-30 plus a quarter day,
    // read back as 2023-03-15 06:00:00.
    t.setDouble(r0, 3, 45000.25);
    t.setBool(r0, 4, true);
    t.setDouble(r0, 5, 0.1);
    t.setBlob(r0, 6, QByteArray("\x00\xff", 2));
    const qsizetype r1 = t.appendRow();
    QCOMPARE(t.rowCount(), 2);

    // Row r1 was appended but never set, so each of its cells starts null, with empty text and an
    // invalid QVariant.
    for (int col = 0; col < t.columnCount(); ++col) {
        QVERIFY(!t.isNull(r0, col));
        QVERIFY(t.isNull(r1, col));
        QCOMPARE(t.text(r1, col), QString());
        QVERIFY(!t.value(r1, col).isValid());
    }
    QCOMPARE(t.text(r0, 0), QStringLiteral("Fren Balatası Ön"));
    QCOMPARE(t.textUtf8(r0, 0), QByteArrayView("Fren Balatası Ön"));
    QCOMPARE(t.intValue(r0, 1), -9007199254740993LL);
    QCOMPARE(t.value(r0, 1).toLongLong(), -9007199254740993LL);
    QCOMPARE(t.doubleValue(r0, 2), 1234.5);
    QCOMPARE(t.text(r0, 2), QStringLiteral("1234.5"));
    QCOMPARE(t.text(r0, 3), QStringLiteral("2023-03-15 06:00:00"));
    QVERIFY(t.boolValue(r0, 4));
    QCOMPARE(t.value(r0, 4).typeId(), QMetaType::Bool);
    QCOMPARE(t.text(r0, 5), QStringLiteral("0.1"));
    QCOMPARE(t.blob(r0, 6), QByteArray("\x00\xff", 2));
    QCOMPARE(t.value(r0, 3).toDateTime(), QDateTime(QDate(2023, 3, 15), QTime(6, 0)));

    // Numbers read across kinds, nulls read as zero.
    QCOMPARE(t.doubleValue(r0, 1), -9007199254740992.0);
    QCOMPARE(t.intValue(r0, 2), 1234);
    QCOMPARE(t.intValue(r1, 1), 0);
    QCOMPARE(t.doubleValue(r1, 2), 0.0);

    // Setting null drops the value; setting again restores it.
    t.setNull(r0, 2);
    QVERIFY(t.isNull(r0, 2));
    QCOMPARE(t.doubleValue(r0, 2), 0.0);
    t.setDouble(r0, 2, 7);
    QCOMPARE(t.doubleValue(r0, 2), 7.0);

    t.close();
    QVERIFY(!t.isOpen());
    QCOMPARE(t.columnCount(), 0);
    QCOMPARE(t.rowCount(), 0);
}

// Rewriting an earlier text cell must not disturb its neighbours, and null bits must be kept per
// row across the 64-row words of the bitmap.
void TestMemTable::textCellsStayIndependent()
{
    MemTable t;
    t.reset({{QStringLiteral("AD"), ColumnType::Text, 0, 0}});
    // 130 rows span three 64-row words of the null bitmap; each row with i % 3 == 0 stays null.
    for (int i = 0; i < 130; ++i) {
        t.appendRow();
        if (i % 3)
            t.setText(i, 0, QString(QString::number(i) + QStringLiteral("-şğü")));
    }
    // Row 64, the first row of the second word, gets a longer value than before, and row 65 an
    // empty but non-null one.
    t.setText(64, 0, u"uzun bir değer, öncekinden uzun");
    t.setText(65, 0, u"");
    t.setNull(67, 0);
    for (int i = 0; i < 130; ++i) {
        if (i == 67) {
            QVERIFY(t.isNull(i, 0));
            QCOMPARE(t.textUtf8(i, 0).size(), 0);
        } else if (i == 64) {
            QCOMPARE(t.text(i, 0), QStringLiteral("uzun bir değer, öncekinden uzun"));
        } else if (i == 65) {
            QVERIFY(!t.isNull(i, 0));
            QCOMPARE(t.text(i, 0), QString());
        } else {
            QCOMPARE(t.isNull(i, 0), i % 3 == 0);
            QCOMPARE(t.text(i, 0), i % 3 ? QString(QString::number(i) + QStringLiteral("-şğü")) : QString());
        }
    }
}

void TestMemTable::cursor()
{
    MemTable t;
    t.reset({{QStringLiteral("N"), ColumnType::Int, 0, 0}});
    // An empty table has no current row (-1) and is at eof; first() leaves it at eof, and field
    // gives an invalid QVariant.
    QCOMPARE(t.currentRow(), -1);
    QVERIFY(t.eof());
    t.first();
    QVERIFY(t.eof());
    QVERIFY(!t.field(u"N").isValid());

    for (int i = 0; i < 3; ++i)
        t.setInt(t.appendRow(), 0, i * 10);
    // With rows present, position -1 is before the first row and not eof; each next() moves one
    // row, reading 0, 10 and 20 in turn.
    t.setCurrentRow(-1);
    QVERIFY(!t.eof());
    QVERIFY(t.next());
    QCOMPARE(t.field(u"N").toInt(), 0);
    QVERIFY(t.next());
    QVERIFY(t.next());
    QCOMPARE(t.field(u"n").toInt(), 20);
    QVERIFY(!t.next());
    QVERIFY(t.eof());
    // Stepping past the last row leaves the cursor at rowCount (3), and further next() calls keep
    // it there.
    QCOMPARE(t.currentRow(), 3);
    QVERIFY(!t.next());
    QCOMPARE(t.currentRow(), 3);
    QVERIFY(!t.field(u"N").isValid());
    t.first();
    QCOMPARE(t.currentRow(), 0);
    // setCurrentRow clamps into -1..rowCount: 99 becomes 3 and -5 becomes -1.
    t.setCurrentRow(99);
    QCOMPARE(t.currentRow(), 3);
    t.setCurrentRow(-5);
    QCOMPARE(t.currentRow(), -1);
}

void TestMemTable::columnLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // The columns are isim (0), Kod (1) and KOD (2). An exact match wins over an ASCII case fold,
    // so KOD finds 2, while kOd takes the first folded match, 1.
    QTest::newRow("exact") << QStringLiteral("Kod") << 1;
    QTest::newRow("exact before folded") << QStringLiteral("KOD") << 2;
    QTest::newRow("ascii folded") << QStringLiteral("kOd") << 1;
    // Only ASCII letters fold, so the dotted capital İ does not match i and İSİM finds nothing.
    QTest::newRow("dotted capital I is not ASCII") << QStringLiteral("İSİM") << -1;
    QTest::newRow("exact non-ASCII") << QStringLiteral("isim") << 0;
    QTest::newRow("absent") << QStringLiteral("FIYAT") << -1;
    QTest::newRow("prefix is not a match") << QStringLiteral("Ko") << -1;
}

void TestMemTable::columnLookup()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    MemTable t;
    t.reset({{QStringLiteral("isim"), ColumnType::Text, 0, 0},
             {QStringLiteral("Kod"), ColumnType::Text, 0, 0},
             {QStringLiteral("KOD"), ColumnType::Text, 0, 0}});
    QCOMPARE(t.columnIndex(name), index);
}

void TestMemTable::setValueConverts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("stored");   // invalid: null
    const auto type = [](ColumnType t) { return int(t); };
    // Each row stores a value of one kind in a column of another; text that does not parse as an
    // int stores null.
    QTest::newRow("text from int") << type(ColumnType::Text) << QVariant(42) << QVariant(QStringLiteral("42"));
    QTest::newRow("int from text") << type(ColumnType::Int) << QVariant(QStringLiteral("17")) << QVariant(qint64(17));
    QTest::newRow("int from bad text") << type(ColumnType::Int) << QVariant(QStringLiteral("on yedi")) << QVariant();
    QTest::newRow("double from int") << type(ColumnType::Double) << QVariant(3) << QVariant(3.0);
    QTest::newRow("bool from int") << type(ColumnType::Bool) << QVariant(5) << QVariant(true);
    QTest::newRow("date from datetime") << type(ColumnType::Date)
                                        << QVariant(QDateTime(QDate(1900, 1, 1), QTime(18, 0)))
                                        << QVariant(QDateTime(QDate(1900, 1, 1), QTime(18, 0)));
    // A double in a Date column is a day count: 2.75 is 1900-01-01 18:00, the same cell the row
    // above writes directly.
    QTest::newRow("date from day count") << type(ColumnType::Date) << QVariant(2.75)
                                         << QVariant(QDateTime(QDate(1900, 1, 1), QTime(18, 0)));
    QTest::newRow("null") << type(ColumnType::Double) << QVariant() << QVariant();
    QTest::newRow("typed null") << type(ColumnType::Int) << QVariant(QMetaType::fromType<qint64>()) << QVariant();
}

void TestMemTable::setValueConverts()
{
    QFETCH(int, type);
    QFETCH(QVariant, input);
    QFETCH(QVariant, stored);
    MemTable t;
    t.reset({{QStringLiteral("X"), ColumnType(type), 0, 0}});
    // The cell first holds 1, so a null result shows that setValue cleared the old value rather
    // than keeping it.
    t.setValue(t.appendRow(), 0, QVariant(1));   // a previous value that must go
    t.setValue(0, 0, input);
    QCOMPARE(t.isNull(0, 0), !stored.isValid());
    QCOMPARE(t.value(0, 0), stored);
}

void TestMemTable::dates_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("text");
    // Day zero is 1899-12-30. Whole days print without a time part; fractional days print with
    // one.
    QTest::newRow("day zero") << 0.0 << QStringLiteral("1899-12-30");
    QTest::newRow("noon") << 45000.5 << QStringLiteral("2023-03-15 12:00:00");
    // For a negative count, the whole part picks the day and the fraction the time of day: -1.25
    // is day -1 (1899-12-29) at 06:00, not 1.25 days back.
    QTest::newRow("before day zero") << -1.25 << QStringLiteral("1899-12-29 06:00:00");
    // 2.9999999999 lies within a millisecond of 3, so it prints as 1900-01-02 with no time part.
    QTest::newRow("rounds to the next day") << 2.9999999999 << QStringLiteral("1900-01-02");
}

void TestMemTable::dates()
{
    QFETCH(double, days);
    QFETCH(QString, text);
    MemTable t;
    t.reset({{QStringLiteral("TARIH"), ColumnType::Date, 0, 0}});
    t.setDouble(t.appendRow(), 0, days);
    QCOMPARE(t.text(0, 0), text);
    QCOMPARE(t.displayText(0, 0), text);
    // The round trip keeps the count to whole milliseconds, at 86400000 per day.
    QCOMPARE(MemTable::daysFromDateTime(MemTable::dateTimeFromDays(days)), std::round(days * 86400000) / 86400000);
}

void TestMemTable::displayTextUsesPatternOnNumbersOnly()
{
    // A fixed English locale makes the grouping and decimal marks in the expected texts ',' and
    // '.'.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    MemTable t;
    t.reset({{QStringLiteral("D"), ColumnType::Double, 0, 0},
             {QStringLiteral("I"), ColumnType::Int, 0, 0},
             {QStringLiteral("T"), ColumnType::Date, 0, 0},
             {QStringLiteral("S"), ColumnType::Text, 0, 0}});
    const qsizetype row = t.appendRow();
    t.setDouble(row, 0, 1234567.125);
    t.setInt(row, 1, 1234);
    t.setDouble(row, 2, 1.5);
    t.setText(row, 3, u"1234");
    QCOMPARE(t.displayText(row, 0), QStringLiteral("1234567.125"));
    for (int col = 0; col < t.columnCount(); ++col)
        t.setDisplayFormat(col, QStringLiteral("#,###,##0.00"));
    QCOMPARE(t.displayFormat(0), QStringLiteral("#,###,##0.00"));
    // 1234567.125 rounds to 1,234,567.13 at two places, while text() below keeps the unformatted
    // value.
    QCOMPARE(t.displayText(row, 0), QStringLiteral("1,234,567.13"));
    QCOMPARE(t.displayText(row, 1), QStringLiteral("1,234.00"));
    QCOMPARE(t.displayText(row, 2), QStringLiteral("1899-12-31 12:00:00"));
    QCOMPARE(t.displayText(row, 3), QStringLiteral("1234"));
    QCOMPARE(t.text(row, 0), QStringLiteral("1234567.125"));
    t.setNull(row, 0);
    QCOMPARE(t.displayText(row, 0), QString());
    t.setDisplayFormat(0, QString());
    t.setDouble(row, 0, 2.5);
    QCOMPARE(t.displayText(row, 0), QStringLiteral("2.5"));
}

void TestMemTable::movedFromIsClosedAndUsable()
{
    MemTable a;
    a.reset(allTypes());
    a.setText(a.appendRow(), 0, u"x");
    // Moving hands over the columns and rows and leaves the source closed; the source can be reset
    // and filled again, and move assignment behaves the same.
    MemTable b(std::move(a));
    QCOMPARE(b.rowCount(), 1);
    QCOMPARE(b.text(0, 0), QStringLiteral("x"));
    QVERIFY(!a.isOpen());   // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract
    a.reset({{QStringLiteral("Y"), ColumnType::Int, 0, 0}});
    a.setInt(a.appendRow(), 0, 5);
    b = std::move(a);
    QCOMPARE(b.columnCount(), 1);
    QCOMPARE(b.intValue(0, 0), 5);
    QVERIFY(!a.isOpen());
    QCOMPARE(a.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
