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

LockFile::LockFile(QString path, Takes takes, LockFault fault)
    : path_(std::move(path)),
      name_(QFile::encodeName(path_)),
      takes_(takes),
      fault_(std::move(fault)) {}

LockFile::~LockFile() {
    release();
}

bool LockFile::takeable(const struct stat& st) const {
    return S_ISREG(st.st_mode) &&
           (takes_ == Takes::AnyFile || (st.st_size == 0 && st.st_nlink == 1));
}

void LockFile::takeAway(int fd) const {
    struct stat held, now;
    if (::fstat(fd, &held) == 0 && takeable(held) && ::lstat(name_.constData(), &now) == 0 &&
        held.st_dev == now.st_dev && held.st_ino == now.st_ino)
        ::unlink(name_.constData());
}

void LockFile::release() {
    if (fd_ < 0) return;
    // Taken away while still held, so that nobody takes the lock of a file
    // that is no longer at the name. An empty file taken over is left where
    // it stood: nothing tells an import's from somebody's.
    if (takes_ == Takes::AnyFile || made_) takeAway(fd_);
    ::close(fd_);
    fd_ = -1;
    made_ = false;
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
    return take();
}

LockFile::Outcome LockFile::take() {
    constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const char* name = name_.constData();
    bool modeGivenBack = false;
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
        if (int e = fault(made ? LockStep::Make : LockStep::Open)) {
            errno = e;
        } else if (made) {
            fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | kOpen, 0600);
        } else {
            // The file lock needs no right to write, nor to read: a file
            // left with a mode or an owner that keeps us from writing or
            // reading it is tested through whatever it lets us open.
            fd = ::open(name, (takes_ == Takes::AnyFile ? O_RDWR : O_RDONLY) | kOpen);
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
                writable = false;
                if (takes_ == Takes::AnyFile) fd = ::open(name, O_RDONLY | kOpen);
                if (fd < 0 && errno == EACCES) {
                    fd = ::open(name, O_WRONLY | kOpen);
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
        const int lockFault = fault(LockStep::Lock);
        if (lockFault || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int number = lockFault ? lockFault : errno;
            if (number != EWOULDBLOCK) {
                // Nobody can tell whether another holder runs; a file
                // this attempt made goes again.
                if (made) takeAway(fd);
                ::close(fd);
                return failed(LockStep::Lock, number,
                              made ? std::nullopt : std::optional<uid_t>(st.st_uid));
            }
            ::close(fd);
            return Outcome::Busy;
        }
        struct stat now;
        if (::lstat(name, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
            ::close(fd);  // the holder that ended took this one away
            continue;
        }
        if (::fstat(fd, &st) != 0 || !takeable(st)) {
            ::close(fd);
            return Outcome::Foreign;
        }
        fd_ = fd;
        made_ = made;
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
        case Outcome::Failed:
            // A file that is there but cannot be tested may be held by a
            // copy that runs with other rights, so it is left as it is:
            // the user learns whose it is and decides.
            if (lock_.owner())
                return QStringLiteral("No se puede comprobar el archivo de bloqueo ") + path +
                       QStringLiteral(", del usuario ") + userName(*lock_.owner()) +
                       QStringLiteral(
                           ". Si el programa no está en ejecución, retírelo y vuelva a "
                           "intentarlo.");
            if (lock_.failedStep() == LockStep::Lock)
                return QStringLiteral("No se puede usar el archivo de bloqueo ") + path +
                       QStringLiteral(": el sistema no permitió bloquearlo (error del sistema ") +
                       QString::number(lock_.error()) +
                       QStringLiteral(
                           "), así que no se puede saber si el programa ya está en ejecución.");
            return QStringLiteral("No se pudo crear el archivo ") + path;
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
