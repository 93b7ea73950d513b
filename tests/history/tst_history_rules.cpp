// The account-history rules that need no server: the statement's running balance, markers and
// document kinds, the order totals, the price preview and the column rules by user type.
#include "money/order_totals.h"
#include "history/history_columns.h"
#include "history/order_footer_panel.h"
#include "history/price_change_dialog.h"
#include "history/statement_rules.h"
#include "table/memtable.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"

#include <QLabel>
#include <QTest>

namespace {

using Amounts = QList<std::pair<QVariant, QVariant>>;   // BORC, ALACAK; an invalid value is empty

// Builds a table with the five columns the running balance reads and writes, one row per pair.
// Only the two amount columns, indexes 1 and 2, are filled, and an invalid QVariant leaves its
// cell empty; BAKIYE and D stay empty for computeRunningBalance to fill.
MemTable statementOf(const Amounts &rows)
{
    MemTable t;
    t.reset({{QStringLiteral("TURADI"), ColumnType::Text},
             {QStringLiteral("BORC"), ColumnType::Double},
             {QStringLiteral("ALACAK"), ColumnType::Double},
             {QStringLiteral("BAKIYE"), ColumnType::Double},
             {QStringLiteral("D"), ColumnType::Text}});
    for (const auto &[borc, alacak] : rows) {
        const qsizetype r = t.appendRow();
        t.setValue(r, 1, borc);
        t.setValue(r, 2, alacak);
    }
    return t;
}

struct Line {
    double tutar;
    double indirim;
    double kdv;
};

// Builds one table row per Line, with the three columns following the Line fields in order.
MemTable linesOf(const QList<Line> &lines)
{
    MemTable t;
    t.reset({{QStringLiteral("TUTAR"), ColumnType::Double},
             {QStringLiteral("INDIRIMTUTAR"), ColumnType::Double},
             {QStringLiteral("KDV"), ColumnType::Double}});
    for (const Line &l : lines) {
        const qsizetype r = t.appendRow();
        t.setDouble(r, 0, l.tutar);
        t.setDouble(r, 1, l.indirim);
        t.setDouble(r, 2, l.kdv);
    }
    return t;
}

QStringList names(const char *spaceSeparated)
{
    // Skipping empty parts means that repeated or trailing spaces add no empty names.
    return QString::fromUtf8(spaceSeparated).split(u' ', Qt::SkipEmptyParts);
}

// Lists the field of each column the grid shows, in column order, for comparison with the expected
// shown and hidden fields.
QStringList shownFields(const DataGrid &grid)
{
    QStringList fields;
    for (int c = 0; c < grid.columns().size(); ++c)
        if (grid.isColumnShown(c))
            fields << grid.columns().at(c).field;
    return fields;
}

} // namespace

// Registers Amounts as a metatype so that QTest::addColumn and QFETCH can carry it as test data.
Q_DECLARE_METATYPE(Amounts)

class HistoryRulesTest : public QObject {
    Q_OBJECT

private slots:
    void runningBalanceAndMarkers_data()
    {
        QTest::addColumn<Amounts>("rows");
        QTest::addColumn<QList<double>>("balances");
        QTest::addColumn<QStringList>("markers");
        QTest::addColumn<QString>("footerBalance");
        QTest::addColumn<QString>("footerMarker");
        // The balance runs down the rows as the first amount minus the second: 100, then 100 − 100
        // = 0, then 0 − 50 = −50. The marker is "B" above zero, a blank at zero and "A" below
        // zero.
        QTest::newRow("debit, settled, credit")
            << Amounts{{100.0, 0.0}, {0.0, 100.0}, {0.0, 50.0}} << QList<double>{100, 0, -50}
            << QStringList{QStringLiteral("B"), QStringLiteral(" "), QStringLiteral("A")} << QStringLiteral("-50.00") << QStringLiteral("A");
        // Summed without cents, 0.1 + 0.2 - 0.3 is 5.5e-17: a debit marker for a settled account.
        QTest::newRow("cents cancel out")
            << Amounts{{0.1, 0.0}, {0.2, 0.0}, {0.0, 0.3}} << QList<double>{0.1, 0.3, 0}
            << QStringList{QStringLiteral("B"), QStringLiteral("B"), QStringLiteral(" ")} << QStringLiteral("0.00") << QStringLiteral(" ");
        // An empty amount counts as 0: 0 − 25.5 = −25.5, then −25.5 + 40 = 14.5, which is above
        // zero and so marked "B".
        QTest::newRow("empty amounts count 0")
            << Amounts{{QVariant(), 25.5}, {40.0, QVariant()}} << QList<double>{-25.5, 14.5}
            << names("A B") << QStringLiteral("14.50") << QStringLiteral("B");
        // With no rows, the footers still show a zero balance and a blank marker.
        QTest::newRow("empty statement") << Amounts{} << QList<double>{} << QStringList{} << QStringLiteral("0.00")
                                         << QStringLiteral(" ");
    }

