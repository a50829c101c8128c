/*
 * Runs steps and programs with an ordinary user's rights. find() settles whether rights must be
 * dropped; reaches() and canStart() put their question through call(), which forks, changes
 * identity in the child and brings the answer back over a pipe. The test process itself keeps its
 * identity.
 */
#include "tests/support/other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <cerrno>

namespace testsupport {

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCouldNotBecome = 126;

bool changeOwner(const QString& path, uid_t uid, gid_t gid) {
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

}  // namespace

std::optional<OtherUser> OtherUser::find() {
    OtherUser user;
    if (::geteuid() != 0) {
        user.uid_ = ::getuid();
        user.gid_ = ::getgid();
        return user;
    }
    // Set before the probe below, since become() changes nothing while it is false.
    user.dropping_ = true;
    user.uid_ = kNobody;
    user.gid_ = kNobody;
    // A container may keep root from giving its rights up.
    if (!user.call([] { return QByteArray("1"); })) return std::nullopt;
    return user;
}

bool OtherUser::become() const {
    if (!dropping_) return true;
    // Groups go first and the uid last: once setuid() has given root up, the process may no longer
    // change its groups.
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid_) == 0 && ::setuid(uid_) == 0;
}

bool OtherUser::own(const QString& path) const {
    if (!dropping_) return true;
    bool ok = changeOwner(path, uid_, gid_);
    // The walk lists only what lies under the path, hence the separate change above; it follows no
    // links, and lchown() changes a link itself, not its target.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) ok = changeOwner(it.next(), uid_, gid_) && ok;
    return ok;
}

bool OtherUser::reaches(const QString& folder) const {
    const QByteArray name = QFile::encodeName(folder);
    const auto answer = call([&name] {
        return QByteArray(::access(name.constData(), R_OK | W_OK | X_OK) == 0 ? "1" : "0");
    });
    return answer && *answer == "1";
}

bool OtherUser::canStart(const QString& program) const {
    const QByteArray name = QFile::encodeName(program);
    const auto answer =
        call([&name] { return QByteArray(::access(name.constData(), X_OK) == 0 ? "1" : "0"); });
    return answer && *answer == "1";
}

std::optional<QByteArray> OtherUser::call(const std::function<QByteArray()>& step) const {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (!become()) ::_exit(kCouldNotBecome);
        const QByteArray out = step();
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(pipeFds[1], out.constData() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(1);
            done += n;
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // Read to the end before waiting: a child with more output than the pipe holds would block in
    // write() and never exit.
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // 126 for a failed change of user and 1 for a failed write both end here, so a partly sent
    // answer is not returned.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

void OtherUser::startAs(QProcess& process) const {
    if (!dropping_) return;
    // Copied, so that the modifier, which runs later in the child, does not need this object
    // alive.
    const uid_t uid = uid_;
    const gid_t gid = gid_;
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(kCouldNotBecome);
    });
}

}  // namespace testsupport
