/*
 * Makes the engine's open or read calls on one chosen file fail with a chosen errno while a
 * FailingFile lives. The constructor notes the file's identity, puts replacements into the system
 * call table of SQLite's "unix" layer and arms them at once or at the next connection. Each
 * replacement asks fails() first and otherwise forwards to the saved pointer. The state is global,
 * so objects must not overlap: a second one would save the replacements as the originals.
 */
#include "tests/support/failing_file.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "tests/support/connection_hook.h"

namespace testsupport {

namespace {

// The engine's unix file layer takes its system calls from a table that
// can be changed: the calls named are put back as they were at the end.
struct Armed {
    FailingFile::Call call = FailingFile::Open;
    int error = 0;
    dev_t device = 0;
    ino_t inode = 0;
    bool failing = false;  // else waiting for the next connection's opening
    int failed = 0;
};
Armed* gArmed = nullptr;

sqlite3_syscall_ptr gOpen = nullptr;
sqlite3_syscall_ptr gRead = nullptr;
sqlite3_syscall_ptr gPread = nullptr;
sqlite3_syscall_ptr gPread64 = nullptr;

// Device and inode are compared, not names, so the file is known by any path and by a bare
// descriptor.
bool isTheFile(const struct stat& st) {
    return st.st_dev == gArmed->device && st.st_ino == gArmed->inode;
}

bool fails(FailingFile::Call call, int fd, const char* path) {
    if (!gArmed || !gArmed->failing || gArmed->call != call) return false;
    struct stat st;
    // Opens come with a path and reads with a descriptor. A path that does not exist yet cannot be
    // the file, so its opening goes through.
    if (path ? ::stat(path, &st) != 0 : ::fstat(fd, &st) != 0) return false;
    if (!isTheFile(st)) return false;
    ++gArmed->failed;
    errno = gArmed->error;
    return true;
}

int failingOpen(const char* path, int flags, int mode) {
    if (fails(FailingFile::Open, -1, path)) return -1;
    return reinterpret_cast<int (*)(const char*, int, int)>(gOpen)(path, flags, mode);
}
ssize_t failingRead(int fd, void* buffer, size_t n) {
    if (fails(FailingFile::Read, fd, nullptr)) return -1;
    return reinterpret_cast<ssize_t (*)(int, void*, size_t)>(gRead)(fd, buffer, n);
}
ssize_t failingPread(int fd, void* buffer, size_t n, off_t at) {
    if (fails(FailingFile::Read, fd, nullptr)) return -1;
    return reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(gPread)(fd, buffer, n, at);
}
ssize_t failingPread64(int fd, void* buffer, size_t n, off64_t at) {
    if (fails(FailingFile::Read, fd, nullptr)) return -1;
    return reinterpret_cast<ssize_t (*)(int, void*, size_t, off64_t)>(gPread64)(fd, buffer, n, at);
}

struct Replaced {
    const char* name;
    sqlite3_syscall_ptr* saved;
    sqlite3_syscall_ptr failing;
};
const Replaced kReplaced[] = {
    {"open", &gOpen, reinterpret_cast<sqlite3_syscall_ptr>(&failingOpen)},
    {"read", &gRead, reinterpret_cast<sqlite3_syscall_ptr>(&failingRead)},
    {"pread", &gPread, reinterpret_cast<sqlite3_syscall_ptr>(&failingPread)},
    {"pread64", &gPread64, reinterpret_cast<sqlite3_syscall_ptr>(&failingPread64)},
};

}  // namespace

FailingFile::FailingFile(const QString& file, Call call, int systemErrno, Since since) {
    static Armed armed;
    // The static outlives each object, so the last one's count and state are cleared here.
    armed = Armed{};
    struct stat st;
    // The file must exist already; otherwise nothing is replaced or armed, and failed() stays 0.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return;
    armed.call = call;
    armed.error = systemErrno;
    armed.device = st.st_dev;
    armed.inode = st.st_ino;
    armed.failing = since == Now;
    sqlite3_vfs* layer = sqlite3_vfs_find("unix");
    if (!layer) return;
    for (const Replaced& r : kReplaced) {
        // A call the layer was built without (pread where it has pread64)
        // stays so.
        *r.saved = layer->xGetSystemCall(layer, r.name);
        if (*r.saved) layer->xSetSystemCall(layer, r.name, r.failing);
    }
    if (since == Opened)
        opened_ = std::make_unique<ConnectionHook>([](sqlite3*) {
            // A connection to any database starts the failures, but fails() still limits them to
            // the chosen file.
            if (gArmed) gArmed->failing = true;
        });
    gArmed = &armed;
}

FailingFile::~FailingFile() {
    opened_.reset();
    if (!gArmed) return;
    gArmed = nullptr;
    sqlite3_vfs* layer = sqlite3_vfs_find("unix");
    // A null saved pointer marks a call that was never replaced, so it is left alone.
    for (const Replaced& r : kReplaced)
        if (*r.saved) layer->xSetSystemCall(layer, r.name, *r.saved);
}

int FailingFile::failed() const {
    return gArmed ? gArmed->failed : 0;
}

}  // namespace testsupport