    void runningBalanceAndMarkers()
    {
        QFETCH(Amounts, rows);
        QFETCH(QList<double>, balances);
        QFETCH(QStringList, markers);
        QFETCH(QString, footerBalance);
        QFETCH(QString, footerMarker);
        MemTable t = statementOf(rows);
        statement::computeRunningBalance(t);
        for (qsizetype r = 0; r < t.rowCount(); ++r) {
            QCOMPARE(t.doubleValue(r, 3), balances.at(r));
            QCOMPARE(t.text(r, 4), markers.at(r));
        }
        // Computing the balance leaves the first row current whenever there is one.
        if (t.rowCount() > 0)
            QCOMPARE(t.currentRow(), 0);

        // The footers as the statement grid shows them, over every row.
        DataGrid grid;
        // The footers come from the statement columns themselves. The balance footer shows the
        // last row's balance with two decimals, and the marker footer shows that balance's marker.
        grid.setColumns(history::statementColumns());
        grid.setTable(&t);
        const auto footer = [&grid](const char *field) {
            return grid.model()->footerText(grid.columnIndex(QString::fromLatin1(field)));
        };
        QCOMPARE(footer("BAKIYE"), footerBalance);
        QCOMPARE(footer("D"), footerMarker);
    }

    void documentKindIsCaseSensitive_data()
    {
        QTest::addColumn<QString>("turadi");
        QTest::addColumn<int>("kind");
        const int none = int(statement::DocumentKind::None);
        const int invoice = int(statement::DocumentKind::Invoice);
        const int collection = int(statement::DocumentKind::Collection);
        // Tahsilat and Tediye must match the whole text with this exact case, as the
        // trailing-blank and capital-letter rows show. Fatura may appear anywhere in the text, but
        // only with a capital F.
        QTest::newRow("Tahsilat") << QStringLiteral("Tahsilat") << collection;
        QTest::newRow("Tediye") << QStringLiteral("Tediye") << collection;
        QTest::newRow("Fatura inside") << QStringLiteral("Satış Faturası") << invoice;
        QTest::newRow("Fatura alone") << QStringLiteral("Fatura") << invoice;
        QTest::newRow("lower case tahsilat") << QStringLiteral("tahsilat") << none;
        QTest::newRow("upper case TEDIYE") << QStringLiteral("TEDİYE") << none;
        QTest::newRow("trailing blank") << QStringLiteral("Tahsilat ") << none;
        QTest::newRow("lower case fatura") << QStringLiteral("satış faturası") << none;
        QTest::newRow("opening balance") << QStringLiteral("Devir") << none;
        QTest::newRow("empty") << QStringLiteral("") << none;
    }

    void documentKindIsCaseSensitive()
    {
        QFETCH(QString, turadi);
        QFETCH(int, kind);
        QCOMPARE(int(statement::documentKind(turadi)), kind);
    }

