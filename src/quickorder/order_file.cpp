/*
 * Reads a quick-order file into rows of text cells. readOrderFile checks that the file exists, is
 * readable and is within kMaxOrderFileBytes, then sends .xlsx files to readXlsx and all others to
 * parseCsv. readXlsx opens the archive with libzip, finds the first sheet through the workbook and
 * its relationships, and loads the shared strings; readSheet then places each cell's text at its
 * column. CSV bytes are decoded as UTF-8 or a fallback code page, and the delimiter is guessed
 * from the first line. Row counts stop at kMaxOrderFileRows, and failures come back as error text
 * in FileRows.
 */
#include "quickorder/order_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <optional>
#include <zip.h>

namespace {

QString decodeText(QByteArrayView bytes)
{
    // The UTF-8 byte order mark is dropped so that the first cell does not begin with it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence anywhere sends the whole text to the fallback decoding.
    if (!utf8.hasError())
        return text;
    // Excel on a Turkish Windows saves CSV in its ANSI code page.
    QStringDecoder turkish("windows-1254");
    if (turkish.isValid())
        return turkish.decode(bytes);
    // Latin-1 maps each byte to one character, so this last resort cannot fail.
    return QString::fromLatin1(bytes.data(), bytes.size());
}

QChar delimiterOf(const QString &text)
{
    const QStringView firstLine = QStringView(text).left(text.indexOf(u'\n'));
    // The first of tab, semicolon and comma that appears wins, not the most frequent one: "a,b;c"
    // gives ';'. With no newline the whole text counts as the first line.
    for (const QChar c : {QChar(u'\t'), QChar(u';'), QChar(u',')})
        if (firstLine.contains(c))
            return c;
    return u';';
}

// --- xlsx ---

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

// One part of the workbook; nullopt when it is absent or cannot be read (`error` says why when it
// is there but too large or damaged).
std::optional<QByteArray> readPart(zip_t *zip, const QString &name, QString *error)
{
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An absent part or one of unknown size returns nullopt with no error set, which lets callers
    // fall back.
    if (zip_stat(zip, utf8.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    // The size declared in the archive is checked before any buffer is allocated.
    if (stat.size > quint64(kMaxOrderFileBytes)) {
        *error = QStringLiteral("Excel dosyasının sayfası çok büyük.");
        return std::nullopt;
    }
    zip_file_t *file = zip_fopen(zip, utf8.constData(), 0);
    if (!file) {
        *error = QStringLiteral("Excel dosyası bozuk.");
        return std::nullopt;
    }
    QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    if (read != zip_int64_t(stat.size)) {
        *error = QStringLiteral("Excel dosyası bozuk.");
        return std::nullopt;
    }
    return data;
}

// The text of every <t> inside the current element (rich runs joined; phonetic hints skipped).
QString elementText(QXmlStreamReader &xml)
{
    QString text;
    const QString endName = xml.name().toString();
    int phonetic = 0;
    // Reading stops at the end tag that matches the starting element. The counter skips <t> text
    // nested inside phonetic runs.
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        // One entry per <si>, in document order, so a cell's index selects its string by position.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"si")
            strings.append(elementText(reader));
    }
    return strings;
}

// The part name of the workbook's first sheet.
QString firstSheetPart(zip_t *zip, QString *error)
{
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    const std::optional<QByteArray> workbook = readPart(zip, QStringLiteral("xl/workbook.xml"), error);
    const std::optional<QByteArray> rels = readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), error);
    // An absent part falls back to the default path. A damaged or oversized part has already set
    // `error`, which readXlsx reports.
    if (!workbook || !rels)
        return fallback;
    QString relationId;
    QXmlStreamReader wb(*workbook);
    while (!wb.atEnd() && relationId.isEmpty()) {
        // Only the first <sheet>'s namespaced id attribute is taken, and the loop stops once it is
        // found.
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet") {
            for (const QXmlStreamAttribute &a : wb.attributes())
                if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                    relationId = a.value().toString();
        }
    }
    QXmlStreamReader rr(*rels);
    while (!rr.atEnd()) {
        if (rr.readNext() == QXmlStreamReader::StartElement && rr.name() == u"Relationship"
            && rr.attributes().value(QLatin1String("Id")) == relationId) {
            const QString target = rr.attributes().value(QLatin1String("Target")).toString();
            // A relative target lies under xl/, so "worksheets/s.xml" becomes
            // "xl/worksheets/s.xml", while "/xl/s.xml" becomes "xl/s.xml". When no Id matches, the
            // default path is used.
            return target.startsWith(u'/') ? target.mid(1) : QString(QStringLiteral("xl/") + target);
        }
    }
    return fallback;
}

// "C12" -> 2: the zero-based column of a cell reference; -1 when it has none.
int columnOf(QStringView ref)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    return i == 0 || column > 16384 ? -1 : column - 1;
}

// A number cell as a person would type it: integers whole (a barcode stays a barcode), fractions
// with the Turkish decimal comma.
QString numberText(const QString &v)
{
    bool ok = false;
    const double value = v.toDouble(&ok);
    if (!ok)
        return v;
    // "4006381333931" stays whole and "12.5" becomes "12,5". Values of 1e15 or more go through
    // 15-digit 'g' formatting.
    if (value == double(qint64(value)) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15).replace(u'.', u',');
}

