/*
 * Tests the xlsx export of a DataGrid over the fixture table, plus the helpers that build number
 * formats, file paths and proposed names. The workbook is read back by running the unzip tool on
 * one member and parsing the worksheet XML into cells keyed by reference. Those cells are then
 * compared with Cell values built by text, boolean and number. init builds the grid without
 * showing it. The dialog test answers the file dialog and the messages through DialogScript and
 * checks the dialogs it records.
 */
#include "grid_fixture.h"
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_export.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_save_dialog.h"
#include "ui/grid/grid_view.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace fixture;

namespace {

// One worksheet cell as written: its type attribute and the text of its value. The defaulted
// equality lets whole cell maps be compared.
struct Cell {
    QString type;    // "inlineStr", "b", or "" for numbers
    QString value;
    friend bool operator==(const Cell &, const Cell &) = default;
};

// One member of the workbook (a zip) through the unzip tool; the test skips where it is missing.
QByteArray zipMember(const QString &zip, const QString &member)
{
    // Prints the member to standard output. An error or a run longer than 30 seconds gives an
    // empty array, and with it an empty cell map.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// Cells of a worksheet by reference ("B2").
QMap<QByteArray, Cell> readCells(const QByteArray &sheet)
{
    // The map is keyed by each c element's r attribute.
    QMap<QByteArray, Cell> cells;
    QXmlStreamReader xml(sheet);
    QByteArray ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // A c element sets the reference that the next v or t element's text is stored under. An
        // inline string's text arrives through its t child.
        if (xml.name() == u"c") {
            ref = xml.attributes().value(QLatin1String("r")).toLatin1();
            cells[ref].type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == u"v" || xml.name() == u"t") {
            cells[ref].value = xml.readElementText();
        }
    }
    return cells;
}

Cell text(const char *utf8)
{
    return {QStringLiteral("inlineStr"), QString::fromUtf8(utf8)};
}

Cell boolean(bool value)
{
    return {QStringLiteral("b"), value ? QStringLiteral("1") : QStringLiteral("0")};
}

Cell number(double value)
{
    // Expected numbers are spelled with 'g' and 16 significant digits, so the exporter must write
    // the same text; 0.006 stays "0.006".
    return {QString(), QString::number(value, 'g', 16)};
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void writesAllRowsAsTheGridOrdersThem();
    void failureGivesReason();
    void excelFormats_data();
    void excelFormats();
    void xlsxPaths_data();
    void xlsxPaths();
    void saveThroughDialog();
    void proposedNames_data();
    void proposedNames();

private:
    MemTable m_table;
    std::unique_ptr<DataGrid> m_grid;
    QTemporaryDir m_dir;
};

void TestGridExport::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Every export in these tests is written into this directory.
    QVERIFY(m_dir.isValid());
}

void TestGridExport::init()
{
    fill(m_table);
    m_grid = std::make_unique<DataGrid>();
    m_grid->setColumns(columns());
    // The export needs no shown window.
    m_grid->setTable(&m_table);
}

