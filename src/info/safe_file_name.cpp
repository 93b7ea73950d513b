/*
 * Derives a file name for a downloaded document from the name the server gave, and tells whether a
 * path would run as a program. safeDocumentFileName cleans the name in a fixed order: path parts,
 * then characters, then trailing dots and blanks, then device names, then length. Only after all
 * of these can the name be checked for emptiness and reserved names. isProgramFile decides from
 * the suffix and, for an existing file, its executable permission.
 */
#include "info/safe_file_name.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr qsizetype kMaxNameLength = 180;

// The name up to its first dot, trimmed, is compared; so "con.txt", "CON.tar.gz" and "nul .pdf"
// all count as reserved.
bool isReservedDeviceName(const QString &name)
{
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9]|CONIN\\$|CONOUT\\$)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed();
    return reserved.match(base).hasMatch();
}

} // namespace

QString safeDocumentFileName(const QString &serverName)
{
    QString name = serverName;
    // Both separators are unified first so the next line keeps only the last part: "a\b/c.pdf"
    // gives "c.pdf".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    // A drive prefix without a separator remains after that step: "C:x.pdf" becomes "x.pdf".
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    name.remove(drive);
    for (QChar &c : name) {
        if (c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("<>:\"|?*").contains(c))
            c = QLatin1Char('_');
    }
    // "report. ." loses characters one at a time from the end until "report" is left.
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    name = name.trimmed();
    // An empty result gets the fixed name "belge".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("belge");
    if (isReservedDeviceName(name))
        name.prepend(QLatin1Char('_'));
    // The extension is kept only when its dot is not the first character and it is at most 16
    // characters including the dot. A 200-character name ending ".pdf" keeps 176 characters plus
    // ".pdf", 180 in all.
    if (name.size() > kMaxNameLength) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
        name = name.left(kMaxNameLength - extension.size()) + extension;
    }
    return name;
}

bool isProgramFile(const QString &path)
{
    static const QStringList programTypes = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("msp"), QStringLiteral("scr"), QStringLiteral("pif"),
        QStringLiteral("cpl"), QStringLiteral("hta"), QStringLiteral("js"), QStringLiteral("jse"),
        QStringLiteral("vbs"), QStringLiteral("vbe"), QStringLiteral("wsf"), QStringLiteral("wsh"),
        QStringLiteral("ps1"), QStringLiteral("psm1"), QStringLiteral("reg"), QStringLiteral("lnk"),
        QStringLiteral("jar"), QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("run"),
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("command"), QStringLiteral("app"),
        QStringLiteral("pkg"), QStringLiteral("dmg"), QStringLiteral("deb"), QStringLiteral("rpm")};
    const QFileInfo info(path);
    // suffix() is the text after the last dot, so "a.tar.JS" matches "js"; names without any dot
    // match no entry.
    if (programTypes.contains(info.suffix(), Qt::CaseInsensitive))
        return true;
    return info.isFile() && info.isExecutable();
}
