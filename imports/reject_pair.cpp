#include "imports/reject_pair.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

#include "imports/statements.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace imports {

using platform::DbError;

QString readFailureCause(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return QStringLiteral(" porque esta cuenta no tiene permiso para leerlo");
        case EMFILE:
            return QStringLiteral(
                " porque el programa ya tiene abiertos todos los archivos que el sistema le "
                "permite");
        case ENFILE:
            return QStringLiteral(
                " porque el sistema ya tiene abiertos todos los archivos que permite");
        case EIO:
            return QStringLiteral(" por un error de lectura del disco");
        default:
            return QString();
    }
}

namespace pair {

// The files of a waiting pair that were lost before they were put in
// place, and of those the ones whose name still holds a file that may be
// the earlier import's or the user's (kept, and named as not belonging
// to the pair) or one that is not the pair's, where the loss is known
// (kept, and named as not the pair's); the earlier files held at their
// .del names that could not go back to their own (kept there, and named
// there), and the files at those names that cannot be told from the ones
// held there (kept, and named there).
struct LostFiles {
    bool log = false, err = false;
    bool logKept = false, errKept = false;
    bool logOther = false, errOther = false;
    bool logHeld = false, errHeld = false;
    bool logUnsure = false, errUnsure = false;
    bool any() const { return log || err || logHeld || errHeld || logUnsure || errUnsure; }
};

// A file at a name of the pair is known by at most this many of its
// first bytes, so that one of any size, or one that keeps growing, is
// learned in a moment; a larger one is known by its modification time
// too.
constexpr qint64 kDigestBound = 4 * 1024 * 1024;

// What a file held: its size and the SHA-256 of its bytes, all of them or,
// when its modification time is noted too and it holds more than
// kDigestBound bytes, its first kDigestBound. A copy of a file of the
// pair holds the same, wherever it lies.
struct Contents {
    qint64 size = -1;      // -1: not known, or no regular file
    QByteArray sha256;     // in hexadecimal; empty for an unread file
    qint64 modified = -1;  // nanoseconds since the epoch; -1: not noted
    bool known() const { return size >= 0 && !sha256.isEmpty(); }
    // Another account's file that this one could not read, known only by
    // its size and modification time: a file with them cannot be told
    // from it, and one without them is another.
    bool unread() const { return size >= 0 && sha256.isEmpty() && modified >= 0; }
    // Known only by its first bytes and its modification time.
    bool partial() const { return modified >= 0 && size > kDigestBound; }
};

// The note of a pair waiting aside: what its .Log and .Err held aside, what
// stood at their names before (nullopt: a note of an earlier version, which
// does not say; not known: no regular file stood there), and the device and
// file number of its .Log aside, all a note of an older version knew (empty
// when it did not know even that); last, the device and file number of an
// earlier .Log and .Err that a run held at its .del name to take it away,
// noted right before the move (empty: none held).
struct PendingNote {
    QString logFile;
    Contents log, err;
    std::optional<Contents> earlierLog, earlierErr;
    QString heldLog, heldErr;
};

// Notes in the waiting pair's note that the run holds, or holds no
// longer (empty), a file at the .Log's (`log`) or the .Err's .del name,
// by its device and file number; false when it cannot be noted.
using Holding = std::function<bool(bool log, const QString& file)>;

// What stands at a name instead of a regular file, as a message names it.
QString obstacleOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("una carpeta");
    if (S_ISLNK(mode)) return QStringLiteral("un enlace");
    if (S_ISFIFO(mode)) return QStringLiteral("una tubería con nombre (FIFO)");
    return QStringLiteral("un archivo especial");
}

// What stands at a name instead of a regular file; empty when nothing or a
// regular file is there.
QString obstacleAt(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return QString();
    return obstacleOf(st.st_mode);
}

// True when anything at all stands at the name, a dangling link included.
bool standsAt(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

qint64 modifiedOf(const struct stat& st) {
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A regular file as it was when it was read to tell whose it is: while
// it is the same file (device and number) with the same size and
// modification time, it is still the file that was read.
struct Seen {
    dev_t device = 0;
    ino_t number = 0;
    off_t size = -1;
    qint64 modified = -1;
    bool operator==(const Seen&) const = default;
};

Seen seenOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, modifiedOf(st)};
}

// The regular file at the name as it is now; nullopt when there is none.
std::optional<Seen> seenAt(const QByteArray& name) {
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return seenOf(st);
}

// What is found at a name of the pair, looked at never through a link,
// never waiting on what is no regular file and never reading more of a
// regular file than its contents call for.
struct Found {
    enum Kind { Nothing, File, Unreadable, Other } kind = Nothing;
    Contents contents;  // a File's; an Unreadable one's size and time, where seen
    QString what;       // what stands there instead of a File (Other)
    int error = 0;      // why it cannot be read (Unreadable), when known
};

