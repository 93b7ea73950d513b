/*
 * Tests the CBOR table codec. Tables are written with encodeTable through a QCborStreamWriter and
 * read back with decodeTable, either from a whole buffer or from a position that the decoder moves
 * forward. Helpers build inputs by encoding a MemTable or by writing the [columns, rows] layout by
 * hand. In that layout each column is a four-item descriptor (name, type code, size and a fourth
 * integer) and each row is an array with one cell per column. Malformed, truncated and
 * byte-altered inputs must either fail with an error that leaves the output table closed and
 * empty, or give a table that encodes and decodes back to itself.
 */
#include "table/table_codec.h"

#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <limits>

namespace {

using Writer = std::function<void(QCborStreamWriter &)>;

// Returns whatever the callback wrote, whether or not its containers were closed. Several
// malformed inputs below open arrays they never end, so the decoder gets a bare prefix it has to
// reject.
QByteArray cbor(const Writer &write)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    write(w);
    return out;
}

// A small table with every column type, nulls, empty and non-ASCII text and extreme numbers.
MemTable sampleTable()
{
    MemTable t;
    // Each descriptor is a name, a type, a size and a fourth value. The Decimal column carries 18
    // and 4, and the Blob column has size -1, so a negative size must also survive the round trip.
    t.reset({{QStringLiteral("STOK_KODU"), ColumnType::Text, 30, 0},
             {QStringLiteral("STOKNO"), ColumnType::Int, 0, 0},
             {QStringLiteral("FIYAT"), ColumnType::Double, 0, 0},
             {QStringLiteral("TARIH"), ColumnType::Date, 0, 0},
             {QStringLiteral("SEC"), ColumnType::Bool, 0, 0},
             {QStringLiteral("TUTAR"), ColumnType::Decimal, 18, 4},
             {QStringLiteral("RESIM"), ColumnType::Blob, -1, 0}});
    qsizetype r = t.appendRow();
    t.setText(r, 0, u"Şanzıman Yağı İÖÜ");
    // The qint64 extremes check that integers keep their full range and sign through the codec.
    t.setInt(r, 1, std::numeric_limits<qint64>::min());
    t.setDouble(r, 2, -0.1);
    // The Date column is filled with setDouble, so a date travels as a double here, and so does
    // the 1e300 in the Decimal column.
    t.setDouble(r, 3, 45000.75);
    t.setBool(r, 4, false);
    t.setDouble(r, 5, 1e300);
    t.setBlob(r, 6, QByteArray("\x00\x01\xff", 3));
    r = t.appendRow();   // all null
    r = t.appendRow();
    // This empty text and the empty blob below are set, not left null, so decoding must keep empty
    // apart from null. In this row the Date and Decimal cells stay null.
    t.setText(r, 0, u"");
    t.setInt(r, 1, std::numeric_limits<qint64>::max());
    t.setDouble(r, 2, 1234.5);
    t.setBool(r, 4, true);
    t.setBlob(r, 6, QByteArray());
    return t;
}

// Compares open state, shape and every descriptor, then each cell's null flag and value. The loop
// runs column by column, so the first mismatch reported is in the lowest column.
void compareTables(const MemTable &a, const MemTable &b)
{
    QCOMPARE(a.isOpen(), b.isOpen());
    QCOMPARE(a.columnCount(), b.columnCount());
    QCOMPARE(a.rowCount(), b.rowCount());
    for (int col = 0; col < a.columnCount(); ++col) {
        QCOMPARE(a.column(col), b.column(col));
        for (qsizetype row = 0; row < a.rowCount(); ++row) {
            QCOMPARE(a.isNull(row, col), b.isNull(row, col));
            QCOMPARE(a.value(row, col), b.value(row, col));
        }
    }
}

QByteArray encoded(const MemTable &table)
{
    return cbor([&](QCborStreamWriter &w) { encodeTable(w, table); });
}

// [columns, rows] with one column of `type` and the given rows.
Writer oneColumn(ColumnType type, const std::function<void(QCborStreamWriter &)> &rows)
{
    // The single descriptor names the column C, with the given type code and zeros for the other
    // two fields. The rows callback writes the second top-level item.
    return [=](QCborStreamWriter &w) {
        w.startArray(2);
        w.startArray(1);
        w.startArray(4);
        w.append(QLatin1String("C"));
        w.append(quint64(type));
        w.append(0);
        w.append(0);
        w.endArray();
        w.endArray();
        rows(w);
        w.endArray();
    };
}

