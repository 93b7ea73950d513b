/*
 * Tests the table helpers that move a result into a target table, format Double columns for
 * display, check whether a table is filled, and look for a selected row. Two factories build the
 * inputs: a five-column price result with a known value in each row, and a two-column basket whose
 * SEC column type and values vary. The transfer must replace the target's columns, rows and
 * formats, leave its cursor on row 0 and close the source. The selection search must leave the
 * cursor on the first row whose SEC is 1, or on rowCount when there is none.
 */
#include "table/table_checks.h"
#include "table/table_transfer.h"

#include <QTest>

namespace {

// Only the text K<i> and the price 1234.5 + i change from row to row, so row 2 reads K2 and
// 1236.5.
MemTable priceResult(int rows)
{
    MemTable t;
    t.reset({{QStringLiteral("STOK_KODU"), ColumnType::Text, 30, 0},
             {QStringLiteral("FIYAT"), ColumnType::Double, 0, 0},
             {QStringLiteral("KALAN"), ColumnType::Int, 0, 0},
             {QStringLiteral("TUTAR"), ColumnType::Decimal, 18, 2},
             {QStringLiteral("TARIH"), ColumnType::Date, 0, 0}});
    for (int i = 0; i < rows; ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, 0, QStringLiteral("K%1").arg(i));
        t.setDouble(r, 1, 1234.5 + i);
        t.setInt(r, 2, 1234);
        t.setDouble(r, 3, 1234.5);
        t.setDouble(r, 4, 45000);
    }
    return t;
}

// A basket whose SEC column has the given values (-1: null).
MemTable basket(ColumnType secType, const QList<int> &sec)
{
    MemTable t;
    t.reset({{QStringLiteral("STOKNO"), ColumnType::Int, 0, 0}, {QStringLiteral("SEC"), secType, 0, 0}});
    for (const int v : sec) {
        const qsizetype r = t.appendRow();
        // A negative value leaves the cell null. Any other value goes through setValue, so the SEC
        // column's type decides how it is stored.
        if (v >= 0)
            t.setValue(r, 1, v);
    }
    return t;
}

} // namespace

class TestTableHelpers : public QObject {
    Q_OBJECT
private slots:
    // A US English default locale makes grouping ',' and the decimal point '.', as the displayText
    // checks expect.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void tabloyaAktarReplacesTarget();
    void tabloyaAktarEmptyResult();
    void formatAyarlaFormatsDoubleColumnsOnly();
    void tabloDoluMu();
    void seciliVarMi_data();
    void seciliVarMi();
    void seciliVarMiOnClosedOrEmpty();
};

void TestTableHelpers::tabloyaAktarReplacesTarget()
{
    MemTable target;
    target.reset({{QStringLiteral("ESKI"), ColumnType::Double, 0, 0}});
    // The old target has a column format and a row, so the test can see that both are replaced.
    target.setDisplayFormat(0, QStringLiteral("0.0"));
    target.appendRow();
    MemTable source = priceResult(3);
    TabloyaAktar(source, target);
    QVERIFY(target.isOpen());
    QCOMPARE(target.columnCount(), 5);
    QCOMPARE(target.column(0), (ColumnDesc{QStringLiteral("STOK_KODU"), ColumnType::Text, 30, 0}));
    QCOMPARE(target.column(3), (ColumnDesc{QStringLiteral("TUTAR"), ColumnType::Decimal, 18, 2}));
    QCOMPARE(target.rowCount(), 3);
    // After the transfer the target's cursor is on its first row.
    QCOMPARE(target.currentRow(), 0);
    QCOMPARE(target.text(2, 0), QStringLiteral("K2"));
    QCOMPARE(target.doubleValue(2, 1), 1236.5);
    QCOMPARE(target.displayFormat(1), QString());
    // The transfer closes the source.
    QVERIFY(!source.isOpen());
}

