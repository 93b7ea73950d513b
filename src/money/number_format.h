#pragma once
#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

// Number patterns and the two-decimal rounding, in one place: every window formats money through
// here so that the grid, the labels and the totals agree to the last digit.
//
// Patterns are the "#,###,##0.00" family: a comma in the integer part only switches on grouping by
// threes, the zeros before the point are the minimum number of integer digits (none in
// "#,###,##.00", which writes 0.5 as ".50"), the zeros after it the fixed decimals and any '#'
// after them optional ones. Separators and the minus sign come from the locale; digits are ASCII.
//
// Rounding reads the value as the decimal it stands for (15 significant digits, what a double holds
// faithfully) and takes a tie away from zero: 0.125 gives 0.13, 2.675 gives 2.68 and 1.005 gives
// 1.01, although the doubles nearest to them lie just below the tie. Client and server round here.
namespace numfmt {

struct Pattern {
    bool grouping = false;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    friend bool operator==(const Pattern &, const Pattern &) = default;
};

Pattern parsePattern(QStringView pattern);

QString format(double value, const Pattern &pattern, const QLocale &locale = QLocale());
QString formatPattern(double value, QStringView pattern, const QLocale &locale = QLocale());

// The value rounded to two decimals: the number that "#,###,##.00" writes.
double round2(double value);

// Reads a number written with the locale's separators ("1.234,50" in Turkish); nullopt when the
// text is not a number.
std::optional<double> parse(QStringView text, const QLocale &locale = QLocale());

} // namespace numfmt
