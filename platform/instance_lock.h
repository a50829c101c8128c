// Locks held with the system's file lock on a file at a fixed name: the
// lock that keeps a second copy of a program from running beside the
// first, and the lock under which an import acts on a declaration's reject
// pair. The system lets such a lock go when the process ends, however it
// ends, so a file left by a holder that ended is taken over; which files
// may be taken over is the lock's own rule (LockFile::Takes).
//
// One rule for failures: an attempt answers Held only when it holds the
// lock, and Busy only when another holder has it. When the lock call
// itself fails, or the file cannot be made or opened to test it, nobody
// can tell whether another holder runs: the answer is Failed. A lock file
// is taken away only by an attempt that holds its lock: one the attempt
// made and could not lock stays (another attempt may have opened it and
// hold it), and the next attempt takes it over.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

// The steps of taking a lock file: making the file, opening one that is
// there, and the lock call itself; and, within the making of a file that
// holds a mark (LockFile::MarkedFile), making it without a name first
// (Nameless: a file system that has no such files answers EOPNOTSUPP
// there, and the file is made at its name), and writing the mark in it
// (Mark). A failure is never told at Nameless or Mark: it is one of Make.
enum class LockStep { Make, Open, Lock, Nameless, Mark };
// For tests: called before each step, with whether the file is (to be)
// open for writing there (the lock call is made on what the opening gave);
// a nonzero answer is the system's error number that the step meets
// instead of its own answer. A file system that places an exclusive lock
// only on a file opened for writing answers EBADF at Lock without it.
using LockFault = std::function<int(LockStep, bool forWriting)>;

class LockFile {
public:
    // The regular files at the name that an attempt takes over when no one
    // holds them.
    enum class Takes {
        // Any, whatever it holds and whatever its mode or owner: the lock
        // is tested on whatever the file lets the user open (read, or
        // write), and the user's own file that opens in no way first gets
        // back mode 0600. A program's lock, in the user's private folder.
        AnyFile,
        // Only what a lock of this kind leaves, with no other name: its own
        // file, which holds its mark (kLockMark) and nothing else, and an
        // empty file, which an earlier version left (it made its file
        // empty). Anything else at the name is somebody's file, left as it
        // is (Foreign). The lock makes its file whole, mark and mode,
        // before the file appears at the name, and gives it write rights
        // for whoever may write in the folder, so that every account that
        // imports there can open it for writing, which the file lock needs
        // on some file systems. Its file is taken away when the lock is let
        // go, by whichever attempt holds it then; an empty file is left
        // where it stood, since nothing tells it from somebody's, but one
        // of the user's own gets the lock file's rights when it is taken
        // over, so that the other accounts may test it too. Where files
        // cannot be made without a name, the lock's file gets its mode
        // before anything else is done to it. A lock in a folder of the
        // user's documents, which other accounts may share.
        MarkedFile,
    };
    // What a file of MarkedFile's own holds.
    static const QByteArray kLockMark;
    enum class Outcome {
        Held,      // this object holds the lock
        Busy,      // another holder has it
        NotAFile,  // a folder, a link or anything else but a regular file
                   // stands at the name (standing()); left as it is
        Foreign,   // a file that no lock of this kind left (MarkedFile)
        Failed,    // a step failed (failedStep(), error())
    };

    LockFile(QString path, Takes takes, LockFault fault = {});
    // release()
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Never waits: for another holder, nor on a FIFO.
    Outcome acquire();
    // Lets the lock go. Its file is taken away first, while the lock is
    // still held and only while the name still holds that very file (for
    // MarkedFile, only while it has no other name and still holds the mark
    // and nothing else): a file put there since may be another holder's,
    // or somebody's, and so may an empty file taken over. An attempt that
    // opened the file meanwhile finds it gone once it has the lock, and
    // makes another. Where the folder does not let this user take the file
    // away (another account's file in a folder with the sticky bit), it
    // stays, open to every account that may write in the folder.
    void release();

