#include "platform/text.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

namespace platform {

// ---- Windows-1252 -------------------------------------------------------

namespace {

// Characters of the bytes 0x80-0x9F. The five bytes the code page leaves
// undefined map to the control characters of the same number, as Windows
// converts them, so that they survive a round trip.
constexpr char16_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int byteOf(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHighBlock[i] == u) return 0x80 + i;
    return '?';
}

}  // namespace

QByteArray toCp1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane is one character, one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        out.append(static_cast<char>(byteOf(c.unicode())));
    }
    return out;
}

QString fromCp1252(const QByteArray& bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighBlock[b - 0x80]) : QChar(b);
    }
    return out;
}

int cp1252Code(QChar c) {
    return byteOf(c.unicode());
}

QString argumentText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromCp1252(bytes) : text;
}

// ---- Text files -----------------------------------------------------------

std::optional<QStringList> readTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0) end = bytes.size();
        qsizetype len = end - start;
        if (len > 0 && bytes.at(start + len - 1) == '\r') --len;
        lines.append(fromCp1252(bytes.mid(start, len)));
        start = next;
    }
    return lines;
}

bool writeTextLines(const QString& path, const QStringList& lines, bool append) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += toCp1252(line);
        bytes += "\r\n";
    }
    if (append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        return file.write(bytes) == bytes.size() && file.flush();
    }
    // A whole file is written aside and then put in place, so that a failed
    // write never leaves half a file where a good one stood.
    return saveWholeFile(path, bytes);
}

// ---- Numbers ----------------------------------------------------------------

namespace {

// A non-negative decimal number as digits and the position of the point:
// value = 0.d1d2d3... x 10^point. No leading zeros in `digits`; zero has
// no digits.
struct Decimal {
    QByteArray digits;
    int point = 0;
};

// The 15-significant-digit decimal form of |value|, as the Basic run time
// takes a double before it shows it.
Decimal toDecimal15(double value) {
    Decimal d;
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) return d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);  // d.dddddddddddddde+XX
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.append(*p);
    const int exp10 = std::atoi(p + 1);
    d.point = exp10 + 1;
    while (d.digits.endsWith('0')) d.digits.chop(1);
    return d;
}

// Rounds (or cuts) the decimal to `decimals` places after the point.
void roundDecimal(Decimal& d, int decimals, vb::Rounding rounding) {
    const qsizetype keep = d.point + decimals;  // digits that stay
    if (keep >= d.digits.size()) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = rounding == vb::Rounding::HalfAwayFromZero && d.digits.at(keep) >= '5';
    d.digits.truncate(keep);
    if (up) {
        qsizetype i = d.digits.size() - 1;
        while (i >= 0 && d.digits.at(i) == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.prepend('1');
            ++d.point;
        } else {
            d.digits[i] = static_cast<char>(d.digits.at(i) + 1);
        }
    }
    while (d.digits.endsWith('0')) d.digits.chop(1);
    if (d.digits.isEmpty()) d.point = 0;
}

// Digits of the whole part (no leading zeros, "" for zero) and the first
// `decimals` digits of the fraction (padded with zeros).
QByteArray wholeDigits(const Decimal& d) {
    if (d.point <= 0 || d.digits.isEmpty()) return {};
    QByteArray out = d.digits.left(d.point);
    while (out.size() < d.point) out.append('0');
    return out;
}

QByteArray fractionDigits(const Decimal& d, int decimals) {
    QByteArray out;
    for (int i = 0; i < decimals; ++i) {
        const qsizetype idx = d.point + i;
        out.append(idx >= 0 && idx < d.digits.size() ? d.digits.at(idx) : '0');
    }
    return out;
}

QString groupThousands(const QByteArray& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.append(u',');
        out.append(QLatin1Char(digits.at(i)));
    }
    return out;
}

// One element of a number pattern section.
struct Element {
    enum Kind { Zero, Hash, Point, Comma, Percent, Literal } kind;
    QString text;  // for literals
};

