// A database file that the system fails under the engine, for tests: while
// an object lives, the engine's own file layer gets an error of the system
// (EIO, EACCES, ...) from its calls on that file, as from a failing disk or
// a share that refuses it: every opening of the file, or every read of it
// (from now on, or from the moment the next connection to it is open). The
// engine makes of it what it makes of that error; other files, and the
// file's journal, are not touched.
#pragma once

#include <QString>
#include <memory>

namespace testsupport {

class ConnectionHook;

class FailingFile {
public:
    enum Call { Open, Read };
    enum Since { Now, Opened };
    FailingFile(const QString& file, Call call, int systemErrno, Since since = Now);
    ~FailingFile();
    FailingFile(const FailingFile&) = delete;
    FailingFile& operator=(const FailingFile&) = delete;
    // The calls failed so far.
    int failed() const;

private:
    std::unique_ptr<ConnectionHook> opened_;  // with Opened: starts the failing
};

}  // namespace testsupport
