// Statements of the import engine, run through the SQLite C API on the
// database's own connection: a prepared statement that finalizes itself,
// and the rows of a query with bound values.
#pragma once

#include <sqlite3.h>

#include <QList>
#include <QString>
#include <QVariant>

namespace platform {
class Database;
}

namespace imports::sql {

struct Stmt {
    sqlite3_stmt* st = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() {
        if (st) sqlite3_finalize(st);
    }
};

// Prepares `sql` into `s`. Throws DbError.
void prepare(platform::Database& db, Stmt& s, const QString& sql);

// The rows of a query, with `params` bound to its "?" in their order.
// Throws DbError.
QList<QVariantList> rows(platform::Database& db, const QString& sql, const QVariantList& params);

}  // namespace imports::sql
