/*
 * Reads and writes the login settings file as a small INI document that keeps the entries it does
 * not know in file order. IniDocument::parse decodes the bytes, then builds sections and entries
 * through sectionOf and setValue, and toUtf8 writes them back. value, setValue and remove all
 * match sections and keys with sameName. readLoginSettings and writeLoginSettings work only on
 * section "kullanici": the reader turns a missing file into nullopt, and the writer parses any
 * existing file first, overwrites the name and remember flag, drops the password key and replaces
 * the file through QSaveFile.
 */
#include "login_settings.h"

#include "login/workstation.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Section and key names of the settings file; sameName matches them without regard to case, so a
// header written as [KULLANICI] is still found.
const QString kSection = QStringLiteral("kullanici");
const QString kIsim = QStringLiteral("isim");
const QString kSifre = QStringLiteral("sifre");
const QString kHatirla = QStringLiteral("hatırla");

// Windows-1254 bytes 0x80..0xFF. Qt 6.4 has no converter for it; undefined bytes map to the C1
// control of the same value, as Windows does.
constexpr char16_t kWindows1254High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,
};

// Maps each byte to one UTF-16 unit, so the result has exactly as many characters as there are
// bytes. Bytes below 0x80 stand for themselves, and the rest index the table at b - 0x80: byte
// 0x80 reads entry 0 and byte 0xFF reads entry 127.
QString fromWindows1254(const QByteArray &bytes)
{
    // The loop below overwrites every position, so the buffer needs no initial fill.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // QByteArray holds char, which may be signed; without the cast, a high byte would become
        // negative and index before the start of the table.
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(b < 0x80 ? char16_t(b) : kWindows1254High[b - 0x80]);
    }
    return text;
}

// Used for every section and key lookup, so two keys that differ only in case count as one entry.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// One body serves both const and non-const callers. Self deduces as const IniDocument or
// IniDocument, and the pointer type follows from m_sections.first(), giving either const Section *
// or Section *. The loop keeps the first match.
template <class Self>
auto *IniDocument::sectionOf(Self &self, const QString &name)
{
    decltype(&self.m_sections.first()) found = nullptr;
    for (auto &s : self.m_sections)
        if (!found && sameName(s.name, name))
            found = &s;
    return found;
}

QString decodeUtf8OrWindows1254(const QByteArray &bytes)
{
    // Decodes the whole input in one call. If any sequence is invalid, the entire byte string is
    // decoded again as Windows-1254, so a file is never mixed line by line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);   // a leading byte-order mark is dropped
    return utf8.hasError() ? fromWindows1254(bytes) : text;
}

// Splits on '\n' only; trimming also removes the '\r' of a CRLF line. A repeated header reopens
// the earlier section, and a repeated key replaces its earlier value through setValue. For
// example, "[a] x=1" followed by "[a] x=2" leaves one section a holding x=2.
IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument doc;
    Section *current = nullptr;
    const QString text = decodeUtf8OrWindows1254(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        // The inner text of a header is trimmed, so "[ kullanici ]" names section "kullanici";
        // "[]" makes a section with an empty name.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            const QString name = line.sliced(1, line.size() - 2).trimmed().toString();
            current = sectionOf(doc, name);
            if (!current) {
                doc.m_sections.append({name, {}});
                current = &doc.m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skipped: lines before the first header, lines with no '=', lines starting with '=' (an
        // empty key) and lines starting with ';'. The ';' test is needed because a ';' line that
        // contains '=' would otherwise be read as a key.
        if (!current || eq <= 0 || line.startsWith(u';'))
            continue;
        // Only the first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
        const QString key = line.first(eq).trimmed().toString();
        const QString value = line.sliced(eq + 1).trimmed().toString();
        doc.setValue(current->name, key, value);
    }
    return doc;
}

// Sections come out in the order they were first seen or added. Each entry is written as key=value
// with no spaces, and a section with no entries still writes its header.
QByteArray IniDocument::toUtf8() const
{
    QString text;
    for (const Section &s : m_sections) {
        text += u'[' + s.name + QStringLiteral("]\r\n");
        for (const Entry &e : s.entries)
            text += e.key + u'=' + e.value + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

// nullopt when the section or the key is absent; a key that is present with an empty value gives
// an empty string, which keeps a present sifre distinct from a missing one.
std::optional<QString> IniDocument::value(const QString &sectionName, const QString &key) const
{
    if (const Section *s = sectionOf(*this, sectionName))
        for (const Entry &e : s->entries)
            if (sameName(e.key, key))
                return e.value;
    return std::nullopt;
}

// A missing section is added at the end and a new key at the end of its section, so a first write
// to an empty document yields the header and then that key.
void IniDocument::setValue(const QString &sectionName, const QString &key, const QString &value)
{
    Section *s = sectionOf(*this, sectionName);
    if (!s) {
        m_sections.append({sectionName, {}});
        s = &m_sections.last();
    }
    for (Entry &e : s->entries) {
        if (sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    s->entries.append({key, value});
}

// Removes every entry of that key in the section, not only the first; when the section is missing,
// nothing changes.
void IniDocument::remove(const QString &sectionName, const QString &key)
{
    if (Section *s = sectionOf(*this, sectionName))
        s->entries.removeIf([&](const Entry &e) { return sameName(e.key, key); });
}

QString loginSettingsPath()
{
    return AyarKlasoruAl() + QStringLiteral("/ayar.ini");
}

std::optional<LoginSettings> readLoginSettings(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    LoginSettings settings;
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    const IniDocument doc = IniDocument::parse(file.readAll());
    bool isNumber = false;
    // A missing or non-numeric value leaves isNumber false and keeps the default true. Any number
    // other than 0 means true, so "2" and "-1" both turn it on.
    const int remember = doc.value(kSection, kHatirla).value_or(QString()).toInt(&isNumber);
    if (isNumber)
        settings.hatirla = remember != 0;
    settings.isim = doc.value(kSection, kIsim).value_or(QString());
    // Kept optional, so AyarOku can tell a password left in the file from no password at all.
    settings.sifre = doc.value(kSection, kSifre);
    return settings;
}

// A missing or unreadable file gives an empty document, and then only section "kullanici" with its
// two keys is written.
bool writeLoginSettings(const QString &path, const QString &isim, bool hatirla)
{
    IniDocument doc;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly))
        doc = IniDocument::parse(existing.readAll());
    doc.setValue(kSection, kIsim, isim);
    doc.setValue(kSection, kHatirla, hatirla ? QStringLiteral("1") : QStringLiteral("0"));
    doc.remove(kSection, kSifre);

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was; commit also reports a write that failed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(doc.toUtf8());
    return file.commit();
}
