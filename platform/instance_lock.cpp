#include "platform/instance_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace platform {

// ---- The lock -------------------------------------------------------------------------

const QByteArray LockFile::kLockMark =
    QByteArrayLiteral("korva: archivo de bloqueo de una importacion en curso\n");

LockFile::LockFile(QString path, Takes takes, LockFault fault)
    : path_(std::move(path)),
      name_(QFile::encodeName(path_)),
      takes_(takes),
      fault_(std::move(fault)) {}

LockFile::~LockFile() {
    release();
}

bool LockFile::takeable(const struct stat& st) const {
    if (!S_ISREG(st.st_mode)) return false;
    if (takes_ == Takes::AnyFile) return true;
    return st.st_nlink == 1 &&
           (st.st_size == 0 || st.st_size == static_cast<off_t>(kLockMark.size()));
}

LockFile::Kind LockFile::kindOf(int fd, const struct stat& st) const {
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return Kind::Other;
    if (st.st_size == 0) return Kind::Empty;
    if (st.st_size != static_cast<off_t>(kLockMark.size())) return Kind::Other;
    QByteArray held(kLockMark.size() + 1, '\0');
    ssize_t n;
    do {
        n = ::pread(fd, held.data(), held.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Kind::Unreadable;
    held.truncate(n);
    return held == kLockMark ? Kind::Marked : Kind::Other;
}

LockFile::Kind LockFile::madeKindOf(int fd, const struct stat& st) const {
    // What the making wrote before it failed: a part of the mark.
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_size > static_cast<off_t>(kLockMark.size()))
        return Kind::Other;
    QByteArray held(st.st_size, '\0');
    ssize_t n;
    do {
        n = ::pread(fd, held.data(), held.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Kind::Unreadable;
    held.truncate(n);
    return kLockMark.startsWith(held) ? Kind::Empty : Kind::Other;
}

namespace {

// The folder of a path, as the system takes it.
QByteArray folderOf(const QByteArray& name) {
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
}

}  // namespace

mode_t LockFile::sharedMode() const {
    // Whoever may make, move and remove files in the folder may open the
    // lock file for writing: the group's and the others' write rights on
    // the folder become their read and write rights on the file. It gives
    // nobody anything the folder does not give already.
    mode_t mode = 0600;
    struct stat dir;
    if (::stat(folderOf(name_).constData(), &dir) == 0) {
        if (dir.st_mode & S_IWGRP) mode |= 0060;
        if (dir.st_mode & S_IWOTH) mode |= 0006;
    }
    return mode;
}

int LockFile::make() {
    constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const char* name = name_.constData();
    const QByteArray folder = folderOf(name_);
    const mode_t mode = sharedMode();
    // The mode comes first, before anything else is done to the file: one
    // left where the process was killed is open to every account that may
    // write in the folder, whatever else it lacks.
    const auto marked = [&](int fd) {
        ::fchmod(fd, mode);  // the umask may have taken some of it away
        if (const int e = fault(LockStep::Mark, true)) {
            errno = e;
            return false;
        }
        if (const int e = writeFully(fd, kLockMark.constData(), kLockMark.size())) {
            errno = e;
            return false;
        }
        return true;
    };
    // Made whole without a name, then given the lock's name: no attempt
    // ever meets it half made, and a process killed before it has a name
    // leaves nothing.
    int fd = -1;
    if (const int e = fault(LockStep::Nameless, true))
        errno = e;
    else
        fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
        if (!marked(fd)) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return fd;
        const int e = errno;
        ::close(fd);
        // Without the system's view of the process's files, it is made at
        // its name, as where files without a name cannot be made.
        if (e != ENOENT || ::access("/proc/self/fd", F_OK) == 0) {
            errno = e;
            return -1;
        }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return -1;
    }
    // Made at its name, with its mode, and marked at once; an attempt that
    // meets it empty meanwhile takes it for an earlier version's, and finds
    // it marked by the time it lets it go.
    fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | kOpen, mode);
    if (fd < 0) return -1;
    if (!marked(fd)) {
        const int e = errno;
        // Another attempt may have opened it meanwhile, and may hold it:
        // it is taken away only under its lock, else left to its holder.
        const int lockFault = fault(LockStep::Lock, true);
        if (!lockFault && ::flock(fd, LOCK_EX | LOCK_NB) == 0) takeAway(fd, true);
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

void LockFile::takeAway(int fd, bool madeEmpty) const {
    struct stat held, now;
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) return;
    if (takes_ == Takes::MarkedFile) {
        const Kind kind = madeEmpty ? madeKindOf(fd, held) : kindOf(fd, held);
        if (kind != Kind::Marked && !(madeEmpty && kind == Kind::Empty)) return;
    }
    if (::lstat(name_.constData(), &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino)
        ::unlink(name_.constData());
}

void LockFile::release() {
    if (fd_ < 0) return;
    // Taken away while still held, so that nobody takes the lock of a file
    // that is no longer at the name. An empty file taken over is left where
    // it stood: nothing tells an earlier version's from somebody's.
    takeAway(fd_);
    ::close(fd_);
    fd_ = -1;
    writable_ = false;
}

LockFile::Outcome LockFile::failed(LockStep step, int error, std::optional<uid_t> owner) {
    step_ = step;
    error_ = error;
    owner_ = owner;
    return Outcome::Failed;
}

LockFile::Outcome LockFile::acquire() {
    if (fd_ >= 0) return Outcome::Held;
    error_ = 0;
    owner_.reset();
    standing_ = 0;
    writable_ = false;
    return take();
}

LockFile::Outcome LockFile::take() {
    constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const char* name = name_.constData();
    bool modeGivenBack = false;
    // Opens the file that is there, the step's fault first.
    const auto open = [&](int flags) {
        if (const int e = fault(LockStep::Open, (flags & O_ACCMODE) != O_RDONLY)) {
            errno = e;
            return -1;
        }
        return ::open(name, flags | kOpen);
    };
    // A few rounds: another holder may make its file, or take it away,
    // between our look, our opening and our lock.
    for (int round = 0; round < 8; ++round) {
        struct stat st;
        const bool made = ::lstat(name, &st) != 0;
        if (!made && !S_ISREG(st.st_mode)) {
            standing_ = st.st_mode & S_IFMT;
            return Outcome::NotAFile;
        }
        if (!made && !takeable(st)) return Outcome::Foreign;
        int fd = -1;
        bool writable = true;
        if (made) {
            if (const int e = fault(LockStep::Make, true))
                errno = e;
            else if (takes_ == Takes::MarkedFile)
                fd = make();
            else
                fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | kOpen, 0600);
        } else {
            // For writing where the file lets us: some file systems place
            // an exclusive lock only on a file opened so. Elsewhere the
            // file lock needs no right to write, nor to read: a file left
            // with a mode or an owner that keeps us from writing or reading
            // it is tested through whatever it lets us open.
            fd = open(O_RDWR);
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
                writable = false;
                fd = open(O_RDONLY);
                if (fd < 0 && errno == EACCES) {
                    fd = open(O_WRONLY);
                    writable = fd >= 0;
                }
                if (fd < 0 && errno == EACCES && takes_ == Takes::AnyFile && !modeGivenBack &&
                    st.st_uid == ::geteuid()) {
                    // Our own file that opens in no way at all: it gets
                    // back the mode we make it with. A holder that holds it
                    // keeps holding it; only the mode changes.
                    modeGivenBack = true;
                    if (::fchmodat(AT_FDCWD, name, 0600, AT_SYMLINK_NOFOLLOW) == 0) continue;
                    errno = EACCES;
                }
            }
        }
        if (fd < 0) {
            const int number = errno;
            // Made by another holder, or taken away, meanwhile.
            if (made ? number == EEXIST : number == ENOENT) continue;
            struct stat now;
            if (::lstat(name, &now) == 0 && !S_ISREG(now.st_mode)) {
                standing_ = now.st_mode & S_IFMT;
                return Outcome::NotAFile;
            }
            if (!made && (number == ELOOP || number == EISDIR || number == ENXIO)) {
                standing_ = number == ELOOP ? S_IFLNK : number == EISDIR ? S_IFDIR : S_IFIFO;
                return Outcome::NotAFile;
            }
            return made ? failed(LockStep::Make, number)
                        : failed(LockStep::Open, number, st.st_uid);
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            standing_ = st.st_mode & S_IFMT;
            ::close(fd);
            return Outcome::NotAFile;
        }
        if (!takeable(st)) {
            ::close(fd);  // changed into somebody's file meanwhile
            return Outcome::Foreign;
        }
        if (takes_ == Takes::MarkedFile && !made) {
            const Kind kind = kindOf(fd, st);
            if (kind == Kind::Other) {
                ::close(fd);
                return Outcome::Foreign;
            }
            if (kind == Kind::Unreadable) {
                // Open for writing only: whose it is cannot be told.
                ::close(fd);
                return failed(LockStep::Open, EACCES, st.st_uid);
            }
            // An empty file of this account's own, left where an import was
            // killed before it gave its file its mode (an earlier build did
            // so after its mark), gets the rights a lock file has: the
            // other accounts that import in the folder may then open it and
            // test its lock, whoever holds it. Nothing else of it changes.
            const mode_t shared = sharedMode();
            if (kind == Kind::Empty && st.st_uid == ::geteuid() && (st.st_mode & shared) != shared)
                ::fchmod(fd, (st.st_mode & 07777) | shared);
        }
        const int lockFault = fault(LockStep::Lock, writable);
        if (lockFault || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int number = lockFault ? lockFault : errno;
            if (number != EWOULDBLOCK) {
                // Nobody can tell whether another holder runs. A file this
                // attempt made stays all the same: another attempt may have
                // opened it meanwhile and may hold it, and only a holder
                // takes a lock file away. The next attempt takes it over.
                ::close(fd);
                writable_ = writable;
                return failed(LockStep::Lock, number,
                              made ? std::nullopt : std::optional<uid_t>(st.st_uid));
            }
            // A file this attempt made is taken away by the holder that
            // took it over, when it lets it go.
            ::close(fd);
            return Outcome::Busy;
        }
        struct stat now;
        if (::lstat(name, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
            ::close(fd);  // the holder that ended took this one away
            continue;
        }
        // What it holds may have changed before the lock was had: a file
        // that an attempt made at its name is marked at once.
        if (::fstat(fd, &st) != 0 || !takeable(st) ||
            (takes_ == Takes::MarkedFile && kindOf(fd, st) == Kind::Other)) {
            ::close(fd);
            return Outcome::Foreign;
        }
        fd_ = fd;
        writable_ = writable;
        return Outcome::Held;
    }
    // Other holders keep coming and going.
    return Outcome::Busy;
}

// ---- The program's lock ------------------------------------------------------------------

QString instanceLockPath(const QString& program) {
    // In the user's own folder: in a shared one anyone could plant it.
    const std::optional<QString> folder = privateRuntimeFolder();
    return folder ? *folder + QLatin1Char('/') + program + QStringLiteral(".lock") : QString();
}

QString lockFolderRefusedText() {
    return QStringLiteral("No se pudo crear el archivo de bloqueo: la carpeta ") +
           runtimeFolderFallback() + QStringLiteral(" no es una carpeta privada del usuario.");
}

namespace {

// The account's name, or its number when it has none.
QString userName(uid_t uid) {
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(static_cast<qulonglong>(uid));
}

}  // namespace

InstanceLockFile::InstanceLockFile(QString path, LockFault fault)
    : lock_(std::move(path), LockFile::Takes::AnyFile, std::move(fault)) {}

QString InstanceLockFile::problemText() const {
    const QString& path = lock_.path();
    switch (last_) {
        case Outcome::NotAFile:
            return QStringLiteral("No se puede usar el archivo de bloqueo ") + path +
                   QStringLiteral(
                       ": en su lugar hay una carpeta, un enlace u otro archivo "
                       "especial. Retírelo y vuelva a intentarlo.");
        case Outcome::Failed: {
            const QString number = QStringLiteral(" (error del sistema ") +
                                   QString::number(lock_.error()) + QLatin1Char(')');
            const QString unknown =
                QStringLiteral(", así que no se puede saber si el programa ya está en ejecución.");
            // A file that is there but cannot be tested may be held by a
            // copy that runs with other rights, so it is left as it is:
            // the user learns whose it is and decides.
            const QString whose = lock_.owner()
                                      ? QStringLiteral(", del usuario ") + userName(*lock_.owner())
                                      : QString();
            if (lock_.failedStep() == LockStep::Lock)
                return QStringLiteral("No se puede usar el archivo de bloqueo ") + path + whose +
                       QStringLiteral(": el sistema no permitió bloquearlo") + number + unknown;
            if (lock_.owner()) {
                const int e = lock_.error();
                if (e == EACCES || e == EPERM)
                    return QStringLiteral("No se puede comprobar el archivo de bloqueo ") + path +
                           whose +
                           QStringLiteral(
                               ". Si el programa no está en ejecución, retírelo y vuelva a "
                               "intentarlo.");
                return QStringLiteral("No se puede abrir el archivo de bloqueo ") + path + whose +
                       number + unknown;
            }
            return QStringLiteral("No se pudo crear el archivo ") + path +
                   (isNoRoom(lock_.error()) ? QStringLiteral(" porque el disco está lleno.")
                                            : number + QLatin1Char('.'));
        }
        case Outcome::Acquired:
        case Outcome::Running:
            break;
    }
    return QString();
}

InstanceLockFile::Outcome InstanceLockFile::acquire() {
    if (lock_.held()) return last_ = Outcome::Acquired;
    switch (lock_.acquire()) {
        case LockFile::Outcome::Held: {
            // For people who look: the process and the program that hold
            // it. A full disk here, or a file we may not write, does not
            // make the lock any less held.
            const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) +
                                      '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
                                      QSysInfo::machineHostName().toUtf8() + '\n';
            if (lock_.writable() && ::ftruncate(lock_.handle(), 0) == 0)
                writeFully(lock_.handle(), holder.constData(), holder.size());
            return last_ = Outcome::Acquired;
        }
        case LockFile::Outcome::Busy:
            return last_ = Outcome::Running;
        case LockFile::Outcome::NotAFile:
            return last_ = Outcome::NotAFile;
        case LockFile::Outcome::Foreign:  // not for a lock that takes any file
        case LockFile::Outcome::Failed:
            break;
    }
    return last_ = Outcome::Failed;
}

}  // namespace platform
