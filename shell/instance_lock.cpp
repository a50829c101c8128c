#include "shell/instance_lock.h"

#include "platform/instance_lock.h"

namespace shell {

FileInstanceLock::FileInstanceLock(const QString& name) : path_(platform::instanceLockPath(name)) {}

FileInstanceLock::~FileInstanceLock() = default;

bool FileInstanceLock::acquire() {
    problem_.clear();
    if (path_.isEmpty()) {
        problem_ = platform::lockFolderRefusedText();
        return false;
    }
    if (!lock_) lock_ = std::make_unique<platform::InstanceLockFile>(path_);
    // Only a running copy holds it: a lock file left behind, whatever it
    // holds, is taken over.
    switch (lock_->acquire()) {
        case platform::InstanceLockFile::Outcome::Acquired:
            return true;
        case platform::InstanceLockFile::Outcome::Running:
            return false;
        case platform::InstanceLockFile::Outcome::NotAFile:
        case platform::InstanceLockFile::Outcome::Failed:
            problem_ = lock_->problemText();
            return false;
    }
    return false;
}

}  // namespace shell