    void ageingSettlesTheOldestDebitsFirst()
    {
        // A fixed day places every due date a set number of days before it.
        const QDate today(2026, 6, 30);
        MemTable t;
        t.reset({{QStringLiteral("BORC"), ColumnType::Double},
                 {QStringLiteral("ALACAK"), ColumnType::Double},
                 {QStringLiteral("VADETARIHI"), ColumnType::Date}});
        const struct {
            double borc, alacak;
            int overdue;
        } rows[] = {{100, 0, 100}, {50, 0, 45}, {0, 120, 40}, {30, 0, 10}, {40, 0, -20}, {25, 0, 75}};
        for (const auto &r : rows) {
            const qsizetype row = t.appendRow();
            t.setDouble(row, 0, r.borc);
            t.setDouble(row, 1, r.alacak);
            // The due date is stored as MemTable's day number for that date at midnight.
            t.setDouble(row, 2, MemTable::daysFromDateTime(QDateTime(today.addDays(-r.overdue), QTime())));
        }
        // 120 settles the 100 and 20 of the 50.
        const statement::Ageing a = statement::receivablesAgeing(t, today);
        QCOMPARE(a.buckets[0], 70.0);   // 30 overdue 10 days, 40 not yet due
        // 30 is what remains of the 45-day debit of 50 after the credit took 20 of it.
        QCOMPARE(a.buckets[1], 30.0);
        // The 75-day debit of 25 comes after the settled rows, so the credit leaves it whole.
        QCOMPARE(a.buckets[2], 25.0);
        QCOMPARE(a.buckets[3], 0.0);
    }