QList<Element> parseSection(const QString& section) {
    QList<Element> out;
    bool seenPoint = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'0') {
            out.append(Element{Element::Zero, {}});
        } else if (c == u'#') {
            out.append(Element{Element::Hash, {}});
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            out.append(Element{Element::Point, {}});
        } else if (c == u',') {
            out.append(Element{Element::Comma, {}});
        } else if (c == u'%') {
            out.append(Element{Element::Percent, {}});
        } else if (c == u'\\' && i + 1 < section.size()) {
            out.append(Element{Element::Literal, QString(section.at(++i))});
        } else if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            out.append(Element{Element::Literal, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else {
            out.append(Element{Element::Literal, QString(c)});
        }
    }
    return out;
}

// Splits a pattern at the ";" that are not quoted or escaped.
QStringList splitSections(const QString& pattern) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'"') quoted = !quoted;
        if (c == u'\\' && !quoted && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern.at(++i);
            continue;
        }
        if (c == u';' && !quoted) {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.append(cur);
    return out;
}

bool isDigitPlaceholder(const Element& e) {
    return e.kind == Element::Zero || e.kind == Element::Hash;
}

// What one section asks for.
struct Layout {
    QList<Element> els;
    qsizetype pointAt = 0;  // index of the point, or els.size()
    int wholePlaces = 0, minWhole = 0, maxDecimals = 0, minDecimals = 0, percents = 0,
        scaleDown = 0;
    bool grouping = false;
};

Layout parseLayout(const QString& section) {
    Layout l;
    l.els = parseSection(section);
    const QList<Element>& els = l.els;
    l.pointAt = els.size();
    for (qsizetype i = 0; i < els.size(); ++i)
        if (els[i].kind == Element::Point) {
            l.pointAt = i;
            break;
        }
    qsizetype firstWhole = -1, lastWhole = -1;
    for (qsizetype i = 0; i < els.size(); ++i) {
        const Element& e = els[i];
        if (e.kind == Element::Percent) ++l.percents;
        if (!isDigitPlaceholder(e)) continue;
        if (i < l.pointAt) {
            ++l.wholePlaces;
            if (firstWhole < 0) firstWhole = i;
            lastWhole = i;
            // Every place from the first "0" on is always shown.
            if (e.kind == Element::Zero || l.minWhole > 0) ++l.minWhole;
        } else {
            ++l.maxDecimals;
            if (e.kind == Element::Zero) l.minDecimals = l.maxDecimals;
        }
    }
    // "," between whole places groups by thousands; "," right after the
    // last whole place (before the point or the end) divides by 1000.
    for (qsizetype i = 0; i < l.pointAt; ++i) {
        if (els[i].kind != Element::Comma) continue;
        if (firstWhole >= 0 && i > firstWhole && i < lastWhole)
            l.grouping = true;
        else if (lastWhole >= 0 && i > lastWhole)
            ++l.scaleDown;
    }
    return l;
}

// |value| at 15 digits, scaled by the section's "%" and "," and rounded
// (or cut) to its decimals.
Decimal roundedFor(double value, const Layout& l, vb::Rounding rounding) {
    Decimal d = toDecimal15(value);
    if (!d.digits.isEmpty()) d.point += 2 * l.percents - 3 * l.scaleDown;
    roundDecimal(d, l.maxDecimals, rounding);
    return d;
}

