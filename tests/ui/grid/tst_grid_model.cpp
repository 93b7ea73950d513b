#include "grid_fixture.h"
#include "ui/grid/grid_model.h"

#include <QTest>

using namespace fixture;

class TestGridModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cells_data();
    void cells();
    void distinctValuesAndFilters();
    void sort_data();
    void sort();
    void footers_data();
    void footers();
    void prefixSearchFoldsTurkish_data();
    void prefixSearchFoldsTurkish();
    void detachedModelIsEmpty();

private:
    QList<qsizetype> tableRows() const;

    MemTable m_table;
    std::unique_ptr<GridModel> m_model;
};

void TestGridModel::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

void TestGridModel::init()
{
    fill(m_table);
    m_model = std::make_unique<GridModel>();
    m_model->setColumns(columns());
    m_model->setTable(&m_table);
}

QList<qsizetype> TestGridModel::tableRows() const
{
    QList<qsizetype> rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        rows.append(m_model->tableRow(r));
    return rows;
}

void TestGridModel::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<QVariant>("check");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QString>("text");   // what filters and the search compare

    const QVariant none;
    QTest::newRow("text") << 2 << int(Adi) << QVariant(QStringLiteral("İzmir filtresi")) << none << false
                          << QStringLiteral("İzmir filtresi");
    QTest::newRow("null text") << 4 << int(Kod) << QVariant(QString()) << none << false << QString();
    QTest::newRow("patterned double") << 0 << int(Fiyat) << QVariant(QStringLiteral("1.234,50")) << none << false
                                      << QStringLiteral("1.234,50");
    QTest::newRow("null double") << 2 << int(Fiyat) << QVariant(QString()) << none << false << QString();
    QTest::newRow("date") << 1 << int(Tarih) << QVariant(QStringLiteral("02.06.2024")) << none << false
                          << QStringLiteral("02.06.2024");
    QTest::newRow("icon with name") << 1 << int(Durum) << none << none << true << QStringLiteral("Yolda");
    QTest::newRow("value without icon") << 2 << int(Durum) << none << none << false << QStringLiteral("9");
    QTest::newRow("checked") << 0 << int(Sec) << none << QVariant(int(Qt::Checked)) << false << QStringLiteral("Evet");
    QTest::newRow("unchecked") << 1 << int(Sec) << none << QVariant(int(Qt::Unchecked)) << false
                               << QStringLiteral("Hayır");
    QTest::newRow("absent field") << 0 << int(Eksik) << QVariant(QString()) << none << false << QString();
    QTest::newRow("drawn cell") << 0 << int(Cizim) << none << none << false << QString();
}

void TestGridModel::cells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, display);
    QFETCH(QVariant, check);
    QFETCH(bool, icon);
    QFETCH(QString, text);
    const QModelIndex index = m_model->index(row, column);
    QCOMPARE(index.data(Qt::DisplayRole), display);
    const QVariant state = index.data(Qt::CheckStateRole);
    QCOMPARE(state.isValid() ? QVariant(state.toInt()) : state, check);
    QCOMPARE(!index.data(Qt::DecorationRole).value<QIcon>().isNull(), icon);
    QCOMPARE(m_model->cellText(m_model->tableRow(row), column), text);
    QVERIFY(!(m_model->flags(index) & Qt::ItemIsEditable));
    QVERIFY(!(m_model->flags(index) & Qt::ItemIsUserCheckable));
}

void TestGridModel::distinctValuesAndFilters()
{
    // Sorted by the column's order, blanks last.
    QCOMPARE(m_model->distinctValues(Kod), (strings({"A-1", "B-2", "C-3", ""})));
    QCOMPARE(m_model->distinctValues(Durum), strings({"Yok", "Var", "Yolda", "9"}));

    m_model->setFilter(Kod, {QStringLiteral("A-1"), QString()});
    QCOMPARE(tableRows(), (QList<qsizetype>{1, 3, 4}));
    QVERIFY(m_model->headerData(Kod, Qt::Horizontal, GridModel::FilterActiveRole).toBool());
    // A second column narrows the first (AND); its values are those the other filters leave.
    QCOMPARE(m_model->distinctValues(Durum), strings({"Yok", "Var", "Yolda"}));
    m_model->setFilter(Durum, {QStringLiteral("Var"), QStringLiteral("Yok")});
    QCOMPARE(tableRows(), (QList<qsizetype>{3, 4}));
    QCOMPARE(m_model->distinctValues(Kod), (strings({"A-1", "B-2", ""})));
    QCOMPARE(m_model->footerText(Kod), QStringLiteral("2"));

    m_model->clearFilter(Kod);
    QCOMPARE(tableRows(), (QList<qsizetype>{0, 3, 4}));
    m_model->clearFilters();
    QCOMPARE(tableRows(), (QList<qsizetype>{0, 1, 2, 3, 4}));
    QVERIFY(!m_model->hasFilter(Durum));
    // Filters stay over a reload of the table.
    m_model->setFilter(Kod, {QStringLiteral("C-3")});
    m_model->detach();
    m_model->setTable(&m_table);
    QCOMPARE(tableRows(), (QList<qsizetype>{2}));
}