// A regular file at the name, opened to be read; nullopt with what stands
// there when it is none or cannot be read.
std::optional<int> openRegular(const QByteArray& name, struct stat& st, Found& found) {
    if (::lstat(name.constData(), &st) != 0) {
        found.kind = errno == ENOENT ? Found::Nothing : Found::Unreadable;
        found.error = errno;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        found = {Found::Other, {}, obstacleOf(st.st_mode)};
        return std::nullopt;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Taken away, or something else put in its place, meanwhile.
        const int error = errno;
        if (error == ENOENT)
            found.kind = Found::Nothing;
        else if (error == ELOOP)
            found = {Found::Other, {}, obstacleOf(S_IFLNK)};
        else
            found = {Found::Unreadable, {st.st_size, {}, modifiedOf(st)}, {}, error};
        return std::nullopt;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        found = S_ISREG(st.st_mode) ? Found{Found::Unreadable, {}, {}, errno}
                                    : Found{Found::Other, {}, obstacleOf(st.st_mode)};
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

// The SHA-256, in hexadecimal, of the first `count` bytes of an open file
// (of fewer when it ends before); nullopt when a read fails. With
// `watched`, the reading stops as soon as the file is no longer as it was
// then, and `changed` says so: a file that changes while it is read is
// not the one it was.
std::optional<QByteArray> digestOf(int fd, qint64 count, const Seen* watched = nullptr,
                                   bool* changed = nullptr) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(64 * 1024);
    for (qint64 done = 0; done < count;) {
        struct stat now;
        if (watched && (::fstat(fd, &now) != 0 || !(seenOf(now) == *watched))) {
            *changed = true;
            return std::nullopt;
        }
        const ssize_t n =
            ::pread(fd, buffer.data(), std::min<qint64>(buffer.size(), count - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;  // errno says why
        if (n == 0) break;
        hash.addData(QByteArrayView(buffer.data(), n));
        done += n;
    }
    return hash.result().toHex();
}

// What stands at the name, a regular file known by its size, its
// modification time and the digest of its first kDigestBound bytes at most.
Found foundAt(const QString& path) {
    struct stat st;
    Found found;
    const std::optional<int> fd = openRegular(QFile::encodeName(path), st, found);
    if (!fd) return found;
    const std::optional<QByteArray> digest =
        digestOf(*fd, std::min(qint64(st.st_size), kDigestBound));
    const int error = errno;
    ::close(*fd);
    if (!digest) return {Found::Unreadable, {}, {}, error};
    return {Found::File, {st.st_size, *digest, modifiedOf(st)}, {}};
}

// Whether the regular file at the name holds `c`, and the file as it was
// read. It is read only when its size is `c`'s, and then no further than
// `c` was; one that changes while it is read does not hold `c`. A file
// known partly whose first bytes are `c`'s but whose modification time is
// another cannot be told (Unsure): a copy that did not keep the time, or
// an edit past the part read. Nor can a file with the size and time of one
// noted unread, which is not read.
enum class Match { Yes, No, Unreadable, Unsure };
struct Matched {
    Match match = Match::No;
    Seen seen;      // the file read, for Yes and Unsure
    int error = 0;  // why it cannot be read (Unreadable), when known
};
using CheckHook = std::function<void(FileCheck, const QString&)>;
Matched matchAt(const QString& path, const Contents& c, const CheckHook& hook) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (c.unread() && ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size == c.size && modifiedOf(st) == c.modified)
        return {Match::Unsure, seenOf(st)};
    if (!c.known() || ::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != c.size)
        return {};
    Found found;
    const std::optional<int> fd = openRegular(name, st, found);
    if (!fd)
        return {found.kind == Found::Unreadable ? Match::Unreadable : Match::No, {}, found.error};
    const Seen seen = seenOf(st);
    if (hook) hook(FileCheck::Opened, path);
    bool changed = seen.size != c.size;
    std::optional<QByteArray> digest;
    if (!changed) digest = digestOf(*fd, c.partial() ? kDigestBound : c.size, &seen, &changed);
    const int error = errno;
    struct stat after;
    changed = changed || ::fstat(*fd, &after) != 0 || !(seenOf(after) == seen);
    ::close(*fd);
    if (hook) hook(FileCheck::Read, path);
    if (changed) return {};
    if (!digest) return {Match::Unreadable, {}, error};
    if (*digest != c.sha256) return {};
    return {c.partial() && seen.modified != c.modified ? Match::Unsure : Match::Yes, seen};
}

// The device and file number of a file, as a note keeps them: a rename
// keeps them, and no other file has them while the file lives.
QString identityOf(dev_t device, ino_t number) {
    return QString::number(static_cast<qulonglong>(device)) + QLatin1Char(':') +
           QString::number(static_cast<qulonglong>(number));
}

// The device and file number of a regular file at the name (empty when
// there is none): the .Log put in place is known as the one written aside.
QString fileIdentity(const QString& path) {
    const std::optional<Seen> seen = seenAt(QFile::encodeName(path));
    return seen ? identityOf(seen->device, seen->number) : QString();
}

// The birth time of the file at the name or open as `fd` (name empty), in
// nanoseconds, where its file system keeps one; -1 otherwise. No call can
// set it: a file made later at the same number has another.
qint64 bornOf(int fd, const QByteArray& name = QByteArray()) {
    struct statx sx;
    const int flags = name.isEmpty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
    if (::statx(name.isEmpty() ? fd : AT_FDCWD, name.constData(), flags, STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_BTIME))
        return -1;
    return qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
}

// What an earlier file held at its .del name is known by in the note, for
// a run that follows one cut short: its device and file number, its birth
// time (-1: its file system keeps none), its size when it was held and the
// SHA-256 of its first bytes then (at most kDigestBound; none when it could
// not be read). A file number alone is given out again as soon as the file
// is gone; with the birth time it is the file's own, and its first bytes
// stay what they were whatever is added to it.
struct HeldId {
    quint64 device = 0, number = 0;
    qint64 born = -1;
    qint64 size = -1;
    QByteArray sha256;

    // As the note holds it; the version before this one noted the device
    // and file number alone.
    QString text() const {
        return QString::number(device) + QLatin1Char(':') + QString::number(number) +
               QLatin1Char(':') + QString::number(born) + QLatin1Char(':') + QString::number(size) +
               QLatin1Char(':') + QString::fromLatin1(sha256);
    }
    static std::optional<HeldId> parse(const QString& text) {
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() != 2 && parts.size() != 5) return std::nullopt;
        HeldId id;
        bool ok = true, all = true;
        id.device = parts.at(0).toULongLong(&ok);
        all = all && ok;
        id.number = parts.at(1).toULongLong(&ok);
        all = all && ok;
        if (parts.size() == 5) {
            id.born = parts.at(2).toLongLong(&ok);
            all = all && ok;
            id.size = parts.at(3).toLongLong(&ok);
            all = all && ok;
            id.sha256 = parts.at(4).toLatin1();
        }
        return all ? std::optional<HeldId>(id) : std::nullopt;
    }
};

// What the file pinned by `pin`, at `name` as `seen`, is known by once it
// is held; nullopt when it is no longer as it was seen.
std::optional<HeldId> heldIdOf(int pin, const QByteArray& name, const Seen& seen) {
    HeldId id{seen.device, seen.number, bornOf(pin), seen.size, {}};
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return id;  // known without its first bytes
    struct stat st;
    bool changed = ::fstat(fd, &st) != 0 || !(seenOf(st) == seen);
    std::optional<QByteArray> digest;
    if (!changed) digest = digestOf(fd, std::min<qint64>(seen.size, kDigestBound), &seen, &changed);
    ::close(fd);
    if (changed) return std::nullopt;
    if (digest) id.sha256 = *digest;
    return id;
}

// What stands at a .del name, told against the file a note holds there:
// nothing; anything else (no regular file, one of other first bytes, or
// another file on the same device that does not hold them either); that
// very file, whatever was added to it since; or one that cannot be told
// from it (a copy, the same file seen where its birth time is not kept,
// the same file changed otherwise than by what was added).
enum class HeldNow { Gone, Other, Known, Unsure };
HeldNow heldAt(const QString& path, const HeldId& id) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? HeldNow::Gone : HeldNow::Unsure;
    if (!S_ISREG(st.st_mode)) return HeldNow::Other;
    const qint64 born = bornOf(-1, name);
    const bool bothBorn = id.born >= 0 && born >= 0;
    // Seen through another device number (a copy, a mount) the number and
    // the birth time still tell it; on the same device either tells
    // another file.
    const bool same = bothBorn && st.st_ino == id.number && born == id.born;
    const bool other = !same && st.st_dev == id.device && (st.st_ino != id.number || bothBorn);
    enum { Unknown, Match, Mismatch } first = Unknown;
    if (id.size >= 0 && !id.sha256.isEmpty()) {
        first = Mismatch;
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat now;
        if (fd < 0 || ::fstat(fd, &now) != 0 || now.st_dev != st.st_dev ||
            now.st_ino != st.st_ino) {
            first = Unknown;
        } else if (now.st_size >= id.size) {
            const std::optional<QByteArray> digest =
                digestOf(fd, std::min<qint64>(id.size, kDigestBound));
            first = !digest ? Unknown : *digest == id.sha256 ? Match : Mismatch;
        }
        if (fd >= 0) ::close(fd);
    }
    if (first == Match) return same ? HeldNow::Known : HeldNow::Unsure;
    if (same) return HeldNow::Unsure;
    return first == Mismatch || other ? HeldNow::Other : HeldNow::Unsure;
}

// Moves a file to a name where nothing stands; false with errno when it
// cannot (a file there, or a file system that cannot promise it).
bool moveToFreeName(const QByteArray& from, const QByteArray& to) {
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
}

// Why a name of the pair cannot be used: `what` stands there instead of a
// regular file, and is left there.
PairFailure refusal(const QString& shownName, const QString& what) {
    return {70, platform::genericErrorText(70),
            QStringLiteral("No se puede usar el archivo ") + shownName +
                QStringLiteral(": en su lugar hay ") + what +
                QStringLiteral(".\nRetírelo e intente nuevamente por favor.")};
}

// Why a file at a name of the pair cannot be used: it cannot be read, by
// its mode (or for no known reason), or for what the system's number says.
PairFailure unreadableFile(const QString& shownName, int error = 0) {
    if (error == 0 || error == EACCES || error == EPERM)
        return {
            70, platform::genericErrorText(70),
            QStringLiteral("No se puede leer el archivo ") + shownName +
                QStringLiteral(". Permita su lectura o retírelo e intente nuevamente por favor.")};
    return {70, platform::genericErrorText(70),
            QStringLiteral("No se pudo leer el archivo ") + shownName + readFailureCause(error) +
                QStringLiteral(" (error del sistema ") + QString::number(error) +
                QStringLiteral(").\nIntente nuevamente por favor.")};
}

// The account's name, or its number when it has none.
QString accountName(uid_t uid) {
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(static_cast<qulonglong>(uid));
}

// The owner of the regular file at the name when its folder keeps this
// account from replacing it or taking it away: a folder with the sticky
// bit (as one that several accounts share) lets only the file's owner, the
// folder's owner and the administrator do so. nullopt when nothing keeps
// it so.
std::optional<uid_t> keptByFolder(const QString& path) {
    struct stat st, folder;
    const uid_t me = ::geteuid();
    if (me == 0 || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid == me ||
        ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0 ||
        !(folder.st_mode & S_ISVTX) || folder.st_uid == me)
        return std::nullopt;
    return st.st_uid;
}

// The owner of the regular file at the name when it is another account's
// (nullopt for this account's, for no regular file, and for the
// administrator, whom no mode binds).
std::optional<uid_t> othersFile(const QString& path) {
    struct stat st;
    const uid_t me = ::geteuid();
    if (me == 0 || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid == me)
        return std::nullopt;
    return st.st_uid;
}

