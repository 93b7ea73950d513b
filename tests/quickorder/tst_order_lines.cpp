// Reading a quick order: pasted lines, CSV bytes and .xlsx workbooks made here, and the preview's
// rules over the server's candidates.
#include "quickorder/order_file.h"
#include "quickorder/order_lines.h"
#include "quickorder/quick_order_preview.h"
#include "table/memtable.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

// Lines as "number:code:quantity", "!" in place of the quantity for a line with a problem.
QString describe(const QList<OrderLine> &lines)
{
    QStringList out;
    for (const OrderLine &l : lines) {
        // A line shows "!" whenever it has a problem, even when a quantity was read.
        const QString quantity = l.quantity && l.problem.isEmpty() ? QString::number(*l.quantity) : QStringLiteral("!");
        out << QStringLiteral("%1:%2:%3").arg(l.number).arg(l.code, quantity);
    }
    return out.join(u'|');
}

// Cells are joined by "/" and rows by "|", so an empty row shows up as two bars with nothing
// between them.
QString describe(const QList<QStringList> &rows)
{
    QStringList out;
    for (const QStringList &row : rows)
        out << row.join(u'/');
    return out.join(u'|');
}

// A workbook written by libxlsxwriter: in constant-memory mode it writes inline strings, otherwise
// shared strings.
QString writeWorkbook(const QTemporaryDir &dir, bool inlineStrings)
{
    const QString path = dir.filePath(inlineStrings ? QStringLiteral("inline.xlsx") : QStringLiteral("shared.xlsx"));
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    // The second sheet holds a row that must never appear, which shows that only the first sheet
    // is read.
    lxw_worksheet *first = workbook_add_worksheet(book, "Sipariş");
    lxw_worksheet *second = workbook_add_worksheet(book, "Başka");
    worksheet_write_string(first, 0, 0, "Stok Kodu", nullptr);
    // Column B of the header is left empty, so the header row reads "Stok Kodu//Miktar".
    worksheet_write_string(first, 0, 2, "Miktar", nullptr);
    worksheet_write_string(first, 1, 0, "ŞK-400", nullptr);
    worksheet_write_string(first, 1, 1, "Şaft kapağı", nullptr);
    worksheet_write_number(first, 1, 2, 2.5, nullptr);
    // Row 3 left empty; a numeric barcode stays whole.
    worksheet_write_number(first, 3, 0, 8690001234567.0, nullptr);
    // 1.125 is read back as "1,125" and then as the quantity 1.125, not 1125, so the comma from a
    // workbook is a decimal mark.
    worksheet_write_number(first, 3, 2, 1.125, nullptr);
    worksheet_write_string(second, 0, 0, "YANLIŞ", nullptr);
    worksheet_write_number(second, 0, 1, 9, nullptr);
    // Closing writes the file, so it has to happen before readOrderFile opens the path.
    workbook_close(book);
    return path;
}

// A zip holding the given parts, for workbooks no writer makes.
QString writeZip(const QTemporaryDir &dir, const QString &name, const QList<std::pair<const char *, QByteArray>> &parts)
{
    const QString path = dir.filePath(name);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The buffers are only borrowed: they live in `parts` until zip_close has written them.
    for (const auto &[part, bytes] : parts)
        zip_file_add(zip, part, zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0), ZIP_FL_OVERWRITE);
    zip_close(zip);
    return path;
}

} // namespace

