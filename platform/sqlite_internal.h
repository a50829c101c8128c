// Shared by the database and record-set code; not for other folders.
#pragma once

#include <QVariantList>

struct sqlite3_stmt;

namespace platform {
// Binds positional values in the stored forms of the engine.
void bindParams(sqlite3_stmt* st, const QVariantList& params);
// A column of the current row as the engine holds it (text, whole number,
// double, bytes or Null).
QVariant columnValue(sqlite3_stmt* st, int column);
}  // namespace platform
