/*
 * Tests GridModel over a MemTable that the fixture fills, using the fixture's column list. init
 * refills the shared table and builds a new model before each test function, always setting the
 * columns before attaching the table. The tests read the model's order through tableRow, which
 * maps a view row to a table row, so sorts and filters are checked as lists of table indices. The
 * checks cover cell roles, filters and distinct values, sorting and collation, footers, prefix
 * search, and detaching. Some tests build their own one-column table and model through fillTexts,
 * sortedRows and kTextColumn.
 */
#include "grid_fixture.h"
#include "ui/grid/grid_model.h"

#include <QHash>
#include <QTest>
#include <random>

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
    void textCollation_data();
    void textCollation();
    void largeColumnsFollowTheAlphabet_data();
    void largeColumnsFollowTheAlphabet();
    void resortAfterDataChange();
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
    // Runs once before all tests. The expected texts below, such as "1.234,50" and "02.06.2024",
    // are written in this locale's formats, and the Turkish letter orders depend on it.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

void TestGridModel::init()
{
    // QtTest calls init before every test function. Each test therefore starts from the fixture's
    // data and a new model, with no sort or filter left over from an earlier test, since those
    // survive setTable.
    fill(m_table);
    m_model = std::make_unique<GridModel>();
    m_model->setColumns(columns());
    m_model->setTable(&m_table);
}

// Walks the view rows in order and records the table row behind each one, so the result reflects
// the current sort and filters.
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

    // An invalid QVariant, expected wherever a role gives no value for the cell.
    const QVariant none;
    QTest::newRow("text") << 2 << int(Adi) << QVariant(QStringLiteral("İzmir filtresi")) << none << false
                          << QStringLiteral("İzmir filtresi");
    // A null text cell still answers the display role, with a null QString rather than an invalid
    // variant.
    QTest::newRow("null text") << 4 << int(Kod) << QVariant(QString()) << none << false << QString();
    QTest::newRow("patterned double") << 0 << int(Fiyat) << QVariant(QStringLiteral("1.234,50")) << none << false
                                      << QStringLiteral("1.234,50");
    QTest::newRow("null double") << 2 << int(Fiyat) << QVariant(QString()) << none << false << QString();
    QTest::newRow("date") << 1 << int(Tarih) << QVariant(QStringLiteral("02.06.2024")) << none << false
                          << QStringLiteral("02.06.2024");
    // The Durum column shows only an icon and no display text, but cellText gives the name that
    // filters and search use.
    QTest::newRow("icon with name") << 1 << int(Durum) << none << none << true << QStringLiteral("Yolda");
    // A Durum value with no icon falls back to its number as text.
    QTest::newRow("value without icon") << 2 << int(Durum) << none << none << false << QStringLiteral("9");
    // The Sec column answers only through the check state; its cellText is the word used for
    // filtering.
    QTest::newRow("checked") << 0 << int(Sec) << none << QVariant(int(Qt::Checked)) << false << QStringLiteral("Evet");
    QTest::newRow("unchecked") << 1 << int(Sec) << none << QVariant(int(Qt::Unchecked)) << false
                               << QStringLiteral("Hayır");
    QTest::newRow("absent field") << 0 << int(Eksik) << QVariant(QString()) << none << false << QString();
    // The drawn column gives nothing for any role, and empty text.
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
    // The check state is turned into an int so that a Qt::CheckState value and the int in the data
    // row compare equal. An invalid variant is left as it is, so rows with no check state still
    // match.
    QCOMPARE(state.isValid() ? QVariant(state.toInt()) : state, check);
    // An invalid decoration variant converts to a null QIcon, so "no icon" and "null icon" are
    // both read as false.
    QCOMPARE(!index.data(Qt::DecorationRole).value<QIcon>().isNull(), icon);
    // cellText takes a table row, not a view row, hence the mapping through tableRow.
    QCOMPARE(m_model->cellText(m_model->tableRow(row), column), text);
    // Every cell is read-only, and Sec is not user-checkable even though it reports a check state.
    QVERIFY(!(m_model->flags(index) & Qt::ItemIsEditable));
    QVERIFY(!(m_model->flags(index) & Qt::ItemIsUserCheckable));
}

