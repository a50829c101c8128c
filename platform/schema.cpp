/*
 * Turns table definitions into SQL text for SQLite and reads declared column types back.
 * declaredType and fieldTypeFromDeclared are a pair: each type the first writes must be recognised
 * by the second, because record sets convert stored values by the type read back. The two SQL
 * builders only return text, and the indexes need the table to exist before they are run.
 */
#include "platform/schema.h"

#include <QRegularExpression>

namespace platform {

QString declaredType(const ColumnDef& column) {
    switch (column.type) {
        case FieldType::Byte:
            return QStringLiteral("BYTE");
        case FieldType::Integer:
            return QStringLiteral("SHORT");
        case FieldType::Long:
            return QStringLiteral("LONG");
        case FieldType::Single:
            return QStringLiteral("SINGLE");
        case FieldType::Double:
            return QStringLiteral("DOUBLE");
        case FieldType::Currency:
            return QStringLiteral("CURRENCY");
        case FieldType::Date:
            return QStringLiteral("DATETIME");
        case FieldType::Text:
            // A size of zero or less means 255, the same fallback as in the CHECK of
            // createTableSql; the two must agree.
            return QStringLiteral("TEXT(%1)").arg(column.size > 0 ? column.size : 255);
        case FieldType::Memo:
            return QStringLiteral("LONGTEXT");
        case FieldType::Boolean:
            return QStringLiteral("BIT");
    }
    return QStringLiteral("TEXT(255)");
}

FieldType fieldTypeFromDeclared(const QString& declared, int* size, bool* known) {
    const QString d = declared.trimmed().toUpper();
    if (size) *size = 0;
    if (known) *known = true;
    // Anchored at the start only, so whatever follows the closing bracket is ignored: "varchar
    // (50)" gives Text with size 50.
    static const QRegularExpression textRe(QStringLiteral("^(TEXT|VARCHAR|CHAR)\\s*\\((\\d+)\\)"));
    auto m = textRe.match(d);
    if (m.hasMatch()) {
        if (size) *size = m.captured(2).toInt();
        return FieldType::Text;
    }
    if (d == "BYTE" || d == "TINYINT") return FieldType::Byte;
    if (d == "SHORT" || d == "SMALLINT") return FieldType::Integer;
    // INTEGER is a Long here; FieldType::Integer is written as SHORT.
    if (d == "LONG" || d == "INTEGER" || d == "INT") return FieldType::Long;
    if (d == "SINGLE" || d == "REAL") return FieldType::Single;
    if (d == "DOUBLE" || d == "FLOAT") return FieldType::Double;
    if (d == "CURRENCY" || d == "MONEY") return FieldType::Currency;
    if (d == "DATETIME" || d == "DATE") return FieldType::Date;
    // TEXT is a Memo only without a length, since one with a length has matched above. A bare
    // VARCHAR or CHAR ends as unknown.
    if (d == "LONGTEXT" || d == "MEMO" || d == "TEXT") return FieldType::Memo;
    if (d == "BIT" || d == "BOOLEAN" || d == "YESNO") return FieldType::Boolean;
    if (known) *known = false;
    return FieldType::Text;
}

QString quoteIdentifier(const QString& name) {
    QString n = name;
    // Doubling an inner quote keeps it from ending the identifier early.
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString createTableSql(const TableDef& table) {
    QStringList parts;
    for (const ColumnDef& c : table.columns) {
        QString col = quoteIdentifier(c.name) + QLatin1Char(' ') + declaredType(c);
        if (c.type == FieldType::Text || c.type == FieldType::Memo) {
            // Keys and indexes on the column inherit this, so "abc" and "ABC" clash in a unique
            // one. NOCASE folds only the letters A to Z.
            col += QStringLiteral(" COLLATE NOCASE");
        }
        if (c.type == FieldType::Text) {
            // SQLite does not enforce the n of TEXT(n), so the limit needs this CHECK. A Null
            // passes, because its length is Null and not false.
            col += QStringLiteral(" CHECK (length(%1) <= %2)")
                       .arg(quoteIdentifier(c.name))
                       .arg(c.size > 0 ? c.size : 255);
        }
        parts << col;
    }
    if (!table.keyColumns.isEmpty()) {
        QStringList keys;
        for (const QString& k : table.keyColumns) keys << quoteIdentifier(k);
        QString key;
        if (!table.keyName.isEmpty())
            key = QStringLiteral("CONSTRAINT ") + quoteIdentifier(table.keyName) + QLatin1Char(' ');
        key += QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
        parts << key;
    }
    return QStringLiteral("CREATE TABLE ") + quoteIdentifier(table.name) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QStringList createIndexSql(const TableDef& table) {
    QStringList out;
    for (const IndexDef& ix : table.indexes) {
        QStringList cols;
        for (const QString& c : ix.columns) cols << quoteIdentifier(c);
        // One arg call with all the texts fills the marks in a single pass, so a "%1" inside a
        // name is not replaced.
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(ix.name),
                        quoteIdentifier(table.name), cols.join(QStringLiteral(", ")));
    }
    return out;
}

}  // namespace platform