void TestGridModel::sort_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QList<qsizetype>>("rows");

    // Turkish order: c < ç, ı < i, s < ş; case does not split the letters.
    QTest::newRow("text, Turkish letters") << int(Adi) << Qt::AscendingOrder << QList<qsizetype>{3, 1, 2, 0, 4};
    QTest::newRow("text descending") << int(Adi) << Qt::DescendingOrder << QList<qsizetype>{4, 0, 2, 1, 3};
    QTest::newRow("numbers, null first, stable") << int(Fiyat) << Qt::AscendingOrder << QList<qsizetype>{2, 1, 3, 4, 0};
    QTest::newRow("numbers descending, stable") << int(Fiyat) << Qt::DescendingOrder << QList<qsizetype>{0, 4, 1, 3, 2};
    QTest::newRow("blank text first") << int(Kod) << Qt::AscendingOrder << QList<qsizetype>{4, 1, 3, 0, 2};
    QTest::newRow("absent field keeps order") << int(Eksik) << Qt::AscendingOrder << QList<qsizetype>{0, 1, 2, 3, 4};
}

void TestGridModel::sort()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QList<qsizetype>, rows);
    m_model->sort(column, order);
    QCOMPARE(tableRows(), rows);
    // Filtering keeps the sort.
    m_model->setFilter(Kod, {QStringLiteral("A-1")});
    QList<qsizetype> kept;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept), [](qsizetype r) { return r == 1 || r == 3; });
    QCOMPARE(tableRows(), kept);
}

void TestGridModel::footers_data()
{
    QTest::addColumn<bool>("round2");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("sum");

    // 1234.5 + 0.006 + 0.006 + 100: rounding after each addition gains a cent.
    QTest::newRow("plain sum") << false << QString() << QStringLiteral("1.334,51");
    QTest::newRow("rounded after each addition") << true << QString() << QStringLiteral("1.334,52");
    QTest::newRow("own footer pattern") << false << QStringLiteral("#,###,##.000") << QStringLiteral("1.334,512");
}

void TestGridModel::footers()
{
    QFETCH(bool, round2);
    QFETCH(QString, pattern);
    QFETCH(QString, sum);
    GridColumns cols = columns();
    cols[Fiyat].footerRound2 = round2;
    cols[Fiyat].footerPattern = pattern;
    cols[Eksik].footer = FooterKind::Sum;   // absent field: no footer, no crash
    m_model->setColumns(cols);
    QCOMPARE(m_model->footerText(Kod), QStringLiteral("5"));
    QCOMPARE(m_model->footerText(Fiyat), sum);
    QCOMPARE(m_model->footerText(Eksik), QString());
    QCOMPARE(m_model->footerText(Adi), QString());
}

void TestGridModel::prefixSearchFoldsTurkish_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("from");
    QTest::addColumn<qsizetype>("row");   // table row, -1 for none

    QTest::newRow("i finds İ, not ı") << QStringLiteral("i") << 0 << qsizetype(2);
    QTest::newRow("ı finds ı") << QStringLiteral("ı") << 0 << qsizetype(1);
    QTest::newRow("İZ upper case") << QStringLiteral("İZ") << 0 << qsizetype(2);
    QTest::newRow("ş") << QStringLiteral("şa") << 0 << qsizetype(0);
    QTest::newRow("ç") << QStringLiteral("Ç") << 0 << qsizetype(3);
    QTest::newRow("wraps past the end") << QStringLiteral("ş") << 3 << qsizetype(0);
    QTest::newRow("from the current row on") << QStringLiteral("u") << 4 << qsizetype(4);
    QTest::newRow("no match") << QStringLiteral("x") << 0 << qsizetype(-1);
}

void TestGridModel::prefixSearchFoldsTurkish()
{
    QFETCH(QString, prefix);
    QFETCH(int, from);
    QFETCH(qsizetype, row);
    QCOMPARE(m_model->tableRow(m_model->findPrefix(Adi, prefix, from)), row);
}

void TestGridModel::detachedModelIsEmpty()
{
    m_model->sort(Fiyat, Qt::AscendingOrder);
    m_model->detach();
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->distinctValues(Kod), QStringList());
    QCOMPARE(m_model->findPrefix(Adi, QStringLiteral("a"), 0), -1);
    QVERIFY(!m_model->headerData(Kod, Qt::Horizontal, GridModel::FilterableRole).toBool());
    // Reattached, the table is read again with the sort kept.
    m_table.setDouble(4, 4, 0.001);
    m_model->setTable(&m_table);
    QCOMPARE(tableRows(), (QList<qsizetype>{2, 4, 1, 3, 0}));
    QCOMPARE(m_model->headerData(Tarih, Qt::Horizontal).toString(), QStringLiteral("TARIH"));
}

QTEST_MAIN(TestGridModel)
#include "tst_grid_model.moc"