void TestGridModel::distinctValuesAndFilters()
{
    // Sorted by the column's order, blanks last.
    QCOMPARE(m_model->distinctValues(Kod), (strings({"A-1", "B-2", "C-3", ""})));
    QCOMPARE(m_model->distinctValues(Durum), strings({"Yok", "Var", "Yolda", "9"}));

    // A null QString in the filter selects blank cells. Rows 1 and 3 hold A-1, and row 4 is the
    // blank one, so the result is {1, 3, 4}.
    m_model->setFilter(Kod, {QStringLiteral("A-1"), QString()});
    QCOMPARE(tableRows(), (QList<qsizetype>{1, 3, 4}));
    QVERIFY(m_model->headerData(Kod, Qt::Horizontal, GridModel::FilterActiveRole).toBool());
    // A second column narrows the first (AND); its values are those the other filters leave.
    QCOMPARE(m_model->distinctValues(Durum), strings({"Yok", "Var", "Yolda"}));
    m_model->setFilter(Durum, {QStringLiteral("Var"), QStringLiteral("Yok")});
    // Row 1 drops out because its Durum is Yolda; rows 3 and 4 pass both filters.
    QCOMPARE(tableRows(), (QList<qsizetype>{3, 4}));
    // Kod's own filter is ignored when listing Kod's values, so B-2 is offered even though Kod's
    // filter hides it. Only the Durum filter narrows the list.
    QCOMPARE(m_model->distinctValues(Kod), (strings({"A-1", "B-2", ""})));
    // The Kod footer counts the rows left visible (2 here, 5 unfiltered in footers).
    QCOMPARE(m_model->footerText(Kod), QStringLiteral("2"));

    m_model->clearFilter(Kod);
    // Only the Durum filter remains, which passes rows 0, 3 and 4.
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
    // Row 2's null price comes first. Rows 1 and 3 keep their table order in both directions, so
    // ties are not reversed by a descending sort.
    QTest::newRow("numbers, null first, stable") << int(Fiyat) << Qt::AscendingOrder << QList<qsizetype>{2, 1, 3, 4, 0};
    QTest::newRow("numbers descending, stable") << int(Fiyat) << Qt::DescendingOrder << QList<qsizetype>{0, 4, 1, 3, 2};
    // Row 4's blank Kod sorts before every text.
    QTest::newRow("blank text first") << int(Kod) << Qt::AscendingOrder << QList<qsizetype>{4, 1, 3, 0, 2};
    // Every cell in the absent field is equal, so the sort leaves the table order untouched.
    QTest::newRow("absent field keeps order") << int(Eksik) << Qt::AscendingOrder << QList<qsizetype>{0, 1, 2, 3, 4};
    // Dates are ordered by value; ordering the day-first text instead would not give the reverse
    // of the table order.
    QTest::newRow("dates by value") << int(Tarih) << Qt::DescendingOrder << QList<qsizetype>{4, 3, 2, 1, 0};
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

namespace {

// One text column; a null QString in the list stands for a null cell.
void fillTexts(MemTable &table, const QStringList &texts)
{
    // Replaces whatever the table held with one text column and no rows.
    table.reset({{QStringLiteral("ADI"), ColumnType::Text, 60, 0}});
    for (const QString &text : texts) {
        // Cells of a new row stay null unless set, which is how null entries differ from "" ones.
        const qsizetype row = table.appendRow();
        if (!text.isNull())
            table.setText(row, 0, text);
    }
}

QList<qsizetype> sortedRows(GridModel &model, Qt::SortOrder order)
{
    // Sorts column 0 and reads back the table row behind each view row.
    model.sort(0, order);
    QList<qsizetype> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows.append(model.tableRow(r));
    return rows;
}

const GridColumns kTextColumn{GridColumn(QStringLiteral("gADI"), QStringLiteral("ADI"), QStringLiteral("Adı"), 1)};

} // namespace

void TestGridModel::textCollation_data()
{
    QTest::addColumn<QStringList>("texts");   // table rows in order
    QTest::addColumn<QList<qsizetype>>("ascending");
    QTest::addColumn<QList<qsizetype>>("descending");

    // Each pair is written letter first, base second, and the pairs run from the end of the
    // alphabet backwards. Ascending is therefore the exact reverse of the table, for example row
    // 11 "C" before row 10 "ç".
    QTest::newRow("each Turkish letter after its base")
        << strings({"ü", "u", "Ş", "s", "ö", "O", "i", "ı", "Ğ", "g", "ç", "C"})
        << QList<qsizetype>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0} << QList<qsizetype>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // I is the capital of ı and İ that of i; case never splits a letter.
    QTest::newRow("dotted and dotless i") << strings({"İnce", "ılık", "Ilgaz", "incir", "IŞIK"})
                                          << QList<qsizetype>{2, 1, 4, 0, 3} << QList<qsizetype>{3, 0, 4, 1, 2};
    // Equal texts but for case tie, and ties keep the table's order in both directions.
    QTest::newRow("ties stay in table order") << strings({"abc", "Çay", "ABC", "çAY", "Abc"})
                                              << QList<qsizetype>{0, 2, 4, 1, 3} << QList<qsizetype>{1, 3, 0, 2, 4};
    // Blanks and nulls alike first; then signs (ASCII before others), digits, letters.
    QStringList signs = strings({"b2", "°C", "", "B12", "9", "~x", "-x", "A"});
    // After inserting the null, the indices run: 0 b2, 1 °C, 2 "", 3 null, 4 B12, 5 9, 6 ~x, 7 -x,
    // 8 A. Ascending gives the blanks (2, 3), then -x, ~x, °C, 9, A, then B12 before b2 because 1
    // comes before 2. Descending puts the blanks last, still as 2 then 3.
    signs.insert(3, QString());
    QTest::newRow("blanks, signs, digits, letters")
        << signs << QList<qsizetype>{2, 3, 7, 6, 1, 5, 8, 4, 0} << QList<qsizetype>{0, 4, 8, 5, 1, 6, 7, 2, 3};
    // Letters outside the Turkish alphabet come after it; a prefix sorts first.
    QTest::newRow("other letters after z") << strings({"zz", "äb", "Ä", "ab", "Ωa", "ωb"})
                                           << QList<qsizetype>{3, 0, 2, 1, 4, 5} << QList<qsizetype>{5, 4, 1, 2, 0, 3};
    // Signs from U+0FFF on, and characters beyond the BMP, all weigh the same.
    QTest::newRow("far signs alike") << strings({"ωb", "😀", "Ωa", "€"}) << QList<qsizetype>{1, 3, 2, 0}
                                     << QList<qsizetype>{0, 2, 1, 3};
}