class OrderLinesTest : public QObject {
    Q_OBJECT

private slots:
    // Each expected entry is "number:code:quantity"; the rows fix separators, decimal and
    // thousands marks, header skipping, line numbering and the quantity checks.
    void readsPastedLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lines");
        QTest::newRow("tab") << "FR-100\t2" << "1:FR-100:2";
        QTest::newRow("semicolon") << "FR-100;2" << "1:FR-100:2";
        QTest::newRow("blanks") << "  FR-100    2 " << "1:FR-100:2";
        QTest::newRow("decimal comma") << "KB-1\t2,5" << "1:KB-1:2.5";
        QTest::newRow("decimal point") << "KB-1 2.5" << "1:KB-1:2.5";
        // A point before three digits is a thousands mark, so 1.250 is 1250, whereas 2.5 above is
        // two and a half.
        QTest::newRow("Turkish thousands") << "KB-1;1.250" << "1:KB-1:1250";
        QTest::newRow("Turkish thousands and decimals") << "KB-1;1.250,5" << "1:KB-1:1250.5";
        QTest::newRow("code only orders one") << "FR-100" << "1:FR-100:1";
        // Text between the code and the quantity, here an item name, is passed over and the
        // trailing 4 is taken.
        QTest::newRow("name between code and quantity") << "FR-100\tFren balatası ön\t4" << "1:FR-100:4";
        QTest::newRow("empty spreadsheet cells") << "FR-100\t\t\t2\t" << "1:FR-100:2";
        // A word after the quantity, such as a unit, does not hide it: 3 is still read.
        QTest::newRow("unit after the quantity") << "FR-100 3 adet" << "1:FR-100:3";
        QTest::newRow("header skipped") << "Stok Kodu;Miktar\nFR-100;2" << "2:FR-100:2";
        QTest::newRow("English header") << "Code\tQty\nFR-100\t2" << "2:FR-100:2";
        // Header words are looked for only on the first line; later they form an ordinary line
        // whose quantity fails.
        QTest::newRow("header only on the first line") << "FR-100;2\nKod;Miktar" << "1:FR-100:2|2:Kod:!";
        QTest::newRow("first line without header words is a line")
            << "FR-100 iki\nYF-200 1" << "1:FR-100:!|2:YF-200:1";
        QTest::newRow("blank lines and CRLF keep their numbers")
            << "\r\nFR-100\t2\r\n  \r\nYF-200\t1\r\n" << "2:FR-100:2|4:YF-200:1";
        QTest::newRow("bad quantity") << "FR-100 iki" << "1:FR-100:!";
        QTest::newRow("zero") << "FR-100;0" << "1:FR-100:!";
        QTest::newRow("negative") << "FR-100;-2" << "1:FR-100:!";
        // 100001 is one above the 100.000 cap whose message badQuantitiesSayWhy checks.
        QTest::newRow("above the limit") << "FR-100;100001" << "1:FR-100:!";
        QTest::newRow("two decimal marks") << "FR-100;1,2,3" << "1:FR-100:!";
        // A 101-character code is kept as it is, but the line is flagged.
        QTest::newRow("code too long") << QString(QString(101, u'A') + QStringLiteral(" 1")) << QString(QStringLiteral("1:") + QString(101, u'A') + QStringLiteral(":!"));
        // Text of only blanks and tabs gives no lines at all, not empty ones.
        QTest::newRow("nothing") << " \n\t\n" << "";
    }

    void readsPastedLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, lines);
        QCOMPARE(describe(parseOrderText(text)), lines);
    }

    void badQuantitiesSayWhy()
    {
        // Each reason belongs to its own line and quotes the text that failed, as "iki" shows.
        const QList<OrderLine> lines = parseOrderText(u"A iki\nB 0\nC 200000");
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].problem, QStringLiteral("Miktar okunamadı: \"iki\""));
        QCOMPARE(lines[1].problem, QStringLiteral("Miktar sıfırdan büyük olmalıdır."));
        QCOMPARE(lines[2].problem, QStringLiteral("Bir satırda en çok 100.000 adet sipariş verilebilir."));
    }

    void readsCsv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("rows");
        QTest::newRow("semicolon, quotes")
            << QByteArray("Kod;Miktar\r\n\"FR;100\";\"2,5\"\r\n\"A\"\"B\";3\r\n") << "Kod/Miktar|FR;100/2,5|A\"B/3";
        QTest::newRow("comma") << QByteArray("FR-100,2\nYF-200,3") << "FR-100/2|YF-200/3";
        // When a tab is present it is the separator, so the comma in 2,5 stays inside the cell.
        QTest::newRow("tab before comma") << QByteArray("FR-100\t2,5\n") << "FR-100/2,5";
        // A line break inside quotes stays in the cell instead of starting a new row.
        QTest::newRow("line break in quotes") << QByteArray("\"A\nB\";1\n") << "A\nB/1";
        // The byte order mark is dropped, so the first cell starts with the code's first letter.
        QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xEF\xBB\xBF\xC5\x9EK-400;1") << "ŞK-400/1";
    }

    void readsCsv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, rows);
        QCOMPARE(describe(parseCsv(bytes)), rows);
    }

    void readsCsvSavedByTurkishExcel()
    {
        // Without a Windows Turkish decoder in this Qt there is nothing to check, so the case is
        // skipped.
        if (!QStringDecoder("windows-1254").isValid())
            QSKIP("this Qt has no Windows Turkish code page");
        // These bytes are not UTF-8; decoding them with the Windows Turkish code page yields the
        // expected letters.
        QCOMPARE(describe(parseCsv(QByteArray("\xDEK-400;1\n\xD0\xDD-2;3"))), QStringLiteral("ŞK-400/1|Ğİ-2/3"));
    }

    // The first sheet only; empty rows keep the sheet's numbering; numbers as a person types them.
    void readsTheFirstSheetOfAWorkbook_data()
    {
        QTest::addColumn<bool>("inlineStrings");
        QTest::newRow("shared strings") << false;
        QTest::newRow("inline strings") << true;
    }

    void readsTheFirstSheetOfAWorkbook()
    {
        QFETCH(bool, inlineStrings);
        QTemporaryDir dir;
        const FileRows file = readOrderFile(writeWorkbook(dir, inlineStrings));
        QCOMPARE(file.error, QString());
        // Row 3 appears as an empty entry, the barcode keeps all its digits, and numbers carry a
        // decimal comma.
        QCOMPARE(describe(file.rows), QStringLiteral("Stok Kodu//Miktar|ŞK-400/Şaft kapağı/2,5||8690001234567//1,125"));
        // Lines are numbered by sheet row: the header on row 1 is skipped, the barcode row is 4,
        // and the name column is passed over.
        QCOMPARE(describe(linesFromRows(file.rows)), QStringLiteral("2:ŞK-400:2.5|4:8690001234567:1.125"));
    }

    // A sheet named by the workbook's relations, rich text runs with their phonetic hints left out,
    // and cells without references.
    void readsAHandMadeWorkbook()
    {
        QTemporaryDir dir;
        // The relation rId7 points to an absolute target that is not sheet1.xml, the shared string
        // is split over two runs plus a phonetic run, and the cells carry no r attributes and use
        // the str and inlineStr types.
        const QString path = writeZip(
            dir, QStringLiteral("hand.xlsx"),
            {{"xl/workbook.xml",
              "<workbook xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main' xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'><sheets><sheet name='A' sheetId='1' r:id='rId7'/></sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'><Relationship Id='rId7' Type='worksheet' Target='/xl/worksheets/orders.xml'/></Relationships>"},
             {"xl/sharedStrings.xml",
              "<sst xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'><si><r><t>FR-</t></r><r><t>100</t></r><rPh><t>x</t></rPh></si></sst>"},
             {"xl/worksheets/orders.xml",
              "<worksheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'><sheetData><row><c t='s'><v>0</v></c><c><v>4</v></c></row><row><c t='str'><v>YF-200</v></c><c t='inlineStr'><is><t>3</t></is></c></row></sheetData></worksheet>"}});
        const FileRows file = readOrderFile(path);
        QCOMPARE(file.error, QString());
        // The two runs join to FR-100 and the phonetic x is left out; cells without references are
        // placed in the order they come.
        QCOMPARE(describe(file.rows), QStringLiteral("FR-100/4|YF-200/3"));
    }

    void refusesWhatIsNoWorkbook()
    {
        QTemporaryDir dir;
        QFile junk(dir.filePath(QStringLiteral("junk.xlsx")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a zip at all");
        junk.close();
        const QString noSheet = writeZip(dir, QStringLiteral("empty.xlsx"), {{"readme.txt", "x"}});
        // This archive has no workbook.xml, yet it fails as an unreadable sheet rather than as a
        // missing one, so xl/worksheets/sheet1.xml is still found.
        const QString badXml = writeZip(dir, QStringLiteral("bad.xlsx"), {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"}});
        QCOMPARE(readOrderFile(junk.fileName()).error, QStringLiteral("Dosya bir Excel (.xlsx) dosyası olarak açılamadı."));
        QCOMPARE(readOrderFile(noSheet).error, QStringLiteral("Excel dosyasında sayfa bulunamadı."));
        QCOMPARE(readOrderFile(badXml).error, QStringLiteral("Excel dosyasının sayfası okunamadı."));
        // Although a row was opened before the XML broke off, a read error returns no rows.
        QVERIFY(readOrderFile(badXml).rows.isEmpty());
        // Only the start of the message is fixed for a missing file; the rest is not compared.
        QVERIFY(readOrderFile(dir.filePath(QStringLiteral("missing.csv"))).error.startsWith(QStringLiteral("Dosya açılamadı")));
    }

    // The preview over a candidates table as the server sends it: a line is ready only with one item
    // taken, a good quantity, a price and enough stock; picking an item makes an ambiguous line ready.
    void previewRules()
    {
        // Five lines, indices 0 to 4 in the SATIR column: one clear match, one ambiguous code, one
        // unknown code, one short of stock and one with a bad quantity.
        const QList<OrderLine> lines = parseOrderText(u"FR-100 2\nORT-7 1\nXX 1\nKY-300 9\nFR-100 iki");
        MemTable t;
        // Column order matters because add below sets the cells by column index.
        t.reset({{QStringLiteral("SATIR"), ColumnType::Int, 0, 0},
                 {QStringLiteral("SECIM"), ColumnType::Int, 0, 0},
                 {QStringLiteral("STOK_STOKNO"), ColumnType::Int, 0, 0},
                 {QStringLiteral("YETERSIZ"), ColumnType::Int, 0, 0},
                 {QStringLiteral("NETFIYAT"), ColumnType::Double, 0, 0},
                 {QStringLiteral("TUTAR"), ColumnType::Double, 0, 0}});
        const auto add = [&t](int line, int taken, int item, int shortage, double total) {
            const qsizetype row = t.appendRow();
            t.setInt(row, 0, line);
            t.setInt(row, 1, taken);
            t.setInt(row, 2, item);
            t.setInt(row, 3, shortage);
            // Every candidate has the same net price of 90, so only the totals tell them apart.
            t.setDouble(row, 4, 90);
            t.setDouble(row, 5, total);
        };
        add(0, 1, 1, 0, 180);
        add(1, 0, 3, 0, 18);
        add(1, 0, 2, 0, 45);
        add(3, 1, 3, 1, 162);
        // The line with quantity "iki" stays BadQuantity even though a candidate was taken.
        add(4, 1, 1, 0, 0);
        add(99, 1, 1, 0, 0);   // no such line: ignored
        QList<PreviewLine> preview = previewLines(lines, t);
        const QList<LineState> states = {LineState::Ready, LineState::Ambiguous, LineState::Unknown,
                                         LineState::OverAvailable, LineState::BadQuantity};
        for (qsizetype i = 0; i < states.size(); ++i)
            QCOMPARE(preview[i].state(), states[i]);
        QCOMPARE(preview[1].stateText(), QStringLiteral("2 ürün eşleşti: seçiniz (Enter)"));
        QCOMPARE(addRequest(preview), (QJsonArray{QJsonArray{1, 2, 1}}));
        // The total counts ready lines only: 180, not the shortage line's 162.
        QCOMPARE(countPreview(preview).total, 180.0);

        preview[1].chosen = 1;
        QCOMPARE(addRequest(preview), (QJsonArray{QJsonArray{1, 2, 1}, QJsonArray{2, 1, 2}}));
        const PreviewCounts n = countPreview(preview);
        QCOMPARE(n.ready, 2);
        QCOMPARE(n.total, 225.0);
        QCOMPARE(n.unknown + n.overAvailable + n.badQuantity, 3);
        // The match request still sends the code of the line with an unreadable quantity, with 0
        // as its quantity.
        QCOMPARE(matchRequest(lines).at(4), (QJsonValue(QJsonArray{QStringLiteral("FR-100"), 0})));
    }
};

QTEST_GUILESS_MAIN(OrderLinesTest)
#include "tst_order_lines.moc"