// Lays out a rounded |value| in one section (no sign handling here).
QString formatSection(const Decimal& d, const Layout& l) {
    const QList<Element>& els = l.els;
    const qsizetype pointAt = l.pointAt;
    const int wholePlaces = l.wholePlaces, minWhole = l.minWhole, maxDecimals = l.maxDecimals,
              minDecimals = l.minDecimals;
    const bool grouping = l.grouping;

    QByteArray whole = wholeDigits(d);
    while (whole.size() < minWhole) whole.prepend('0');
    QByteArray fraction = fractionDigits(d, maxDecimals);
    while (fraction.size() > minDecimals && fraction.endsWith('0')) fraction.chop(1);

    QString out;
    int placeIndex = 0;  // whole places met so far
    int fracIndex = 0;
    const qsizetype extra = whole.size() - wholePlaces;  // digits beyond the places
    for (qsizetype i = 0; i < els.size(); ++i) {
        const Element& e = els[i];
        switch (e.kind) {
            case Element::Zero:
            case Element::Hash:
                if (i < pointAt) {
                    if (grouping) {
                        // The whole number, grouped, stands at the first place.
                        if (placeIndex == 0) out += groupThousands(whole);
                    } else {
                        // Places are filled from the right; the first one
                        // also takes any digits the pattern has no place for.
                        const qsizetype from = placeIndex == 0 ? 0 : extra + placeIndex;
                        const qsizetype to = extra + placeIndex + 1;
                        for (qsizetype k = std::max<qsizetype>(from, 0); k < to; ++k)
                            if (k < whole.size()) out += QLatin1Char(whole.at(k));
                    }
                    ++placeIndex;
                } else {
                    if (fracIndex < fraction.size()) out += QLatin1Char(fraction.at(fracIndex));
                    ++fracIndex;
                }
                break;
            case Element::Point:
                // A pattern without whole places still shows the whole part.
                if (wholePlaces == 0 && !whole.isEmpty())
                    out += grouping ? groupThousands(whole) : QString::fromLatin1(whole);
                out += u'.';
                break;
            case Element::Comma:
                if (i > pointAt) out += u',';  // a comma among decimals is shown
                break;
            case Element::Percent:
                out += u'%';
                break;
            case Element::Literal:
                out += e.text;
                break;
        }
    }
    return out;
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// "&H"/"&O" digits as the Basic run time reads them: up to 16 bits they are
// an Integer (so "&HFFFF" is -1), up to 32 bits a Long.
std::optional<double> radixValue(const QString& digits, int base) {
    if (digits.isEmpty()) return std::nullopt;
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, base);
    if (!ok) return std::nullopt;
    if (v <= 0xFFFF) return static_cast<double>(static_cast<qint16>(static_cast<quint16>(v)));
    if (v <= 0xFFFFFFFFULL)
        return static_cast<double>(static_cast<qint32>(static_cast<quint32>(v)));
    return std::nullopt;  // overflow
}

bool isRadixDigit(QChar c, int base) {
    if (base == 16) return c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F');
    return c >= u'0' && c <= u'7';
}

// The strict reader behind IsNumeric and CDbl (the run time's numeric
// conversion with the "." point and "," thousands separators): blanks,
// a sign and "(" may lead; digits with "," anywhere in the whole part;
// one "."; an exponent; then blanks, a trailing sign and ")".
std::optional<double> parseNumeric(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool plus = false, minus = false, paren = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (isBlank(c)) continue;
        if (c == u'+' && !plus && !minus)
            plus = true;
        else if (c == u'-' && !plus && !minus)
            minus = true;
        else if (c == u'(' && !paren)
            paren = true;
        else
            break;
    }
    if (i + 1 < n && text.at(i) == u'&') {
        const QChar k = text.at(i + 1).toUpper();
        const int base = k == u'H' ? 16 : k == u'O' ? 8 : 0;
        if (base) {
            qsizetype j = i + 2;
            QString digits;
            while (j < n && isRadixDigit(text.at(j), base)) digits += text.at(j++);
            while (j < n && isBlank(text.at(j))) ++j;
            if (j != n || plus || minus || paren) return std::nullopt;
            return radixValue(digits, base);
        }
    }
    QByteArray clean;
    int digitCount = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            clean.append(static_cast<char>(c.unicode()));
            ++digitCount;
        } else if (c == u',' && !point) {
            continue;
        } else if (c == u'.' && !point) {
            point = true;
            clean.append('.');
        } else {
            break;
        }
    }
    if (digitCount == 0) return std::nullopt;
    if (i < n && (text.at(i).toUpper() == u'E' || text.at(i).toUpper() == u'D')) {
        qsizetype j = i + 1;
        QByteArray exp = "e";
        if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
            exp.append(static_cast<char>(text.at(j++).unicode()));
        const qsizetype firstDigit = j;
        while (j < n && text.at(j) >= u'0' && text.at(j) <= u'9')
            exp.append(static_cast<char>(text.at(j++).unicode()));
        if (j == firstDigit) return std::nullopt;
        clean += exp;
        i = j;
    }
    bool closed = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (isBlank(c)) continue;
        if ((c == u'+' || c == u'-') && !plus && !minus) {
            (c == u'-' ? minus : plus) = true;
        } else if (c == u')' && paren && !closed) {
            closed = true;
        } else {
            return std::nullopt;
        }
    }
    if (paren && (!closed || minus || plus)) return std::nullopt;
    bool ok = false;
    const double v = clean.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;  // overflow
    return (minus || paren) ? -v : v;
}

}  // namespace