// Whether this account may put a file in the folder in place of another
// one and take one away there: it can write in the folder and search it
// (keptByFolder tells the sticky bit's bounds).
bool folderLetsReplace(const QString& folder) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) ==
           0;
}

// Whether the folder's own rights keep this account from making, replacing
// and taking away files in it (not a read-only file system, whose refusal
// says its own number).
bool folderRefusesWriting(const QString& folder) {
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return false;
    return errno == EACCES || errno == EPERM;
}

// Why the pair cannot be written: this account cannot write in its folder.
// Nothing holds a file there.
PairFailure unwritableFolder(const QString& logShown, const QString& errShown,
                             const QString& folder) {
    return {70, platform::genericErrorText(70),
            QStringLiteral("No se puede escribir el Archivo Log ") + logShown +
                QStringLiteral(" ni el archivo de errores ") + errShown +
                QStringLiteral(": esta cuenta no puede escribir en la carpeta ") + folder +
                QStringLiteral(
                    ".\nPida que le permitan escribir en ella e intente nuevamente por favor.")};
}

// Whether an account may make and take away files in the folder by the
// folder's mode: the owner's rights, its group's (the account's own group
// or one it belongs to) or the others', to write and to search. The
// administrator always may.
bool accountMayWriteIn(uid_t account, const QString& folder) {
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return false;
    if (account == 0) return true;
    if (st.st_uid == account) return (st.st_mode & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR);
    bool inGroup = false;
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (::getpwuid_r(account, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        std::vector<gid_t> groups(64);
        int count = static_cast<int>(groups.size());
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0 && count > 0) {
            groups.resize(static_cast<size_t>(count));
            ::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count);
        }
        groups.resize(static_cast<size_t>(std::max(count, 0)));
        inGroup = std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    }
    if (inGroup) return (st.st_mode & (S_IWGRP | S_IXGRP)) == (S_IWGRP | S_IXGRP);
    return (st.st_mode & (S_IWOTH | S_IXOTH)) == (S_IWOTH | S_IXOTH);
}

// Why a file at a name of the pair that must be read to tell whose it is
// cannot be: it is another account's, whose mode keeps this one from
// reading it. Its owner can open it to this account; it may be taken away
// by whichever of the two accounts the folder lets (the owner, in a folder
// it may write in; this account, in one of its own that the owner may not
// write in). That account's own import may be refused the same way by a
// file of this one's, so it is not offered.
PairFailure othersUnreadable(const QString& shownName, const QString& path, uid_t owner) {
    const QString who = accountName(owner);
    const QString folder = QFileInfo(path).absolutePath();
    QString advice = QStringLiteral(" que permita su lectura");
    if (accountMayWriteIn(owner, folder))
        advice += QStringLiteral(" o que lo retire,");
    else if (folderLetsReplace(folder) && !keptByFolder(path))
        advice += QStringLiteral(", o retírelo,");
    return {70, platform::genericErrorText(70),
            QStringLiteral("No se puede leer el archivo ") + shownName +
                QStringLiteral(": es del usuario ") + who +
                QStringLiteral(", y esta cuenta no tiene permiso para leerlo.\nPida al usuario ") +
                who + advice + QStringLiteral(" e intente nuevamente por favor.")};
}

// Why the pair that an import of another account left waiting aside cannot
// be put in place: its files are that account's, in a folder that lets only
// a file's owner replace or take it away. Nothing holds them, and reading
// them would not help. That account may take them away, and then the import
// goes on without them; its own import would put them in place, but at
// names whose files only that account could then replace, so it is not
// offered.
PairFailure keptAside(const QString& logAside, const QString& errAside, const QString& folder,
                      uid_t owner) {
    const QString who = accountName(owner);
    const bool both = !logAside.isEmpty() && !errAside.isEmpty();
    const QString files =
        both ? QStringLiteral(
                   "el Archivo Log y el archivo de errores de la última importación, "
                   "que quedaron aparte en ") +
                   logAside + QStringLiteral(" y ") + errAside + QStringLiteral(": son")
        : !logAside.isEmpty()
            ? QStringLiteral("el Archivo Log de la última importación, que quedó aparte en ") +
                  logAside + QStringLiteral(": es")
            : QStringLiteral(
                  "el archivo de errores de la última importación, que quedó aparte "
                  "en ") +
                  errAside + QStringLiteral(": es");
    const QString them = both ? QStringLiteral("los") : QStringLiteral("lo");
    return {
        70, platform::genericErrorText(70),
        QStringLiteral("No se puede poner en su lugar ") + files + QStringLiteral(" del usuario ") +
            who + QStringLiteral(", y la carpeta ") + folder +
            QStringLiteral(" solo deja a cada usuario reemplazar o retirar sus propios archivos.\n"
                           "Pida al usuario ") +
            who + QStringLiteral(" que ") + them +
            QStringLiteral(" retire, e intente nuevamente por favor.")};
}

// Why another account's file at a name of the pair cannot be replaced: this
// account cannot write in its folder. Nothing holds the file. Whether the
// file's owner may write there cannot be told from here, so only the right
// to write is asked for.
PairFailure foldersFile(const QString& shownName, const QString& folder, uid_t owner) {
    const QString who = accountName(owner);
    return {70, platform::genericErrorText(70),
            QStringLiteral("No se puede reemplazar el archivo ") + shownName +
                QStringLiteral(": es del usuario ") + who +
                QStringLiteral(", y esta cuenta no puede escribir en la carpeta ") + folder +
                QStringLiteral(
                    ".\nPida que le permitan escribir en ella e intente nuevamente por favor.")};
}

// Why a file at a name of the pair cannot be replaced: it is another
// account's, in a folder that lets only a file's owner replace it. Nothing
// holds it; only its owner can take it away (that account's own import may
// be kept out the same way by a file of this one's).
PairFailure keptFile(const QString& shownName, const QString& folder, uid_t owner) {
    const QString who = accountName(owner);
    return {
        70, platform::genericErrorText(70),
        QStringLiteral("No se puede reemplazar el archivo ") + shownName +
            QStringLiteral(": es del usuario ") + who + QStringLiteral(", y la carpeta ") + folder +
            QStringLiteral(" solo deja a cada usuario reemplazar o retirar sus propios archivos.\n"
                           "Pida al usuario ") +
            who + QStringLiteral(" que lo retire, e intente nuevamente por favor.")};
}

// Why the pair's lock cannot be used: a file stands at its name that no
// import made (one with anything in it, or with another name too). It is
// left as it is.
PairFailure foreignLock(const QString& shownName) {
    return {70, platform::genericErrorText(70),
            QStringLiteral("No se puede usar el archivo ") + shownName +
                QStringLiteral(
                    ": no es un archivo de bloqueo de una importación, y se dejó como está.\n"
                    "Retírelo o cámbielo de nombre e intente nuevamente por favor.")};
}

class RejectPair {
public:
    RejectPair(const QString& logPath, const QString& errPath, const ImportRequest& rq)
        : rq_(rq),
          logShown_(logPath),
          errShown_(errPath),
          logPath_(platform::nativePath(logPath)),
          errPath_(platform::nativePath(errPath)) {}
    ~RejectPair() {
        log_.close();
        err_.close();
        if (ownErr_ >= 0) ::close(ownErr_);
    }

    bool started() const { return started_; }
    bool committed() const { return committed_; }

    // Nobody will put a pair of rows that were not committed in place: what
    // the run wrote aside goes, under the lock.
    void discard() {
        log_.close();
        err_.close();
        if (started_ && !committed_) removeLeftovers();
    }

    // What stands aside belongs to no committed run: a run killed before
    // its commit left it. Only a regular file is such a leftover: a link,
    // a FIFO or a folder there is no file of the run's and stays, and it
    // stops the next run that must write the pair.
    void removeLeftovers() const {
        for (const QString& target : {logPath_, errPath_}) {
            const QByteArray name = QFile::encodeName(aside(target));
            if (seenAt(name)) ::unlink(name.constData());
        }
    }

    // Learns what stands at the pair's names before the run writes
    // anything (and so before it holds the database): a regular file at the
    // .Log and at the .Err is known by its size, its modification time and
    // the digest of its first bytes. What would stop the pair (something
    // other than a regular file at a name of the pair, a file there that
    // cannot be read, a folder that cannot be searched) stops the run only
    // at its first reject: a run that rejects nothing writes nothing there.
    void survey() {
        PairFailure f;
        if (!learn(f)) stopped_ = f;
    }

