// The plain text of a number: the value text (Basic's CStr), and the
// number text the record check code writes.
#include "platform/number_text.h"

#include <cmath>
#include <cstdio>

#include "platform/number_format.h"

namespace platform {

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

}  // namespace platform