void TestTableHelpers::tabloyaAktarEmptyResult()
{
    MemTable target = priceResult(2);
    MemTable source = priceResult(0);
    TabloyaAktar(source, target);
    QVERIFY(target.isOpen());
    QCOMPARE(target.columnCount(), 5);
    QCOMPARE(target.rowCount(), 0);
    // An empty result still gives an open target with all five columns, positioned at eof, which
    // does not count as filled.
    QVERIFY(target.eof());
    QVERIFY(!TabloDoluMu(target));
}

void TestTableHelpers::formatAyarlaFormatsDoubleColumnsOnly()
{
    MemTable t = priceResult(1);
    FormatAyarla(t);
    // Only the Double column gets the grouping format, and it changes only the text: 1234.5 shows
    // as 1,234.50 while the stored value stays 1234.5.
    QCOMPARE(t.displayFormat(1), QStringLiteral("#,###,##0.00"));
    QCOMPARE(t.displayText(0, 1), QStringLiteral("1,234.50"));
    QCOMPARE(t.doubleValue(0, 1), 1234.5);
    for (const int col : {0, 2, 3, 4})
        QCOMPARE(t.displayFormat(col), QString());
    QCOMPARE(t.displayText(0, 2), QStringLiteral("1234"));
    // The Decimal column holds a double too but keeps no format, so it shows 1234.5 as it is.
    QCOMPARE(t.displayText(0, 3), QStringLiteral("1234.5"));
}

void TestTableHelpers::tabloDoluMu()
{
    MemTable t;
    // A table counts as filled only when it is open and has at least one row. Closed, rowless and
    // closed-after-filling tables all give false.
    QVERIFY(!TabloDoluMu(t));
    t.reset({{QStringLiteral("A"), ColumnType::Int, 0, 0}});
    QVERIFY(!TabloDoluMu(t));
    t.appendRow();
    QVERIFY(TabloDoluMu(t));
    t.close();
    QVERIFY(!TabloDoluMu(t));
}

void TestTableHelpers::seciliVarMi_data()
{
    QTest::addColumn<int>("secType");
    QTest::addColumn<QList<int>>("sec");
    QTest::addColumn<bool>("found");
    QTest::addColumn<qsizetype>("current");
    const int integer = int(ColumnType::Int);
    // Each row gives the SEC column type, its values (-1 for null), whether a selection is found,
    // and the row the cursor should end on.
    QTest::newRow("second row selected") << integer << QList<int>{0, 1, 1} << true << qsizetype(1);
    QTest::newRow("first row selected") << integer << QList<int>{1, 0} << true << qsizetype(0);
    // A value of 2 does not count as selected. With nothing found, the cursor ends on rowCount,
    // here 3.
    QTest::newRow("none selected") << integer << QList<int>{0, 2, -1} << false << qsizetype(3);
    QTest::newRow("null is not selected") << integer << QList<int>{-1, -1, 1} << true << qsizetype(2);
    QTest::newRow("double column") << int(ColumnType::Double) << QList<int>{0, 0, 1} << true << qsizetype(2);
    QTest::newRow("boolean column") << int(ColumnType::Bool) << QList<int>{0, 1} << true << qsizetype(1);
}

void TestTableHelpers::seciliVarMi()
{
    QFETCH(int, secType);
    QFETCH(QList<int>, sec);
    QFETCH(bool, found);
    QFETCH(qsizetype, current);
    MemTable t = basket(ColumnType(secType), sec);
    t.setCurrentRow(t.rowCount() - 1);   // the walk starts from the first row wherever the cursor was
    QCOMPARE(SeciliVarMi(t), found);
    QCOMPARE(t.currentRow(), current);
}

void TestTableHelpers::seciliVarMiOnClosedOrEmpty()
{
    MemTable t;
    QVERIFY(!SeciliVarMi(t));
    t = basket(ColumnType::Int, {});
    QVERIFY(!SeciliVarMi(t));
}

QTEST_GUILESS_MAIN(TestTableHelpers)
#include "tst_table_helpers.moc"
