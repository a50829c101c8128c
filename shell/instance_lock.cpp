#include "shell/instance_lock.h"

#include <unistd.h>

#include <QDir>

namespace shell {

FileInstanceLock::FileInstanceLock(const QString& name) {
    QString base = qEnvironmentVariable("KORVA_RUNTIME_DIR");
    if (base.isEmpty()) base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists())
        base =
            QDir::tempPath() + QStringLiteral("/korva-%1").arg(static_cast<qulonglong>(getuid()));
    QDir().mkpath(base);
    path_ = base + QLatin1Char('/') + name + QStringLiteral(".lock");
}

bool FileInstanceLock::acquire() {
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(path_);
    // A lock left by a copy that ended (its process is gone) is taken over
    // at once; a live holder is never considered stale.
    lock_->setStaleLockTime(0);
    return lock_->tryLock(0);
}

}  // namespace shell