    // What else stops the pair at the run's first reject, unless its names
    // stop it first.
    void stopWith(const PairFailure& f) {
        if (!stopped_) stopped_ = f;
    }

    // The note of the pair written aside, committed with the rows: with
    // what stood at its names before, so that only a file known as the
    // earlier import's is ever taken away for it.
    PendingNote asideNote() const {
        return {fileIdentity(aside(logPath_)),
                {logSize_, logHash_.result().toHex()},
                {errSize_, errHash_.result().toHex()},
                earlierLog_,
                earlierErr_,
                {},
                {}};
    }

    // False with the reason when a file cannot be written.
    bool write(const QByteArray& logLine, const QString& errText, PairFailure& f) {
        if (!started_) {
            // What stood in the pair's way when its names were learned
            // stops it now that it must be written.
            if (stopped_) {
                f = *stopped_;
                return false;
            }
            // Only a regular file at a name is replaced: a link, a folder or
            // a FIFO there is refused, never followed or waited on.
            for (const QString& target : {logPath_, errPath_}) {
                const QFileInfo info(target);
                if (!info.absoluteDir().exists()) return fail(76, f);
                if (blocked(target, f)) return false;
                // Another account's file that the folder keeps this account
                // from replacing: said as such, not as one held open.
                for (const QString& name : {target, aside(target)})
                    if (kept(name, f)) return false;
                // Another account's file in a folder that lets this account
                // replace it: the pair put in place goes over it whatever
                // its mode (the one that account's umask gave it), so it is
                // not opened. Where the folder does not let it, its owner
                // is named.
                if (const std::optional<uid_t> owner = othersFile(target)) {
                    const QString folder = info.absolutePath();
                    if (folderLetsReplace(folder)) continue;
                    f = foldersFile(shown(target), folder, *owner);
                    return false;
                }
                // A folder this account cannot write in: said as such, not
                // as a file to close.
                if (unwritable(target, f)) return false;
                QFile probe;
                int error = 0;
                if ((info.exists() || info.isSymLink()) &&
                    !platform::openResultFile(probe, target, platform::ResultMode::Keep, &error))
                    return notOpened(target, error, f);
            }
            for (const QString& target : {logPath_, errPath_}) {
                QFile& file = target == logPath_ ? log_ : err_;
                const QString name = aside(target);
                int error = rq_.asideFault ? rq_.asideFault(shown(name)) : 0;
                if (error ||
                    !platform::openResultFile(file, name, platform::ResultMode::Replace, &error)) {
                    if (target == errPath_ && log_.isOpen()) {
                        // The .Log aside just made holds nothing yet: it goes.
                        log_.close();
                        ::unlink(QFile::encodeName(aside(logPath_)).constData());
                    }
                    if (!blocked(name, f)) notOpened(name, error, f);
                    return false;
                }
            }
            started_ = true;
        }
        const QByteArray logBytes = logLine + "\r\n";
        const QByteArray errBytes = platform::toCp1252(errText) + "\r\n";
        if (log_.write(logBytes) < 0 || err_.write(errBytes) < 0) return fail(61, f);
        logHash_.addData(logBytes);
        errHash_.addData(errBytes);
        logSize_ += logBytes.size();
        errSize_ += errBytes.size();
        return true;
    }

