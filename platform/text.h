// Text and numbers as the original desktop platform had them: the
// Windows-1252 code page, CRLF text files, and the number readers and
// Format patterns of its Basic run time.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// ---- Windows-1252 -------------------------------------------------------
// Characters without a Windows-1252 byte become '?'.
QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);
// The single byte of a character (0-255), as the check codes weigh it.
int cp1252Code(QChar c);

// ---- Text files (Windows-1252; lines end with CRLF when written) ---------
// Reads every line of a text file; a line ends at LF, a CR before it is
// dropped. Returns std::nullopt when the file cannot be opened.
std::optional<QStringList> readTextLines(const QString& path);
// Writes (or appends) lines, each followed by CRLF. False on failure.
bool writeTextLines(const QString& path, const QStringList& lines, bool append = false);

// ---- Numbers ---------------------------------------------------------------
namespace vb {

// Val: the number the text begins with. Blanks (and tabs) are skipped
// anywhere, "." is the decimal point, reading stops at the first character
// that cannot continue the number; "&H"/"&O" prefixes read hex/octal; no
// number gives 0. Val(" 0.18 ") = 0.18, Val("12AB") = 12, Val("AB") = 0.
double Val(const QString& text);

// IsNumeric: the whole text (blanks around allowed) is a number: optional
// sign, digits with "," thousands separators, at most one ".", optional
// exponent; "(1,250)" and a trailing sign are numeric too; "" is not.
bool IsNumeric(const QString& text);

// CDbl: the conversion that accepts what IsNumeric accepts, "1,250" giving
// 1250 and "(1,250)" giving -1250; std::nullopt where VB raises a type
// mismatch.
std::optional<double> CDbl(const QString& text);

enum class Rounding { HalfAwayFromZero, Truncate };

// Format of a number with a Basic pattern: "#", "0", ".", "," (thousands
// grouping when it stands between digit placeholders), literal characters
// (parentheses, "%" multiplies by 100), and up to two sections split by
// ";" (the second for negatives). The number is first taken to 15
// significant digits, so 50 * 0.29 formats with "0" as "15". Without a
// negative section a negative number gets a leading "-" (unless it
// rounds to zero).
// Examples: Format(1250, "###,###,###,##0") = "1,250";
// Format(0.0123, "0.#000") = "0.0123"; Format(5, "##.#0") = "5.00";
// Format(-1250, "###,##0;(###,##0)") = "(1,250)".
QString Format(double value, const QString& pattern, Rounding rounding = Rounding::HalfAwayFromZero);

// Format of a date with a Basic pattern: d, dd, m, mm, yy, yyyy, h, hh,
// n/nn (minutes), s, ss, and "/" ":" "-" as literals. "mm" right after
// "h"/"hh" means minutes, as in Basic.
QString FormatDate(const QDateTime& value, const QString& pattern);
inline QString FormatDate(const QDate& value, const QString& pattern) {
    return FormatDate(QDateTime(value, QTime(0, 0)), pattern);
}

// Round half away from zero to the given number of decimals, after taking
// the value to 15 significant digits.
double RoundHalfAway(double value, int decimals);

// Fix/Int of Basic: towards zero / towards minus infinity.
inline double Fix(double v) { return v < 0 ? -static_cast<double>(static_cast<long long>(-v)) : static_cast<double>(static_cast<long long>(v)); }

}  // namespace vb

// The value is taken to 15 significant digits (the precision the Basic
// run time shows a double with).
double round15(double value);

// The value text of a number: 15 significant digits, the shortest decimal
// form, "." as the point, no grouping, a leading zero before the point
// ("0.18"), "-" for negatives, whole numbers without a point ("1500").
QString valueText(double value);

// The number text that the record check code writes: like valueText but
// without the zero before the point of a value between -1 and 1 (".5",
// "-.25"). `significant` is 7 for Single, 15 for Double and the whole
// numbers; `maxDecimals` is 4 for Currency, -1 for no limit.
QString checkCodeNumberText(double value, int significant = 15, int maxDecimals = -1);

}  // namespace platform
