// The record check code every written row of a declaration table carries.
#include <QDateTime>
#include <QHash>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/funciones_generales.h"
#include "core/runtime_error.h"
#include "platform/text.h"

using platform::Field;
using platform::FieldType;

namespace {

bool isWholeType(FieldType t) {
    return t == FieldType::Byte || t == FieldType::Integer || t == FieldType::Long;
}

bool isNumberType(FieldType t) {
    return isWholeType(t) || t == FieldType::Single || t == FieldType::Double ||
           t == FieldType::Currency;
}

// The kind of a value whose column has no declared type: what the value
// itself holds.
FieldType kindOfValue(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
            return FieldType::Boolean;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return FieldType::Long;
        case QMetaType::Double:
        case QMetaType::Float:
            return FieldType::Double;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return FieldType::Date;
        case QMetaType::QByteArray:
            return FieldType::Memo;  // byte array: no text
        default:
            return FieldType::Text;
    }
}

// The last three digits of a sum taken to a whole number (halves away
// from zero) and written with at least 20 digits.
void lastThreeDigits(double sum, char* out) {
    const double whole = std::round(sum);  // std::round rounds halves away from zero
    const int rest = static_cast<int>(std::fmod(std::fabs(whole), 1000.0));
    out[0] = static_cast<char>('0' + rest / 100);
    out[1] = static_cast<char>('0' + rest / 10 % 10);
    out[2] = static_cast<char>('0' + rest % 10);
}

}  // namespace

QString checkCodeText(const Field& field) {
    const QVariant& v = field.value;
    if (!v.isValid() || v.isNull()) return QString();
    FieldType kind = field.typeKnown ? field.type : kindOfValue(v);
    if (kind == FieldType::Memo && v.typeId() == QMetaType::QByteArray) return QString();
    switch (kind) {
        case FieldType::Boolean:
            return QString();
        case FieldType::Date: {
            QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
            if (!d.isValid()) {
                // A date column holding text the engine could not read as a
                // date: the text itself, as a text value would give.
                return platform::trimBlanks(v.toString());
            }
            return d.toString(QStringLiteral("yyyyMMdd"));
        }
        case FieldType::Text:
        case FieldType::Memo:
            return platform::trimBlanks(v.toString());
        default:
            break;
    }
    if (!isNumberType(kind)) return platform::trimBlanks(v.toString());
    double x;
    if (v.typeId() == QMetaType::QString) {
        x = platform::vb::Val(v.toString());
    } else {
        x = v.toDouble();
    }
    switch (kind) {
        case FieldType::Single:
            return platform::checkCodeNumberText(x, 7);
        case FieldType::Currency:
            return platform::checkCodeNumberText(x, 15, 4);
        default:
            return platform::checkCodeNumberText(x, 15);
    }
}

namespace {

// The kind a column's value is read as.
FieldType kindOf(const Field& field) {
    return field.typeKnown ? field.type : kindOfValue(field.value);
}

// The day of a date value, for the yyyymmdd text; an invalid date when
// the value holds none.
QDate dayOf(const QVariant& v) {
    return v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
}

// Years of four digits, the yyyymmdd text without padding questions.
bool plainYear(const QDate& d) {
    return d.isValid() && d.year() >= 1000 && d.year() <= 9999;
}

// A text value without its leading and trailing blanks, as checkCodeText
// gives it.
QStringView trimmedText(const QVariant& v) {
    QStringView t(*static_cast<const QString*>(v.constData()));
    while (!t.isEmpty() && t.front() == u' ') t = t.mid(1);
    while (!t.isEmpty() && t.back() == u' ') t.chop(1);
    return t;
}

bool isText(FieldType kind) {
    return kind == FieldType::Text || kind == FieldType::Memo;
}

// A whole number of a number column within the digits its text shows
// (15, or 7 for a Single): its text is its plain digits.
std::optional<qint64> plainWhole(const Field& field, FieldType kind) {
    if (!isNumberType(kind)) return std::nullopt;
    const QVariant& v = field.value;
    const double limit = kind == FieldType::Single ? 1e7 : 1e15;
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        const qint64 x = v.toLongLong();
        if (x > -limit && x < limit) return x;
    } else if (v.typeId() == QMetaType::Double) {
        const double x = v.toDouble();
        if (x > -limit && x < limit && x == std::trunc(x)) return static_cast<qint64>(x);
    }
    return std::nullopt;
}

