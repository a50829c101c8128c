#include "shell/instance_lock.h"

#include "platform/files.h"

namespace shell {

FileInstanceLock::FileInstanceLock(const QString& name) {
    // Only in a folder no other account can write into.
    if (const std::optional<QString> base = platform::privateRuntimeFolder())
        path_ = *base + QLatin1Char('/') + name + QStringLiteral(".lock");
}

bool FileInstanceLock::acquire() {
    if (path_.isEmpty()) return false;
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(path_);
    // A lock left by a copy that ended (its process is gone) is taken over
    // at once; a live holder is never considered stale.
    lock_->setStaleLockTime(0);
    return lock_->tryLock(0);
}

}  // namespace shell
