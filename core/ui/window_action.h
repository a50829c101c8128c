// A user's action in a window (a load, a button, a choice in a list) run
// whole, for the windows that tell a database error with a message of
// their own.
#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

class QSqlQueryModel;
namespace platform {
class Database;
class DbError;
}  // namespace platform

// Runs the action as runGuardedAction does (a statement's failure ends
// it, an open transaction is rolled back); a database error is then told
// once by `tell`, after the action has let the database go, and a wait the
// user stopped with its own text (never as a failed statement). Without
// `tell`, runGuardedAction's message. False when the action was given up.
bool runWindowAction(const std::function<void()>& action,
                     const std::function<void(const platform::DbError&)>& tell = {});

// Runs a query of the program's own (outside values bound) into a list,
// read whole (a list that fetches as it scrolls keeps the database held).
// A query that cannot run, or breaks off, throws the engine's error
// (DbWaitGivenUp for a wait the user stopped); when it cannot run, the
// list is left as it was.
void readInto(QSqlQueryModel* model, platform::Database& db, const QString& sql,
              const QVariantList& params = {});
