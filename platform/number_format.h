// Numbers formatted and rounded as the Basic run time did: Format with a
// number pattern, RoundHalfAway, Fix, Int, and round15 (the 15 significant
// digits a double is shown with).
#pragma once

#include <QString>
#include <cmath>

namespace platform {
namespace vb {

// How Format drops decimals beyond the pattern's places. Truncate is Fix
// before Format (towards zero, after the 15 digits): a number cut to zero
// is shown as a plain zero, without "-" or the negative section.
enum class Rounding { HalfAwayFromZero, Truncate };

// Format of a number with a Basic pattern: "#", "0", ".", "," (thousands
// grouping when it stands between digit placeholders; right after the last
// whole place it divides by 1000), literal characters (parentheses,
// blanks, "\x", "quoted text"), "%" (multiplies by 100), and up to three
// sections split by ";" (the second for negatives, the third for zero).
// The number is first taken to 15 significant digits, so 50 * 0.29
// formats with "0" as "15" and 1.005 with "0.00" as "1.01".
// Whole part: every digit is shown (those beyond the places stand at the
// first place); places from the leftmost "0" on are always filled, so
// "0#" gives "07" and "##########" gives "" for 0.3. Decimals: as many as
// there are places after the point, trailing zeros dropped down to the
// last "0" place: "0.##" gives "12." for 12 and "12.5" for 12.5, "##.#0"
// gives "5.00"; "############.#0" gives ".50" for 0.5.
// Negatives: with a negative section, that section shows the absolute
// value (chosen by the sign before rounding: -0.4 with "0;(0)" is "(0)");
// without one, a "-" leads the whole text, even when the number rounds to
// zero: Format(-0.4, "0") = "-0", as the Basic run time gives it.
// An empty pattern gives valueText(value).
// Examples: Format(1250, "###,###,###,##0") = "1,250";
// Format(0.0123, "0.#000") = "0.0123"; Format(5, "##.#0") = "5.00";
// Format(-1250, "###,##0;(###,##0)") = "(1,250)".
QString Format(double value, const QString& pattern,
               Rounding rounding = Rounding::HalfAwayFromZero);

// Format of a text, as Basic formats a text with a number pattern: a text
// that CDbl reads ("1,250", " 12 ", "(3)") is formatted as that number;
// any other text (also "") comes back unchanged: Format("12AB", "0#") =
// "12AB", Format("7", "0#") = "07".
QString Format(const QString& text, const QString& pattern,
               Rounding rounding = Rounding::HalfAwayFromZero);

// Round half away from zero to the given number of decimals, after taking
// the value to 15 significant digits.
double RoundHalfAway(double value, int decimals);

// Fix/Int of Basic: towards zero / towards minus infinity (Fix(-2.7) = -2,
// Int(-2.7) = -3). A zero result is +0.
inline double Fix(double v) {
    return std::trunc(v) + 0.0;
}
inline double Int(double v) {
    return std::floor(v) + 0.0;
}

}  // namespace vb

// The value is taken to 15 significant digits (the precision the Basic
// run time shows a double with).
double round15(double value);

}  // namespace platform
