#include "imports/statements.h"

#include "platform/db.h"

namespace imports::sql {

namespace {

// The engine's code of the binding (no memory for a text's copy fails it).
int bindValue(sqlite3_stmt* st, int i, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(st, i);
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return sqlite3_bind_int64(st, i, v.toLongLong());
    if (v.typeId() == QMetaType::Double) return sqlite3_bind_double(st, i, v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return platform::bindText(st, i, *static_cast<const QString*>(v.constData()));
    return platform::bindText(st, i, v.toString());
}

QVariant columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return static_cast<qlonglong>(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, i);
        case SQLITE_NULL:
            return QVariant();
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
    }
}

}  // namespace

void prepare(platform::Database& db, Stmt& s, const QString& sql) {
    s.st = db.prepare(sql, sql);
}

QList<QVariantList> rows(platform::Database& db, const QString& sql, const QVariantList& params) {
    Stmt s;
    prepare(db, s, sql);
    // A value that is not bound would read with a Null in its place (one
    // past the statement's parameters is left out).
    for (int i = 0; i < params.size(); ++i)
        if (const int rc = bindValue(s.st, i + 1, params.at(i));
            rc != SQLITE_OK && rc != SQLITE_RANGE)
            throw db.lastError(rc, sql);
    QList<QVariantList> out;
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        QVariantList r;
        for (int c = 0; c < sqlite3_column_count(s.st); ++c) r << columnValue(s.st, c);
        out << r;
    }
    if (rc != SQLITE_DONE) throw db.lastError(rc, sql);
    return out;
}

}  // namespace imports::sql
