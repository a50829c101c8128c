// Shared by the database and record-set code; not for other folders.
#pragma once

#include <QVariantList>

struct sqlite3_stmt;

namespace platform {
// Binds positional values in the stored forms of the engine. Answers the
// engine's code: SQLITE_OK, or the failure of the first value it could not
// bind (no memory for its copy), where it stops. Values past the
// statement's parameters are left out.
int bindParams(sqlite3_stmt* st, const QVariantList& params);
// A column of the current row as the engine holds it (text, whole number,
// double, bytes or Null).
QVariant columnValue(sqlite3_stmt* st, int column);
}  // namespace platform
