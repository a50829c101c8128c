// Reading numbers from text as the Basic run time did: Val (the number a
// text begins with), IsNumeric and CDbl (the whole text as a number).
#pragma once

#include <QString>
#include <optional>

namespace platform {
namespace vb {

// Val: the number the text begins with. Blanks, tabs and line feeds are
// skipped anywhere ("1 2" is 12), an optional leading sign, "." is the
// decimal point, an exponent "E" or "D" counts when digits follow it, and
// reading stops at the first character that cannot continue the number
// ("," too: Val("1,250") = 1); "&H"/"&O" prefixes read hex/octal (up to
// four hex digits as a 16-bit Integer: "&HFFFF" is -1); no number gives 0.
// Val(" 0.18 ") = 0.18, Val("12AB") = 12, Val("AB") = 0, Val("(5)") = 0.
double Val(const QString& text);

// IsNumeric: the whole text (blanks around allowed) is a number: optional
// sign, digits with "," thousands separators anywhere in the whole part
// (not checked for grouping: "1,2,3" passes, as in Basic), at most one
// ".", optional exponent "E" or "D"; "(1,250)", a trailing sign ("5-") and
// "&HFF" are numeric too; "", ".", "-", "1.2.3", "1,250.5,0" and
// "12AB" are not. No currency symbol is accepted.
bool IsNumeric(const QString& text);

// CDbl: the conversion that accepts what IsNumeric accepts, "1,250" giving
// 1250 and "(1,250)" giving -1250; std::nullopt where VB raises a type
// mismatch.
std::optional<double> CDbl(const QString& text);

}  // namespace vb
}  // namespace platform
