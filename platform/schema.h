// The engine's column types and the table definitions made from them. One
// vocabulary for every table of the system: the host's, the updater's and
// the ones tests build. Each type has a declared SQLite type that keeps a
// value's form (a digit text such as "0985" stays text in a text column).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

enum class FieldType { Byte, Integer, Long, Single, Double, Currency, Date, Text, Memo, Boolean };

struct ColumnDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;  // characters, for Text
};

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    // The primary key, declared inside the table's definition under its
    // own name; no key when empty.
    QString keyName;
    QStringList keyColumns;
    QList<IndexDef> indexes;
};

// Column makers, so that a definition reads as a schema does.
inline ColumnDef colByte(const QString& n) {
    return {n, FieldType::Byte, 0};
}
inline ColumnDef colInteger(const QString& n) {
    return {n, FieldType::Integer, 0};
}
inline ColumnDef colLong(const QString& n) {
    return {n, FieldType::Long, 0};
}
inline ColumnDef colSingle(const QString& n) {
    return {n, FieldType::Single, 0};
}
inline ColumnDef colDouble(const QString& n) {
    return {n, FieldType::Double, 0};
}
inline ColumnDef colCurrency(const QString& n) {
    return {n, FieldType::Currency, 0};
}
inline ColumnDef colDate(const QString& n) {
    return {n, FieldType::Date, 0};
}
inline ColumnDef colText(const QString& n, int size) {
    return {n, FieldType::Text, size};
}
inline ColumnDef colMemo(const QString& n) {
    return {n, FieldType::Memo, 0};
}
inline ColumnDef colBoolean(const QString& n) {
    return {n, FieldType::Boolean, 0};
}

// The declared type written into SQLite for a column: BYTE, SHORT, LONG,
// SINGLE, DOUBLE, CURRENCY, DATETIME, TEXT(n), LONGTEXT, BIT.
QString declaredType(const ColumnDef& column);
// The column type back from a declared type; unknown or empty types give
// std::nullopt-like Memo=false: `known` is set false.
FieldType fieldTypeFromDeclared(const QString& declared, int* size = nullptr,
                                bool* known = nullptr);

// CREATE TABLE text: text columns compare without regard to case (as the
// original engine did) and refuse texts longer than their size; the key
// stands inside the definition as CONSTRAINT name PRIMARY KEY (...).
QString createTableSql(const TableDef& table);
// CREATE INDEX texts of the table's other indexes.
QStringList createIndexSql(const TableDef& table);

// Dates are stored in one form, this text.
inline constexpr const char* kStoredDateFormat = "yyyy-MM-dd HH:mm:ss";

// Quotes an identifier of our own for SQL text.
QString quoteIdentifier(const QString& name);

}  // namespace platform
