// One user's action over the declaration's working tables (a dialog's
// button, a key, a field's leave, a list's button) run whole: its writes
// and the reads that follow them (counts, totals, the rows of a grid) land
// together or not at all, what it shows of them waits for its end, and a
// database error ends it with one message and its window as it was.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/db.h"

namespace declaration::details {

// The writes of one action. Its first WorkTransaction begins the
// database's transaction, which then lasts to the action's end, so that
// the reads after the writes belong to it too; what the action would show
// of them (a grid's rows, a box of the form, a message) waits for
// onActionDone. No box that waits for the user may come while the
// transaction is open: the questions of an action come before its writes.
// While one lives a statement that fails ends the action
// (platform::ActionScope): its guard tells it.
class ActionWrites {
public:
    explicit ActionWrites(platform::Database& db);
    // Unfinished (an error ended the action): what it began is rolled back,
    // the grids it rebound keep their rows and statements, its held steps
    // are dropped.
    ~ActionWrites();
    ActionWrites(const ActionWrites&) = delete;
    ActionWrites& operator=(const ActionWrites&) = delete;

    // The grids it rebound read their rows, the transaction is committed,
    // then the held steps run. Throws DbError (the action failed whole).
    void finish();

    // The innermost action on the database, or nullptr.
    static ActionWrites* current(platform::Database& db);

    // A grid that the innermost action in course requeries at its end,
    // once (`owner` and `id` name it): `run` requeries, `undo` puts back
    // what was changed for it when the action is given up. False when no
    // action is in course (the caller requeries now).
    static bool holdRefresh(const void* owner, int id, std::function<void()> run,
                            std::function<void()> undo = {});

private:
    friend class WorkTransaction;
    friend void onActionDone(std::function<void()> step);
    struct Refresh {
        const void* owner;
        int id;
        std::function<void()> run, undo;
        bool delivered = false;
    };

    platform::ActionScope scope_;
    platform::Database& db_;
    bool began_ = false;  // the transaction is the action's own
    bool finished_ = false;
    std::vector<Refresh> refreshes_;
    std::vector<std::function<void()>> steps_;
};

// A part of an action that writes: a savepoint of the action's transaction
// (begun here when none is open yet), so that a part its caller gives up
// leaves the rest; outside an action, a transaction of its own, or a
// savepoint of the one open (a save's).
class WorkTransaction {
public:
    explicit WorkTransaction(platform::Database& db);
    ~WorkTransaction();
    WorkTransaction(const WorkTransaction&) = delete;
    WorkTransaction& operator=(const WorkTransaction&) = delete;
    void commit();

private:
    platform::Database& db_;
    bool savepoint_ = false;
    bool done_ = false;
};

// Runs `step` once the action in course has ended well; at once when no
// action is in course. Steps only show: they run no statement.
void onActionDone(std::function<void()> step);

// For a handler that catches DbError to show a box and go on: inside a
// user's action the error is the action's guard's to tell (thrown on), and
// a wait the user stopped ends the action anywhere. Returns only where the
// handler may show its box.
void passToActionGuard(const platform::DbError& error);

// Runs one action of a dialog whole (runGuardedAction): on a
// database error what it wrote is rolled back, `putBack` restores what it
// changed in its window, and the error is told once. False when given up.
bool runDialogAction(platform::Database& db, const std::function<void()>& action,
                     const std::function<void()>& putBack = {});

}  // namespace declaration::details