// Gives exactly one row holding exactly one cell, written by the callback, so a test only supplies
// that cell.
Writer oneCell(ColumnType type, const std::function<void(QCborStreamWriter &)> &cell)
{
    return oneColumn(type, [=](QCborStreamWriter &w) {
        w.startArray(1);
        w.startArray(1);
        cell(w);
        w.endArray();
        w.endArray();
    });
}

// The forms other writers may choose: indefinite table, column list, descriptor, row list and row;
// chunked text and bytes; 16- and 32-bit floats and integers for doubles.
QByteArray indefiniteForms()
{
    QByteArray data = cbor([](QCborStreamWriter &w) {
        w.startArray();   // indefinite table
        w.startArray();   // indefinite column list
        // Three columns (text, double and blob), each with descriptor size -1.
        for (const auto &[name, type] : {std::pair{"T", ColumnType::Text}, std::pair{"D", ColumnType::Double},
                                         std::pair{"B", ColumnType::Blob}}) {
            w.startArray();   // indefinite descriptor
            w.append(QLatin1String(name));
            w.append(quint64(type));
            w.append(-1);
            w.append(0);
            w.endArray();
        }
        w.endArray();
        w.startArray();   // indefinite row list
        w.startArray();   // indefinite row
        // This placeholder and the BYTES blob are swapped below for chunked strings. Their
        // distinctive contents let each replace find only these items.
        w.append(QLatin1String("PLACEHOLDER"));
        // An integer in the Double column must be read as 7.0.
        w.append(7);
        w.append(QByteArray("BYTES"));
        w.endArray();
        w.startArray(3);
        w.append(QLatin1String("x"));
        w.append(1.5f);
        // A null blob here, and an empty but non-null one in the next row.
        w.append(nullptr);
        w.endArray();
        w.startArray(3);
        w.append(QLatin1String("y"));
        w.append(qint64(-3));
        w.append(QByteArray());
        w.endArray();
        w.startArray(3);
        w.append(QLatin1String("z"));
        w.append(qfloat16(-2.25f));
        w.append(nullptr);
        w.endArray();
        w.endArray();
        w.endArray();
    });
    // The first text becomes a string of three chunks, "ab", "çd", "e"; the bytes two, "BY", "TES".
    data.replace(QByteArray("\x6b" "PLACEHOLDER"), QByteArray("\x7f\x62" "ab\x63" "çd\x61" "e\xff"));
    // Each pattern also includes the byte just before the word, so it matches only the encoded
    // string item. If the writer had chosen another head byte, the replace would leave the data
    // unchanged and the decode checks would fail.
    data.replace(QByteArray("\x45" "BYTES"), QByteArray("\x5f\x42" "BY\x43" "TES\xff"));
    return data;
}

} // namespace

// QTest runs each private slot as one test, and rejectsMalformed_data supplies the rows for
// rejectsMalformed.
class TestTableCodec : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void roundTripWithoutRows();
    void acceptsIndefiniteLengthsChunksAndOtherNumbers();
    void roundTripOfManyRows();
    void movesPosPastTable();
    void rejectsMalformed_data();
    void rejectsMalformed();
    void rejectsEveryTruncation();
    void survivesEveryByteChanged();
};

void TestTableCodec::roundTrip()
{
    // The pattern matches any text, so any warning at all fails this test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));   // the writer warns about miscounted containers
    const MemTable original = sampleTable();
    const QByteArray data = encoded(original);
    MemTable decoded;
    QString error;
    QVERIFY2(decodeTable(data, decoded, &error), qPrintable(error));
    compareTables(original, decoded);
    // After decoding, no row is current (-1), even though the table has rows.
    QCOMPARE(decoded.currentRow(), -1);
    // Compared as raw UTF-8 bytes, so the non-ASCII letters must be stored unchanged.
    QCOMPARE(decoded.textUtf8(0, 0), QByteArrayView("Şanzıman Yağı İÖÜ"));
}

void TestTableCodec::roundTripWithoutRows()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    MemTable original;
    original.reset({{QStringLiteral("A"), ColumnType::Text, 10, 0}, {QStringLiteral("B"), ColumnType::Double, 0, 0}});
    MemTable decoded;
    QString error;
    // A table with columns but no rows must come back open, not as a closed empty table.
    QVERIFY2(decodeTable(encoded(original), decoded, &error), qPrintable(error));
    compareTables(original, decoded);
    QVERIFY(decoded.isOpen());
}

