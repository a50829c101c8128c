/*
 * Answers renameat2 calls: EINVAL for RENAME_NOREPLACE while the counter is above 0, otherwise the
 * raw system call, since calling renameat2 by name would recurse.
 */
#include "tests/imports/rename_hook.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

std::atomic<int> gNoReplaceMissing{0};

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to,
                         unsigned int flags) noexcept {
    if (gNoReplaceMissing.load() > 0 && (flags & RENAME_NOREPLACE)) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}