void TestGridModel::textCollation()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<qsizetype>, ascending);
    QFETCH(QList<qsizetype>, descending);
    MemTable table;
    fillTexts(table, texts);
    GridModel model;
    model.setColumns(kTextColumn);
    model.setTable(&table);
    QCOMPARE(sortedRows(model, Qt::AscendingOrder), ascending);
    QCOMPARE(sortedRows(model, Qt::DescendingOrder), descending);
    // Sorting ascending again after a descending sort must give the first result, so the order
    // depends on the table and not on the order just shown.
    QCOMPARE(sortedRows(model, Qt::AscendingOrder), ascending);
}

void TestGridModel::largeColumnsFollowTheAlphabet_data()
{
    QTest::addColumn<int>("distinct");   // 0: every row its own random text

    // Mostly distinct texts are keyed row by row, few distinct ones once each: both must agree
    // with the alphabet written out below.
    QTest::newRow("mostly distinct") << 0;
    QTest::newRow("few distinct") << 25;
}

void TestGridModel::largeColumnsFollowTheAlphabet()
{
    QFETCH(int, distinct);
    // The collation as groups of equal characters, in order.
    const QStringList alphabet =
        strings({" ", "-", ".", "/", "°", "0", "1", "2", "9", "aA", "bB", "cC", "çÇ", "dD", "eE", "fF", "gG", "ğĞ",
                 "hH", "ıI", "iİ", "jJ", "kK", "lL", "mM", "nN", "oO", "öÖ", "pP", "qQ", "rR", "sS", "şŞ", "tT", "uU",
                 "üÜ", "vV", "wW", "xX", "yY", "zZ", "äÄ", "éÉ", "ωΩ"});
    // Maps each character to the index of its group, so the upper and lower case of a letter share
    // a weight.
    QHash<QChar, int> weight;
    for (int group = 0; group < alphabet.size(); ++group)
        for (QChar c : alphabet[group])
            weight.insert(c, group);
    // Every character the random texts may use, so every key is fully covered by weight.
    const QString letters = alphabet.join(QString());
    // Long shared beginnings make keys tie past their first bytes.
    const QStringList beginnings = strings({"", "FREN BALATASI ", "MRV-", "fren balatası ön "});

    // A fixed seed makes the 6000 texts the same on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    const auto randomText = [&] {
        // A random beginning plus 0 to 7 random characters.
        QString text = beginnings[int(rng() % beginnings.size())];
        for (int n = int(rng() % 8); n > 0; --n)
            text += letters[int(rng() % letters.size())];
        return text;
    };
    QStringList pool;
    for (int i = 0; i < distinct; ++i)
        pool.append(randomText());
    QStringList texts;
    for (int row = 0; row < 6000; ++row)
        texts.append(distinct > 0 ? pool[int(rng() % pool.size())] : randomText());

    MemTable table;
    fillTexts(table, texts);
    GridModel model;
    model.setColumns(kTextColumn);
    model.setTable(&table);
    // QList's operator< compares element by element, and a shorter prefix comes first. This
    // mirrors the collation written out above.
    const auto key = [&](qsizetype row) {
        QList<int> weights;
        for (QChar c : texts[row])
            weights.append(weight.value(c, -1));   // -1: a character the alphabet above lacks
        return weights;
    };
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        const QList<qsizetype> rows = sortedRows(model, order);
        QCOMPARE(rows.size(), texts.size());
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QList<int> before = key(rows[i - 1]), after = key(rows[i]);
            QVERIFY(!after.contains(-1));
            const bool inOrder = order == Qt::AscendingOrder ? before < after : after < before;
            // A neighbouring pair passes when it is strictly in order, or when the keys are equal
            // and the table rows rise. Ties therefore keep table order in both directions.
            if (!inOrder && !(before == after && rows[i - 1] < rows[i]))
                QFAIL(qPrintable(QStringLiteral("\"%1\" (row %2) before \"%3\" (row %4)")
                                     .arg(texts[rows[i - 1]]).arg(rows[i - 1]).arg(texts[rows[i]]).arg(rows[i])));
        }
    }
}

