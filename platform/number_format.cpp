// Numbers formatted and rounded as the Basic run time did: Format with a
// number pattern, RoundHalfAway, Fix, Int, and round15 (the 15 significant
// digits a double is shown with).
#include "platform/number_format.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/number_parse.h"
#include "platform/number_text.h"

namespace platform {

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

}  // namespace

namespace vb {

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

}  // namespace platform