namespace vb {

double Val(const QString& text) {
    // Blanks, tabs and line feeds are left out wherever they stand.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n') s += c;

    const qsizetype n = s.size();
    if (n >= 2 && s.at(0) == u'&') {
        const QChar k = s.at(1).toUpper();
        const int base = k == u'H' ? 16 : k == u'O' ? 8 : 0;
        if (base) {
            QString digits;
            for (qsizetype j = 2; j < n && isRadixDigit(s.at(j), base); ++j) digits += s.at(j);
            return radixValue(digits, base).value_or(0.0);
        }
    }
    QByteArray clean;
    qsizetype i = 0;
    if (i < n && (s.at(i) == u'+' || s.at(i) == u'-'))
        clean.append(static_cast<char>(s.at(i++).unicode()));
    bool point = false;
    int digits = 0;
    for (; i < n; ++i) {
        const QChar c = s.at(i);
        if (c >= u'0' && c <= u'9') {
            clean.append(static_cast<char>(c.unicode()));
            ++digits;
        } else if (c == u'.' && !point) {
            point = true;
            clean.append('.');
        } else {
            break;
        }
    }
    if (digits == 0) return 0.0;
    // An exponent ("E" or "D") counts only when digits follow it.
    if (i < n && (s.at(i).toUpper() == u'E' || s.at(i).toUpper() == u'D')) {
        qsizetype j = i + 1;
        QByteArray exp = "e";
        if (j < n && (s.at(j) == u'+' || s.at(j) == u'-'))
            exp.append(static_cast<char>(s.at(j++).unicode()));
        const qsizetype firstDigit = j;
        while (j < n && s.at(j) >= u'0' && s.at(j) <= u'9')
            exp.append(static_cast<char>(s.at(j++).unicode()));
        if (j > firstDigit) clean += exp;
    }
    const double v = clean.toDouble();
    return v == 0 ? 0.0 : v;  // no negative zero
}

bool IsNumeric(const QString& text) {
    return parseNumeric(text).has_value();
}

std::optional<double> CDbl(const QString& text) {
    return parseNumeric(text);
}

QString Format(double value, const QString& pattern, Rounding rounding) {
    if (!std::isfinite(value)) return valueText(value);
    if (pattern.isEmpty()) return valueText(value);
    const QStringList sections = splitSections(pattern);
    const bool hasNegative = sections.size() >= 2 && !sections.at(1).isEmpty();
    const bool hasZero = sections.size() >= 3 && !sections.at(2).isEmpty();
    if (value < 0) {
        const Layout l = parseLayout(sections.at(hasNegative ? 1 : 0));
        const Decimal d = roundedFor(value, l, rounding);
        // Cutting the decimals is Fix before Format: what is cut to zero is
        // a plain zero, without sign.
        if (!(rounding == Rounding::Truncate && d.digits.isEmpty())) {
            // The section goes by the sign before rounding, and without a
            // negative section the sign stays even when the number rounds
            // to zero: Format(-0.4, "0") is "-0" in the Basic run time.
            const QString body = formatSection(d, l);
            return hasNegative ? body : u'-' + body;
        }
        value = 0;
    }
    const Layout l = parseLayout(sections.at(value == 0 && hasZero ? 2 : 0));
    return formatSection(roundedFor(value, l, rounding), l);
}

QString Format(const QString& text, const QString& pattern, Rounding rounding) {
    const std::optional<double> v = CDbl(text);
    return v ? Format(*v, pattern, rounding) : text;
}

double RoundHalfAway(double value, int decimals) {
    Decimal d = toDecimal15(value);
    roundDecimal(d, decimals, Rounding::HalfAwayFromZero);
    if (d.digits.isEmpty()) return 0.0;
    QByteArray text = "0." + d.digits + "e" + QByteArray::number(d.point);
    const double v = text.toDouble();
    return value < 0 ? -v : v;
}

}  // namespace vb

