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

InstanceLockFile::InstanceLockFile(QString path) : path_(std::move(path)) {}

QString InstanceLockFile::problemText() const {
    switch (last_) {
        case Outcome::NotAFile:
            return QStringLiteral("No se puede usar el archivo de bloqueo ") + path_ +
                   QStringLiteral(
                       ": en su lugar hay una carpeta, un enlace u otro archivo "
                       "especial. Retírelo y vuelva a intentarlo.");
        case Outcome::Failed:
            // A file that is there but cannot be tested may be held by a
            // copy that runs with other rights, so it is left as it is:
            // the user learns whose it is and decides.
            if (owner_)
                return QStringLiteral("No se puede comprobar el archivo de bloqueo ") + path_ +
                       QStringLiteral(", del usuario ") + userName(*owner_) +
                       QStringLiteral(
                           ". Si el programa no está en ejecución, retírelo y vuelva a "
                           "intentarlo.");
            return QStringLiteral("No se pudo crear el archivo ") + path_;
        case Outcome::Acquired:
        case Outcome::Running:
            break;
    }
    return QString();
}

InstanceLockFile::~InstanceLockFile() {
    if (fd_ < 0) return;
    // Taken away while still held, so that nobody takes the lock of a
    // file that is no longer at the name; and only while the name still
    // holds this very file: one put there since (after ours was taken
    // away) may be the lock of a copy that runs now.
    const QByteArray name = QFile::encodeName(path_);
    struct stat held, now;
    if (::fstat(fd_, &held) == 0 && ::lstat(name.constData(), &now) == 0 &&
        held.st_dev == now.st_dev && held.st_ino == now.st_ino)
        ::unlink(name.constData());
    ::close(fd_);
}

InstanceLockFile::Outcome InstanceLockFile::acquire() {
    last_ = take();
    return last_;
}

InstanceLockFile::Outcome InstanceLockFile::take() {
    if (fd_ >= 0) return Outcome::Acquired;
    const QByteArray name = QFile::encodeName(path_);
    constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool modeGivenBack = false;
    owner_.reset();
    // A few rounds: the holder may take its file away between our opening
    // and our lock.
    for (int round = 0; round < 8; ++round) {
        struct stat st;
        const bool existed = ::lstat(name.constData(), &st) == 0;
        if (existed && !S_ISREG(st.st_mode)) return Outcome::NotAFile;
        bool writable = true;
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | kOpen, 0600);
        if (fd < 0 && existed && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            // The file lock needs no right to write: a file left behind
            // with a mode or an owner that keeps us from writing it is
            // tested through whatever it lets us open.
            writable = false;
            fd = ::open(name.constData(), O_RDONLY | kOpen);
            if (fd < 0 && errno == EACCES) {
                fd = ::open(name.constData(), O_WRONLY | kOpen);
                writable = fd >= 0;
            }
            if (fd < 0 && errno == EACCES && !modeGivenBack && st.st_uid == ::geteuid()) {
                // Our own file that opens in no way at all: it gets back
                // the mode we make it with. A running copy that holds it
                // keeps holding it; only the mode changes.
                modeGivenBack = true;
                if (::fchmodat(AT_FDCWD, name.constData(), 0600, AT_SYMLINK_NOFOLLOW) == 0)
                    continue;
                errno = EACCES;
            }
            if (fd < 0 && errno == ENOENT) continue;  // taken away meanwhile
        }
        if (fd < 0) {
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO) return Outcome::NotAFile;
            error_ = errno;
            if (existed) owner_ = st.st_uid;
            return Outcome::Failed;
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return Outcome::NotAFile;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int number = errno;
            ::close(fd);
            if (number == EWOULDBLOCK) return Outcome::Running;
            error_ = number;
            owner_ = st.st_uid;
            return Outcome::Failed;
        }
        struct stat now;
        if (::lstat(name.constData(), &now) != 0 || now.st_dev != st.st_dev ||
            now.st_ino != st.st_ino) {
            ::close(fd);  // the holder that ended took this one away
            continue;
        }
        // For people who look: the process and the program that hold it.
        // A full disk here, or a file we may not write, does not make the
        // lock any less held.
        const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                  QCoreApplication::applicationName().toUtf8() + '\n' +
                                  QSysInfo::machineHostName().toUtf8() + '\n';
        if (writable && ::ftruncate(fd, 0) == 0) writeFully(fd, holder.constData(), holder.size());
        fd_ = fd;
        return Outcome::Acquired;
    }
    error_ = EAGAIN;
    return Outcome::Failed;
}

}  // namespace platform
