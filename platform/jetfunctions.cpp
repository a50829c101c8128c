// Functions of the original engine's SQL that the programs' statements
// use, registered in SQLite under the same names: mid, len, val, ucase,
// lcase, format, year, month, day, cdbl, iif. left/right cannot be
// registered (they are SQLite keywords) and are written as substr.
#include <sqlite3.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include "platform/db.h"
#include "platform/schema.h"
#include "platform/text.h"

namespace platform {

namespace {

// A NULL value gives a null QString. The text is fetched before the byte count because fetching it
// may convert the value, and the count must be that of the converted UTF-8.
QString argText(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v))
             : QString();
}

// SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the buffer dies when
// this function returns.
void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// Tries the stored form first, then three plain layouts, the slashed ones with the day first:
// 3/4/2024 is 3 April. A date read by these layouts gets midnight UTC. When nothing matches the
// result is invalid, so callers test isValid().
QDateTime argDate(sqlite3_value* v) {
    const QString t = argText(v).trimmed();
    QDateTime dt = parseStoredDate(t);
    if (!dt.isValid()) {
        QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0), Qt::UTC);
    }
    return dt;
}

// Start counts from 1 and QString from 0, hence the minus one: mid('ABCDE', 2, 3) takes s.mid(1,
// 3), "BCD". A NULL start reads as 0 and so ends in the error.
void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const QString s = argText(argv[0]);
    const int start = sqlite3_value_int(argv[1]);
    if (start < 1) return sqlite3_result_error(ctx, "Mid: start must be 1 or more", -1);
    if (argc == 3) {
        const int len = sqlite3_value_int(argv[2]);
        if (len < 0) return sqlite3_result_error(ctx, "Mid: negative length", -1);
        return resultText(ctx, s.mid(start - 1, len));
    }
    resultText(ctx, s.mid(start - 1));
}

// Counts UTF-16 units, so a character outside the basic plane counts as two. A number is measured
// by its text: 120 gives 3.
void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, static_cast<int>(argText(argv[0]).size()));
}

// Stored numbers pass through with their type kept, so large integers lose no digits. Text gives
// the number it begins with: '12AB' is 12 and 'AB' is 0.
void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, vb::Val(argText(argv[0])));
}

// Stricter than val: the whole text must read as a number. '1,250' gives 1250, while '12AB' or an
// empty text makes the statement fail.
void fnCdbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    auto d = vb::CDbl(argText(argv[0]));
    if (!d) return sqlite3_result_error(ctx, "type mismatch", -1);
    sqlite3_result_double(ctx, *d);
}

void fnUcase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toUpper());
}

void fnLcase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toLower());
}

// Text is tried as a date, then as a number, and otherwise comes back unchanged. With "0.00" the
// date branch is skipped and '12.5' becomes "12.50"; without a pattern, '2024-03-05' becomes
// "05/03/2024".
void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const QString pattern = argc > 1 ? argText(argv[1]) : QString();
    static const QRegularExpression datePattern(QStringLiteral("[dDyYhHnNsS]|^[mM/]+$|m.*y|y.*m"));
    // The type is read before any text conversion, since SQLite defines it only for an unconverted
    // value.
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_TEXT) {
        QDateTime dt = argDate(argv[0]);
        if (dt.isValid() && (pattern.isEmpty() || datePattern.match(pattern).hasMatch())) {
            return resultText(ctx, pattern.isEmpty()
                                       ? vb::FormatDate(dt, QStringLiteral("dd/mm/yyyy"))
                                       : vb::FormatDate(dt, pattern));
        }
        const QString t = argText(argv[0]);
        // IsNumeric and CDbl share one parser, so the optional dereferenced below is set once this
        // test passes.
        if (!vb::IsNumeric(t)) return resultText(ctx, t);
        if (pattern.isEmpty()) return resultText(ctx, valueText(*vb::CDbl(t)));
        return resultText(ctx, vb::Format(*vb::CDbl(t), pattern));
    }
    const double d = sqlite3_value_double(argv[0]);
    if (pattern.isEmpty()) return resultText(ctx, valueText(d));
    resultText(ctx, vb::Format(d, pattern));
}

// NULL stays NULL, but text that is no date fails the whole statement.
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv, int part) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const QDateTime dt = argDate(argv[0]);
    if (!dt.isValid()) return sqlite3_result_error(ctx, "type mismatch", -1);
    sqlite3_result_int(ctx, part == 0   ? dt.date().year()
                            : part == 1 ? dt.date().month()
                                        : dt.date().day());
}

void fnYear(sqlite3_context* c, int n, sqlite3_value** v) {
    fnDatePart(c, n, v, 0);
}
void fnMonth(sqlite3_context* c, int n, sqlite3_value** v) {
    fnDatePart(c, n, v, 1);
}
void fnDay(sqlite3_context* c, int n, sqlite3_value** v) {
    fnDatePart(c, n, v, 2);
}

// A NULL condition counts as false. SQLite evaluates both branches before the call, so an error in
// the branch not chosen still fails the statement. The chosen value keeps its own type.
void fnIif(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const bool cond = !isNull(argv[0]) && sqlite3_value_double(argv[0]) != 0;
    sqlite3_result_value(ctx, cond ? argv[1] : argv[2]);
}

}  // namespace

// Registration holds for this connection only, so each connection needs the call before it
// prepares statements that use these names.
int registerJetFunctions(sqlite3* db) {
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    // SQLite picks a function by name, ignoring case, and by argument count, so mid and format
    // need one row for each count they accept.
    static constexpr struct {
        const char* name;
        int arguments;
        Function function;
    } kFunctions[] = {
        {"mid", 2, fnMid},     {"mid", 3, fnMid},       {"len", 1, fnLen},
        {"val", 1, fnVal},     {"cdbl", 1, fnCdbl},     {"ucase", 1, fnUcase},
        {"lcase", 1, fnLcase}, {"format", 1, fnFormat}, {"format", 2, fnFormat},
        {"year", 1, fnYear},   {"month", 1, fnMonth},   {"day", 1, fnDay},
        {"iif", 3, fnIif},
    };
    // The deterministic flag lets SQLite reuse the result of a call with constant arguments, so a
    // function added here must depend on its arguments alone.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // A function missing would make every statement that uses it fail as
    // one the database does not understand: the first one the engine
    // cannot register stops the registration with the engine's code.
    for (const auto& f : kFunctions) {
        const int rc = sqlite3_create_function_v2(db, f.name, f.arguments, flags, nullptr,
                                                  f.function, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

}  // namespace platform
