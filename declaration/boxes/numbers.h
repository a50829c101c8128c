// Number helpers of the box engine, in the Basic run time's terms.
#pragma once

#include <QString>
#include <cmath>

#include "platform/text.h"

namespace declaration::num {

inline bool isNum(const QString& text) {
    return platform::vb::IsNumeric(text);
}

// The conversion of a numeric text (thousands separators, parentheses);
// 0 for a text that is not a number.
inline double cdbl(const QString& text) {
    auto v = platform::vb::CDbl(text);
    return v ? *v : 0.0;
}

// A rate text as a fraction; nullopt when no rate is in force (empty or
// not a number).
inline std::optional<double> rate(const QString& text) {
    return platform::vb::CDbl(text);
}

// A whole number the run time shows exactly (below 10^15).
inline bool isWhole(double v) {
    return std::abs(v) < 1e15 && std::nearbyint(v) == v;
}

// The digits of a whole number grouped by thousands ("-1,234").
inline QString groupedWhole(double v) {
    const long long n = static_cast<long long>(v);
    const QString digits = QString::number(n < 0 ? -n : n);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (n < 0) out += u'-';
    const qsizetype lead = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - lead) % 3 == 0) out += u',';
        out += digits[i];
    }
    return out;
}

inline const QString kAmount = QStringLiteral("###,###,###,##0");
inline const QString kParen = QStringLiteral("(###,###,###,##0)");

// Format with a pattern. Whole numbers in the amount patterns, the bulk of
// the cascade's writes, are grouped here directly (the same text the run
// time's Format gives).
inline QString fmt(double value, const QString& pattern) {
    if (isWhole(value) && value != 0) {
        if (&pattern == &kAmount) return groupedWhole(value);
        if (&pattern == &kParen && value > 0) return u'(' + groupedWhole(value) + u')';
    }
    return platform::vb::Format(value, pattern);
}

// Format of a text: a numeric text is formatted, any other kept as it is.
inline QString fmtText(const QString& text, const QString& pattern) {
    return platform::vb::Format(text, pattern);
}

// Val(Format(text, pattern)): the number a text shows in a pattern.
inline double readAs(const QString& text, const QString& pattern) {
    return platform::vb::Val(fmtText(text, pattern));
}

inline QString plain(double value) {
    if (value == 0) return QStringLiteral("0");
    if (isWhole(value)) return QString::number(static_cast<long long>(value));
    return platform::valueText(value);
}

// Patterns.
inline const QString kCoef = QStringLiteral("##0.#000");

}  // namespace declaration::num
