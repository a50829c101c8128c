// The lock that keeps a second copy of a program from running beside the
// first: a file held with the system's file lock for the life of the
// process. The system lets the lock go when the process ends, however it
// ends, so what the file holds never decides: a file left by a copy that
// ended, an empty one or one with anything else in it is taken over, and
// so is one whose mode or owner keeps us from writing it, since the file
// lock is tested on a descriptor opened only to read (or only to write).
#pragma once

#include <sys/types.h>

#include <QString>
#include <optional>

namespace platform {

// The lock file of a program ("orvand.lock") in the user's private runtime
// folder (privateRuntimeFolder); "" when that folder is refused.
QString instanceLockPath(const QString& program);
// The message for a refused runtime folder, which names it.
QString lockFolderRefusedText();

class InstanceLockFile {
public:
    enum class Outcome {
        Acquired,  // this process holds the lock
        Running,   // a running process holds it
        NotAFile,  // a folder, a link or anything else but a regular file
                   // stands at the name; it is left as it is
        Failed,    // the file cannot be made, or it is there and cannot be
                   // opened in any way to test it (see error())
    };

    explicit InstanceLockFile(QString path);
    // Lets the lock go and takes its file away.
    ~InstanceLockFile();
    InstanceLockFile(const InstanceLockFile&) = delete;
    InstanceLockFile& operator=(const InstanceLockFile&) = delete;

    // Never waits: for a lock held by another process, nor on a FIFO.
    Outcome acquire();
    bool held() const { return fd_ >= 0; }
    const QString& path() const { return path_; }
    // The system's error number of the last Failed.
    int error() const { return error_; }
    // The message of the last NotAFile or Failed, naming the path (and the
    // owner of a file that is there but could not be tested); "" after
    // Acquired or Running.
    QString problemText() const;

private:
    Outcome take();

    QString path_;
    int fd_ = -1;
    int error_ = 0;
    std::optional<uid_t> owner_;  // of a file there that could not be tested
    Outcome last_ = Outcome::Failed;
};

}  // namespace platform
