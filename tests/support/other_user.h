// A step run as a user other than root, as the programs run on a desktop.
// A file's mode binds such a user and not root: a test that runs as root
// hands the step to the unprivileged account 65534 in a child process, and
// a test that runs as another user already is one, so the step runs as
// that user in the child.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <functional>
#include <optional>

namespace testsupport {

class OtherUser {
public:
    // The user, or nullopt when this run is root and may not give up its
    // rights.
    static std::optional<OtherUser> find();

    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }
    // True when the test runs as root: it can plant files of root's for
    // the user to meet.
    bool testIsRoot() const { return dropping_; }
    // Hands the tree at `path` to the user; true when done.
    bool own(const QString& path) const;
    // True when the user can enter, list and change the folder (the
    // folders above it let it through).
    bool reaches(const QString& folder) const;
    // True when the user can start the program (a build in a folder that
    // only its owner may enter cannot be started by anyone else).
    bool canStart(const QString& program) const;
    // Runs `step` in a child process as the user; what it gives, or
    // nullopt when the child could not become the user or did not end
    // normally. The step must let go of what it holds before it returns:
    // the child ends without running any destructor.
    std::optional<QByteArray> call(const std::function<QByteArray()>& step) const;
    // Makes `process` start its program as the user.
    void startAs(QProcess& process) const;

private:
    bool become() const;

    bool dropping_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

}  // namespace testsupport