void TestGridExport::writesAllRowsAsTheGridOrdersThem()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed");
    // All rows, a filter notwithstanding, in the view's sort order; shown columns in screen order.
    m_grid->model()->setFilter(Kod, {QStringLiteral("A-1"), QStringLiteral("B-2")});
    // In descending price order the rows are 0 (1234.5), 4 (100), 1 and 3 (0.006 each), then row 2
    // without a price.
    m_grid->model()->sort(Fiyat, Qt::DescendingOrder);
    // Kod is hidden, so it is not exported, and Fiyat is moved to the first screen place.
    m_grid->setColumnShown(Kod, false);
    QHeaderView *header = m_grid->view()->horizontalHeader();
    header->moveSection(header->visualIndex(Fiyat), 0);

    const QString path = m_dir.filePath(QStringLiteral("liste.xlsx"));
    QString reason;
    QVERIFY2(m_grid->exportToXlsx(path, &reason), qPrintable(reason));
    // Row 1 of the sheet is the captions. TARIH has an empty caption, so it is headed by its field
    // name. Cizim has a caption but no values.
    const QMap<QByteArray, Cell> cells = readCells(zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    const double june1 = MemTable::daysFromDateTime(QDateTime(QDate(2024, 6, 1), QTime()));
    const QMap<QByteArray, Cell> expected{
        {"A1", text("Fiyat")}, {"B1", text("Durum")}, {"C1", text("Açıklama")}, {"D1", text("Seç")},
        {"E1", text("TARIH")}, {"F1", text("Çizim")},
        {"A2", number(1234.5)}, {"B2", text("Var")}, {"C2", text("Şaft")}, {"D2", boolean(true)}, {"E2", number(june1)},
        {"A3", number(100)}, {"B3", text("Var")}, {"C3", text("Ustalık")}, {"D3", boolean(false)}, {"E3", number(june1 + 4)},
        {"A4", number(0.006)}, {"B4", text("Yolda")}, {"C4", text("ığdır")}, {"D4", boolean(false)}, {"E4", number(june1 + 1)},
        {"A5", number(0.006)}, {"B5", text("Yok")}, {"C5", text("çamurluk")}, {"D5", boolean(true)}, {"E5", number(june1 + 3)},
        // No price sorts last; a status without a picture goes out as its number.
        {"B6", number(9)}, {"C6", text("İzmir filtresi")}, {"D6", boolean(true)}, {"E6", number(june1 + 2)},
    };
    // The status column writes the picture's label ("Var" for 1). Row 2 gets no A6 cell because
    // its price is unset.
    QCOMPARE(cells, expected);
    const QByteArray styles = zipMember(path, QStringLiteral("xl/styles.xml"));
    // The price pattern "#,###,##0.00" goes out as "#,##0.00".
    QVERIFY(styles.contains("formatCode=\"#,##0.00\""));
    QVERIFY(styles.contains("formatCode=\"dd.mm.yyyy\""));
}

void TestGridExport::failureGivesReason()
{
    QString reason;
    // The folder "yok" does not exist, so the write fails with a reason and leaves no file.
    const QString path = m_dir.filePath(QStringLiteral("yok/liste.xlsx"));
    QVERIFY(!m_grid->exportToXlsx(path, &reason));
    QVERIFY(!reason.isEmpty());
    QVERIFY(!QFile::exists(path));
    // A detached grid also fails with a reason.
    m_grid->detach();
    QVERIFY(!m_grid->exportToXlsx(m_dir.filePath(QStringLiteral("bos.xlsx")), &reason));
    QVERIFY(!reason.isEmpty());
}

void TestGridExport::excelFormats_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("format");
    // The grouping runs collapse to one thousands group, keeping the integer digits:
    // "#,###,##0.00" becomes "#,##0.00".
    QTest::newRow("money") << QStringLiteral("#,###,##0.00") << QStringLiteral("#,##0.00");
    QTest::newRow("two integer digits") << QStringLiteral("#,###,##00.00") << QStringLiteral("#,#00.00");
    QTest::newRow("no integer digit") << QStringLiteral("#,###,##.00") << QStringLiteral("#,###.00");
    QTest::newRow("plain") << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("optional decimals") << QStringLiteral("0.0#") << QStringLiteral("0.0#");
}

void TestGridExport::excelFormats()
{
    QFETCH(QString, pattern);
    QFETCH(QString, format);
    QCOMPARE(excelNumberFormat(pattern), format);
}

void TestGridExport::xlsxPaths_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("path");
    // "xlsx" is added unless the name already ends in it (any case); ".xls" is replaced. A dot in
    // a folder name or another extension is not treated as xlsx.
    QTest::newRow("no extension") << QStringLiteral("/tmp/liste") << QStringLiteral("/tmp/liste.xlsx");
    QTest::newRow("dot in the folder") << QStringLiteral("/tmp/v1.2/liste") << QStringLiteral("/tmp/v1.2/liste.xlsx");
    QTest::newRow("xls becomes xlsx") << QStringLiteral("/tmp/liste.xls") << QStringLiteral("/tmp/liste.xlsx");
    QTest::newRow("xlsx kept") << QStringLiteral("/tmp/Liste.XLSX") << QStringLiteral("/tmp/Liste.XLSX");
    QTest::newRow("other extension kept, xlsx added") << QStringLiteral("/tmp/liste.2024") << QStringLiteral("/tmp/liste.2024.xlsx");
}