void TestGridModel::resortAfterDataChange()
{
    m_model->sort(Adi, Qt::AscendingOrder);
    QCOMPARE(tableRows(), (QList<qsizetype>{3, 1, 2, 0, 4}));
    m_model->sort(Fiyat, Qt::AscendingOrder);
    // New data arrives by attaching the table again: the old order must not survive it.
    m_table.setText(3, 1, QStringLiteral("Zincir"));
    m_table.setDouble(0, 4, -5);
    m_model->setTable(&m_table);
    // Reattaching sorts again by the current column, Fiyat: row 2's null first, then row 0 at -5.
    QCOMPARE(tableRows(), (QList<qsizetype>{2, 0, 1, 3, 4}));
    m_model->sort(Adi, Qt::DescendingOrder);
    // Row 3, now "Zincir", leads the descending order.
    QCOMPARE(tableRows(), (QList<qsizetype>{3, 4, 0, 2, 1}));
    // The new row 5 sets only this cell, and its "Ağaç" sorts first ascending.
    m_table.setText(m_table.appendRow(), 1, QStringLiteral("Ağaç"));
    m_model->setTable(&m_table);
    m_model->sort(Adi, Qt::AscendingOrder);
    QCOMPARE(tableRows(), (QList<qsizetype>{5, 1, 2, 0, 4, 3}));
}

