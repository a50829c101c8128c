// A full disk for tests, two ways (and a disk whose syncs fail):
//  - FullDisk: the engine's file layer answers every write with SQLITE_FULL
//    while it is armed (the default file system of every connection opened
//    after install(), passing everything through otherwise);
//  - SmallTmpfs: a small tmpfs mounted on a temporary folder and filled up
//    on demand, where the machine lets the test mount one.
#pragma once

#include <sqlite3.h>

#include <QString>
#include <QTemporaryDir>
#include <cerrno>

namespace testsupport {

class FullDisk {
public:
    // Makes the shim the engine's default file system; connections opened
    // before keep theirs. Safe to call more than once.
    static void install();
    // Every write of the engine fails while an object lives: with
    // SQLITE_FULL (the disk is full), or with the answer given and that
    // system error behind it (SQLITE_IOERR_WRITE after ENOSPC, ...).
    explicit FullDisk(int answer = SQLITE_FULL, int systemErrno = ENOSPC);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Writes refused so far.
    static int refused();
};

// Every sync of a file to the disk fails while an object lives, through
// the same file layer as FullDisk: the engine makes sure that its journal
// or the database is on the disk, and the disk fails (SQLITE_IOERR_FSYNC,
// EIO behind it). Every file's, or the database's alone (its journal is
// synced as always, and so stays where the database's sync failed).
class FailingSync {
public:
    enum Files { AllFiles, DatabaseOnly };
    explicit FailingSync(Files files = AllFiles);
    ~FailingSync();
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;
    // Syncs refused so far.
    static int refused();
};

class SmallTmpfs {
public:
    // Mounts a tmpfs of `kib` KiB on `folder` (an existing one), or on a
    // temporary folder of its own; mounted() is false where mounting is not
    // allowed (an unprivileged run). Unmounted when the object goes.
    explicit SmallTmpfs(int kib = 1024, const QString& folder = QString());
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const QString& path() const { return path_; }
    QString filePath(const QString& name) const { return path_ + QLatin1Char('/') + name; }
    // Fills what is left, but for `leaveBytes`, with a file of its own;
    // free() takes it away.
    void fill(qint64 leaveBytes = 0);
    void free();

private:
    QTemporaryDir own_;
    QString path_;
    bool mounted_ = false;
};

}  // namespace testsupport
