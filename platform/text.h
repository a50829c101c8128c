// Text and numbers as the original desktop platform had them: the
// Windows-1252 code page, CRLF text files, and the number readers and
// Format patterns of its Basic run time.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>

namespace platform {

// ---- Windows-1252 -------------------------------------------------------
// Characters without a Windows-1252 byte become '?'.
QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);
// The single byte of a character (0-255), as the check codes weigh it.
int cp1252Code(QChar c);
// A command-line argument as the program received it: UTF-8 when its
// bytes are valid UTF-8, otherwise Windows-1252 (an "Ñ" typed on a
// Windows-1252 console is one byte 0xD1).
QString argumentText(const QByteArray& bytes);

// ---- Text files (Windows-1252; lines end with CRLF when written) ---------
// Reads every line of a text file; a line ends at LF, a CR before it is
// dropped; a last line without an end is still a line, and a file that
// ends with a line end has no empty line after it. Returns std::nullopt
// when the file cannot be opened. Paths are taken as given: program paths
// go through nativePath first.
std::optional<QStringList> readTextLines(const QString& path);
// Writes (or appends) lines, each followed by CRLF. A new file is written
// aside and then put in place, so a failure never leaves half a file.
// False on failure.
bool writeTextLines(const QString& path, const QStringList& lines, bool append = false);

// ---- Numbers ---------------------------------------------------------------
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

// Format of a date with a Basic pattern: d, dd, m, mm, yy, yyyy, h, hh,
// n/nn (minutes), s, ss, and "/" ":" "-" as literals. "mm" right after
// "h"/"hh" means minutes, as in Basic. An invalid date (Null) gives "".
QString FormatDate(const QDateTime& value, const QString& pattern);
// Letters are read without regard to case ("MM/YYYY" is "mm/yyyy"); "ddd",
// "dddd", "mmm", "mmmm" are the Spanish day and month names; "y" alone is
// the day of the year; "\x" and "quoted text" are literals.
inline QString FormatDate(const QDate& value, const QString& pattern) {
    return FormatDate(QDateTime(value, QTime(0, 0), Qt::UTC), pattern);
}

// CDate of a date text as the machine's settings read it: day, month and
// year split by "/", "-" or "." ("15/01/2008", "5-1-08"), or the year
// first when it has four digits ("2008-01-15"); two-digit years 00-29 are
// 2000-2029, 30-99 are 1930-1999; an optional time "h:mm[:ss]" after a
// blank or "T" (so the stored form "2008-01-15 00:00:00" reads too).
// std::nullopt where Basic raises a type mismatch ("__/__/____",
// "31/02/2008").
std::optional<QDateTime> CDate(const QString& text);

// Format of a date text: the date CDate reads, formatted; a text that is
// not a date comes back unchanged.
QString FormatDate(const QString& text, const QString& pattern);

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

// Trim of the Basic run time: blanks only are dropped at both ends; tabs
// and line ends are characters like any other.
QString trimBlanks(const QString& text);

// The value is taken to 15 significant digits (the precision the Basic
// run time shows a double with).
double round15(double value);

// The value text of a number (Basic's CStr): 15 significant digits, the
// shortest decimal form, "." as the point, no grouping, a leading zero
// before the point ("0.18"), "-" for negatives, whole numbers without a
// point ("1500"), -0 as "0". From 10^15 up and below 10^-4 the run time's
// exponent form: "1E+15", "1.5E-05".
QString valueText(double value);

// The number text that the record check code writes: like valueText but
// without the zero before the point of a value between -1 and 1 (".5",
// "-.25"). `significant` is 7 for Single, 15 for Double and the whole
// numbers; `maxDecimals` is 4 for Currency (rounded half away from zero),
// -1 for no limit.
QString checkCodeNumberText(double value, int significant = 15, int maxDecimals = -1);

}  // namespace platform
