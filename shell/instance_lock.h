// Keeps a second copy of the program from running beside the first: a
// lock file held for the life of the process (released by the system
// when the process ends, however it ends).
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace shell {

class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // True when this process now holds the lock; false when another
    // running copy holds it.
    virtual bool acquire() = 0;
};

class FileInstanceLock : public InstanceLock {
public:
    // The lock file of the program in the user's private runtime folder
    // (platform::privateRuntimeFolder); none, and no lock, when that
    // folder is refused.
    explicit FileInstanceLock(const QString& name = QStringLiteral("orvand"));
    bool acquire() override;
    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace shell