    // The pair aside is whole on disk before the run commits. Its .Err is
    // kept open for reading: once it is in place and the lock let go,
    // another import may put its own at the name. Where it cannot be
    // opened again (the process's files all taken, its mode), only the
    // listing is lost: the pair is whole, and the run keeps its rows
    // (listedErrError()).
    bool close(PairFailure& f) {
        if (!started_) return true;
        const bool whole = log_.flush() && err_.flush() && ::fsync(log_.handle()) == 0 &&
                           ::fsync(err_.handle()) == 0;
        bool itself = true;  // the .Err aside is the file written
        struct stat written, read;
        if (whole && ownErr_ < 0) {
            if (::fstat(err_.handle(), &written) != 0) {
                listedErrError_ = errno;
            } else if (const int e = rq_.listedErrFault ? rq_.listedErrFault() : 0) {
                listedErrError_ = e;
            } else {
                ownErr_ = ::open(QFile::encodeName(aside(errPath_)).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (ownErr_ < 0) {
                    listedErrError_ = errno;
                } else if (::fstat(ownErr_, &read) != 0 || read.st_dev != written.st_dev ||
                           read.st_ino != written.st_ino) {
                    // Something else stands at its name now.
                    ::close(ownErr_);
                    ownErr_ = -1;
                    itself = false;
                }
            }
        }
        if (whole) {
            // As they are once whole: place() knows them by it.
            struct stat st;
            if (::fstat(log_.handle(), &st) == 0) logWritten_ = seenOf(st);
            if (::fstat(err_.handle(), &st) == 0) errWritten_ = seenOf(st);
        }
        log_.close();
        err_.close();
        return (whole && itself) || fail(whole ? 70 : 61, f);
    }

    // Why the run's own .Err could not be opened again for its listing:
    // the system's error number (0: it was).
    int listedErrError() const { return listedErrError_; }

    // Whether the .Log (`log`) or the .Err this run wrote still stands
    // aside, the very file it wrote, unchanged.
    bool stillAside(bool log) const {
        const std::optional<Seen>& written = log ? logWritten_ : errWritten_;
        return written && seenAt(QFile::encodeName(aside(log ? logPath_ : errPath_))) == written;
    }

    // The run has committed: its pair stays aside until it is in place.
    void setCommitted() { committed_ = true; }

    // The run's own .Err, open for reading; -1 before close().
    int ownErr() const { return ownErr_; }

    // Puts the pair aside in place of the earlier one, the .Log first. A
    // file aside is put in place only when it holds what the note says it
    // was written with, and only over a regular file; anything else at a
    // name stops it there, named. A file already put in place by an
    // attempt cut short is passed over: it is known by what it holds. A
    // file of the pair lost while it waited takes the earlier file of its
    // name away before the other one is put in place, so that the pair on
    // disk never mixes two runs and an earlier pair never stands for the
    // committed one; `lost` says which. The earlier file goes only while it
    // is still the file that was read (it is looked at again once moved out
    // of the way, or right before it goes where it stands): one that
    // changed meanwhile is the user's, kept whole, at its name or, when a
    // file took that name meanwhile, where it was held, named. A file at
    // that name that is neither (one the user edited or saved anew, before
    // or while the earlier one was held) is kept, and nothing is called
    // lost for it; one that cannot be told from the earlier file (a large
    // file with its first bytes but another time) is kept too, and named
    // as not belonging to the pair. A
    // note of an earlier version does not say what stood at the names
    // before: whatever is not the pair's is taken for the earlier file, as
    // that version did; one of an older version knows only the .Log, by
    // the device and file number it had aside (and when it does not know
    // even that, the .Log is taken as put in place). A file that must be
    // read to tell and cannot be is neither taken away nor passed over: it
    // stops the pair there, named. When it stops, `lost` says only which
    // earlier files stay held at their .del names, to be named all the same.
    bool place(PairFailure& f, LostFiles& lost, const PendingNote& note, const Holding& holding,
               const std::function<void()>& logPlaced = {}) const {
        lost = {};
        if (unreachable(f) || othersAside(f)) return false;
        for (const QString& target : {logPath_, errPath_}) {
            const QString name = aside(target);
            if (blocked(name, f)) return false;
            const Contents& held = target == logPath_ ? note.log : note.err;
            if (!held.known() || !standsAt(name)) continue;
            // The file this run wrote, as it was once whole on disk, needs
            // no reading: it is its own whatever the system lets this
            // process open now (no file number left, a mode taken away).
            const std::optional<Seen>& written = target == logPath_ ? logWritten_ : errWritten_;
            if (written && seenAt(QFile::encodeName(name)) == written) continue;
            const Matched matched = matchAt(name, held, rq_.checking);
            const Match m = matched.match;
            if (m == Match::Unreadable) return unreadable(name, f, matched.error);
            if (m != Match::Yes)
                return refuse(name,
                              QStringLiteral("un archivo que no es el que escribió la última "
                                             "importación"),
                              f);
        }
        for (const QString& target : {logPath_, errPath_})
            if (blocked(target, f)) return false;
        putBackHeld(note, lost, holding);
        const bool logAside = standsAt(aside(logPath_));
        const bool errAside = standsAt(aside(errPath_));
        Gone log, err;
        if (!logAside) {
            if (!note.log.known())
                log = taking(logPath_, errAside && !note.logFile.isEmpty() &&
                                           fileIdentity(logPath_) != note.logFile);
            else if (!gone(logPath_, note.log, note.earlierLog,
                           committed_ || !note.heldLog.isEmpty(), log, f))
                return false;
        }
        if (!errAside) {
            if (!note.err.known())
                err = taking(errPath_, logAside);
            else if (!gone(errPath_, note.err, note.earlierErr,
                           committed_ || !note.heldErr.isEmpty(), err, f))
                return false;
        }
        for (const bool isLog : {true, false}) {
            if (!(isLog ? log : err).takeEarlier) continue;
            const Taken taken =
                takeAway(isLog ? logPath_ : errPath_, (isLog ? log : err).seen, isLog, holding);
            if (taken == Taken::Failed) {
                if (!unwritable(isLog ? logPath_ : errPath_, f)) fail(70, f);
                return false;
            }
            if (taken == Taken::Held) (isLog ? lost.logHeld : lost.errHeld) = true;
        }
        for (const QString& target : {logPath_, errPath_}) {
            if (std::rename(QFile::encodeName(aside(target)).constData(),
                            QFile::encodeName(target).constData()) != 0 &&
                errno != ENOENT) {
                const int e = errno;
                if ((e == EPERM || e == EACCES) && (kept(target, f) || unwritable(target, f)))
                    return false;
                return fail(e == ENOSPC ? 61 : 70, f);
            }
            if (target == logPath_ && logAside && logPlaced) logPlaced();
        }
        // A file that stands at a lost one's name (the earlier one that
        // changed and went back, or one saved there meanwhile) is the
        // user's, kept: no message calls the file of that name lost. Where
        // the loss is known (this run wrote the pair, or a run cut short
        // held the earlier file, or took it for the earlier one) it is
        // said, and the file at the name is named as not the pair's.
        for (const bool isLog : {true, false}) {
            const Gone& g = isLog ? log : err;
            const bool stands = standsAt(isLog ? logPath_ : errPath_);
            const bool known =
                committed_ || g.takeEarlier || !(isLog ? note.heldLog : note.heldErr).isEmpty();
            (isLog ? lost.log : lost.err) = g.lost && (g.kept || !stands || known);
            (isLog ? lost.logOther : lost.errOther) = g.lost && !g.kept && stands && known;
            (isLog ? lost.logKept : lost.errKept) = g.kept;
        }
        return true;
    }

    // The message after a waiting pair was put in place without one or
    // both of its files, or with an earlier file that stays held at its
    // .del name, or beside a file there that cannot be told from it.
    QString lostText(const LostFiles& lost) const {
        QStringList said;
        if (lost.log || lost.err) said << lostOnly(lost);
        for (const bool log : {true, false}) {
            const QString& target = log ? logPath_ : errPath_;
            if (log ? lost.logHeld : lost.errHeld)
                said << (log ? QStringLiteral("El Archivo Log anterior")
                             : QStringLiteral("El archivo de errores anterior")) +
                            QStringLiteral(" se conservó como ") + shown(held(target)) +
                            QStringLiteral(": no se pudo devolver a ") + shown(target) +
                            QLatin1Char('.');
            if (log ? lost.logUnsure : lost.errUnsure)
                said << QStringLiteral("El archivo ") + shown(held(target)) +
                            QStringLiteral(" se conservó porque no se puede saber si es ") +
                            (log ? QStringLiteral("el Archivo Log anterior")
                                 : QStringLiteral("el archivo de errores anterior")) +
                            QStringLiteral(
                                " que una importación apartó o uno suyo: no se devolvió a ") +
                            shown(target) + QLatin1Char('.');
        }
        return said.join(QLatin1Char(' '));
    }

private:
    // What the message says of the files of the pair that were lost.
    QString lostOnly(const LostFiles& lost) const {
        if (!lost.logKept && !lost.errKept && !lost.logOther && !lost.errOther) {
            if (lost.log && lost.err)
                return QStringLiteral(
                           "Se perdieron el Archivo Log y el archivo de errores de la última "
                           "importación: no quedaron ni el Archivo Log ") +
                       logShown_ + QStringLiteral(" ni el archivo de errores ") + errShown_ +
                       QLatin1Char('.');
            if (lost.log)
                return QStringLiteral(
                           "Se perdió el Archivo Log de la última importación: quedó solo su "
                           "archivo de errores ") +
                       errShown_ + QStringLiteral(", sin el Archivo Log ") + logShown_ +
                       QLatin1Char('.');
            return QStringLiteral(
                       "Se perdió el archivo de errores de la última importación: quedó solo "
                       "su Archivo Log ") +
                   logShown_ + QStringLiteral(", sin el archivo de errores ") + errShown_ +
                   QLatin1Char('.');
        }
        // A file kept at a lost one's name is named, and so is the file of
        // the pair it stands beside.
        QString text =
            lost.log && lost.err ? QStringLiteral(
                                       "Se perdieron el Archivo Log y el archivo de errores de la "
                                       "última importación.")
            : lost.log
                ? QStringLiteral("Se perdió el Archivo Log de la última importación.")
                : QStringLiteral("Se perdió el archivo de errores de la última importación.");
        for (const bool log : {true, false}) {
            const bool kept = log ? lost.logKept : lost.errKept;
            const bool other = log ? lost.logOther : lost.errOther;
            if (!kept && !other) continue;
            const bool otherPlaced = log ? !lost.err : !lost.log;
            text += QStringLiteral(" El archivo ") + (log ? logShown_ : errShown_);
            if (other) {
                text += QStringLiteral(
                            " que está en su lugar se conservó, pero no es el de la última "
                            "importación") +
                        (!otherPlaced ? QStringLiteral(".")
                         : log        ? QStringLiteral(": no corresponde al archivo de errores ") +
                                     errShown_ + QLatin1Char('.')
                               : QStringLiteral(": no corresponde al Archivo Log ") + logShown_ +
                                     QLatin1Char('.'));
                continue;
            }
            text += QStringLiteral(
                        " se conservó porque no se puede saber si es el de una importación "
                        "anterior o uno suyo, pero no corresponde ") +
                    (!otherPlaced ? QStringLiteral("a la última importación.")
                     : log        ? QStringLiteral("al archivo de errores ") + errShown_ +
                                 QStringLiteral(" de la última importación.")
                           : QStringLiteral("al Archivo Log ") + logShown_ +
                                 QStringLiteral(" de la última importación."));
        }
        return text;
    }

    // Where a file of the pair is written until the pair is put in place.
    static QString aside(const QString& target) { return target + QStringLiteral(".new"); }
    // Where an earlier file of the pair is held while it is taken away.
    static QString held(const QString& target) { return target + QStringLiteral(".del"); }

    // What became of a file of a waiting pair that is no longer aside.
    struct Gone {
        bool lost = false;         // it is nowhere
        bool takeEarlier = false;  // and the file at its name goes with it,
        std::optional<Seen> seen;  // while it is still this file
        bool kept = false;         // or stays, as it cannot be told
    };

    // Lost or not, as a note without what stood at the names says; when
    // lost, the file now at its name goes with it.
    static Gone taking(const QString& target, bool lost) {
        return {lost, lost, lost ? seenAt(QFile::encodeName(target)) : std::nullopt, false};
    }

    // The file at the name is the pair's (put in place), the earlier
    // import's (taken away: the pair's was lost), nothing (lost), the
    // user's own (kept: nothing lost, or, where the pair's file is known
    // to be lost, lost all the same), or one that cannot be told from the
    // earlier import's (kept, named). False, with the message, when the
    // file must be read to tell and cannot be.
    bool gone(const QString& target, const Contents& pair, const std::optional<Contents>& earlier,
              bool knownLost, Gone& g, PairFailure& f) const {
        g = {};
        Matched m = matchAt(target, pair, rq_.checking);
        if (m.match == Match::No) {
            if (!earlier) {
                g = taking(target, true);
                return true;
            }
            if (!standsAt(target)) {
                g.lost = true;
                return true;
            }
            m = matchAt(target, *earlier, rq_.checking);
            if (m.match == Match::Yes) g = {true, true, m.seen, false};
            if (m.match == Match::Unsure) g = {true, false, std::nullopt, true};
            if (m.match == Match::No && knownLost) g.lost = true;
        }
        return m.match != Match::Unreadable || unreadable(target, f, m.error);
    }

    // Takes away the file at the name as the earlier import's, only while
    // it is still the file that was read (`seen`; none: nothing stood
    // there). It is moved first to its .del name, where no other program
    // looks for it, once the waiting pair's note holds it as the run's (a
    // run cut short there knows it by that alone), and looked at there,
    // right before it goes; one that changed meanwhile, or cannot be taken
    // away, is put back (Changed, Failed), or stays held there, whole,
    // when it cannot be (Held). While it is held it stays open here, so
    // that no other file can get its number meanwhile. Where it cannot be
    // moved so without moving anything over what stands at the .del name,
    // or noted, it is looked at where it stands, right before it goes.
    enum class Taken { Yes, Changed, Failed, Held };
    Taken takeAway(const QString& target, const std::optional<Seen>& seen, bool log,
                   const Holding& holding) const {
        const QByteArray name = QFile::encodeName(target);
        if (!seen) return standsAt(target) ? Taken::Changed : Taken::Yes;
        const int pin = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        std::optional<HeldId> id;
        if (pin >= 0 && ::fstat(pin, &st) == 0 && seenOf(st) == *seen)
            id = heldIdOf(pin, name, *seen);
        Taken taken = Taken::Yes;
        bool moved = false;
        if (id && holding(log, id->text())) {
            const QByteArray hold = QFile::encodeName(held(target));
            moved = moveToFreeName(name, hold);
            if (moved && rq_.reached) rq_.reached(EndStep::EarlierAside);
            if (moved) {
                const bool same = seenAt(hold) == seen;
                if (!same || (::unlink(hold.constData()) != 0 && errno != ENOENT))
                    taken = !putBackPinned(target, pin) ? Taken::Held
                            : same                      ? Taken::Failed
                                                        : Taken::Changed;
            }
            holding(log, QString());
        }
        if (!moved) {
            const std::optional<Seen> now = seenAt(name);
            if (!now)
                taken = standsAt(target) ? Taken::Changed : Taken::Yes;
            else if (now != seen)
                taken = Taken::Changed;
            else if (::unlink(name.constData()) != 0 && errno != ENOENT)
                taken = Taken::Failed;
        }
        if (pin >= 0) ::close(pin);
        return taken;
    }

    // Moves the file this run holds open as `pin` back from the target's
    // .del name to the target, checked right before, when nothing stands
    // there; false when it stays held there.
    static bool putBackPinned(const QString& target, int pin) {
        const QByteArray hold = QFile::encodeName(held(target));
        struct stat pinned, there;
        if (::fstat(pin, &pinned) != 0 || ::lstat(hold.constData(), &there) != 0 ||
            pinned.st_dev != there.st_dev || pinned.st_ino != there.st_ino)
            return true;  // no longer there
        return moveToFreeName(hold, QFile::encodeName(target)) || errno == ENOENT;
    }

    // An earlier file that a run cut short held at its .del name, as its
    // note says, goes back to its name, where it is told again, when it is
    // that very file (see HeldNow) and its name is free; one that cannot go
    // back stays held, whole, and is named, and so is a file there that
    // cannot be told from it. Anything else at a .del name is no file of
    // the import's and stays as it is. Either way it is noted as held no
    // longer, so no later run moves it.
    void putBackHeld(const PendingNote& note, LostFiles& lost, const Holding& holding) const {
        for (const bool log : {true, false}) {
            const QString& noted = log ? note.heldLog : note.heldErr;
            if (noted.isEmpty()) continue;
            const QString& target = log ? logPath_ : errPath_;
            const std::optional<HeldId> id = HeldId::parse(noted);
            const HeldNow now = id ? heldAt(held(target), *id) : HeldNow::Unsure;
            if (now == HeldNow::Known &&
                !moveToFreeName(QFile::encodeName(held(target)), QFile::encodeName(target)) &&
                errno != ENOENT)
                (log ? lost.logHeld : lost.errHeld) = true;
            if (now == HeldNow::Unsure && standsAt(held(target)))
                (log ? lost.logUnsure : lost.errUnsure) = true;
            holding(log, QString());
        }
    }

    // What stands at the pair's names (see survey); false with the message
    // that names what stops the pair.
    bool learn(PairFailure& f) {
        if (unreachable(f)) return false;
        for (const QString& target : {logPath_, errPath_})
            for (const QString& name : {target, aside(target)})
                if (blocked(name, f)) return false;
        for (const QString& target : {logPath_, errPath_}) {
            const Found found = foundAt(target);
            if (found.kind == Found::Other) return refuse(target, found.what, f);
            // Another account's file whose mode keeps this one from
            // reading it needs no reading to be replaced: where the folder
            // lets this account replace it, the pair goes over it, and
            // where it does not, the first reject names its owner. It is
            // noted unread, by its size and time, never as none, so that
            // it is never taken away for a file of the pair lost later.
            if (found.kind == Found::Unreadable &&
                !(found.contents.unread() && byMode(found.error) && othersFile(target)))
                return unreadable(target, f, found.error);
            (target == logPath_ ? earlierLog_ : earlierErr_) = found.contents;
        }
        return true;
    }

    // True, with the message naming it, when the folder of the pair cannot
    // be searched: nothing at the pair's names can be learned or written.
    bool unreachable(PairFailure& f) const {
        struct stat st;
        if (::lstat(QFile::encodeName(logPath_).constData(), &st) == 0 || errno != EACCES)
            return false;
        fail(70, f);
        f.blocked = QStringLiteral("No se puede acceder a la carpeta ") +
                    QFileInfo(logPath_).absolutePath() +
                    QStringLiteral(". Permita el acceso a ella e intente nuevamente por favor.");
        return true;
    }

    // True, with the message naming it, when something other than a regular
    // file stands at a name of the pair: it is neither written through,
    // waited on nor taken away.
    bool blocked(const QString& name, PairFailure& f) const {
        const QString what = obstacleAt(name);
        if (what.isEmpty()) return false;
        refuse(name, what, f);
        return true;
    }

    // True, with the message naming it and its owner, when the file at the
    // name is another account's that the folder keeps this account from
    // replacing.
    bool kept(const QString& name, PairFailure& f) const {
        const std::optional<uid_t> owner = keptByFolder(name);
        if (!owner) return false;
        f = keptFile(shown(name), QFileInfo(name).absolutePath(), *owner);
        return true;
    }

    // True, with the message naming them and their owner, when the files
    // aside are another account's that the folder keeps this account from
    // moving: a pair that account's import left waiting. Nothing is moved.
    bool othersAside(PairFailure& f) const {
        const std::optional<uid_t> log = keptByFolder(aside(logPath_));
        const std::optional<uid_t> err = keptByFolder(aside(errPath_));
        if (!log && !err) return false;
        f = keptAside(log ? shown(aside(logPath_)) : QString(),
                      err ? shown(aside(errPath_)) : QString(), QFileInfo(logPath_).absolutePath(),
                      log ? *log : *err);
        return true;
    }

    // Fails with the message that `what` stands at the name and is left there.
    bool refuse(const QString& name, const QString& what, PairFailure& f) const {
        f = refusal(shown(name), what);
        return false;
    }

    // Fails with the message that the file at the name cannot be read; of
    // another account's file that its mode keeps from this one, with its
    // owner, who can read it.
    bool unreadable(const QString& name, PairFailure& f, int error = 0) const {
        const std::optional<uid_t> owner = byMode(error) ? othersFile(name) : std::nullopt;
        f = owner ? othersUnreadable(shown(name), name, *owner)
                  : unreadableFile(shown(name), error);
        return false;
    }

    // Whether a file could not be read by its mode (or for no known reason).
    static bool byMode(int error) { return error == 0 || error == EACCES || error == EPERM; }

    // True, with the message naming the folder (and the owner of another
    // account's file at the target), when the folder keeps this account
    // from writing in it: nothing of the pair can be made, replaced or
    // taken away there.
    bool unwritable(const QString& target, PairFailure& f) const {
        const QString folder = QFileInfo(target).absolutePath();
        if (!folderRefusesWriting(folder)) return false;
        const std::optional<uid_t> owner = othersFile(target);
        f = owner ? foldersFile(shown(target), folder, *owner)
                  : unwritableFolder(logShown_, errShown_, folder);
        return true;
    }

    // A name of the pair as the messages show it.
    QString shown(const QString& name) const {
        const QString& path = name.startsWith(logPath_) ? logPath_ : errPath_;
        return (path == logPath_ ? logShown_ : errShown_) + name.mid(path.size());
    }

    // Fails with why the file at the name could not be opened for writing:
    // a permission refused, or a file another program holds, keeps the
    // text of a file to close; a full disk is error 61; anything else says
    // its cause and the system's number, with no advice that would not help.
    bool notOpened(const QString& name, int error, PairFailure& f) const {
        switch (error) {
            case 0:
            case EACCES:
            case EPERM:
            case EBUSY:
            case ETXTBSY:
                return fail(70, f);
            case ENOSPC:
                return fail(61, f);
            default:
                f = {70, platform::genericErrorText(70),
                     QStringLiteral("No se pudo abrir el archivo ") + shown(name) +
                         readFailureCause(error) + QStringLiteral(" (error del sistema ") +
                         QString::number(error) +
                         QStringLiteral(").\nIntente nuevamente por favor.")};
                return false;
        }
    }

    static bool fail(int n, PairFailure& f) {
        f.number = n;
        f.blocked.clear();
        switch (n) {
            case 76:
                f.text = QStringLiteral("No se ha encontrado la ruta de acceso");
                break;
            default:
                f.text = platform::genericErrorText(n);
                break;
        }
        return false;
    }

    const ImportRequest& rq_;
    QString logShown_, errShown_;
    QString logPath_, errPath_;
    QFile log_, err_;
    // What the files aside hold, as it is written.
    QCryptographicHash logHash_{QCryptographicHash::Sha256};
    QCryptographicHash errHash_{QCryptographicHash::Sha256};
    qint64 logSize_ = 0, errSize_ = 0;
    // What stood at the .Log and at the .Err before the run (survey), and
    // what stood in the pair's way then.
    Contents earlierLog_, earlierErr_;
    std::optional<PairFailure> stopped_;
    // The files aside as this run left them, whole (close()).
    std::optional<Seen> logWritten_, errWritten_;
    bool started_ = false;
    bool committed_ = false;
    int ownErr_ = -1;
    int listedErrError_ = 0;
};

// The note that a committed run's pair waits aside, by base name. It is
// written in the run's own transaction, so it stands exactly when the
// run's rows do, and taken away once the pair is in place.
const QString kPendingPairs = QStringLiteral("PENDING_PAIR");
// The columns of a note after the base name: the device and file number
// of the .Log aside (all that an older version noted, and still written
// for it), then the size and the SHA-256 of the .Log and of the .Err
// aside, so that a file put in place before a kill is told from a lost
// one, even in a copy of the installation, and those of the files that
// stood at their names before (a size of -1: none), so that a file is
// taken away for a lost one only when it is the earlier import's; last,
// the modification times of those files, by which one larger than the
// part of it that was read is known (a note without them read the whole
// file); then the device and file number of an earlier .Log and .Err the
// run holds at its .del name to take it away, noted right before the move
// and cleared once it is settled, so that a run cut short in between is
// followed by one that puts back that file and nothing else. A table made
// before a column is given it at its next use.
const QString kPendingLogColumn = QStringLiteral("log_file");
const struct {
    QString name;
    QString type;
} kPendingNoteColumns[] = {
    {kPendingLogColumn, QStringLiteral("TEXT")},
    {QStringLiteral("log_size"), QStringLiteral("INTEGER")},
    {QStringLiteral("log_sha256"), QStringLiteral("TEXT")},
    {QStringLiteral("err_size"), QStringLiteral("INTEGER")},
    {QStringLiteral("err_sha256"), QStringLiteral("TEXT")},
    {QStringLiteral("earlier_log_size"), QStringLiteral("INTEGER")},
    {QStringLiteral("earlier_log_sha256"), QStringLiteral("TEXT")},
    {QStringLiteral("earlier_err_size"), QStringLiteral("INTEGER")},
    {QStringLiteral("earlier_err_sha256"), QStringLiteral("TEXT")},
    {QStringLiteral("earlier_log_mtime"), QStringLiteral("INTEGER")},
    {QStringLiteral("earlier_err_mtime"), QStringLiteral("INTEGER")},
    {QStringLiteral("held_log_file"), QStringLiteral("TEXT")},
    {QStringLiteral("held_err_file"), QStringLiteral("TEXT")},
};

// A file's modification time as a note holds it: null when none was noted.
QVariant modifiedValue(const Contents& c) {
    return c.modified < 0 ? QVariant() : QVariant(c.modified);
}

// Why the lock cannot be had where nobody can tell whether another import
// holds it; none where the folder lets nothing be made, moved or removed
// in it (one the user may not write, on a read-only file system, or none
// at all), since nothing of the pair can change there either.
std::optional<PairFailure> unknownHolder(const platform::LockFile& lock, const QString& shownName,
                                         const ImportPaths& paths) {
    const int e = lock.error();
    QString what = QStringLiteral("el sistema no permitió bloquear el archivo ") + shownName +
                   QStringLiteral(" (error del sistema ") + QString::number(e) + QLatin1Char(')');
    QString advice = QStringLiteral("Intente nuevamente por favor.");
    switch (lock.failedStep()) {
        case platform::LockStep::Make:
        case platform::LockStep::Nameless:
        case platform::LockStep::Mark:
            if (e == EACCES || e == EPERM || e == EROFS || e == ENOENT || e == ENOTDIR)
                return std::nullopt;
            what = QStringLiteral("no se pudo crear el archivo de bloqueo ") + shownName;
            if (platform::isNoRoom(e)) {
                what += QStringLiteral(" porque el disco está lleno");
                advice =
                    QStringLiteral("Libere espacio en el disco e intente nuevamente por favor.");
            } else {
                what +=
                    QStringLiteral(" (error del sistema ") + QString::number(e) + QLatin1Char(')');
            }
            break;
        case platform::LockStep::Open:
            // A file there that its mode keeps from being read: the user
            // may let it be read. Another account's can be taken away, or
            // opened to the others, only by that account. Anything else is
            // the system's.
            if ((e == EACCES || e == EPERM) && lock.owner() && *lock.owner() != ::geteuid()) {
                const QString who = accountName(*lock.owner());
                what = QStringLiteral("no se puede comprobar el archivo de bloqueo ") + shownName +
                       QStringLiteral(", del usuario ") + who +
                       QStringLiteral(", que esta cuenta no puede abrir");
                advice = QStringLiteral(
                             "Si ninguna otra importación de esta declaración está en curso, "
                             "pida al usuario ") +
                         who +
                         QStringLiteral(
                             " que lo retire, o importe una vez desde esa cuenta, e intente "
                             "nuevamente por favor.");
                break;
            }
            if (e == EACCES || e == EPERM) return unreadableFile(shownName);
            what = QStringLiteral("no se pudo abrir el archivo de bloqueo ") + shownName +
                   QStringLiteral(" (error del sistema ") + QString::number(e) + QLatin1Char(')');
            break;
        case platform::LockStep::Lock:
            // A file system that locks only a file open for writing, and a
            // file there that this account may only read: an earlier
            // version's, or another account's.
            if (e == EBADF && !lock.writable()) {
                what += QStringLiteral(", que esta cuenta solo puede abrir para lectura");
                advice = QStringLiteral(
                    "Si ninguna otra importación de esta declaración está en curso, retírelo e "
                    "intente nuevamente por favor.");
            }
            break;
    }
    return PairFailure{70, platform::genericErrorText(70),
                       QStringLiteral("No se puede importar ahora: ") + what +
                           QStringLiteral(", así que no se puede saber si otra importación de esta "
                                          "declaración está usando su Archivo Log ") +
                           paths.logFile + QStringLiteral(" y su archivo de errores ") +
                           paths.errFile + QStringLiteral(".\n") + advice};
}

}  // namespace pair