void TestTableCodec::acceptsIndefiniteLengthsChunksAndOtherNumbers()
{
    const QByteArray data = indefiniteForms();
    MemTable t;
    QString error;
    QVERIFY2(decodeTable(data, t, &error), qPrintable(error));
    // Four rows: the indefinite one and three definite ones.
    QCOMPARE(t.rowCount(), 4);
    QCOMPARE(t.column(0).size, -1);
    // The three chunks are joined in order into one string.
    QCOMPARE(t.text(0, 0), QStringLiteral("abçde"));
    // The integer 7 in a Double column reads as 7.0. The 32-bit float, the negative integer and
    // the 16-bit float in later rows are widened the same way.
    QCOMPARE(t.doubleValue(0, 1), 7.0);
    QCOMPARE(t.blob(0, 2), QByteArray("BYTES"));
    QCOMPARE(t.text(1, 0), QStringLiteral("x"));
    QCOMPARE(t.doubleValue(1, 1), 1.5);
    QVERIFY(t.isNull(1, 2));
    QCOMPARE(t.doubleValue(2, 1), -3.0);
    // The empty byte string stays non-null, unlike the null in row 1.
    QVERIFY(!t.isNull(2, 2));
    QCOMPARE(t.blob(2, 2), QByteArray());
    QCOMPARE(t.doubleValue(3, 1), -2.25);
}

// The table is read where it starts and `pos` ends up after it.
void TestTableCodec::movesPosPastTable()
{
    const MemTable original = sampleTable();
    const QByteArray data = cbor([&](QCborStreamWriter &w) {
        w.startArray(2);
        encodeTable(w, original);
        w.append(42);
        w.endArray();
    });
    qsizetype pos = 1;   // after the outer array's header
    MemTable decoded;
    QString error;
    // With a position, decoding starts there and bytes after the table are allowed. The
    // whole-buffer overload rejects such bytes (see "bytes after the table").
    QVERIFY2(decodeTable(data, pos, decoded, &error), qPrintable(error));
    compareTables(original, decoded);
    // Only the encoding of the appended 42 is left after pos.
    QCOMPARE(data.mid(pos), QByteArray("\x18\x2a"));

    // A start position past the end must be refused as outside the data, not read.
    pos = data.size() + 1;
    QVERIFY(!decodeTable(data, pos, decoded, &error));
    QVERIFY2(error.contains(QStringLiteral("outside")), qPrintable(error));
}

