// The reject pair of an import run (its .Log and .Err, beside the report
// folder) and all that the run does to it, apart from reading the import
// file and storing its lines:
//  - the pair's lock: one import at a time acts on a declaration's pair,
//    from before it settles a waiting pair until its own pair is in place,
//    and no longer;
//  - the settlement: a pair that a committed run left aside is put in
//    place before anything else, and what a run killed before its commit
//    left aside is taken away;
//  - the run's rejects, written aside and put in place once the run has
//    committed, with a note in PENDING_PAIR committed beside its rows, and
//    an earlier file held at its .del name while it is taken away.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "imports/import_run.h"
#include "imports/variants.h"

namespace platform {
class Database;
class LockFile;
}  // namespace platform

namespace imports {

// Why the pair could not be written or put in place: the error's number and
// the system's text for it, or, when something other than the file meant
// stands at a name of the pair, a file there cannot be read, the pair's
// folder cannot be searched or its lock cannot be had, the whole message
// that says so.
struct PairFailure {
    int number = 0;
    QString text;
    QString blocked;
};

// Why a file could not be read, as a message says it right after the
// file's name (" porque …"), for the system's error numbers that tell a
// cause a user can act on; "" for the others, which only their number
// names.
QString readFailureCause(int error);

// The steps of it, in reject_pair.cpp.
namespace pair {
class RejectPair;
struct PendingNote;
}  // namespace pair

class RunPair {
public:
    RunPair(platform::Database& db, const ImportPaths& paths, const ImportRequest& rq);
    // release()
    ~RunPair();
    RunPair(const RunPair&) = delete;
    RunPair& operator=(const RunPair&) = delete;

    // Takes the pair's lock, never waiting. False when another import holds
    // it: the run touches nothing and ends with busyText(). When the lock
    // cannot be had otherwise (something that no import made stands at its
    // name, or nobody can tell whether another import holds it), the run
    // goes on only as long as it acts on nothing of the pair: what keeps
    // the lock from being had stops it where it would (settle(), the first
    // reject). A report folder where nothing can be made, moved or removed
    // is used without it.
    bool lock();
    QString busyText() const;
    // True while this run holds the lock.
    bool held() const;

    // Before anything else: a pair that a committed run left aside is put
    // in place (its rows are in the database); anything else aside is taken
    // away. False, with the failure, when the run must end there. What the
    // user must be told of files that were lost meanwhile is added to
    // `said`. Throws DbError.
    bool settle(PairFailure& f, QStringList& said);

    // Learns what stands at the pair's names, before the line pass takes
    // the database: what would stop the pair stops the run only at its
    // first reject.
    void survey();
    // One reject, written aside. False with the reason.
    bool write(const QByteArray& logLine, const QString& errText, PairFailure& f);
    // Whether the run has written a reject.
    bool started() const;

    // Right before the commit, in the run's transaction: the pair aside
    // whole on disk, and its note. False with the reason. Throws DbError.
    bool setAside(PairFailure& f);
    // The run has committed: its pair is put in place and its note taken
    // away. False, with the reason, when the pair stays aside, for the next
    // run to put in place. What the user must be told of lost files is
    // added to `said`.
    bool place(PairFailure& f, QStringList& said);

    // Lets the lock go; a pair written aside for rows that were not
    // committed is taken away first, under the lock. Nothing waits on the
    // user while the lock is held: the run calls this before it shows a
    // message.
    void release();

    // The .Err this run put in place, open for reading (-1: none): what
    // the run's error listing reads, whatever another import has put at
    // the .Err's name since.
    int ownErr() const;
    // Why the .Err this run wrote could not be opened again for its
    // listing: the system's error number (0: it was, or there is none).
    // The run's rows and its pair are kept all the same.
    int listedErrError() const;

    // After place() failed: whether the .Log and the .Err this run wrote
    // still stand aside, as it wrote them (the next run puts them in place).
    bool logAside() const;
    bool errAside() const;

private:
    void reached(EndStep step) const;
    std::optional<pair::PendingNote> pendingPair();
    QStringList pendingColumns();
    void pendingTable();
    bool holding(bool log, const QString& file);
    void clearNote();

    platform::Database& db_;
    const ImportPaths& paths_;
    const ImportRequest& rq_;
    std::unique_ptr<platform::LockFile> lock_;
    // What kept the lock from being had, where it stops the run.
    std::optional<PairFailure> problem_;
    std::unique_ptr<pair::RejectPair> pair_;
    std::unique_ptr<pair::PendingNote> note_;  // of the pair set aside
};

}  // namespace imports
