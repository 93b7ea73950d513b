/*
 * Builds a search key one UTF-16 unit at a time. ASCII letters are lower-cased by arithmetic, so
 * the result does not depend on the locale. The Turkish letters, including both forms of i, fold
 * to their Latin bases, and any other character is lowered or kept as the OtherLetters mode says.
 */
#include "search_text.h"

QString foldedKey(QStringView text, OtherLetters other)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(QChar(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u));
            continue;
        }
        switch (u) {
        case u'ı': case u'İ': out.append(u'i'); break;
        case u'ğ': case u'Ğ': out.append(u'g'); break;
        case u'ü': case u'Ü': out.append(u'u'); break;
        case u'ş': case u'Ş': out.append(u's'); break;
        case u'ö': case u'Ö': out.append(u'o'); break;
        case u'ç': case u'Ç': out.append(u'c'); break;
        case u'\u0307': break;   // the combining dot that generic lower-casing leaves after i
        default: out.append(other == OtherLetters::Lowered ? c.toLower() : c);
        }
    }
    return out;
}