void TestTableCodec::rejectsMalformed_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    // A single null cell, for rows where only the descriptor is wrong.
    const auto row = [](QCborStreamWriter &w) { w.append(nullptr); };

    // Each row pairs an input with a substring the error text must contain.
    QTest::newRow("not an array") << cbor([](QCborStreamWriter &w) { w.append(1); }) << QStringLiteral("must be an array");
    QTest::newRow("three top items") << cbor([](QCborStreamWriter &w) {
        w.startArray(3);
        w.startArray(0);
        w.endArray();
        w.startArray(0);
        w.endArray();
        w.append(1);
        w.endArray();
    }) << QStringLiteral("must have 2 items");
    // Type code 7 must be refused as an unknown code.
    QTest::newRow("unknown type code") << cbor(oneCell(ColumnType(7), row)) << QStringLiteral("type code");
    // A three-item descriptor. The error names the column by its index, 0.
    QTest::newRow("column of three items") << cbor([](QCborStreamWriter &w) {
        w.startArray(2);
        w.startArray(1);
        w.startArray(3);
        w.append(QLatin1String("C"));
        w.append(0);
        w.append(0);
        w.endArray();
        w.endArray();
        w.startArray(0);
        w.endArray();
        w.endArray();
    }) << QStringLiteral("column 0 must have 4 items");
    QTest::newRow("name not text") << cbor([](QCborStreamWriter &w) {
        w.startArray(2);
        w.startArray(1);
        w.startArray(4);
        w.append(QByteArray("C"));
        w.append(0);
        w.append(0);
        w.append(0);
        w.endArray();
        w.endArray();
        w.startArray(0);
        w.endArray();
        w.endArray();
    }) << QStringLiteral("name must be a text string");
    // 2^40 does not fit the 32-bit size field.
    QTest::newRow("size beyond 32 bits") << cbor([](QCborStreamWriter &w) {
        w.startArray(2);
        w.startArray(1);
        w.startArray(4);
        w.append(QLatin1String("C"));
        w.append(0);
        w.append(qint64(1) << 40);
        w.append(0);
        w.endArray();
        w.endArray();
        w.startArray(0);
        w.endArray();
        w.endArray();
    }) << QStringLiteral("size must be a 32-bit integer");
    // An indefinite row list: one announced row would need two bytes, more than these inputs hold.
    QTest::newRow("row too short") << cbor(oneColumn(ColumnType::Int, [](QCborStreamWriter &w) {
        w.startArray();
        w.startArray(0);
        w.endArray();
        w.endArray();
    })) << QStringLiteral("table row 0 must be an array of 1 items");
    // A one-column row that holds two cells. The error reports the extra item.
    QTest::newRow("indefinite row too long") << cbor(oneColumn(ColumnType::Int, [](QCborStreamWriter &w) {
        w.startArray(1);
        w.startArray();
        w.append(1);
        w.append(2);
        w.endArray();
        w.endArray();
    })) << QStringLiteral("found more items");
    QTest::newRow("row is a map") << cbor(oneColumn(ColumnType::Int, [](QCborStreamWriter &w) {
        w.startArray();
        w.startMap(0);
        w.endMap();
        w.endArray();
    })) << QStringLiteral("found a map");
    QTest::newRow("text in int column")
        << cbor(oneCell(ColumnType::Int, [](QCborStreamWriter &w) { w.append(QLatin1String("5")); }))
        << QStringLiteral("expected a 64-bit integer, found a text string");
    // The largest unsigned 64-bit value is a valid CBOR integer but does not fit qint64.
    QTest::newRow("int beyond 64-bit signed")
        << cbor(oneCell(ColumnType::Int, [](QCborStreamWriter &w) { w.append(std::numeric_limits<quint64>::max()); }))
        << QStringLiteral("expected a 64-bit integer");
    // QCborNegativeInteger(0) stands for -2^64, which is below the qint64 range.
    QTest::newRow("negative beyond 64-bit signed")
        << cbor(oneCell(ColumnType::Int, [](QCborStreamWriter &w) { w.append(QCborNegativeInteger(0)); }))
        << QStringLiteral("expected a 64-bit integer");
    QTest::newRow("bool in double column")
        << cbor(oneCell(ColumnType::Double, [](QCborStreamWriter &w) { w.append(true); }))
        << QStringLiteral("expected a number, found a boolean");
    QTest::newRow("int in bool column")
        << cbor(oneCell(ColumnType::Bool, [](QCborStreamWriter &w) { w.append(1); }))
        << QStringLiteral("expected a boolean, found an integer");
    QTest::newRow("bytes in text column")
        << cbor(oneCell(ColumnType::Text, [](QCborStreamWriter &w) { w.append(QByteArray("x")); }))
        << QStringLiteral("expected a text string, found a byte string");
    QTest::newRow("text in blob column")
        << cbor(oneCell(ColumnType::Blob, [](QCborStreamWriter &w) { w.append(QLatin1String("x")); }))
        << QStringLiteral("expected a byte string");
    // A tag is refused even when the tagged content is a plain double.
    QTest::newRow("tagged cell")
        << cbor(oneCell(ColumnType::Double, [](QCborStreamWriter &w) {
               w.append(QCborKnownTags::UnixTime_t);
               w.append(1.0);
           }))
        << QStringLiteral("found a tag");
    // Undefined is a simple value but not null, so it is not taken as an empty cell.
    QTest::newRow("undefined cell")
        << cbor(oneCell(ColumnType::Text, [](QCborStreamWriter &w) { w.append(QCborSimpleType::Undefined); }))
        << QStringLiteral("found a simple value");
    // Announcements far beyond the input must fail before anything is allocated for them.
    QTest::newRow("2^40 rows announced")
        << cbor(oneColumn(ColumnType::Int, [](QCborStreamWriter &w) { w.startArray(quint64(1) << 40); }))
        << QStringLiteral("announces 1099511627776 rows");
    // The appended head announces a text of 2^40 bytes, followed by only two bytes. The blob case
    // below does the same with a byte string.
    QTest::newRow("2^40 byte text announced")
        << (cbor(oneColumn(ColumnType::Text, [](QCborStreamWriter &w) {
                w.startArray(1);
                w.startArray(1);
            }))
            + QByteArray("\x7b\x00\x00\x01\x00\x00\x00\x00\x00" "ab", 11))
        << QStringLiteral("a string of 1099511627776 bytes is announced");
    QTest::newRow("2^40 byte blob announced")
        << (cbor(oneColumn(ColumnType::Blob, [](QCborStreamWriter &w) {
                w.startArray(1);
                w.startArray(1);
            }))
            + QByteArray("\x5b\x00\x00\x01\x00\x00\x00\x00\x00" "ab", 11))
        << QStringLiteral("a string of 1099511627776 bytes is announced");
    // Only the top array and a column-list head announcing 2^32 columns are written.
    QTest::newRow("2^32 columns announced") << cbor([](QCborStreamWriter &w) {
        w.startArray(2);
        w.startArray(quint64(1) << 32);
    }) << QStringLiteral("announces 4294967296 columns");
    // Builds one column and one open row, then appends the cell as raw bytes written by hand.
    const auto rawCell = [](ColumnType type, const QByteArray &cell) -> QByteArray {
        return cbor(oneColumn(type, [](QCborStreamWriter &w) {
                   w.startArray(1);
                   w.startArray(1);
               }))
            + cell;
    };
    // The head announces 5 bytes, but only "ab" follows.
    QTest::newRow("text past the end") << rawCell(ColumnType::Text, QByteArray("\x65" "ab"))
                                       << QStringLiteral("a string of 5 bytes is announced, but only 2 remain");
    // A chunked text whose chunk is a byte string. The error names both the row and the column.
    QTest::newRow("byte chunk in text") << rawCell(ColumnType::Text, QByteArray("\x7f\x41" "a\xff"))
                                        << QStringLiteral("table row 0, column 0: the string is malformed");
    // A chunked text whose chunk is itself a chunked text.
    QTest::newRow("nested chunked text") << rawCell(ColumnType::Text, QByteArray("\x7f\x7f\xff\xff"))
                                         << QStringLiteral("the string is malformed");
    // A head whose additional information is a reserved value, which no well-formed item uses.
    QTest::newRow("reserved additional information")
        << rawCell(ColumnType::Int, QByteArray("\x1c")) << QStringLiteral("found a malformed item");
    QTest::newRow("array in a cell") << cbor(oneCell(ColumnType::Text, [](QCborStreamWriter &w) {
        w.startArray(0);
        w.endArray();
    })) << QStringLiteral("expected a text string, found an array");
    // The indefinite form of the three-item case: a third item comes where the break should be.
    QTest::newRow("indefinite table of three items") << cbor([](QCborStreamWriter &w) {
        w.startArray();
        w.startArray(0);
        w.endArray();
        w.startArray(0);
        w.endArray();
        w.append(1);
        w.endArray();
    }) << QStringLiteral("a table has too many items");
    // One extra zero byte after a valid table is enough to refuse the whole buffer.
    QTest::newRow("bytes after the table") << encoded(sampleTable()) + QByteArray(1, '\0')
                                           << QStringLiteral("1 bytes follow the table");
    // Each column costs the decoder a fixed amount whatever its cells: their number is bounded,
    // announced or not.
    const auto manyColumns = [](bool definite) {
        return cbor([definite](QCborStreamWriter &w) {
            w.startArray(2);
            if (definite)
                w.startArray(quint64(kMaxTableColumns + 1));
            else
                w.startArray();
            // Writes kMaxTableColumns + 1 descriptors, one over the limit. The expected messages
            // put that limit at 1024.
            for (qsizetype c = 0; c <= kMaxTableColumns; ++c) {
                w.startArray(4);
                w.append(QLatin1String(""));
                w.append(0);
                w.append(0);
                w.append(0);
                w.endArray();
            }
            w.endArray();
            w.startArray(0);
            w.endArray();
            w.endArray();
        });
    };
    QTest::newRow("too many columns announced") << manyColumns(true) << QStringLiteral("more than the 1024 allowed");
    // The indefinite list gives no count up front, so it fails with a different message than the
    // announced count does.
    QTest::newRow("too many columns, indefinite") << manyColumns(false) << QStringLiteral("more than the 1024 columns allowed");
}

