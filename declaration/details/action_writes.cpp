#include "declaration/details/action_writes.h"

#include <algorithm>

#include "core/conexion.h"

namespace declaration::details {

using platform::DbError;
using platform::ExecMode;

namespace {

// The actions in course, innermost last (a dialog's action runs inside the
// form's action that opened the dialog).
std::vector<ActionWrites*>& actions() {
    static std::vector<ActionWrites*> stack;
    return stack;
}

void leave(ActionWrites* action) {
    auto& stack = actions();
    const auto it = std::find(stack.begin(), stack.end(), action);
    if (it != stack.end()) stack.erase(it);
}

}  // namespace

ActionWrites::ActionWrites(platform::Database& db) : db_(db) {
    actions().push_back(this);
}

ActionWrites::~ActionWrites() {
    leave(this);
    if (finished_) return;
    if (began_ && db_.inTransaction()) try {
            db_.rollback();
        } catch (const DbError&) {
        }
    // The grids show again what stands: what was changed for them put
    // back, and a grid that already read the action's rows reads again.
    for (auto it = refreshes_.rbegin(); it != refreshes_.rend(); ++it) {
        if (it->undo) it->undo();
        if (it->delivered) try {
                it->run();
            } catch (...) {
            }
    }
}

ActionWrites* ActionWrites::current(platform::Database& db) {
    const auto& stack = actions();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (&(*it)->db_ == &db) return *it;
    return nullptr;
}

bool ActionWrites::holdRefresh(const void* owner, int id, std::function<void()> run,
                               std::function<void()> undo) {
    if (actions().empty()) return false;
    auto& held = actions().back()->refreshes_;
    const bool known = std::any_of(
        held.begin(), held.end(), [&](const Refresh& r) { return r.owner == owner && r.id == id; });
    // The first undo is the one that goes back to before the action.
    if (!known) held.push_back({owner, id, std::move(run), std::move(undo)});
    return true;
}

void ActionWrites::finish() {
    // The grids read inside the transaction: one that cannot be read gives
    // the action up with the rest.
    for (Refresh& r : refreshes_) {
        r.run();
        // A grid whose reading failed kept its rows: it reads nothing again.
        r.delivered = true;
    }
    if (began_) db_.commit();
    finished_ = true;
    leave(this);
    const auto steps = std::move(steps_);
    steps_.clear();
    for (const auto& step : steps) step();
}

WorkTransaction::WorkTransaction(platform::Database& db) : db_(db) {
    if (ActionWrites* action = ActionWrites::current(db); action && !db.inTransaction()) {
        db.beginTransaction();
        action->began_ = true;
    }
    if (db.inTransaction()) {
        db.exec(QStringLiteral("SAVEPOINT work"), {}, ExecMode::FailOnError);
        savepoint_ = true;
    } else {
        db.beginTransaction();
    }
}

WorkTransaction::~WorkTransaction() {
    if (done_) return;
    try {
        if (savepoint_) {
            db_.exec(QStringLiteral("ROLLBACK TO work"), {}, ExecMode::FailOnError);
            db_.exec(QStringLiteral("RELEASE work"), {}, ExecMode::FailOnError);
        } else {
            db_.rollback();
        }
    } catch (...) {
    }
}

void WorkTransaction::commit() {
    if (savepoint_)
        db_.exec(QStringLiteral("RELEASE work"), {}, ExecMode::FailOnError);
    else
        db_.commit();
    done_ = true;
}

void onActionDone(std::function<void()> step) {
    if (actions().empty()) {
        step();
        return;
    }
    actions().back()->steps_.push_back(std::move(step));
}

void passToActionGuard(const DbError& error) {
    platform::endActionIfWaitGivenUp(error);
    if (platform::ActionScope::active()) throw DbError(error.number(), error.description());
}

bool runDialogAction(platform::Database& db, const std::function<void()>& action,
                     const std::function<void()>& putBack) {
    return ::runGuardedAction([&] {
        try {
            ActionWrites writes(db);
            action();
            writes.finish();
        } catch (const DbError&) {
            if (putBack) putBack();
            throw;
        }
    });
}

}  // namespace declaration::details
