// The basket's plain rules: totals over the selected lines per VAT rate, the order checks in
// their order, the confirmation summary and its dialog.
#include "basket/order_confirm_dialog.h"
#include "basket/order_submission.h"
#include "money/order_totals.h"
#include "table/memtable.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Only the four columns computeOrderTotals reads in these tests.
struct Line {
    int sec;
    double tutar;
    double indirim;
    double kdv;
};

// Builds a basket table with SEC, TUTAR, INDIRIMTUTAR and KDV columns, one row per line.
MemTable basket(const QList<Line> &lines)
{
    MemTable t;
    t.reset({{QStringLiteral("SEC"), ColumnType::Int}, {QStringLiteral("TUTAR"), ColumnType::Double},
             {QStringLiteral("INDIRIMTUTAR"), ColumnType::Double}, {QStringLiteral("KDV"), ColumnType::Double}});
    for (const Line &l : lines) {
        const qsizetype row = t.appendRow();
        t.setInt(row, 0, l.sec);
        t.setDouble(row, 1, l.tutar);
        t.setDouble(row, 2, l.indirim);
        t.setDouble(row, 3, l.kdv);
    }
    return t;
}

} // namespace

// Registers QList<Line> with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(QList<Line>)

class OrderRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The expected figures are compared in order with toplam, indirim, net, vergi and genel. Only
    // sec 1 counts; the row with sec 2 shows that other nonzero values do not.
    void totals_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QList<double>>("expected");   // T, I, N, V, G
        QTest::newRow("two selected lines at 18 %")
            << QList<Line>{{1, 100.00, 10.00, 18}, {1, 50.00, 0.00, 18}} << QList<double>{150, 10, 140, 25.20, 165.20};
        QTest::newRow("an unselected line counts nowhere")
            << QList<Line>{{1, 100.00, 10.00, 18}, {0, 999.99, 99.99, 18}, {1, 50.00, 0.00, 18}}
            << QList<double>{150, 10, 140, 25.20, 165.20};
        QTest::newRow("nothing selected") << QList<Line>{{0, 100.00, 10.00, 18}, {2, 5.00, 0, 18}}
                                          << QList<double>{0, 0, 0, 0, 0};
        QTest::newRow("empty basket") << QList<Line>{} << QList<double>{0, 0, 0, 0, 0};
        // 18 % of 90.00 is 16.20, 20 % of 50.00 is 10.00, 8 % of 33.33 is 2.6664 -> 2.67.
        QTest::newRow("mixed rates: VAT per rate")
            << QList<Line>{{1, 100.00, 10.00, 18}, {1, 50.00, 0.00, 20}, {1, 33.33, 0.00, 8}}
            << QList<double>{183.33, 10, 173.33, 28.87, 202.20};
        // Rounding per rate group, not per line: 3 x 0.05 at 18 % is 0.15 -> VAT 0.03 (not 3 x 0.01).
        QTest::newRow("rounded per rate, not per line")
            << QList<Line>{{1, 0.05, 0, 18}, {1, 0.05, 0, 18}, {1, 0.05, 0, 18}}
            << QList<double>{0.15, 0, 0.15, 0.03, 0.18};
        // Each 0.104 is rounded to 0.10 as it is added, so the sum is 0.20 rather than 0.208
        // rounded to 0.21.
        QTest::newRow("sums rounded after each addition")
            << QList<Line>{{1, 0.104, 0, 0}, {1, 0.104, 0, 0}} << QList<double>{0.20, 0, 0.20, 0, 0.20};
    }

    void totals()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QList<double>, expected);
        const MemTable t = basket(lines);
        const OrderTotals totals = computeOrderTotals(t);
        const QList<double> got{totals.toplam, totals.indirim, totals.net, totals.vergi, totals.genel};
        // A 1e-9 tolerance, since the figures are doubles.
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got[i] - expected[i]) < 1e-9,
                     qPrintable(QStringLiteral("figure %1: %2 != %3").arg(i).arg(got[i], 0, 'f', 6).arg(expected[i])));
    }

    // With the selection column name cleared, every line counts whatever its SEC: both lines here
    // have SEC 0, yet the total is 165.20. A table that was never reset has no columns, and its
    // total is 0.
    void totalsOfEveryLineWithoutSelectionColumn()
    {
        const MemTable t = basket({{0, 100.00, 10.00, 18}, {0, 50.00, 0.00, 18}});
        OrderTotalsColumns columns;
        columns.selection.clear();
        QCOMPARE(computeOrderTotals(t, columns).genel, 165.20);
        MemTable closed;
        QCOMPARE(computeOrderTotals(closed).genel, 0.0);
    }

    // The checks run in a fixed order: parts, delivery, cargo type, company. The first one missing
    // gives the message, and an empty string means all are present.
    void checksInOrder_data()
    {
        QTest::addColumn<bool>("parca");
        QTest::addColumn<bool>("teslim");
        QTest::addColumn<bool>("tur");
        QTest::addColumn<bool>("kargo");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing chosen, no parts") << false << false << false << false << QStringLiteral("Gönderilecek Parça Yok ");
        QTest::newRow("no parts wins over choices") << false << true << true << true << QStringLiteral("Gönderilecek Parça Yok ");
        QTest::newRow("delivery") << true << false << false << false << QStringLiteral("Lütfen Teslim Durumu Seçiniz !");
        QTest::newRow("cargo type") << true << true << false << true << QStringLiteral("Lütfen Kargo Türünü Seçiniz !");
        QTest::newRow("cargo company") << true << true << true << false << QStringLiteral("Lütfen Kargo  Seçiniz !");
        QTest::newRow("all chosen") << true << true << true << true << QString();
    }

    void checksInOrder()
    {
        QFETCH(bool, parca);
        QFETCH(bool, teslim);
        QFETCH(bool, tur);
        QFETCH(bool, kargo);
        QFETCH(QString, message);
        QCOMPARE(orderCheckMessage({parca, teslim, tur, kargo}), message);
    }

    // Each label is padded to the same width, with \r\n between lines and none after the last.
    void summaryText()
    {
        const QString text = orderSummaryText({QStringLiteral("DEMO"), QStringLiteral("Anadolu Oto"), QStringLiteral("Gel Al"),
                                           QStringLiteral("Anlaşmalı"), QStringLiteral("165.20"),
                                           QStringLiteral("Yurtiçi"), QStringLiteral("Acil")});
        QCOMPARE(text, QStringLiteral("Kullanıcı: DEMO\r\nCari     : Anadolu Oto\r\nTeslim   : Gel Al\r\n"
                                      "Kargo    : Anlaşmalı\r\nTutar    : 165.20\r\nKargo    : Yurtiçi\r\n"
                                      "Açıklama : Acil"));
        // The colons line up: every label has the same number of characters before its colon.
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            QCOMPARE(line.indexOf(QLatin1Char(':')), 9);
    }

    // Button2 rejects and Button1 accepts. The label font must be fixed-pitch, so "Kullanıcı" and
    // "Cari     " take the same width and the colons line up.
    void confirmationDialog()
    {
        const QString summary = QStringLiteral("Kullanıcı: A\r\nCari     : B");
        TONAYSIP dialog(summary);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Sipariş Onay"));
        QCOMPARE(dialog.size(), QSize(527, 334));
        QCOMPARE(dialog.Label2->text(), summary);
        QVERIFY(QFontInfo(dialog.Label2->font()).fixedPitch());
        const QFontMetrics metrics(dialog.Label2->font());
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Kullanıcı")), metrics.horizontalAdvance(QStringLiteral("Cari     ")));
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"));
        QCOMPARE(dialog.Button1->text(), QStringLiteral("Evet"));
        QCOMPARE(dialog.Button2->text(), QStringLiteral("Hayır"));
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        dialog.Button2->click();
        QCOMPARE(rejected.count(), 1);
        dialog.show();
        dialog.Button1->click();
        QCOMPARE(accepted.count(), 1);
    }
};

QTEST_MAIN(OrderRulesTest)
#include "tst_order_rules.moc"