void TestTableCodec::rejectsMalformed()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    MemTable out = sampleTable();   // whatever it held must not survive
    QString error;
    QVERIFY(!decodeTable(data, out, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // After a failure, nothing of the sample table may remain: the output is closed with no
    // columns and no rows.
    QVERIFY(!out.isOpen());
    QCOMPARE(out.columnCount(), 0);
    QCOMPARE(out.rowCount(), 0);
}

// Every proper prefix of a valid table fails cleanly and leaves `pos` alone. The prefixes are views
// into the whole table: the end of the view is the end of the input although the memory goes on.
void TestTableCodec::rejectsEveryTruncation()
{
    // Both the codec's own output and the hand-built indefinite forms are cut.
    for (const QByteArray &data : {encoded(sampleTable()), indefiniteForms()}) {
        // n runs from 0 to size - 1, so every proper prefix is tried, including the empty one.
        for (qsizetype n = 0; n < data.size(); ++n) {
            MemTable out = sampleTable();
            QString error;
            qsizetype pos = 0;
            // The failing n is the message. Because the memory goes on past the view, a read
            // beyond n would not crash; it would make this check fail.
            QVERIFY2(!decodeTable(QByteArrayView(data).first(n), pos, out, &error), qPrintable(QString::number(n)));
            QVERIFY(!error.isEmpty());
            QVERIFY(!out.isOpen());
            // A failed decode must leave pos where it started.
            QCOMPARE(pos, 0);
        }
    }
}

// Any single byte changed anywhere: the decoder fails cleanly or yields a table that is whole
// (it encodes and decodes to itself). Run under AddressSanitizer this also catches stray reads.
void TestTableCodec::survivesEveryByteChanged()
{
    // Heads of every kind, 8-byte arguments, indefinite lengths, tags, null, floats, break.
    const QList<uchar> replacements = {0x00, 0x17, 0x18, 0x1b, 0x3b, 0x5f, 0x7b, 0x7f,
                                       0x9b, 0x9f, 0xbf, 0xc1, 0xf6, 0xf9, 0xfb, 0xff};
    for (const QByteArray &valid : {encoded(sampleTable()), indefiniteForms()}) {
        for (qsizetype i = 0; i < valid.size(); ++i) {
            QList<uchar> values = replacements;
            // Three more values come from the original byte: its complement and its two
            // neighbours, which wrap at 0 and 255 through the uchar cast.
            values << uchar(valid[i] ^ 0xff) << uchar(valid[i] + 1) << uchar(valid[i] - 1);
            for (const uchar value : values) {
                // A fresh copy for each value, so only one byte differs from the valid input.
                QByteArray data = valid;
                data[i] = char(value);
                MemTable out = sampleTable();
                QString error;
                const QByteArray where = QByteArray::number(i) + " = " + QByteArray::number(value, 16);
                if (!decodeTable(data, out, &error)) {
                    // Failure is fine as long as it leaves an error text and a closed table.
                    QVERIFY2(!error.isEmpty() && !out.isOpen(), where.constData());
                    continue;
                }
                // Compared as bytes: a changed float may well be a NaN.
                const QByteArray reencoded = encoded(out);
                MemTable again;
                // Whatever decoded must encode to bytes that decode again and then re-encode to
                // the same bytes.
                QVERIFY2(decodeTable(reencoded, again, &error), where.constData());
                QCOMPARE(encoded(again), reencoded);
            }
        }
    }
}

// A large table with text longer than its first rows suggested: the arenas are sized from a sample
// and must still grow correctly.
void TestTableCodec::roundTripOfManyRows()
{
    MemTable original;
    original.reset({{QStringLiteral("KOD"), ColumnType::Text, 0, 0}, {QStringLiteral("NO"), ColumnType::Int, 0, 0}});
    // The text length is i / 100, so lengths grow from 0 to 49 down the table. Rows with i % 7 ==
    // 0 keep a null text. For example, row 700 is null, and row 701 gets 7 letters of 'z' (701 %
    // 26 = 25).
    for (int i = 0; i < 5000; ++i) {
        const qsizetype row = original.appendRow();
        if (i % 7)
            original.setTextUtf8(row, 0, QByteArray(i / 100, 'a' + char(i % 26)));
        original.setInt(row, 1, i);
    }
    MemTable decoded;
    QString error;
    QVERIFY2(decodeTable(encoded(original), decoded, &error), qPrintable(error));
    compareTables(original, decoded);
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestTableCodec)
#include "tst_table_codec.moc"
