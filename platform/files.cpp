#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <functional>

namespace platform {

namespace {

// What stands at the name, when something does, is no regular file (a
// link, a folder, a FIFO, a device).
bool isNonRegular(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Hands a descriptor opened without blocking to `file` when it is a
// regular file and `prepare` went well, blocking again; otherwise closes
// it. 0, or the system's error number (EINVAL for what is no regular
// file).
int adoptRegularFile(QFile& file, int fd, QIODevice::OpenMode mode,
                     const std::function<bool()>& prepare) {
    struct stat st;
    int number = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        number = EINVAL;
    else if (!prepare() || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        number = errno != 0 ? errno : EIO;
    else if (!file.open(fd, mode, QFileDevice::AutoCloseHandle))
        number = EIO;
    if (number != 0) ::close(fd);
    return number;
}

}  // namespace

bool saveWholeFile(const QString& path, const QByteArray& bytes, Links links,
                   std::optional<QFileDevice::Permissions> permissions) {
    if (links == Links::Refuse && isNonRegular(path)) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // commit() alone can answer true after a write or a flush that failed
    // (a full disk): check each step and cancel, so the old file stays.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            file.cancelWriting();
            return false;
        }
        written += n;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool openResultFile(QFile& file, const QString& path, ResultMode mode, int* error) {
    const auto fail = [error](int number) {
        if (error) *error = number;
        return false;
    };
    // Not blocking: a FIFO without a reader fails at once, one with a
    // reader (or a device) is opened only to be refused below.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (mode == ResultMode::NewOnly) flags |= O_EXCL;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0) return fail(errno);
    // Emptied only once it is known to be a regular file.
    const int number = adoptRegularFile(file, fd, QIODevice::WriteOnly, [mode, fd] {
        return mode != ResultMode::Replace || ::ftruncate(fd, 0) == 0;
    });
    return number == 0 || fail(number);
}

bool openInputFile(QFile& file, const QString& path, int* error) {
    const auto fail = [error](int number) {
        if (error) *error = number;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device can already do
    // something.
    struct stat st;
    if (::stat(name.constData(), &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) return fail(EINVAL);
    // Not blocking, in case a FIFO took the name meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    const int number = adoptRegularFile(file, fd, QIODevice::ReadOnly, [] { return true; });
    return number == 0 || fail(number);
}

std::optional<QByteArray> readAtMost(QFile& file, qint64 limit) {
    QByteArray bytes;
    char chunk[16384];
    for (;;) {
        // One byte past the limit tells a file at it from a longer one.
        const qint64 wanted = qMin<qint64>(sizeof chunk, limit + 1 - bytes.size());
        const qint64 n = file.read(chunk, wanted);
        if (n <= 0) return bytes;
        bytes.append(chunk, n);
        if (bytes.size() > limit) return std::nullopt;
    }
}

int writeFully(int fd, const char* bytes, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, static_cast<size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        done += n;
    }
    return 0;
}

bool isNoRoom(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

QString runtimeFolderFallback() {
    return QDir::tempPath() + QStringLiteral("/korva-%1").arg(static_cast<qulonglong>(::getuid()));
}

std::optional<QString> privateRuntimeFolder() {
    QString base = qEnvironmentVariable("KORVA_RUNTIME_DIR");
    if (base.isEmpty()) base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!base.isEmpty() && QFileInfo(base).isDir()) return base;
    const QString folder = runtimeFolderFallback();
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) return std::nullopt;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        return std::nullopt;
    return folder;
}

}  // namespace platform
