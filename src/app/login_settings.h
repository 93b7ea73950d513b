#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A small INI document: "[section]" headers and "key=value" lines, kept in file order so that a
// rewrite leaves entries it does not know alone. Sections and keys match without regard to ASCII
// case, as the Windows INI functions do. QSettings is not used because it percent-escapes the
// non-ASCII key "hatırla".
class IniDocument {
public:
    // Reads UTF-8, or Windows-1254 when the bytes are not valid UTF-8 (files of earlier versions
    // written on Turkish Windows). Lines that are neither a header nor a key=value pair are dropped.
    static IniDocument parse(const QByteArray &bytes);
    // UTF-8 without byte-order mark, CRLF line ends.
    QByteArray toUtf8() const;

    std::optional<QString> value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void remove(const QString &section, const QString &key);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    // The section of that name in `self` (const or not), or nullptr.
    template <class Self>
    static auto *sectionOf(Self &self, const QString &name);

    QList<Section> m_sections;
};

// Text of a file that is UTF-8 when valid, else Windows-1254.
QString decodeUtf8OrWindows1254(const QByteArray &bytes);

// What ayar.ini remembers of the last login.
struct LoginSettings {
    QString isim;                  // the user name as typed
    bool hatirla = true;           // whether the fields are filled when the window opens
    std::optional<QString> sifre;  // only in files of earlier versions (plain text)
};

// AyarKlasoruAl() + "/ayar.ini".
QString loginSettingsPath();
// nullopt when the file does not exist; a file that cannot be read gives the defaults.
std::optional<LoginSettings> readLoginSettings(const QString &path);
// Writes "isim" and "hatırla" into section "kullanici", drops a plain-text "sifre" left by an
// earlier version and keeps every other entry. False when the file cannot be written.
bool writeLoginSettings(const QString &path, const QString &isim, bool hatirla);