double round15(double value) {
    if (!std::isfinite(value) || value == 0) return value == 0 ? 0.0 : value;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    return QByteArray(buf).toDouble();
}

namespace {

// The shortest text of the value to `significant` digits, in the run
// time's way: plain decimals from 1E-05 up to below 10^significant, else
// the exponent form "1.5E+15", "1E-05".
QString numberText(double value, int significant) {
    if (value == 0) return QStringLiteral("0");
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", significant, value);
    QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) s[e] = u'E';
    return s;
}

}  // namespace

QString valueText(double value) {
    return numberText(value, 15);
}

QString checkCodeNumberText(double value, int significant, int maxDecimals) {
    if (maxDecimals >= 0) value = vb::RoundHalfAway(value, maxDecimals);
    QString s = numberText(value, significant);
    // Large values in plain digits: the significant digits, then zeros up
    // to the units, without an exponent (a Single 12345678 is "12345680",
    // 3.4E+38 is "34" and 37 zeros). Only the significant digits count: the
    // binary value's further digits are not the number's.
    const qsizetype e = s.indexOf(u'E');
    if (e >= 0 && s.at(e + 1) == u'+') {
        const int exponent = s.mid(e + 2).toInt();
        QString digits = s.left(e).remove(u'.');
        const bool negative = digits.startsWith(u'-');
        if (negative) digits.remove(0, 1);
        s = (negative ? QStringLiteral("-") : QString()) + digits.leftJustified(exponent + 1, u'0');
    }
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

// ---- Dates ------------------------------------------------------------------

namespace vb {

namespace {

const char* const kMonths[12] = {"enero",     "febrero", "marzo",     "abril",
                                 "mayo",      "junio",   "julio",     "agosto",
                                 "setiembre", "octubre", "noviembre", "diciembre"};
const char* const kDays[7] = {"lunes",   "martes", "miércoles", "jueves",
                              "viernes", "sábado", "domingo"};

QString two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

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
        if (c == u'\\' && i + 1 < n) {
            out += pattern.at(i + 1);
            i += 2;
            continue;
        }
        if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lc != u'd' && lc != u'm' && lc != u'y' && lc != u'h' && lc != u'n' && lc != u's') {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run).toLower() == lc) ++run;
        i += run;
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

std::optional<QDateTime> CDate(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const qsizetype tAt = t.indexOf(u'T');
    if (tAt > 0 && !t.contains(u' ')) t[tAt] = u' ';
    // Date part: day, month and year split by "/", "-" or "." (day first,
    // as the machine's settings had it), or a year first when it has four
    // digits; an optional time "h:mm[:ss]" follows after a blank.
    const QStringList parts = t.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() > 2) return std::nullopt;
    const QString datePart = parts.at(0);
    QChar sep;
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
        for (QChar c : f[k])
            if (c < u'0' || c > u'9') return std::nullopt;
        v[k] = f[k].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    int day = v[0], month = v[1], year = v[2];
    int yearDigits = static_cast<int>(f[2].size());
    if (f[0].size() == 4) {
        year = v[0];
        day = v[2];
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

QString FormatDate(const QString& text, const QString& pattern) {
    const std::optional<QDateTime> d = CDate(text);
    return d ? FormatDate(*d, pattern) : text;
}

}  // namespace vb

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

}  // namespace platform
