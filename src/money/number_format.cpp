#include "money/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace numfmt {
namespace {

// |value| rounded to `decimals` places, as the digits of |value| * 10^decimals split at the point.
struct RoundedDigits {
    bool negative = false;
    std::string integer;    // without leading zeros; empty for zero
    std::string fraction;   // exactly `decimals` digits
};

// Doubles carry 15 significant decimal digits faithfully; the digits beyond are the binary
// representation's noise (2.675 is stored as 2.67499999999999982...). Money is decimal, so the value
// is read to 15 digits before it is rounded, and 2.675 rounds as the tie it stands for. An integer
// part longer than that keeps all its digits (up to the 17 that identify any double).
constexpr int kSignificantDigits = 15;
constexpr int kMaxSignificantDigits = 17;

// |value| in scientific form with `digits` significant digits: "d.ddd...de+XX".
std::string_view scientific(double value, int digits, char (&buf)[48])
{
    const auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                       digits - 1);
    return {buf, static_cast<size_t>(written.ptr - buf)};
}

int exponentOf(std::string_view text)
{
    const size_t ePos = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + ePos + 2, text.data() + text.size(), exponent);
    return text[ePos + 1] == '-' ? -exponent : exponent;
}

RoundedDigits roundDigits(double value, int decimals)
{
    char buf[48];
    std::string_view text = scientific(value, kSignificantDigits, buf);
    int exponent = exponentOf(text);
    int significant = kSignificantDigits;
    if (exponent >= kSignificantDigits) {
        significant = std::min(exponent + 1, kMaxSignificantDigits);
        text = scientific(value, significant, buf);
        exponent = exponentOf(text);
    }
    const size_t ePos = text.find('e');
    std::string expanded;
    expanded.reserve(size_t(significant));
    expanded += text[0];
    expanded.append(text.substr(2, ePos - 2));

    // `scaled` becomes the digits of round(|value| * 10^decimals).
    const int keep = exponent + 1 + decimals;
    std::string scaled;
    if (keep == 0 && expanded[0] >= '5') {
        scaled = "1";
    } else if (keep >= significant) {
        scaled = expanded;
        scaled.append(static_cast<size_t>(keep - significant), '0');
    } else if (keep > 0) {
        scaled = expanded.substr(0, static_cast<size_t>(keep));
        if (expanded[static_cast<size_t>(keep)] >= '5') {
            auto it = scaled.rbegin();
            for (; it != scaled.rend() && *it == '9'; ++it)
                *it = '0';
            if (it == scaled.rend())
                scaled.insert(scaled.begin(), '1');
            else
                ++*it;
        }
    }

    RoundedDigits out;
    if (scaled.size() < static_cast<size_t>(decimals))
        scaled.insert(0, static_cast<size_t>(decimals) - scaled.size(), '0');
    const size_t split = scaled.size() - static_cast<size_t>(decimals);
    out.fraction = scaled.substr(split);
    const size_t firstDigit = scaled.find_first_not_of('0');
    out.integer = firstDigit < split ? scaled.substr(firstDigit, split - firstDigit) : std::string();
    out.negative = std::signbit(value) && firstDigit != std::string::npos;
    return out;
}

} // namespace

Pattern parsePattern(QStringView pattern)
{
    Pattern p;
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QStringView integerPart = point < 0 ? pattern : pattern.left(point);
    const QStringView fractionPart = point < 0 ? QStringView() : pattern.mid(point + 1);
    p.grouping = integerPart.contains(QLatin1Char(','));
    p.minIntegerDigits = int(integerPart.count(QLatin1Char('0')));
    p.minDecimals = int(fractionPart.count(QLatin1Char('0')));
    p.maxDecimals = p.minDecimals + int(fractionPart.count(QLatin1Char('#')));
    return p;
}

QString format(double value, const Pattern &pattern, const QLocale &locale)
{
    if (!std::isfinite(value))
        return locale.toString(value);
    RoundedDigits r = roundDigits(value, pattern.maxDecimals);
    const size_t optionalZeros = r.fraction.size() - r.fraction.find_last_not_of('0') - 1;
    r.fraction.resize(r.fraction.size()
                      - std::min(optionalZeros, static_cast<size_t>(pattern.maxDecimals - pattern.minDecimals)));
    if (r.integer.size() < static_cast<size_t>(pattern.minIntegerDigits))
        r.integer.insert(0, static_cast<size_t>(pattern.minIntegerDigits) - r.integer.size(), '0');

    const QString group = locale.groupSeparator();
    QString out;
    out.reserve(qsizetype(r.integer.size() + r.integer.size() / 3 * group.size() + r.fraction.size() + 4));
    if (r.negative)
        out += locale.negativeSign();
    const size_t digits = r.integer.size();
    for (size_t i = 0; i < digits; ++i) {
        if (pattern.grouping && i > 0 && (digits - i) % 3 == 0)
            out += group;
        out += QLatin1Char(r.integer[i]);
    }
    if (!r.fraction.empty()) {
        out += locale.decimalPoint();
        out += QLatin1String(r.fraction.data(), qsizetype(r.fraction.size()));
    }
    return out;
}

QString formatPattern(double value, QStringView pattern, const QLocale &locale)
{
    return format(value, parsePattern(pattern), locale);
}

double round2(double value)
{
    if (!std::isfinite(value))
        return value;
    // Below 10^10 the binary product is within 10^-4 of the 15 digits' product, so a value whose
    // cents are not that near a tie rounds to the same integer, and n / 100 is the double the
    // digits read back to. Only near-ties need the digits: a priced list calls this for every cell.
    const double cents = value * 100;
    if (std::fabs(cents) < 1e10 && std::fabs(std::fabs(cents - std::trunc(cents)) - 0.5) > 1e-3)
        return std::round(cents) / 100 + 0.0;   // + 0.0: a negative value rounding to zero is 0
    const RoundedDigits r = roundDigits(value, 2);
    const std::string text = (r.negative ? "-" : "") + (r.integer.empty() ? std::string("0") : r.integer) + '.'
        + r.fraction;
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

std::optional<double> parse(QStringView text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace numfmt