void TestGridModel::footers_data()
{
    QTest::addColumn<bool>("round2");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("sum");

    // 1234.5 + 0.006 + 0.006 + 100: rounding after each addition gains a cent.
    QTest::newRow("plain sum") << false << QString() << QStringLiteral("1.334,51");
    QTest::newRow("rounded after each addition") << true << QString() << QStringLiteral("1.334,52");
    // A column's own pattern overrides the default and shows three decimals.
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
    // The absent field gets a Sum footer only to check that it yields empty text.
    cols[Eksik].footer = FooterKind::Sum;   // absent field: no footer, no crash
    m_model->setColumns(cols);
    QCOMPARE(m_model->footerText(Kod), QStringLiteral("5"));
    QCOMPARE(m_model->footerText(Fiyat), sum);
    QCOMPARE(m_model->footerText(Eksik), QString());
    // Adi has no footer, so its text is empty.
    QCOMPARE(m_model->footerText(Adi), QString());
}

void TestGridModel::prefixSearchFoldsTurkish_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("from");
    QTest::addColumn<qsizetype>("row");   // table row, -1 for none

    // Row 2 holds "İzmir filtresi", and i folds to İ but never to ı.
    QTest::newRow("i finds İ, not ı") << QStringLiteral("i") << 0 << qsizetype(2);
    QTest::newRow("ı finds ı") << QStringLiteral("ı") << 0 << qsizetype(1);
    QTest::newRow("İZ upper case") << QStringLiteral("İZ") << 0 << qsizetype(2);
    QTest::newRow("ş") << QStringLiteral("şa") << 0 << qsizetype(0);
    QTest::newRow("ç") << QStringLiteral("Ç") << 0 << qsizetype(3);
    // Nothing from row 3 on starts with ş, so the search wraps to row 0.
    QTest::newRow("wraps past the end") << QStringLiteral("ş") << 3 << qsizetype(0);
    // The search includes the starting row itself.
    QTest::newRow("from the current row on") << QStringLiteral("u") << 4 << qsizetype(4);
    // findPrefix gives -1, and tableRow(-1) is expected to give -1 as well.
    QTest::newRow("no match") << QStringLiteral("x") << 0 << qsizetype(-1);
}

void TestGridModel::prefixSearchFoldsTurkish()
{
    QFETCH(QString, prefix);
    QFETCH(int, from);
    QFETCH(qsizetype, row);
    // from is a view row; with no sort or filter here, view rows equal table rows.
    QCOMPARE(m_model->tableRow(m_model->findPrefix(Adi, prefix, from)), row);
}

void TestGridModel::detachedModelIsEmpty()
{
    m_model->sort(Fiyat, Qt::AscendingOrder);
    m_model->detach();
    QCOMPARE(m_model->rowCount(), 0);
    // A detached model offers no values, finds nothing and reports no column as filterable.
    QCOMPARE(m_model->distinctValues(Kod), QStringList());
    QCOMPARE(m_model->findPrefix(Adi, QStringLiteral("a"), 0), -1);
    QVERIFY(!m_model->headerData(Kod, Qt::Horizontal, GridModel::FilterableRole).toBool());
    // Reattached, the table is read again with the sort kept.
    m_table.setDouble(4, 4, 0.001);
    m_model->setTable(&m_table);
    // The ascending Fiyat sort is kept: row 2's null first, then row 4, now at 0.001 the smallest
    // price.
    QCOMPARE(tableRows(), (QList<qsizetype>{2, 4, 1, 3, 0}));
    QCOMPARE(m_model->headerData(Tarih, Qt::Horizontal).toString(), QStringLiteral("TARIH"));
}

QTEST_MAIN(TestGridModel)
#include "tst_grid_model.moc"
