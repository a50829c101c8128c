/*
 * Registers a SQLite file layer that copies the default one but opens each file through a wrapper,
 * whose methods pass calls on to the real file behind it. Before passing on, writes and syncs look
 * at process-wide counters that FullDisk and FailingSync objects raise while they live. SmallTmpfs
 * stands apart: it mounts a real tmpfs and fills it with one file until writes fail.
 */
#include "tests/support/full_disk.h"

#include <sqlite3.h>
#include <sys/mount.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace testsupport {

namespace {

// A count, not a flag, so that objects may overlap: with two alive it is 2, and writes go through
// again only when both are gone.
std::atomic<int> gArmed{0};
// Runs on for the whole process and is never set back, so a test compares the values before and
// after its step.
std::atomic<int> gRefused{0};
std::atomic<int> gAnswer{SQLITE_FULL};
std::atomic<int> gErrno{ENOSPC};
std::atomic<int> gSyncArmed{0};
std::atomic<bool> gSyncDatabaseOnly{false};
std::atomic<int> gSyncRefused{0};
sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gShim;

// The shim's file: its methods, then the real file right behind it.
struct ShimFile {
    sqlite3_file base;
    int flags;  // the kind of file (SQLITE_OPEN_MAIN_DB, ...)
    // The address just past this struct; install() makes szOsFile large enough for both parts.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile* shim(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f);
}
sqlite3_file* real(sqlite3_file* f) {
    return shim(f)->real();
}

int xClose(sqlite3_file* f) {
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return real(f)->pMethods->xRead(real(f), buf, n, at);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    if (gArmed.load() > 0) {
        ++gRefused;
        // What the file layer keeps as the system's error for the engine.
        errno = gErrno.load();
        return gAnswer.load();
    }
    return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    // With DatabaseOnly a journal's sync goes through, as its open flags lack SQLITE_OPEN_MAIN_DB;
    // with AllFiles the flags are not looked at.
    if (gSyncArmed.load() > 0 &&
        (!gSyncDatabaseOnly.load() || (shim(f)->flags & SQLITE_OPEN_MAIN_DB))) {
        ++gSyncRefused;
        errno = EIO;
        return SQLITE_IOERR_FSYNC;
    }
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), at, p);
}

// Filled by position, so the order must stay that of sqlite3_io_methods. Version 3 tells SQLite
// that the shared memory methods and xFetch/xUnfetch are there too.
const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    ShimFile* s = shim(f);
    s->base.pMethods = nullptr;
    s->flags = flags;
    // The real layer gets its own sqlite3_vfs, not the shim, and only its part of the file's
    // memory.
    const int rc = gReal->xOpen(gReal, name, s->real(), flags, outFlags);
    // Only a file the real layer opened gets methods (and so a close).
    if (s->real()->pMethods) s->base.pMethods = &kMethods;
    return rc;
}

}  // namespace

void FullDisk::install() {
    // A second run would find the shim itself as the default, and xOpen would then call itself
    // without end.
    if (gReal) return;
    gReal = sqlite3_vfs_find(nullptr);
    // The copy keeps the real layer's other functions, such as those that delete files or tell the
    // time; only opening is replaced.
    gShim = *gReal;
    gShim.zName = "korva-full-disk";
    gShim.szOsFile = static_cast<int>(sizeof(ShimFile)) + gReal->szOsFile;
    gShim.pNext = nullptr;
    gShim.xOpen = xOpen;
    sqlite3_vfs_register(&gShim, 1);
}

FullDisk::FullDisk(int answer, int systemErrno) {
    install();
    gAnswer = answer;
    gErrno = systemErrno;
    // Armed last, so that a write on another thread that sees the count also finds the answer and
    // the errno set.
    ++gArmed;
}

FullDisk::~FullDisk() {
    --gArmed;
}

int FullDisk::refused() {
    return gRefused.load();
}

FailingSync::FailingSync(Files files) {
    FullDisk::install();
    gSyncDatabaseOnly = files == DatabaseOnly;
    ++gSyncArmed;
}

FailingSync::~FailingSync() {
    --gSyncArmed;
}

int FailingSync::refused() {
    return gSyncRefused.load();
}

// own_ is declared before path_, so its folder exists by the time its path is read here.
SmallTmpfs::SmallTmpfs(int kib, const QString& folder)
    : path_(folder.isEmpty() ? own_.path() : folder) {
    const QByteArray options = "size=" + QByteArray::number(kib) + "k";
    mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0,
                       options.constData()) == 0;
}

SmallTmpfs::~SmallTmpfs() {
    // Runs before own_ removes its folder. MNT_DETACH takes the mount away from the folder even
    // while a file on it is still open.
    if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
}

void SmallTmpfs::fill(qint64 leaveBytes) {
    QFile filler(filePath(QStringLiteral(".filler")));
    // Unbuffered, so that a full disk shows in the result of write() itself; Append, so that a
    // second fill() adds to the filler already there.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // What is left is less than a block: take it too.
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
    // The room asked for comes back from the filler's end.
    if (leaveBytes > 0) filler.resize(qMax<qint64>(0, filler.size() - leaveBytes));
}

void SmallTmpfs::free() {
    QFile::remove(filePath(QStringLiteral(".filler")));
}

}  // namespace testsupport