    bool held() const { return fd_ >= 0; }
    // The file held, open (for reading, writing or both); -1 when not held.
    int handle() const { return fd_; }
    // Whether the file held, or the one a failed lock call was made on,
    // was opened for writing.
    bool writable() const { return writable_; }
    const QString& path() const { return path_; }

    // After Failed: the step and the system's error number.
    LockStep failedStep() const { return step_; }
    int error() const { return error_; }
    // After Failed at Open or Lock: the owner of the file that was there
    // (none for a file the attempt made itself).
    std::optional<uid_t> owner() const { return owner_; }
    // After NotAFile: the type of what stands at the name (S_IFDIR, ...).
    mode_t standing() const { return standing_; }

private:
    Outcome take();
    int fault(LockStep step, bool forWriting) const {
        return fault_ ? fault_(step, forWriting) : 0;
    }
    Outcome failed(LockStep step, int error, std::optional<uid_t> owner = std::nullopt);
    // Whether the file at the name may be one that an attempt takes over,
    // by what its status tells (MarkedFile: its contents are read once it
    // is open).
    bool takeable(const struct stat& st) const;
    // What the open file `fd` is for MarkedFile: its own kind (the mark),
    // an earlier version's (empty), somebody's, or unknown (it cannot be
    // read).
    enum class Kind { Marked, Empty, Other, Unreadable };
    Kind kindOf(int fd, const struct stat& st) const;
    // What a file that make() made at its name and could not mark holds:
    // nothing or a part of the mark (Empty), or anything else (Other).
    Kind madeKindOf(int fd, const struct stat& st) const;
    // The mode of MarkedFile's file: read and write for whoever may write
    // in the folder.
    mode_t sharedMode() const;
    // Makes MarkedFile's file whole at the name: -1 with errno when it
    // cannot be made (EEXIST: something stands there now).
    int make();
    // Takes away the file open as `fd`, whose lock this attempt holds,
    // from the name while it is still there, and still one this lock takes
    // away (for MarkedFile: marked, or, when `madeEmpty`, empty or with a
    // part of the mark, with no other name).
    void takeAway(int fd, bool madeEmpty = false) const;

    QString path_;
    QByteArray name_;
    Takes takes_;
    LockFault fault_;
    int fd_ = -1;
    bool writable_ = false;
    LockStep step_ = LockStep::Make;
    int error_ = 0;
    std::optional<uid_t> owner_;
    mode_t standing_ = 0;
};

// The lock file of a program ("orvand.lock") in the user's private runtime
// folder (privateRuntimeFolder); "" when that folder is refused.
QString instanceLockPath(const QString& program);
// The message for a refused runtime folder, which names it.
QString lockFolderRefusedText();

// The lock that keeps a second copy of a program from running beside the
// first, held for the life of the process: a LockFile that takes over any
// file at its name, with the process and the program that hold it written
// in it for people who look (when the file may be written).
class InstanceLockFile {
public:
    enum class Outcome {
        Acquired,  // this process holds the lock
        Running,   // a running process holds it
        NotAFile,  // a folder, a link or anything else but a regular file
                   // stands at the name; it is left as it is
        Failed,    // the file cannot be made, or it is there and cannot be
                   // opened in any way to test it, or the lock call fails
                   // (see error())
    };

    explicit InstanceLockFile(QString path, LockFault fault = {});
    // Lets the lock go and takes its file away.
    ~InstanceLockFile() = default;
    InstanceLockFile(const InstanceLockFile&) = delete;
    InstanceLockFile& operator=(const InstanceLockFile&) = delete;

    // Never waits: for a lock held by another process, nor on a FIFO.
    Outcome acquire();
    bool held() const { return lock_.held(); }
    const QString& path() const { return lock_.path(); }
    // The system's error number of the last Failed.
    int error() const { return lock_.error(); }
    // The message of the last NotAFile or Failed, naming the path (and the
    // owner of a file that is there but could not be tested); "" after
    // Acquired or Running.
    QString problemText() const;

private:
    LockFile lock_;
    Outcome last_ = Outcome::Failed;
};

}  // namespace platform