// ---- The run's pair ----------------------------------------------------------------------

RunPair::RunPair(platform::Database& db, const ImportPaths& paths, const ImportRequest& rq)
    : db_(db), paths_(paths), rq_(rq) {}

RunPair::~RunPair() {
    release();
}

void RunPair::reached(EndStep step) const {
    if (rq_.reached) rq_.reached(step);
}

bool RunPair::lock() {
    const QString shown = paths_.logFile.chopped(4) + QStringLiteral(".lock");
    // Its file holds the mark of an import's lock file, and an earlier
    // version's was empty: anything else is somebody's.
    lock_ = std::make_unique<platform::LockFile>(
        platform::nativePath(shown), platform::LockFile::Takes::MarkedFile, rq_.lockFault);
    switch (lock_->acquire()) {
        case platform::LockFile::Outcome::Held:
            return true;
        case platform::LockFile::Outcome::Busy:
            return false;
        case platform::LockFile::Outcome::NotAFile:
            problem_ = pair::refusal(shown, pair::obstacleOf(lock_->standing()));
            return true;
        case platform::LockFile::Outcome::Foreign:
            problem_ = pair::foreignLock(shown);
            return true;
        case platform::LockFile::Outcome::Failed:
            problem_ = pair::unknownHolder(*lock_, shown, paths_);
            return true;
    }
    return true;
}

