/*
 * Turns hexadecimal text into bytes, two digits at a time, with digitValue mapping each character
 * to 0–15 or -1. Any character that is not a digit rejects the whole text; a lone last digit
 * becomes a byte of its own value.
 */
#include "info/hex_picture.h"

namespace {

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QByteArray> decodeHexPicture(QStringView text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) / 2);
    // Trace of "ABC": at 0, 'A' and 'B' give 10*16+11 = 171; at 2 there is no partner, so low is 0
    // and the byte is 'C' alone, 12.
    for (qsizetype at = 0; at < text.size(); at += 2) {
        const int high = digitValue(text[at]);
        const int low = at + 1 < text.size() ? digitValue(text[at + 1]) : 0;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(at + 1 < text.size() ? high * 16 + low : high));
    }
    return bytes;
}
