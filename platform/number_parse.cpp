// Reading numbers from text as the Basic run time did: Val (the number a
// text begins with), IsNumeric and CDbl (the whole text as a number).
#include "platform/number_parse.h"

#include <QByteArray>
#include <cmath>

namespace platform {

namespace {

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

}  // namespace vb

}  // namespace platform