QString RunPair::busyText() const {
    return QStringLiteral(
               "No se puede importar ahora: otra importación de esta declaración está usando su "
               "Archivo Log ") +
           paths_.logFile + QStringLiteral(" y su archivo de errores ") + paths_.errFile +
           QStringLiteral(".\nEspere a que termine e intente nuevamente por favor.");
}

bool RunPair::held() const {
    return lock_ && lock_->held();
}

void RunPair::release() {
    if (pair_ && !pair_->committed()) pair_->discard();
    if (lock_) lock_->release();
}

int RunPair::ownErr() const {
    return pair_ ? pair_->ownErr() : -1;
}

int RunPair::listedErrError() const {
    return pair_ ? pair_->listedErrError() : 0;
}

bool RunPair::logAside() const {
    return pair_ && pair_->stillAside(true);
}

bool RunPair::errAside() const {
    return pair_ && pair_->stillAside(false);
}

// The columns of the notes' table (a table made by an earlier version
// lacks some of them), in lower case.
QStringList RunPair::pendingColumns() {
    QStringList names;
    for (const platform::ColumnDef& c : db_.columns(pair::kPendingPairs)) names << c.name.toLower();
    return names;
}

// The note of this declaration's pair aside, if there is one.
std::optional<pair::PendingNote> RunPair::pendingPair() {
    if (!db_.tableExists(pair::kPendingPairs)) return std::nullopt;
    const QStringList held = pendingColumns();
    QStringList select;
    for (const auto& c : pair::kPendingNoteColumns)
        select << (held.contains(c.name) ? c.name : QStringLiteral("NULL"));
    const QList<QVariantList> found = sql::rows(
        db_,
        QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
            pair::kPendingPairs + QStringLiteral(" WHERE base_name = ?"),
        {paths_.baseName});
    if (found.isEmpty()) return std::nullopt;
    const QVariantList& r = found.first();
    // The size and digest at `at`, and the modification time at `modified`
    // (none: the digest is of the whole file).
    const auto contents = [&r](int at, int modified = -1) -> std::optional<pair::Contents> {
        if (r.at(at).isNull()) return std::nullopt;
        const qint64 size = r.at(at).toLongLong();
        if (size < 0) return pair::Contents{};
        return pair::Contents{
            size, r.at(at + 1).toString().toLatin1(),
            modified < 0 || r.at(modified).isNull() ? -1 : r.at(modified).toLongLong()};
    };
    return pair::PendingNote{r.at(0).toString(),
                             contents(1).value_or(pair::Contents{}),
                             contents(3).value_or(pair::Contents{}),
                             contents(5, 9),
                             contents(7, 10),
                             r.at(11).toString(),
                             r.at(12).toString()};
}