void readSheet(const QByteArray &xml, const QStringList &strings, QList<QStringList> &rows, QString *error)
{
    QXmlStreamReader reader(xml);
    QStringList *row = nullptr;
    int nextColumn = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"row") {
            if (rows.size() >= kMaxOrderFileRows)
                break;
            bool numbered = false;
            const int number = reader.attributes().value(QLatin1String("r")).toInt(&numbered);
            // Rows keep their sheet numbers (empty rows in between), so a problem names the right row.
            while (numbered && rows.size() < qMin(number - 1, kMaxOrderFileRows))
                rows.append(QStringList());
            rows.append(QStringList());
            row = &rows.last();
            nextColumn = 0;
        } else if (reader.name() == u"c" && row) {
            const QString type = reader.attributes().value(QLatin1String("t")).toString();
            const int at = columnOf(reader.attributes().value(QLatin1String("r")));
            // A cell without a reference takes the column after the previous cell.
            const int column = at >= 0 ? at : nextColumn;
            nextColumn = column + 1;
            QString value;
            if (type == u"inlineStr") {
                value = elementText(reader);
            } else {
                QString v;
                // This walks the children of <c> up to its end tag, keeping only <v> and skipping
                // others such as <f>.
                while (reader.readNextStartElement()) {
                    if (reader.name() == u"v")
                        v = reader.readElementText();
                    else
                        reader.skipCurrentElement();
                }
                if (type == u"s") {
                    bool ok = false;
                    const int index = v.toInt(&ok);
                    // A non-numeric or out-of-range index, including any index when no shared
                    // strings were loaded, gives an empty cell.
                    value = ok && index >= 0 && index < strings.size() ? strings.at(index) : QString();
                } else if (type == u"str" || type == u"e" || type == u"b") {
                    value = v;
                } else {
                    value = numberText(v);
                }
            }
            // Skipped columns are padded with empty strings, so a cell in C after A leaves B
            // empty.
            while (row->size() <= column)
                row->append(QString());
            (*row)[column] = value;
        }
    }
    // readXlsx clears the rows once this error is set, so a partly read sheet is never returned.
    if (reader.hasError())
        *error = QStringLiteral("Excel dosyasının sayfası okunamadı.");
}

} // namespace

QList<QStringList> parseCsv(QByteArrayView bytes)
{
    const QString text = decodeText(bytes);
    const QChar delimiter = delimiterOf(text);
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    // A character-by-character state machine. Newlines inside quotes stay in the cell, and the
    // loop ends once the row cap is reached.
    for (qsizetype i = 0; i < text.size() && rows.size() < kMaxOrderFileRows; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside a quoted cell stands for one literal quote.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"' && cell.trimmed().isEmpty()) {
            quoted = true;
            cell.clear();
        } else if (c == delimiter) {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            // CR, LF and CRLF each end a row, with CRLF counted once. An empty line yields a row
            // with one empty cell.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            row.append(cell);
            cell.clear();
            rows.append(row);
            row.clear();
        } else {
            cell += c;
        }
    }
    // A last line without a newline is still stored, while a trailing newline adds no extra row.
    if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

FileRows readXlsx(const QString &path)
{
    FileRows out;
    int code = 0;
    // The path is passed in the filesystem's 8-bit encoding. The Zip owner discards the archive on
    // every return path.
    const Zip zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!zip) {
        out.error = QStringLiteral("Dosya bir Excel (.xlsx) dosyası olarak açılamadı.");
        return out;
    }
    QString error;
    const QString sheetPart = firstSheetPart(zip.get(), &error);
    // A workbook without shared strings is not an error: string-type cells then read as empty.
    const std::optional<QByteArray> strings = readPart(zip.get(), QStringLiteral("xl/sharedStrings.xml"), &error);
    const std::optional<QByteArray> sheet = readPart(zip.get(), sheetPart, &error);
    // Any error recorded while finding or reading the parts fails the whole read, even if the
    // sheet itself was loaded.
    if (!error.isEmpty() || !sheet) {
        out.error = error.isEmpty() ? QStringLiteral("Excel dosyasında sayfa bulunamadı.") : error;
        return out;
    }
    readSheet(*sheet, strings ? sharedStrings(*strings) : QStringList(), out.rows, &out.error);
    if (!out.error.isEmpty())
        out.rows.clear();
    return out;
}

FileRows readOrderFile(const QString &path)
{
    const QFileInfo info(path);
    FileRows out;
    if (!info.isFile() || !info.isReadable()) {
        out.error = QStringLiteral("Dosya açılamadı: %1").arg(info.fileName());
        return out;
    }
    // For .xlsx this limits the compressed file, and readPart separately limits each unpacked
    // part.
    if (info.size() > kMaxOrderFileBytes) {
        out.error = QStringLiteral("Dosya çok büyük: en çok %1 MB okunabilir.").arg(kMaxOrderFileBytes / (1024 * 1024));
        return out;
    }
    // Only the extension decides the format, so any other file is parsed as CSV text.
    if (info.suffix().compare(u"xlsx", Qt::CaseInsensitive) == 0)
        return readXlsx(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("Dosya açılamadı: %1").arg(info.fileName());
        return out;
    }
    out.rows = parseCsv(file.readAll());
    return out;
}