// What a column adds to the sum, read at once for the common plain
// values (whole numbers, texts of digits, dates) as the text and number
// readers would read them; nullopt for any other value.
std::optional<double> plainNumber(const Field& field) {
    const QVariant& v = field.value;
    if (!v.isValid() || v.isNull()) return 0.0;
    const FieldType kind = kindOf(field);
    if (kind == FieldType::Boolean) return 0.0;
    if (kind == FieldType::Date) {
        const QDate d = dayOf(v);
        if (!plainYear(d)) return std::nullopt;
        return d.year() * 10000.0 + d.month() * 100 + d.day();
    }
    if (isText(kind) && v.typeId() == QMetaType::QString) {
        // Up to 15 digits read exactly; letters alone are no number.
        const QStringView t = trimmedText(v);
        bool digits = true, letters = true;
        for (QChar c : t) {
            const char16_t u = c.unicode();
            if (u < u'0' || u > u'9') digits = false;
            if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))) letters = false;
            if (!digits && !letters) return std::nullopt;
        }
        if (t.isEmpty() || letters) return 0.0;
        if (t.size() > 15) return std::nullopt;
        qint64 x = 0;
        for (QChar c : t) x = x * 10 + (c.unicode() - u'0');
        return static_cast<double>(x);
    }
    if (const auto x = plainWhole(field, kind)) return static_cast<double>(*x);
    return std::nullopt;
}

// Adds the weight of one byte: its position times its code, a 16-bit
// product.
void addWeight(int position, int code, double& weighted) {
    const int product = position * code;
    if (product > 32767) throw core::RunTimeError(core::kErrOverflow);
    weighted += product;
}

// The weights of a column read at once for plain values (ASCII texts,
// dates); false for any other value.
bool plainWeights(const Field& field, double& weighted) {
    const QVariant& v = field.value;
    if (!v.isValid() || v.isNull()) return true;
    const FieldType kind = kindOf(field);
    if (kind == FieldType::Boolean) return true;
    if (kind == FieldType::Date) {
        const QDate d = dayOf(v);
        if (!plainYear(d)) return false;
        const int digits[8] = {d.year() / 1000, d.year() / 100 % 10, d.year() / 10 % 10,
                               d.year() % 10,   d.month() / 10,      d.month() % 10,
                               d.day() / 10,    d.day() % 10};
        for (int p = 0; p < 8; ++p) addWeight(p + 1, '0' + digits[p], weighted);
        return true;
    }
    if (isText(kind) && v.typeId() == QMetaType::QString) {
        // ASCII characters are their own Windows-1252 bytes.
        const QStringView t = trimmedText(v);
        for (QChar c : t)
            if (c.unicode() >= 0x80) return false;
        for (qsizetype p = 0; p < t.size(); ++p)
            addWeight(static_cast<int>(p + 1), t.at(p).unicode(), weighted);
        return true;
    }
    if (const auto x = plainWhole(field, kind)) {
        char digits[24];
        const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(*x));
        for (int p = 0; p < n; ++p) addWeight(p + 1, digits[p], weighted);
        return true;
    }
    return false;
}

}  // namespace

QString CalculaNumeroControl(const QList<Field>& row, int n) {
    const int columns = static_cast<int>(row.size());
    double numeric = 0;
    double weighted = 0;
    // Column C, the code's own, never enters.
    for (int i = 0; i < columns - 1; ++i) {
        if (i < n) {
            if (const auto x = plainNumber(row.at(i))) {
                numeric += *x;
                continue;
            }
        } else if (plainWeights(row.at(i), weighted)) {
            continue;
        }
        const QString text = checkCodeText(row.at(i));
        if (i < n) {
            if (platform::vb::IsNumeric(text)) {
                if (auto x = platform::vb::CDbl(text)) numeric += *x;
            }
        } else {
            // The text as it is stored: one byte per character, so a
            // character outside the basic plane is one "?".
            const QByteArray bytes = platform::toCp1252(text);
            for (int p = 0; p < bytes.size(); ++p)
                addWeight(p + 1, static_cast<unsigned char>(bytes.at(p)), weighted);
        }
    }
    char code[6];
    lastThreeDigits(numeric, code);
    lastThreeDigits(weighted, code + 3);
    return QString::fromLatin1(code, 6);
}

QString CalculaNumeroControl(const platform::Recordset& rs, int n) {
    return CalculaNumeroControl(rs.fields(), n);
}

int checkCodeCount(const QString& table) {
    static const QHash<QString, int> counts = {
        {"F985RETCAB", 9},  {"F985PERCAB", 9},  {"F985RETDET", 10}, {"F985PERDET", 10},
        {"F985PEVEIN", 10}, {"F985RETLIQ", 10}, {"F985SUMINI", 5},  {"F985PAGCTAEX", 6},
        {"F985RDCAB", 7},   {"F985RDDET", 10},  {"DET", 6},         {"CAB", 5},
        {"HCAB", 6},        {"COEF", 5},        {"COEF_RTA", 4},
    };
    return counts.value(table.toUpper(), -1);
}