    void orderTotalsRoundEachAdditionAndFollowEachRate_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QList<double>>("expected");   // toplam, indirim, net, vergi, genel
        // The exact sum of the two lines is 0.25, but rounding at each addition gives 0.26. VAT is
        // 18 % of 0.26, which is 0.0468 and is shown as 0.05, so the grand total is 0.31.
        QTest::newRow("rounded per addition") << QList<Line>{{0.125, 0, 18}, {0.125, 0, 18}}
                                              << QList<double>{0.26, 0, 0.26, 0.05, 0.31};
        // Net is the amount less its discount, 120 − 20 = 100; 18 % VAT on that gives 18 and a
        // grand total of 118.
        QTest::newRow("net 100 at 18 %") << QList<Line>{{120, 20, 18}} << QList<double>{120, 20, 100, 18, 118};
        // VAT follows each line's own rate applied to that line's net. 100 at 20 % gives 20, 50 −
        // 10 = 40 at 10 % gives 4, and 10 at 20 % gives 2, so VAT is 26 and the grand total is 150
        // + 26 = 176.
        QTest::newRow("mixed rates") << QList<Line>{{100, 0, 20}, {50, 10, 10}, {10, 0, 20}}
                                     << QList<double>{160, 10, 150, 26, 176};
        QTest::newRow("no lines") << QList<Line>{} << QList<double>{0, 0, 0, 0, 0};
    }

    void orderTotalsRoundEachAdditionAndFollowEachRate()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QList<double>, expected);
        const MemTable t = linesOf(lines);
        const OrderTotals totals = orderLineTotals(t);
        QCOMPARE(totals.toplam, expected[0]);
        QCOMPARE(totals.indirim, expected[1]);
        QCOMPARE(totals.net, expected[2]);
        QCOMPARE(totals.vergi, expected[3]);
        QCOMPARE(totals.genel, expected[4]);

        OrderFooterPanel panel;
        // The panel labels are checked only for the empty order: the VAT label reads "0.00" while
        // the grand-total label shows at least two integer digits, "00.00".
        panel.showTotals(totals);
        if (lines.isEmpty()) {
            QCOMPARE(panel.vergil->text(), QStringLiteral("0.00"));
            QCOMPARE(panel.geneltoplaml->text(), QStringLiteral("00.00"));
        }
    }

    void pricePreviewUsesTheLinesRate_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("vat");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("withVat");
        // 200 less 10 % is 180, and 18 % VAT on that gives 180 × 1.18 = 212.40.
        QTest::newRow("discount 10") << 200.0 << 10.0 << 18.0 << QStringLiteral("180.00") << QStringLiteral("212.40");
        QTest::newRow("no discount") << 200.0 << 0.0 << 18.0 << QStringLiteral("200.00") << QStringLiteral("236.00");
        QTest::newRow("negative discount is none") << 200.0 << -5.0 << 18.0 << QStringLiteral("200.00") << QStringLiteral("236.00");
        // The preview shows at least two integer digits, so 5 becomes "05.00" and 5 × 1.18 becomes
        // "05.90".
        QTest::newRow("two integer digits") << 5.0 << 0.0 << 18.0 << QStringLiteral("05.00") << QStringLiteral("05.90");
        QTest::newRow("rate 20") << 200.0 << 10.0 << 20.0 << QStringLiteral("180.00") << QStringLiteral("216.00");
    }

    void pricePreviewUsesTheLinesRate()
    {
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(double, vat);
        QFETCH(QString, net);
        QFETCH(QString, withVat);
        const PricePreview preview = pricePreview(price, discount, vat);
        QCOMPARE(preview.net, net);
        QCOMPARE(preview.withVat, withVat);
    }

    void columnRulesByUserType_data()
    {
        QTest::addColumn<int>("place");   // -1: previous orders
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const int window = int(history::LinePlace::BalancesWindow);
        const int tab = int(history::LinePlace::BalancesTab);
        const int all = int(history::LinePlace::AllOrders);
        QTest::newRow("orders, type 2") << -1 << 2 << names("SATICINOTU VERENINNOTU") << QStringList{};
        QTest::newRow("orders, type 1") << -1 << 1 << names("VERENINNOTU") << names("SATICINOTU");
        QTest::newRow("orders, type 3") << -1 << 3 << names("ALANNOTU") << names("SATICINOTU");
        // For type 2 the balances window hides the two order-quantity columns, while the balances
        // tab shows them.
        QTest::newRow("balances window, type 2")
            << window << 2 << names("ILKFIYAT ELDEKI DURUM")
            << names("ALINANSIPARIS VERILENSIPARIS");
        QTest::newRow("balances tab, type 2")
            << tab << 2 << names("ILKFIYAT ELDEKI ALINANSIPARIS VERILENSIPARIS") << QStringList{};
        QTest::newRow("balances tab, type 3") << tab << 3 << names("KALAN")
                                              << names("DURUM ELDEKI ILKFIYAT ALINANSIPARIS");
        QTest::newRow("balances window, type 0") << window << 0 << names("DURUM")
                                                 << names("ELDEKI ILKFIYAT");
        QTest::newRow("all orders, type 2") << all << 2 << names("ELDEKI DURUM") << names("ILKFIYAT");
        QTest::newRow("all orders, type 3") << all << 3 << names("KALAN") << names("DURUM ELDEKI");
    }

    void columnRulesByUserType()
    {
        QFETCH(int, place);
        QFETCH(int, type);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        DataGrid grid;
        if (place < 0) {
            grid.setColumns(history::previousOrderColumns());
            // The adapt functions set each column's shown and offered flags for the user type; for
            // order lines, the place chooses which set of rules applies.
            history::adaptPreviousOrders(grid, type);
        } else {
            grid.setColumns(history::orderLineColumns());
            history::adaptOrderLines(grid, type, history::LinePlace(place));
        }
        const QStringList visible = shownFields(grid);
        for (const QString &field : shown)
            QVERIFY2(visible.contains(field), qPrintable(field));
        for (const QString &field : hidden) {
            QVERIFY2(!visible.contains(field), qPrintable(field));
            // A hidden column must also leave the chooser, so the user cannot show it again.
            QVERIFY2(!grid.columns().at(grid.columnIndex(field)).offered, qPrintable(field));
        }
    }
};

QTEST_MAIN(HistoryRulesTest)
#include "tst_history_rules.moc"
