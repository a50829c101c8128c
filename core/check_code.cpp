// The record check code every written row of a declaration table carries.
#include <QDateTime>
#include <QHash>
#include <cmath>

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
QString lastThreeDigits(double sum) {
    const double whole = std::round(sum);  // std::round rounds halves away from zero
    const double rest = std::fmod(std::fabs(whole), 1000.0);
    return QStringLiteral("%1").arg(static_cast<int>(rest), 3, 10, QLatin1Char('0'));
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

QString CalculaNumeroControl(const QList<Field>& row, int n) {
    const int columns = static_cast<int>(row.size());
    double numeric = 0;
    double weighted = 0;
    // Column C, the code's own, never enters.
    for (int i = 0; i < columns - 1; ++i) {
        const QString text = checkCodeText(row.at(i));
        if (i < n) {
            if (platform::vb::IsNumeric(text)) {
                if (auto x = platform::vb::CDbl(text)) numeric += *x;
            }
        } else {
            // The text as it is stored: one byte per character, so a
            // character outside the basic plane is one "?".
            const QByteArray bytes = platform::toCp1252(text);
            for (int p = 0; p < bytes.size(); ++p) {
                // A position times a code is a 16-bit product.
                const int product = (p + 1) * static_cast<unsigned char>(bytes.at(p));
                if (product > 32767) throw core::RunTimeError(core::kErrOverflow);
                weighted += product;
            }
        }
    }
    return lastThreeDigits(numeric) + lastThreeDigits(weighted);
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