// The notes' table with every column of a note (see kPendingNoteColumns).
void RunPair::pendingTable() {
    QStringList definitions;
    for (const auto& c : pair::kPendingNoteColumns)
        definitions << c.name + QLatin1Char(' ') + c.type;
    db_.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + pair::kPendingPairs +
                 QStringLiteral(" (base_name TEXT PRIMARY KEY, ") +
                 definitions.join(QStringLiteral(", ")) + QLatin1Char(')'),
             {}, platform::ExecMode::FailOnError);
    const QStringList held = pendingColumns();
    for (const auto& c : pair::kPendingNoteColumns)
        if (!held.contains(c.name))
            db_.exec(QStringLiteral("ALTER TABLE ") + pair::kPendingPairs +
                         QStringLiteral(" ADD COLUMN ") + c.name + QLatin1Char(' ') + c.type,
                     {}, platform::ExecMode::FailOnError);
}

// Notes in this declaration's note that the pair holds an earlier file at
// its .del name, or holds it no longer (see Holding).
bool RunPair::holding(bool log, const QString& file) {
    try {
        pendingTable();
        return db_.exec(QStringLiteral("UPDATE ") + pair::kPendingPairs + QStringLiteral(" SET ") +
                            (log ? QStringLiteral("held_log_file")
                                 : QStringLiteral("held_err_file")) +
                            QStringLiteral(" = ? WHERE base_name = ?"),
                        {file.isEmpty() ? QVariant() : QVariant(file), paths_.baseName},
                        platform::ExecMode::FailOnError)
                   .rowsAffected == 1;
    } catch (const DbError&) {
        return false;
    }
}

// This declaration's note goes. Throws DbError.
void RunPair::clearNote() {
    db_.exec(QStringLiteral("DELETE FROM ") + pair::kPendingPairs +
                 QStringLiteral(" WHERE base_name = ?"),
             {paths_.baseName}, platform::ExecMode::FailOnError);
}

bool RunPair::settle(PairFailure& f, QStringList& said) {
    pair::RejectPair pair(paths_.logFile, paths_.errFile, rq_);
    const std::optional<pair::PendingNote> note = pendingPair();
    if (!note) {
        // Without the lock, what stands aside may be another import's.
        if (!problem_) pair.removeLeftovers();
        return true;
    }
    if (problem_) {
        f = *problem_;
        return false;
    }
    pair::LostFiles lost;
    const bool placed = pair.place(f, lost, *note, std::bind_front(&RunPair::holding, this));
    // Gone before this run writes a pair aside of its own.
    if (placed) clearNote();
    if (lost.any()) said << pair.lostText(lost);
    return placed;
}

void RunPair::survey() {
    pair_ = std::make_unique<pair::RejectPair>(paths_.logFile, paths_.errFile, rq_);
    pair_->survey();
    if (problem_) pair_->stopWith(*problem_);
}

bool RunPair::write(const QByteArray& logLine, const QString& errText, PairFailure& f) {
    return pair_->write(logLine, errText, f);
}

bool RunPair::started() const {
    return pair_ && pair_->started();
}

bool RunPair::setAside(PairFailure& f) {
    if (!pair_->close(f)) return false;
    QStringList columns, marks{QStringLiteral("?")};
    for (const auto& c : pair::kPendingNoteColumns) {
        columns << c.name;
        marks << QStringLiteral("?");
    }
    pendingTable();
    note_ = std::make_unique<pair::PendingNote>(pair_->asideNote());
    const pair::PendingNote& note = *note_;
    db_.exec(QStringLiteral("INSERT OR REPLACE INTO ") + pair::kPendingPairs +
                 QStringLiteral(" (base_name, ") + columns.join(QStringLiteral(", ")) +
                 QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
             {paths_.baseName, note.logFile, note.log.size, QString::fromLatin1(note.log.sha256),
              note.err.size, QString::fromLatin1(note.err.sha256), note.earlierLog->size,
              QString::fromLatin1(note.earlierLog->sha256), note.earlierErr->size,
              QString::fromLatin1(note.earlierErr->sha256), pair::modifiedValue(*note.earlierLog),
              pair::modifiedValue(*note.earlierErr), QVariant(), QVariant()},
             platform::ExecMode::FailOnError);
    return true;
}

bool RunPair::place(PairFailure& f, QStringList& said) {
    pair_->setCommitted();
    pair::LostFiles lost;
    if (!pair_->place(f, lost, *note_, std::bind_front(&RunPair::holding, this),
                      [this] { reached(EndStep::LogPlaced); })) {
        // It stays aside, and the next run puts it in place.
        if (lost.any()) said << pair_->lostText(lost);
        return false;
    }
    reached(EndStep::PairPlaced);
    if (lost.any()) said << pair_->lostText(lost);
    try {
        clearNote();
    } catch (const DbError&) {
        // Left for the next run, which finds nothing aside to put in place.
    }
    return true;
}

}  // namespace imports