void TestGridExport::xlsxPaths()
{
    QFETCH(QString, chosen);
    QFETCH(QString, path);
    QCOMPARE(xlsxPath(chosen), path);
}

void TestGridExport::saveThroughDialog()
{
    DialogScript script;
    const QString path = m_dir.filePath(QStringLiteral("sepet.xlsx"));
    // The answer has no extension, so the file lands at the ".xlsx" path.
    script.answerNextFile(m_dir.filePath(QStringLiteral("sepet")));
    // This answers the information message that follows the save.
    script.answerNext(ButtonCode::Ok);
    QVERIFY(saveToExcelWithDialog(*m_grid, nullptr, QStringLiteral("Sepet")));
    QVERIFY(QFile::exists(path));
    QCOMPARE(script.shown().size(), 2);
    QCOMPARE(script.shown().at(0).type, ShownDialog::Type::SaveFile);
    QCOMPARE(script.shown().at(0).filter, QStringLiteral("Excel|*.xls*"));
    // The save dialog's proposed name is built from the list name and today's date.
    QCOMPARE(QFileInfo(script.shown().at(0).folder).fileName(), proposedExcelName(QStringLiteral("Sepet"), QDate::currentDate()));
    // Where the file went is said; the sheet carries the list's name.
    QCOMPARE(script.shown().at(1).kind, MessageKind::Information);
    QVERIFY(script.shown().at(1).text.endsWith(QDir::toNativeSeparators(path)));
    // The workbook names its sheet after the list.
    QVERIFY(zipMember(path, QStringLiteral("xl/workbook.xml")).contains("name=\"Sepet\""));

    // An empty answer cancels, so only the file dialog is added to the record.
    script.answerNextFile(QString());   // cancelled: nothing written, nothing said
    QVERIFY(!saveToExcelWithDialog(*m_grid, nullptr));
    QCOMPARE(script.shown().size(), 3);

    // The missing folder makes the save fail: the file dialog and an error message bring the
    // record to 5.
    script.answerNextFile(m_dir.filePath(QStringLiteral("yok/sepet")));
    script.answerNext(ButtonCode::Ok);
    QVERIFY(!saveToExcelWithDialog(*m_grid, nullptr));
    QCOMPARE(script.shown().size(), 5);
    QCOMPARE(script.shown().at(4).kind, MessageKind::Error);
    QVERIFY(script.shown().at(4).text.startsWith(QStringLiteral("Excel dosyası kaydedilemedi.")));
}

void TestGridExport::proposedNames_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("name");
    // The list name is lowercased and followed by a dash and the date in year-month-day form.
    QTest::newRow("plain") << QStringLiteral("Sepet") << QStringLiteral("sepet-2026-12-13.xlsx");
    // Runs of blanks become a single dash, and Turkish letters are kept.
    QTest::newRow("Turkish, blanks") << QStringLiteral("Önceki  Siparişler") << QStringLiteral("önceki-siparişler-2026-12-13.xlsx");
    QTest::newRow("path characters dropped") << QStringLiteral("a/b:c") << QStringLiteral("abc-2026-12-13.xlsx");
    // When no character is left, "liste" is used.
    QTest::newRow("nothing left") << QStringLiteral("/") << QStringLiteral("liste-2026-12-13.xlsx");
}

void TestGridExport::proposedNames()
{
    QFETCH(QString, list);
    QFETCH(QString, name);
    QCOMPARE(proposedExcelName(list, QDate(2026, 12, 13)), name);
}

QTEST_MAIN(TestGridExport)
#include "tst_grid_export.moc"
