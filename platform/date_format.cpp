// Dates as the Basic run time formatted and read them: FormatDate with a
// date pattern (Spanish day and month names), and CDate of a date text.
#include "platform/date_format.h"

#include <QStringList>

namespace platform {

namespace vb {

namespace {

const char* const kMonths[12] = {"enero",     "febrero", "marzo",     "abril",
                                 "mayo",      "junio",   "julio",     "agosto",
                                 "setiembre", "octubre", "noviembre", "diciembre"};
// Monday comes first because QDate::dayOfWeek counts from 1 for Monday, so the index is that
// number less one. The accented names are why these are read as UTF-8.
const char* const kDays[7] = {"lunes",   "martes", "miércoles", "jueves",
                              "viernes", "sábado", "domingo"};

QString two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Walks the pattern once from left to right; each pass takes either literal text or a whole run of
// one field letter, whose length picks the form. With 5 March 2024 14:07, "dd/mm/yyyy hh:mm" gives
// "05/03/2024 14:07". An invalid date gives an empty text.
QString FormatDate(const QDateTime& value, const QString& pattern) {
    if (!value.date().isValid()) return {};
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;  // "m" right after an hour means minutes
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        // A backslash at the very end has nothing to escape and falls through to be copied as
        // itself.
        if (c == u'\\' && i + 1 < n) {
            out += pattern.at(i + 1);
            i += 2;
            continue;
        }
        if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // Literals leave afterHour alone, so the ":" in "hh:mm" does not turn the minutes back
        // into a month.
        if (lc != u'd' && lc != u'm' && lc != u'y' && lc != u'h' && lc != u'n' && lc != u's') {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run).toLower() == lc) ++run;
        i += run;
        // Five or more letters give the whole date through a nested call, whose pattern has only
        // two, so it goes no deeper.
        if (lc == u'd') {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += two(date.day());
            else if (run == 3)
                out += QString::fromUtf8(kDays[date.dayOfWeek() - 1]).left(3);
            else if (run == 4)
                out += QString::fromUtf8(kDays[date.dayOfWeek() - 1]);
            else
                out += FormatDate(value, QStringLiteral("dd/mm/yyyy"));
            afterHour = false;
        } else if (lc == u'm') {
            // Three or more letters mean a month name even after an hour.
            if (afterHour && run <= 2) {
                out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            } else if (run == 1) {
                out += QString::number(date.month());
            } else if (run == 2) {
                out += two(date.month());
            } else if (run == 3) {
                out += QString::fromLatin1(kMonths[date.month() - 1]).left(3);
            } else {
                out += QString::fromLatin1(kMonths[date.month() - 1]);
            }
            afterHour = false;
        } else if (lc == u'y') {
            // A single "y" is the day of the year, not a short year: 5 March 2024 gives 65.
            if (run == 1)
                out += QString::number(date.dayOfYear());
            else if (run == 2)
                out += two(date.year() % 100);
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            afterHour = false;
        } else if (lc == u'h') {
            out += run == 1 ? QString::number(time.hour()) : two(time.hour());
            afterHour = true;
        } else if (lc == u'n') {
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            afterHour = false;
        } else {
            out += run == 1 ? QString::number(time.second()) : two(time.second());
            afterHour = false;
        }
    }
    return out;
}

// Reads a date with an optional time and returns nullopt for text that breaks the form or names an
// impossible day or hour.
std::optional<QDateTime> CDate(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const qsizetype tAt = t.indexOf(u'T');
    // Turns "2024-03-05T14:07" into the blank-separated form, so one split serves both.
    if (tAt > 0 && !t.contains(u' ')) t[tAt] = u' ';
    // Date part: day, month and year split by "/", "-" or "." (day first,
    // as the machine's settings had it), or a year first when it has four
    // digits; an optional time "h:mm[:ss]" follows after a blank.
    const QStringList parts = t.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() > 2) return std::nullopt;
    const QString datePart = parts.at(0);
    QChar sep;
    // The first separator found must split the whole date: "5/3-2024" yields two pieces and is
    // refused.
    for (QChar s : {u'/', u'-', u'.'})
        if (datePart.contains(s)) {
            sep = s;
            break;
        }
    if (sep.isNull()) return std::nullopt;
    const QStringList f = datePart.split(sep);
    if (f.size() != 3) return std::nullopt;
    int v[3];
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        if (f[k].isEmpty() || f[k].size() > 4) return std::nullopt;
        // toInt alone would accept a sign, as in "+5".
        for (QChar c : f[k])
            if (c < u'0' || c > u'9') return std::nullopt;
        v[k] = f[k].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    int day = v[0], month = v[1], year = v[2];
    // Counted from the text, not the value, so "24" becomes 2024 while "0024" stays year 24.
    int yearDigits = static_cast<int>(f[2].size());
    if (f[0].size() == 4) {
        year = v[0];
        day = v[2];
        // Without this, the two-digit day of "2024-03-05" would count as a short year and 1900
        // would be added to 2024.
        yearDigits = 4;
    }
    // Two-digit years: 00-29 are this century, 30-99 the last one.
    if (yearDigits <= 2) year += year < 30 ? 2000 : 1900;
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    QTime time(0, 0);
    if (parts.size() == 2) {
        const QStringList hms = parts.at(1).split(u':');
        if (hms.size() < 2 || hms.size() > 3) return std::nullopt;
        // Seconds left out stay zero.
        int tv[3] = {0, 0, 0};
        for (qsizetype k = 0; k < hms.size(); ++k) {
            bool ok = false;
            tv[k] = hms[k].toInt(&ok);
            if (!ok) return std::nullopt;
        }
        time = QTime(tv[0], tv[1], tv[2]);
        if (!time.isValid()) return std::nullopt;
    }
    // A date and a clock time, which no time zone moves.
    return QDateTime(date, time, Qt::UTC);
}

// Text that CDate cannot read comes back unchanged, so a caller cannot tell from the result alone
// whether it was formatted.
QString FormatDate(const QString& text, const QString& pattern) {
    const std::optional<QDateTime> d = CDate(text);
    return d ? FormatDate(*d, pattern) : text;
}

}  // namespace vb

}  // namespace platform
