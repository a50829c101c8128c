// Keeps a second copy of the program from running beside the first: a
// lock file held for the life of the process (released by the system
// when the process ends, however it ends).
#pragma once

#include <QString>
#include <memory>

namespace platform {
class InstanceLockFile;
}

namespace shell {

class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // True when this process now holds the lock; false when another
    // running copy holds it, or when the lock cannot be had at all (then
    // problem() says why).
    virtual bool acquire() = 0;
    // Why the last acquire() could not take the lock for reasons other than
    // a running copy (it names the path); "" otherwise.
    virtual QString problem() const { return QString(); }
};

class FileInstanceLock : public InstanceLock {
public:
    // The lock file of the program in the user's private runtime folder
    // (platform::privateRuntimeFolder); none, and no lock, when that
    // folder is refused.
    explicit FileInstanceLock(const QString& name = QStringLiteral("orvand"));
    ~FileInstanceLock() override;
    bool acquire() override;
    QString problem() const override { return problem_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    QString problem_;
    std::unique_ptr<platform::InstanceLockFile> lock_;
};

}  // namespace shell
