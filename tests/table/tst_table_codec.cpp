#include "server/table_codec.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <limits>

namespace {

using Writer = std::function<void(QCborStreamWriter &)>;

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
    t.reset({{QStringLiteral("STOK_KODU"), ColumnType::Text, 30, 0},
             {QStringLiteral("STOKNO"), ColumnType::Int, 0, 0},
             {QStringLiteral("FIYAT"), ColumnType::Double, 0, 0},
             {QStringLiteral("TARIH"), ColumnType::Date, 0, 0},
             {QStringLiteral("SEC"), ColumnType::Bool, 0, 0},
             {QStringLiteral("TUTAR"), ColumnType::Decimal, 18, 4},
             {QStringLiteral("RESIM"), ColumnType::Blob, -1, 0}});
    qsizetype r = t.appendRow();
    t.setText(r, 0, u"Şanzıman Yağı İÖÜ");
    t.setInt(r, 1, std::numeric_limits<qint64>::min());
    t.setDouble(r, 2, -0.1);
    t.setDouble(r, 3, 45000.75);
    t.setBool(r, 4, false);
    t.setDouble(r, 5, 1e300);
    t.setBlob(r, 6, QByteArray("\x00\x01\xff", 3));
    r = t.appendRow();   // all null
    r = t.appendRow();
    t.setText(r, 0, u"");
    t.setInt(r, 1, std::numeric_limits<qint64>::max());
    t.setDouble(r, 2, 1234.5);
    t.setBool(r, 4, true);
    t.setBlob(r, 6, QByteArray());
    return t;
}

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

bool decode(const QByteArray &data, MemTable &out, QString *error)
{
    QCborStreamReader r(data);
    return decodeTable(r, out, error, data.size());
}

// [columns, rows] with one column of `type` and the given rows.
Writer oneColumn(ColumnType type, const std::function<void(QCborStreamWriter &)> &rows)
{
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

} // namespace

class TestTableCodec : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void roundTripWithoutRows();
    void acceptsIndefiniteLengthsChunksAndOtherNumbers();
    void leavesReaderAfterTable();
    void rejectsMalformed_data();
    void rejectsMalformed();
    void rejectsEveryTruncation();
    void refusesHugeAnnouncementsWithoutBound();
    void takesBoundFromDevice();
};

void TestTableCodec::roundTrip()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));   // the writer warns about miscounted containers
    const MemTable original = sampleTable();
    const QByteArray data = cbor([&](QCborStreamWriter &w) { encodeTable(w, original); });
    MemTable decoded;
    QString error;
    QVERIFY2(decode(data, decoded, &error), qPrintable(error));
    compareTables(original, decoded);
    QCOMPARE(decoded.currentRow(), -1);
    QCOMPARE(decoded.textUtf8(0, 0), QByteArrayView("Şanzıman Yağı İÖÜ"));
}

void TestTableCodec::roundTripWithoutRows()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    MemTable original;
    original.reset({{QStringLiteral("A"), ColumnType::Text, 10, 0}, {QStringLiteral("B"), ColumnType::Double, 0, 0}});
    MemTable decoded;
    QString error;
    QVERIFY2(decode(cbor([&](QCborStreamWriter &w) { encodeTable(w, original); }), decoded, &error), qPrintable(error));
    compareTables(original, decoded);
    QVERIFY(decoded.isOpen());
}

void TestTableCodec::acceptsIndefiniteLengthsChunksAndOtherNumbers()
{
    QByteArray data = cbor([](QCborStreamWriter &w) {
        w.startArray(2);
        w.startArray();   // indefinite column list
        for (const auto &[name, type] : {std::pair{"T", ColumnType::Text}, std::pair{"D", ColumnType::Double}}) {
            w.startArray(4);
            w.append(QLatin1String(name));
            w.append(quint64(type));
            w.append(-1);
            w.append(0);
            w.endArray();
        }
        w.endArray();
        w.startArray();   // indefinite row list
        w.startArray();   // indefinite row
        w.append(QLatin1String("PLACEHOLDER"));
        w.append(7);
        w.endArray();
        w.startArray(2);
        w.append(QLatin1String("x"));
        w.append(1.5f);
        w.endArray();
        w.startArray(2);
        w.append(QLatin1String("y"));
        w.append(qint64(-3));
        w.endArray();
        w.endArray();
        w.endArray();
    });
    // The first text becomes an indefinite-length string of three chunks: "ab", "çd", "e".
    const QByteArray plain = QByteArray("\x6b") + "PLACEHOLDER";
    const QByteArray chunked = QByteArray("\x7f\x62" "ab\x63") + QByteArray("çd") + QByteArray("\x61" "e\xff");
    data.replace(plain, chunked);

    MemTable t;
    QString error;
    QVERIFY2(decode(data, t, &error), qPrintable(error));
    QCOMPARE(t.rowCount(), 3);
    QCOMPARE(t.column(0).size, -1);
    QCOMPARE(t.text(0, 0), QStringLiteral("abçde"));
    QCOMPARE(t.doubleValue(0, 1), 7.0);
    QCOMPARE(t.text(1, 0), QStringLiteral("x"));
    QCOMPARE(t.doubleValue(1, 1), 1.5);
    QCOMPARE(t.doubleValue(2, 1), -3.0);
}

