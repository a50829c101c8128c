// Dates as the Basic run time formatted and read them: FormatDate with a
// date pattern (Spanish day and month names), and CDate of a date text.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace platform {
namespace vb {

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

}  // namespace vb
}  // namespace platform