void TestTableCodec::leavesReaderAfterTable()
{
    const MemTable original = sampleTable();
    const QByteArray data = cbor([&](QCborStreamWriter &w) {
        w.startArray(2);
        encodeTable(w, original);
        w.append(42);
        w.endArray();
    });
    QCborStreamReader r(data);
    QVERIFY(r.enterContainer());
    MemTable decoded;
    QVERIFY(decodeTable(r, decoded, nullptr, data.size() - r.currentOffset()));
    QVERIFY(r.isInteger());
    QCOMPARE(r.toInteger(), 42);
}

void TestTableCodec::rejectsMalformed_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    const auto row = [](QCborStreamWriter &w) { w.append(nullptr); };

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
    QTest::newRow("unknown type code") << cbor(oneCell(ColumnType(7), row)) << QStringLiteral("type code");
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
    QTest::newRow("row too short") << cbor(oneColumn(ColumnType::Int, [](QCborStreamWriter &w) {
        w.startArray(1);
        w.startArray(0);
        w.endArray();
        w.endArray();
    })) << QStringLiteral("table row 0 must be an array of 1 items");
    QTest::newRow("indefinite row too long") << cbor(oneColumn(ColumnType::Int, [](QCborStreamWriter &w) {
        w.startArray(1);
        w.startArray();
        w.append(1);
        w.append(2);
        w.endArray();
        w.endArray();
    })) << QStringLiteral("found more items");
    QTest::newRow("row is a map") << cbor(oneColumn(ColumnType::Int, [](QCborStreamWriter &w) {
        w.startArray(1);
        w.startMap(0);
        w.endMap();
        w.endArray();
    })) << QStringLiteral("found a map");
    QTest::newRow("text in int column")
        << cbor(oneCell(ColumnType::Int, [](QCborStreamWriter &w) { w.append(QLatin1String("5")); }))
        << QStringLiteral("expected a 64-bit integer, found a text string");
    QTest::newRow("int beyond 64-bit signed")
        << cbor(oneCell(ColumnType::Int, [](QCborStreamWriter &w) { w.append(std::numeric_limits<quint64>::max()); }))
        << QStringLiteral("expected a 64-bit integer");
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
    QTest::newRow("tagged cell")
        << cbor(oneCell(ColumnType::Double, [](QCborStreamWriter &w) {
               w.append(QCborKnownTags::UnixTime_t);
               w.append(1.0);
           }))
        << QStringLiteral("found a tag");
    QTest::newRow("undefined cell")
        << cbor(oneCell(ColumnType::Text, [](QCborStreamWriter &w) { w.append(QCborSimpleType::Undefined); }))
        << QStringLiteral("found a simple value");
    // Announcements far beyond the input must fail before anything is allocated for them.
    QTest::newRow("2^40 rows announced")
        << cbor(oneColumn(ColumnType::Int, [](QCborStreamWriter &w) { w.startArray(quint64(1) << 40); }))
        << QStringLiteral("announces 1099511627776 rows");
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
}

void TestTableCodec::rejectsMalformed()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    MemTable out = sampleTable();   // whatever it held must not survive
    QString error;
    QVERIFY(!decode(data, out, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!out.isOpen());
    QCOMPARE(out.columnCount(), 0);
    QCOMPARE(out.rowCount(), 0);
}

// Every proper prefix of a valid table fails cleanly, with or without a declared bound.
void TestTableCodec::rejectsEveryTruncation()
{
    const MemTable original = sampleTable();
    const QByteArray data = cbor([&](QCborStreamWriter &w) { encodeTable(w, original); });
    for (qsizetype n = 0; n < data.size(); ++n) {
        const QByteArray prefix = data.left(n);
        for (const qint64 bound : {qint64(prefix.size()), qint64(-1)}) {
            MemTable out = sampleTable();
            QString error;
            QCborStreamReader r(prefix);
            QVERIFY2(!decodeTable(r, out, &error, bound), qPrintable(QString::number(n)));
            QVERIFY(!error.isEmpty());
            QVERIFY(!out.isOpen());
        }
    }
}

void TestTableCodec::refusesHugeAnnouncementsWithoutBound()
{
    const QByteArray data = cbor(oneColumn(ColumnType::Text, [](QCborStreamWriter &w) {
                                w.startArray(1);
                                w.startArray(1);
                            }))
        + QByteArray("\x7b\x00\x00\x01\x00\x00\x00\x00\x00" "ab", 11);
    MemTable out;
    QString error;
    QCborStreamReader r(data);
    QVERIFY(!decodeTable(r, out, &error));
    QVERIFY2(error.contains(QStringLiteral("holds at most 1048576")), qPrintable(error));
}

void TestTableCodec::takesBoundFromDevice()
{
    QByteArray huge = cbor(oneColumn(ColumnType::Int, [](QCborStreamWriter &w) { w.startArray(quint64(1) << 40); }));
    QBuffer hugeBuffer(&huge);
    QVERIFY(hugeBuffer.open(QIODevice::ReadOnly));
    MemTable out;
    QString error;
    QCborStreamReader hugeReader(&hugeBuffer);
    QVERIFY(!decodeTable(hugeReader, out, &error));
    QVERIFY2(error.contains(QStringLiteral("announces")), qPrintable(error));

    const MemTable original = sampleTable();
    QByteArray data = cbor([&](QCborStreamWriter &w) { encodeTable(w, original); });
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCborStreamReader r(&buffer);
    QVERIFY2(decodeTable(r, out, &error), qPrintable(error));
    compareTables(original, out);
}

QTEST_GUILESS_MAIN(TestTableCodec)
#include "tst_table_codec.moc"
