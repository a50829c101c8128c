#include "imports/import_run.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "imports/error_listing.h"
#include "imports/field_checks.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reports/dispatcher.h"
#include "reports/report_state.h"

namespace imports {

using platform::DbError;
using platform::MsgBox;

namespace {

// ---- Statements ----------------------------------------------------------------------

struct Stmt {
    sqlite3_stmt* st = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() {
        if (st) sqlite3_finalize(st);
    }
};

void prepare(platform::Database& db, Stmt& s, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), utf8.size(), &s.st, nullptr);
    if (rc != SQLITE_OK) throw db.lastError(rc, sql);
}

void bind(sqlite3_stmt* st, int i, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, i);
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        sqlite3_bind_int64(st, i, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_bind_double(st, i, v.toDouble());
    } else if (v.typeId() == QMetaType::QString) {
        platform::bindText(st, i, *static_cast<const QString*>(v.constData()));
    } else {
        platform::bindText(st, i, v.toString());
    }
}

QVariant column(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return static_cast<qlonglong>(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, i);
        case SQLITE_NULL:
            return QVariant();
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
    }
}

QList<QVariantList> rows(platform::Database& db, const QString& sql, const QVariantList& params) {
    Stmt s;
    prepare(db, s, sql);
    for (int i = 0; i < params.size(); ++i) bind(s.st, i + 1, params.at(i));
    QList<QVariantList> out;
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        QVariantList r;
        for (int c = 0; c < sqlite3_column_count(s.st); ++c) r << column(s.st, c);
        out << r;
    }
    if (rc != SQLITE_DONE) throw db.lastError(rc, sql);
    return out;
}

// A row writer on one table: one prepared INSERT of named columns, each
// value brought to its column's stored form (3163 for a text too long).
// The columns whose value is the same for every row of a run are bound
// once; the statement keeps its values from row to row.
class RowWriter {
public:
    RowWriter(platform::Database& db, const QString& table,
              const QList<QPair<QString, QVariant>>& fixed, const QStringList& names)
        : db_(db) {
        const QList<platform::ColumnDef> all = db.columns(table);
        QStringList columns = names;
        for (const auto& f : fixed) columns << f.first;
        for (const QString& n : columns) {
            auto it = std::find_if(all.begin(), all.end(), [&](const platform::ColumnDef& c) {
                return c.name.compare(n, Qt::CaseInsensitive) == 0;
            });
            if (it == all.end())
                throw DbError(platform::dberr::ItemNotFound,
                              platform::genericErrorText(platform::dberr::ItemNotFound) +
                                  QStringLiteral(" (") + n + QLatin1Char(')'));
            columns_ << *it;
        }
        QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                      columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (");
        for (int i = 0; i < columns.size(); ++i)
            sql += i ? QStringLiteral(",?") : QStringLiteral("?");
        prepare(db, stmt_, sql + QLatin1Char(')'));
        texts_.resize(columns_.size());
        dates_.resize(names.size());
        for (int i = 0; i < fixed.size(); ++i) {
            const int at = names.size() + i;
            platform::bindStored(stmt_.st, at + 1, fixed.at(i).second, columns_.at(at), texts_[at]);
        }
    }

    // One value for each of the names, in their order. Throws DbError
    // (3022 for a key already held).
    void insert(std::initializer_list<QVariant> values) {
        sqlite3_reset(stmt_.st);
        int i = 0;
        for (const QVariant& v : values) {
            // A day that the row before had in this column is bound already.
            if (v.typeId() == QMetaType::QDate) {
                const QDate day = *static_cast<const QDate*>(v.constData());
                if (day == dates_[i] && day.isValid()) {
                    ++i;
                    continue;
                }
                dates_[i] = day;
            } else {
                dates_[i] = QDate();
            }
            platform::bindStored(stmt_.st, i + 1, v, columns_.at(i), texts_[i]);
            ++i;
        }
        const int rc = sqlite3_step(stmt_.st);
        if (rc != SQLITE_DONE) {
            const DbError e = db_.lastError(rc);
            sqlite3_reset(stmt_.st);
            throw e;
        }
    }

private:
    platform::Database& db_;
    QList<platform::ColumnDef> columns_;
    Stmt stmt_;
    std::vector<QByteArray> texts_;
    std::vector<QDate> dates_;
};

// ---- The reject pair -------------------------------------------------------------------

// Why the pair could not be written or put in place: the error's number and
// the system's text for it, or, when something other than the file meant
// stands at a name of the pair, a file there cannot be read or the pair's
// folder cannot be searched, the whole message that says so.
struct PairFailure {
    int number = 0;
    QString text;
    QString blocked;
};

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
    QByteArray sha256;     // in hexadecimal
    qint64 modified = -1;  // nanoseconds since the epoch; -1: not noted
    bool known() const { return size >= 0 && !sha256.isEmpty(); }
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
    Contents contents;  // a File's
    QString what;       // what stands there instead of a File (Other)
};

// A regular file at the name, opened to be read; nullopt with what stands
// there when it is none or cannot be read.
std::optional<int> openRegular(const QByteArray& name, struct stat& st, Found& found) {
    if (::lstat(name.constData(), &st) != 0) {
        found.kind = errno == ENOENT ? Found::Nothing : Found::Unreadable;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        found = {Found::Other, {}, obstacleOf(st.st_mode)};
        return std::nullopt;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Taken away, or something else put in its place, meanwhile.
        if (errno == ENOENT)
            found.kind = Found::Nothing;
        else if (errno == ELOOP)
            found = {Found::Other, {}, obstacleOf(S_IFLNK)};
        else
            found.kind = Found::Unreadable;
        return std::nullopt;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        found = S_ISREG(st.st_mode) ? Found{Found::Unreadable, {}, {}}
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
        if (n < 0) return std::nullopt;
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
    ::close(*fd);
    if (!digest) return {Found::Unreadable, {}, {}};
    return {Found::File, {st.st_size, *digest, modifiedOf(st)}, {}};
}

// Whether the regular file at the name holds `c`, and the file as it was
// read. It is read only when its size is `c`'s, and then no further than
// `c` was; one that changes while it is read does not hold `c`. A file
// known partly whose first bytes are `c`'s but whose modification time is
// another cannot be told (Unsure): a copy that did not keep the time, or
// an edit past the part read.
enum class Match { Yes, No, Unreadable, Unsure };
struct Matched {
    Match match = Match::No;
    Seen seen;  // the file read, for Yes and Unsure
};
using CheckHook = std::function<void(FileCheck, const QString&)>;
Matched matchAt(const QString& path, const Contents& c, const CheckHook& hook) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (!c.known() || ::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != c.size)
        return {};
    Found found;
    const std::optional<int> fd = openRegular(name, st, found);
    if (!fd) return {found.kind == Found::Unreadable ? Match::Unreadable : Match::No, {}};
    const Seen seen = seenOf(st);
    if (hook) hook(FileCheck::Opened, path);
    bool changed = seen.size != c.size;
    std::optional<QByteArray> digest;
    if (!changed) digest = digestOf(*fd, c.partial() ? kDigestBound : c.size, &seen, &changed);
    struct stat after;
    changed = changed || ::fstat(*fd, &after) != 0 || !(seenOf(after) == seen);
    ::close(*fd);
    if (hook) hook(FileCheck::Read, path);
    if (changed) return {};
    if (!digest) return {Match::Unreadable, {}};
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

// Why a file at a name of the pair cannot be used: it cannot be read.
PairFailure unreadableFile(const QString& shownName) {
    return {70, platform::genericErrorText(70),
            QStringLiteral("No se puede leer el archivo ") + shownName +
                QStringLiteral(". Permita su lectura o retírelo e intente nuevamente por favor.")};
}

// One import at a time acts on a declaration's reject pair: each holds the
// system's file lock on a file of the pair's base name with ".lock" after
// it, in the pair's folder, from before it settles the pair to its end, so
// that no import moves, removes or reads a file of the pair while another
// holds it or writes it aside. The system lets the lock go when the
// process ends, however it ends; a file left by one that ended is taken
// over, and the file is taken away at the end while it is still the one
// locked. The lock is tested on whatever the file lets the user open.
class PairLock {
public:
    enum class State {
        Held,     // this run holds it
        Busy,     // another import holds it
        Blocked,  // something other than a regular file stands at its name,
                  // or a file there opens in no way (problem())
        Unused,   // the folder lets no file be made there, so no file of the
                  // pair can be made, moved or removed there either
    };

    PairLock(const QString& path, const QString& shownPath)
        : name_(QFile::encodeName(path)), shown_(shownPath) {}
    ~PairLock() {
        if (fd_ < 0) return;
        struct stat locked, now;
        if (::fstat(fd_, &locked) == 0 && ::lstat(name_.constData(), &now) == 0 &&
            locked.st_dev == now.st_dev && locked.st_ino == now.st_ino)
            ::unlink(name_.constData());
        ::close(fd_);
    }
    PairLock(const PairLock&) = delete;
    PairLock& operator=(const PairLock&) = delete;

    // Never waits: for another import, nor on a FIFO.
    State take() {
        constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        // A few rounds: the holder may take its file away between our
        // opening and our lock.
        for (int round = 0; round < 8; ++round) {
            struct stat st;
            if (::lstat(name_.constData(), &st) == 0) {
                if (!S_ISREG(st.st_mode)) return blocked(refusal(shown_, obstacleOf(st.st_mode)));
            } else if (errno != ENOENT) {
                return State::Unused;  // a folder that cannot be searched
            }
            int fd = ::open(name_.constData(), O_RDONLY | O_CREAT | kOpen, 0600);
            // One that may not be read is tested through what it lets us open.
            const bool there = fd < 0 && errno == EACCES && ::lstat(name_.constData(), &st) == 0;
            if (there) fd = ::open(name_.constData(), O_WRONLY | kOpen);
            if (fd < 0) {
                const int error = errno;
                if (::lstat(name_.constData(), &st) == 0)
                    return blocked(S_ISREG(st.st_mode) ? unreadableFile(shown_)
                                                       : refusal(shown_, obstacleOf(st.st_mode)));
                if (there && error == ENOENT) continue;  // taken away meanwhile
                return State::Unused;
            }
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                const mode_t mode = st.st_mode;
                ::close(fd);
                return blocked(refusal(shown_, obstacleOf(mode)));
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int number = errno;
                ::close(fd);
                // A file system that keeps no such locks cannot tell either.
                return number == EWOULDBLOCK ? State::Busy : State::Unused;
            }
            struct stat now;
            if (::lstat(name_.constData(), &now) != 0 || now.st_dev != st.st_dev ||
                now.st_ino != st.st_ino) {
                ::close(fd);  // the holder that ended took this one away
                continue;
            }
            fd_ = fd;
            return State::Held;
        }
        return State::Busy;
    }

    const PairFailure& problem() const { return problem_; }

private:
    State blocked(const PairFailure& f) {
        problem_ = f;
        return State::Blocked;
    }

    QByteArray name_;
    QString shown_;
    int fd_ = -1;
    PairFailure problem_;
};

// Writes the rejects of a run beside the pair and puts them in place once
// the run has committed. What stands at the pair's names is learned before
// the run and stops it only when it must write the pair.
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
        // Nobody will put a pair of rows that were not committed in place.
        if (started_ && !committed_) removeLeftovers();
    }

    bool started() const { return started_; }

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
                QFile probe;
                if ((info.exists() || info.isSymLink()) &&
                    !platform::openResultFile(probe, target, platform::ResultMode::Keep))
                    return fail(70, f);
            }
            int error = 0;
            for (const QString& target : {logPath_, errPath_}) {
                QFile& file = target == logPath_ ? log_ : err_;
                if (!platform::openResultFile(file, aside(target), platform::ResultMode::Replace,
                                              &error)) {
                    if (!blocked(aside(target), f)) fail(error == ENOSPC ? 61 : 70, f);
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

    // The pair aside is whole on disk before the run commits.
    bool close(PairFailure& f) {
        if (!started_) return true;
        const bool whole = log_.flush() && err_.flush() && ::fsync(log_.handle()) == 0 &&
                           ::fsync(err_.handle()) == 0;
        log_.close();
        err_.close();
        return whole || fail(61, f);
    }

    // The run has committed: its pair stays aside until it is in place.
    void committed() { committed_ = true; }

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
        if (unreachable(f)) return false;
        for (const QString& target : {logPath_, errPath_}) {
            const QString name = aside(target);
            if (blocked(name, f)) return false;
            const Contents& held = target == logPath_ ? note.log : note.err;
            if (!held.known() || !standsAt(name)) continue;
            const Match m = matchAt(name, held, rq_.checking).match;
            if (m == Match::Unreadable) return unreadable(name, f);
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
            if (taken == Taken::Failed) return fail(70, f);
            if (taken == Taken::Held) (isLog ? lost.logHeld : lost.errHeld) = true;
        }
        for (const QString& target : {logPath_, errPath_}) {
            if (std::rename(QFile::encodeName(aside(target)).constData(),
                            QFile::encodeName(target).constData()) != 0 &&
                errno != ENOENT)
                return fail(errno == ENOSPC ? 61 : 70, f);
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
        return m.match != Match::Unreadable || unreadable(target, f);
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
            if (found.kind == Found::Unreadable) return unreadable(target, f);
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

    // Fails with the message that `what` stands at the name and is left there.
    bool refuse(const QString& name, const QString& what, PairFailure& f) const {
        f = refusal(shown(name), what);
        return false;
    }

    // Fails with the message that the file at the name cannot be read.
    bool unreadable(const QString& name, PairFailure& f) const {
        f = unreadableFile(shown(name));
        return false;
    }

    // A name of the pair as the messages show it.
    QString shown(const QString& name) const {
        const QString& path = name.startsWith(logPath_) ? logPath_ : errPath_;
        return (path == logPath_ ? logShown_ : errShown_) + name.mid(path.size());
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
    bool started_ = false;
    bool committed_ = false;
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

// ---- The run ---------------------------------------------------------------------------

bool allDigits(const QString& t, int n) {
    if (t.size() != n) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The vouchers of the working table seen so far by agent, series and
// number (EstaEnCab), each with its date and amount as EstaEnCabN joins
// them. A large file brings one for nearly every line, so they stand one
// after another in a single text with a table of hashes over it: a table of
// strings of their own, or one that kept the line's fields alive, made
// every line of a large import slower.
class VoucherTable {
public:
    // The joined date and amount of the voucher; nullopt when not seen.
    std::optional<QStringView> find(const QString& agent, const QString& series,
                                    const QString& number) {
        probe(agent, series, number);
        for (qsizetype e = index_.value(hash_, -1); e >= 0; e = entries_[e].next) {
            const Entry& entry = entries_[e];
            if (entry.value - entry.key == key_.size() &&
                QStringView(chars_).mid(entry.key, key_.size()) == key_)
                return QStringView(chars_).mid(entry.value, entry.valueLength);
        }
        return std::nullopt;
    }
    bool contains(const QString& agent, const QString& series, const QString& number) {
        return find(agent, series, number).has_value();
    }

    // Notes the voucher last looked for, not seen, with its date and amount.
    void add(QStringView date = {}, QStringView amount = {}) {
        Entry entry{chars_.size(), chars_.size() + key_.size(),
                    static_cast<int>(date.size() + amount.size()), index_.value(hash_, -1)};
        chars_ += key_;
        chars_ += date;
        chars_ += amount;
        index_.insert(hash_, static_cast<qsizetype>(entries_.size()));
        entries_.push_back(entry);
    }

private:
    struct Entry {
        qsizetype key;    // where the key starts in chars_
        qsizetype value;  // where the date and amount start, right after the key
        int valueLength;
        qsizetype next;  // the entry seen before with the same hash, or -1
    };

    // The key of a voucher in key_, each part after its length so that no
    // two vouchers share one, and its hash.
    void probe(const QString& agent, const QString& series, const QString& number) {
        key_.resize(0);  // keeps its room
        for (const QString* part : {&agent, &series, &number}) {
            key_ += QChar(static_cast<char16_t>(part->size()));
            key_ += *part;
        }
        hash_ = qHash(QStringView(key_));
    }

    QString chars_;
    std::vector<Entry> entries_;
    QHash<size_t, qsizetype> index_;  // hash -> the last entry with it
    QString key_;
    size_t hash_ = 0;
};

// A date and an amount equal to what EstaEnCabN joined.
bool sameJoined(QStringView joined, QStringView date, QStringView amount) {
    return joined.size() == date.size() + amount.size() && joined.startsWith(date) &&
           joined.endsWith(amount);
}

// A payment-voucher type of two digits, as its number column stores it.
QVariant typeNumber(const QString& t) {
    auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (t.size() == 2 && digit(t.at(0)) && digit(t.at(1)))
        return (t.at(0).unicode() - u'0') * 10 + (t.at(1).unicode() - u'0');
    return t;
}

QString storedDate(const QVariant& v) {
    const QString t = v.toString();
    const QDateTime dt = QDateTime::fromString(t, QLatin1String(platform::kStoredDateFormat));
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : t;
}

QString amount2(const QString& t) {
    // A plain amount of up to 13 whole digits and 2 decimals is laid out as
    // the mask lays it out, without the number in between.
    if (plainDecimal(t)) {
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        const qsizetype wholeEnd = point < 0 ? t.size() : point;
        const qsizetype decimals = point < 0 ? 0 : t.size() - point - 1;
        qsizetype first = 0;
        while (first < wholeEnd && t.at(first) == QLatin1Char('0')) ++first;
        if (wholeEnd - first <= 13 && decimals <= 2) {
            QString out = first == wholeEnd ? QStringLiteral("0") : t.mid(first, wholeEnd - first);
            out += QLatin1Char('.');
            if (decimals) out += QStringView(t).mid(point + 1);
            while (out.size() - out.indexOf(QLatin1Char('.')) < 3) out += QLatin1Char('0');
            return out;
        }
    }
    return platform::vb::Format(platform::vb::Val(t), QStringLiteral("###########0.#0"));
}

class Run {
public:
    Run(const ImportRequest& rq)
        : rq_(rq), v_(variant(rq.kind)), db_(*rq.db), st_(rq.state ? *rq.state : ownState_) {}

    ImportResult go();

private:
    void loadLookups();
    void writeRows(const LineCheck& lc, const QByteArray& raw, const QString& key);
    void insertCatching(RowWriter& w, std::initializer_list<QVariant> values, const QByteArray& raw,
                        const QString& key, bool& duplicate);
    bool reject(const QByteArray& raw, const QString& key, const QString& code);
    void failure(int number, const QString& description);
    void rejectFailure(const PairFailure& f);
    std::optional<PendingNote> pendingPair();
    QStringList pendingColumns();
    void pendingTable();
    bool holding(bool log, const QString& file);
    void afterCommitFailure(const QString& what, int number, const QString& description);
    bool settlePair();
    bool finish();
    void reached(EndStep step);
    void makeWriters();
    void progress(bool force);
    void closing();

    const ImportRequest& rq_;
    const Variant& v_;
    platform::Database& db_;
    ImportResult r_;
    CheckContext ctx_;
    CheckState ownState_;
    CheckState& st_;
    QHash<QString, QString> errorTexts_;
    QSet<QString> workers_;  // Not_Seek
    VoucherTable vouchers_;  // EstaEnCab / EstaEnCabN
    std::unique_ptr<RowWriter> header_, detail_;
    std::unique_ptr<RejectPair> pair_;
    // Held to the end of the run; what stands in its way stops the run
    // only where it must act on the pair.
    std::optional<PairLock> lock_;
    std::optional<PairFailure> lockProblem_;
    LineReader reader_;
    QElapsedTimer timer_;
    bool inLinePass_ = false;
    bool aborted_ = false;
    // After the commit a failure undoes nothing: what failed is said, with
    // the rows transferred.
    bool committed_ = false;
    QString afterCommitStep_;
    bool pairAside_ = false;
};

void Run::failure(int number, const QString& description) {
    if (db_.inTransaction()) db_.rollback();
    const TransferError e = Errores_Transferencia(number, description);
    MsgBox(e.text, e.style, e.title);
    r_.outcome = ImportOutcome::Failed;
    if (inLinePass_) {
        // Nothing of the run stays, and the labels say so.
        r_.labelsSet = true;
        r_.lblTransferidos = QStringLiteral("0 Importados");
        r_.lblRechazados = QStringLiteral("0 Rechazados");
    }
}

void Run::afterCommitFailure(const QString& what, int number, const QString& description) {
    MsgBox(QStringLiteral("Los registros fueron transferidos, pero ") + what +
               QStringLiteral("\nError Tecnico: ") + QString::number(number) + QLatin1Char(' ') +
               description,
           platform::vbExclamation, rq_.caption);
}

void Run::reached(EndStep step) {
    if (rq_.reached) rq_.reached(step);
}

// The columns of the notes' table (a table made by an earlier version
// lacks some of them), in lower case.
QStringList Run::pendingColumns() {
    QStringList names;
    for (const platform::ColumnDef& c : db_.columns(kPendingPairs)) names << c.name.toLower();
    return names;
}

// The note of this declaration's pair aside, if there is one.
std::optional<PendingNote> Run::pendingPair() {
    if (!db_.tableExists(kPendingPairs)) return std::nullopt;
    const QStringList held = pendingColumns();
    QStringList select;
    for (const auto& c : kPendingNoteColumns)
        select << (held.contains(c.name) ? c.name : QStringLiteral("NULL"));
    const QList<QVariantList> found =
        rows(db_,
             QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                 QStringLiteral(" FROM ") + kPendingPairs + QStringLiteral(" WHERE base_name = ?"),
             {r_.paths.baseName});
    if (found.isEmpty()) return std::nullopt;
    const QVariantList& r = found.first();
    // The size and digest at `at`, and the modification time at `modified`
    // (none: the digest is of the whole file).
    const auto contents = [&r](int at, int modified = -1) -> std::optional<Contents> {
        if (r.at(at).isNull()) return std::nullopt;
        const qint64 size = r.at(at).toLongLong();
        if (size < 0) return Contents{};
        return Contents{size, r.at(at + 1).toString().toLatin1(),
                        modified < 0 || r.at(modified).isNull() ? -1 : r.at(modified).toLongLong()};
    };
    return PendingNote{r.at(0).toString(),
                       contents(1).value_or(Contents{}),
                       contents(3).value_or(Contents{}),
                       contents(5, 9),
                       contents(7, 10),
                       r.at(11).toString(),
                       r.at(12).toString()};
}

// The notes' table with every column of a note (see kPendingNoteColumns).
void Run::pendingTable() {
    QStringList definitions;
    for (const auto& c : kPendingNoteColumns) definitions << c.name + QLatin1Char(' ') + c.type;
    db_.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kPendingPairs +
                 QStringLiteral(" (base_name TEXT PRIMARY KEY, ") +
                 definitions.join(QStringLiteral(", ")) + QLatin1Char(')'),
             {}, platform::ExecMode::FailOnError);
    const QStringList held = pendingColumns();
    for (const auto& c : kPendingNoteColumns)
        if (!held.contains(c.name))
            db_.exec(QStringLiteral("ALTER TABLE ") + kPendingPairs +
                         QStringLiteral(" ADD COLUMN ") + c.name + QLatin1Char(' ') + c.type,
                     {}, platform::ExecMode::FailOnError);
}

// Notes in this declaration's note that the pair holds an earlier file at
// its .del name, or holds it no longer (see Holding).
bool Run::holding(bool log, const QString& file) {
    try {
        pendingTable();
        return db_.exec(QStringLiteral("UPDATE ") + kPendingPairs + QStringLiteral(" SET ") +
                            (log ? QStringLiteral("held_log_file")
                                 : QStringLiteral("held_err_file")) +
                            QStringLiteral(" = ? WHERE base_name = ?"),
                        {file.isEmpty() ? QVariant() : QVariant(file), r_.paths.baseName},
                        platform::ExecMode::FailOnError)
                   .rowsAffected == 1;
    } catch (const DbError&) {
        return false;
    }
}

// Before anything else: a pair that a committed run left aside is put in
// place (its rows are in the database); anything else aside is taken away.
bool Run::settlePair() {
    RejectPair pair(r_.paths.logFile, r_.paths.errFile, rq_);
    const std::optional<PendingNote> note = pendingPair();
    if (!note) {
        // Without the lock, what stands aside may be another import's.
        if (!lockProblem_) pair.removeLeftovers();
        return true;
    }
    if (lockProblem_) {
        rejectFailure(*lockProblem_);
        return false;
    }
    PairFailure f;
    LostFiles lost;
    if (!pair.place(f, lost, *note, std::bind_front(&Run::holding, this))) {
        rejectFailure(f);
        if (lost.any()) MsgBox(pair.lostText(lost), platform::vbExclamation, rq_.caption);
        return false;
    }
    // Gone before this run writes a pair aside of its own.
    db_.exec(
        QStringLiteral("DELETE FROM ") + kPendingPairs + QStringLiteral(" WHERE base_name = ?"),
        {r_.paths.baseName}, platform::ExecMode::FailOnError);
    if (lost.any()) MsgBox(pair.lostText(lost), platform::vbExclamation, rq_.caption);
    return true;
}

// The end of the line pass, at the end of the file or on Salir: the rows
// and the note of the pair aside are committed together, then the pair is
// put in place. False when the run ended there, its message shown.
bool Run::finish() {
    PairFailure f;
    PendingNote note;
    if (pair_->started()) {
        if (!pair_->close(f)) {
            rejectFailure(f);
            return false;
        }
        QStringList columns, marks{QStringLiteral("?")};
        for (const auto& c : kPendingNoteColumns) {
            columns << c.name;
            marks << QStringLiteral("?");
        }
        pendingTable();
        note = pair_->asideNote();
        db_.exec(
            QStringLiteral("INSERT OR REPLACE INTO ") + kPendingPairs +
                QStringLiteral(" (base_name, ") + columns.join(QStringLiteral(", ")) +
                QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
            {r_.paths.baseName, note.logFile, note.log.size, QString::fromLatin1(note.log.sha256),
             note.err.size, QString::fromLatin1(note.err.sha256), note.earlierLog->size,
             QString::fromLatin1(note.earlierLog->sha256), note.earlierErr->size,
             QString::fromLatin1(note.earlierErr->sha256), modifiedValue(*note.earlierLog),
             modifiedValue(*note.earlierErr), QVariant(), QVariant()},
            platform::ExecMode::FailOnError);
    }
    reached(EndStep::PairAside);
    db_.commit();
    inLinePass_ = false;
    committed_ = true;
    reached(EndStep::Committed);
    if (!pair_->started()) return true;
    pair_->committed();
    LostFiles lost;
    if (!pair_->place(f, lost, note, std::bind_front(&Run::holding, this),
                      [this] { reached(EndStep::LogPlaced); })) {
        // It stays aside, and the next run puts it in place; the listing
        // would read the earlier .Err.
        pairAside_ = true;
        if (!f.blocked.isEmpty())
            MsgBox(QStringLiteral("Los registros fueron transferidos, pero ") +
                       f.blocked.left(1).toLower() + f.blocked.mid(1),
                   platform::vbExclamation, rq_.caption);
        else
            afterCommitFailure(QStringLiteral("no se pudo reemplazar el Archivo Log ") +
                                   r_.paths.logFile + QLatin1Char('.'),
                               f.number, f.text);
        if (lost.any()) MsgBox(pair_->lostText(lost), platform::vbExclamation, rq_.caption);
        return true;
    }
    reached(EndStep::PairPlaced);
    if (lost.any()) MsgBox(pair_->lostText(lost), platform::vbExclamation, rq_.caption);
    try {
        db_.exec(
            QStringLiteral("DELETE FROM ") + kPendingPairs + QStringLiteral(" WHERE base_name = ?"),
            {r_.paths.baseName}, platform::ExecMode::FailOnError);
    } catch (const DbError&) {
        // Left for the next run, which finds nothing aside to put in place.
    }
    return true;
}

void Run::rejectFailure(const PairFailure& f) {
    if (db_.inTransaction()) db_.rollback();
    MsgBox(
        f.blocked.isEmpty() ? graboLogFailureText(f.number, f.text, r_.paths.logFile) : f.blocked,
        platform::vbCritical, QStringLiteral("Error"));
    r_.outcome = ImportOutcome::RejectWriteFailed;
    r_.labelsSet = true;
    r_.lblTransferidos = QStringLiteral("0 Importados");
    r_.lblRechazados = QStringLiteral("0 Rechazados");
    aborted_ = true;
}

bool Run::reject(const QByteArray& raw, const QString& key, const QString& code) {
    ++r_.rejected;
    const bool found = errorTexts_.contains(code);
    PairFailure f;
    if (!pair_->write(raw, errLine(v_, key, code, found, errorTexts_.value(code)), f)) {
        rejectFailure(f);
        return false;
    }
    return true;
}

void Run::loadLookups() {
    // Payment-voucher types admitted by the variant.
    int flag = 0;
    if (v_.kind == ImportKind::Percepciones) flag = 65;
    if (v_.kind == ImportKind::PercepcionesPI) flag = 66;
    if (v_.kind == ImportKind::Retenciones) flag = 63;
    if (flag) {
        for (const QVariantList& row :
             rows(db_, QStringLiteral("SELECT Argumento, Funcion FROM PARAM WHERE Numero = ?"),
                  {QStringLiteral("233")}))
            if (row.at(1).toString().mid(flag - 1, 1) == QLatin1String("1"))
                ctx_.types.insert(row.at(0).toString());
    }
    for (const QVariantList& row :
         rows(db_, QStringLiteral("SELECT CodError, DescError FROM ERROR"), {}))
        if (!errorTexts_.contains(row.at(0).toString()))
            errorTexts_.insert(row.at(0).toString(), row.at(1).toString());

    const QVariantList declaration{6, gsRuc, gsPeriodo, gsFormulario};
    const QString where = QStringLiteral(
        " WHERE tip_doc_d = ? AND doc_id_d = ? AND periodo = ? AND formulario = ? AND "
        "tip_retencion = ? AND tip_doc_ret = 6 ORDER BY rowid");
    if (v_.kind == ImportKind::Percepciones || v_.kind == ImportKind::PercepcionesPI) {
        for (const QVariantList& row :
             rows(db_,
                  QStringLiteral("SELECT num_doc_ret, num_serie_cr, num_cr, fec_emision_cr, "
                                 "mto_imp_cr FROM TMPF985PERCAB") +
                      where,
                  declaration + QVariantList{QStringLiteral("P")})) {
            const QString agent = row.at(0).toString(), series = row.at(1).toString(),
                          number = row.at(2).toString();
            if (!vouchers_.contains(agent, series, number))
                vouchers_.add(storedDate(row.at(3)), row.at(4).toString());
        }
    } else if (v_.kind == ImportKind::Retenciones) {
        for (const QVariantList& row :
             rows(db_,
                  QStringLiteral("SELECT num_doc_ret, num_serie_cr, num_cr FROM TMPF985RETCAB") +
                      where,
                  declaration + QVariantList{QStringLiteral("R")}))
            if (!vouchers_.contains(row.at(0).toString(), row.at(1).toString(),
                                    row.at(2).toString()))
                vouchers_.add();
    } else if (v_.kind == ImportKind::Recibos) {
        for (const QVariantList& row :
             rows(db_,
                  QStringLiteral("SELECT num_doc_ret FROM TMPF985RDCAB WHERE tip_retencion = ?"),
                  {QStringLiteral("R")}))
            workers_.insert(row.at(0).toString());
        QList<QPair<QString, QString>> rates;
        for (const QVariantList& row :
             rows(db_,
                  QStringLiteral("SELECT Funcion, Argumento FROM PARAM WHERE Numero = ? AND "
                                 "substr(Argumento, 1, 7) = ? ORDER BY rowid"),
                  {QStringLiteral("998"), QStringLiteral("0304020")}))
            rates << qMakePair(row.at(0).toString(), row.at(1).toString());
        if (rates.isEmpty())
            throw DbError(platform::dberr::NoCurrentRecord,
                          platform::genericErrorText(platform::dberr::NoCurrentRecord));
        ctx_.tasaRenta = buscoTasa(rates, gsPeriodo);
        const auto doc = rows(
            db_, QStringLiteral("SELECT Funcion FROM PARAM WHERE Numero = ? AND Argumento = ?"),
            {QStringLiteral("044"), QStringLiteral("6")});
        ctx_.rucRule.found = !doc.isEmpty();
        if (!doc.isEmpty()) {
            const QString f = doc.first().at(0).toString();
            ctx_.rucRule.length = static_cast<int>(platform::vb::Val(f.mid(45, 2)));
            ctx_.rucRule.exact = platform::vb::Val(f.mid(129, 1)) != 0;
            ctx_.rucRule.digitsOnly = platform::vb::Val(f.mid(127, 1)) == 0;
        }
    }
}

// The writers of the variant's tables: the columns that each line fills,
// in the order writeRows gives them, and those of the same value on every
// row of the run.
void Run::makeWriters() {
    using Fixed = QList<QPair<QString, QVariant>>;
    const auto declaration = [](const QString& kind) {
        return Fixed{{"tip_doc_d", 6},        {"doc_id_d", gsRuc},
                     {"periodo", gsPeriodo},  {"formulario", gsFormulario},
                     {"tip_retencion", kind}, {"tip_doc_ret", 6}};
    };
    const QStringList voucher{"num_doc_ret", "num_serie_cr", "num_cr", "fec_emision_cr",
                              "mto_imp_cr"};
    const QStringList payment{"num_doc_ret",  "num_serie_cr", "num_cr",         "tip_cp",
                              "num_serie_cp", "num_cp",       "fec_emision_cp", "mto_imp_cp"};
    const Fixed receipt{{"Tip_Retencion", QStringLiteral("R")},
                        {"tip_doc_ret", QStringLiteral("6")}};
    const QString& head = v_.tables.at(0);
    switch (v_.kind) {
        case ImportKind::Percepciones:
            header_ = std::make_unique<RowWriter>(
                db_, head,
                declaration("P") +
                    Fixed{{"tipo", QStringLiteral("1")}, {"tip_com", QStringLiteral("XX")}},
                voucher);
            detail_ = std::make_unique<RowWriter>(db_, v_.tables.at(1), declaration("P"), payment);
            return;
        case ImportKind::PercepcionesPI:
            header_ = std::make_unique<RowWriter>(
                db_, head, declaration("P") + Fixed{{"tipo", QStringLiteral("2")}},
                QStringList{"num_doc_ret", "tip_com", "num_serie_cr", "num_cr", "fec_emision_cr",
                            "mto_imp_cr"});
            return;
        case ImportKind::Retenciones:
            header_ = std::make_unique<RowWriter>(db_, head, declaration("R"), voucher);
            detail_ = std::make_unique<RowWriter>(db_, v_.tables.at(1), declaration("R"), payment);
            return;
        case ImportKind::Liquidaciones:
            header_ = std::make_unique<RowWriter>(
                db_, head, declaration("R") + Fixed{{"tip_cp", QStringLiteral("04")}}, voucher);
            return;
        case ImportKind::Recibos:
            header_ = std::make_unique<RowWriter>(
                db_, head, receipt,
                QStringList{"num_doc_ret", "Des_Pat", "Des_Mat", "Des_No1", "Des_No2"});
            detail_ = std::make_unique<RowWriter>(
                db_, v_.tables.at(1), receipt,
                QStringList{"num_doc_ret", "num_ser", "num_rec", "fec_emi", "mto_rec", "ind_rta",
                            "por_rta", "mto_rta", "ind_ies", "por_ies", "mto_ies", "num_for"});
            return;
    }
}

void Run::insertCatching(RowWriter& w, std::initializer_list<QVariant> values,
                         const QByteArray& raw, const QString& key, bool& duplicate) {
    try {
        w.insert(values);
    } catch (const DbError& e) {
        if (!Errores_Transferencia(e.number(), e.description()).duplicate) throw;
        // The line moves from the transferred to the rejected count.
        duplicate = true;
        --r_.transferred;
        reject(raw, key, QStringLiteral("0228"));
    }
}

void Run::writeRows(const LineCheck& lc, const QByteArray& raw, const QString& key) {
    const QStringList& f = lc.fields;
    ++r_.transferred;
    bool duplicate = false;
    switch (v_.kind) {
        case ImportKind::Percepciones: {
            const QString amount = amount2(f[4]);
            const std::optional<QStringView> seen = vouchers_.find(f[0], f[1], f[2]);
            if (!seen) {
                insertCatching(*header_, {f[0], f[1], f[2], fieldDate(f[3]), amount}, raw, key,
                               duplicate);
                if (aborted_) return;
                if (!duplicate) vouchers_.add(f[3], amount);
            } else if (!sameJoined(*seen, f[3], amount)) {
                --r_.transferred;
                reject(raw, key, QStringLiteral("0958"));
                return;
            }
            if (duplicate) return;
            insertCatching(*detail_,
                           {f[0], f[1], f[2], typeNumber(f[5]), f[6], f[7], fieldDate(f[8]), f[9]},
                           raw, key, duplicate);
            return;
        }
        case ImportKind::PercepcionesPI: {
            // Passed over, and counted as transferred.
            if (vouchers_.contains(f[0], f[2], f[3])) return;
            const QString amount = amount2(f[5]);
            insertCatching(*header_, {f[0], f[1], f[2], f[3], fieldDate(f[4]), amount}, raw, key,
                           duplicate);
            if (!duplicate && !aborted_) vouchers_.add(f[4], amount);
            return;
        }
        case ImportKind::Retenciones: {
            if (!vouchers_.contains(f[0], f[1], f[2])) {
                insertCatching(*header_, {f[0], f[1], f[2], fieldDate(f[3]), amount2(f[4])}, raw,
                               key, duplicate);
                if (aborted_ || duplicate) return;
                vouchers_.add();
            }
            insertCatching(*detail_,
                           {f[0], f[1], f[2], typeNumber(f[5]), f[6], f[7], fieldDate(f[8]), f[9]},
                           raw, key, duplicate);
            return;
        }
        case ImportKind::Liquidaciones:
            insertCatching(*header_, {f[0], f[1], f[2], fieldDate(f[3]), amount2(f[4])}, raw, key,
                           duplicate);
            return;
        case ImportKind::Recibos: {
            if (!workers_.contains(f[3])) {
                insertCatching(
                    *header_,
                    {f[3], f[4].isEmpty() ? QStringLiteral(" ") : f[4], f[5], f[6], QString()}, raw,
                    key, duplicate);
                if (aborted_) return;
                if (!duplicate) workers_.insert(f[3]);
            }
            const bool renta = st_.gsIndRenta == QLatin1String("1");
            const bool ies = st_.gsIndIes == QLatin1String("1");
            const bool from200412 = gsPeriodo >= QLatin1String("200412");
            const double monto = platform::vb::Val(f[11]);
            QVariant porRta = QStringLiteral("0"), mtoRta = QStringLiteral("0.00");
            if (renta) {
                // An empty rate cannot be multiplied: the run ends (type mismatch).
                if (!isNumber(f[13])) throw DbError(13, platform::genericErrorText(13));
                porRta = f[13];
                mtoRta = monto * platform::vb::Val(f[13]) / 100;
            }
            QVariant porIes = from200412 ? QVariant() : QVariant(QStringLiteral("0"));
            QVariant mtoIes = from200412 ? QVariant() : QVariant(QStringLiteral("0.00"));
            if (ies) {
                porIes = gdTasaIes;
                mtoIes = monto * gdTasaIes / 100;
            }
            bool detailDuplicate = false;
            insertCatching(*detail_,
                           {f[3], f[8], f[9], fieldDate(f[10]), f[11], f[12], porRta, mtoRta, f[14],
                            porIes, mtoIes, f[15]},
                           raw, key, detailDuplicate);
            return;
        }
    }
}

void Run::progress(bool force) {
    if (!rq_.progress) return;
    if (!force && timer_.isValid() && timer_.elapsed() < rq_.progressInterval) return;
    timer_.restart();
    rq_.progress({reader_.position(), reader_.size(), r_.transferred, r_.rejected});
}

void Run::closing() {
    gdNumErrores = r_.rejected;
    afterCommitStep_ = QStringLiteral("no se pudo actualizar la lista de la declaración.");
    if (rq_.closingWork) rq_.closingWork();
    if (pairAside_) return;
    if (r_.rejected == 0) {
        // The path as this system writes it, not with the Windows separator it was built with.
        MsgBox(QStringLiteral("Archivo : ") + platform::nativePath(r_.paths.importFile) +
                   QStringLiteral(" transferido"),
               platform::vbInformation, QStringLiteral("Mensaje"));
        r_.outcome = ImportOutcome::Transferred;
        return;
    }
    r_.outcome = ImportOutcome::TransferredRejects;
    const int answer =
        MsgBox(v_.questionFirstLine + QStringLiteral("\nVerifique Archivo Log: ") +
                   r_.paths.logFile + QStringLiteral("\n¿Desea Visualizar Reporte de errores?"),
               platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2,
               QStringLiteral("Confirmar"));
    // Either answer writes and registers the listing; Yes shows it too,
    // when it was written whole (a listing cut short is withdrawn).
    giReporte = 3;
    gsDestino = QStringLiteral("ARCHIVO");
    gyTipoErrores = v_.tipoErrores;
    afterCommitStep_ = QStringLiteral("no se pudo generar el reporte de errores.");
    const QString name =
        RegistraSpool(db_, gsSysUser, v_.reportCode, 6, platform::trimBlanks(gsRuc));
    // gsDirRpt, a separator and the name, as the other listing windows
    // write it.
    gsArchivoRep = QDir(gsDirRpt).filePath(name);
    if (!reports::isReportRegistered(3)) registerImportReports();
    const bool whole = reports::writeRegisteredReport(db_, r_.paths.baseName);
    if (whole && answer == platform::vbYes && rq_.showReport) rq_.showReport(name);
}

ImportResult Run::go() {
    r_.paths = importPaths(v_, rq_.folder, gsDirRpt, gsFormulario, gsRuc, gsPeriodo);
    // The RUC and the period make file names: only digits may do so.
    if (!allDigits(gsRuc, 11) || !allDigits(gsPeriodo, 6)) {
        MsgBox(!allDigits(gsRuc, 11)
                   ? QStringLiteral("El RUC \"") + gsRuc +
                         QStringLiteral("\" no es válido para nombrar el archivo de importación")
                   : QStringLiteral("El período \"") + gsPeriodo +
                         QStringLiteral("\" no es válido para nombrar el archivo de importación"),
               platform::vbCritical, rq_.caption);
        r_.outcome = ImportOutcome::BadDeclaration;
        return r_;
    }
    ctx_.ruc = gsRuc;
    ctx_.periodo = gsPeriodo;
    ctx_.today = platform::today();
    ctx_.topeRecibo = gsTopeRecibo;
    // One import at a time acts on the pair, from its settling to the end.
    const QString lockFile = r_.paths.logFile.chopped(4) + QStringLiteral(".lock");
    lock_.emplace(platform::nativePath(lockFile), lockFile);
    const PairLock::State locked = lock_->take();
    if (locked == PairLock::State::Busy) {
        MsgBox(QStringLiteral("No se puede importar ahora: otra importación de esta declaración "
                              "está usando su Archivo Log ") +
                   r_.paths.logFile + QStringLiteral(" y su archivo de errores ") +
                   r_.paths.errFile +
                   QStringLiteral(".\nEspere a que termine e intente nuevamente por favor."),
               platform::vbCritical, rq_.caption);
        r_.outcome = ImportOutcome::PairInUse;
        return r_;
    }
    if (locked == PairLock::State::Blocked) lockProblem_ = lock_->problem();
    try {
        if (!settlePair()) return r_;
        if (v_.kind == ImportKind::Recibos) {
            const QString ies = TasaVigente(QStringLiteral("050802"), QStringLiteral("804"));
            gdTasaIes = ies.isEmpty() ? 5 : platform::round15(platform::vb::Val(ies) * 100);
            const QString cuarta = TasaVigente(QStringLiteral("030402"), QStringLiteral("803"));
            gdTasaCuarta = cuarta.isEmpty() || gsPeriodo < QLatin1String("199901")
                               ? 10
                               : platform::round15(platform::vb::Val(cuarta) * 100);
        }
        gdNumErrores = 0;
        if (rq_.folder.isEmpty()) throw DbError(5, platform::genericErrorText(5));
        loadLookups();

        // The shape pass: the field count decides first, then the closing "|".
        const QString path = platform::nativePath(r_.paths.importFile);
        if (!reader_.open(path)) {
            const bool missing = !QFileInfo::exists(path);
            throw DbError(missing ? 53 : 70, platform::genericErrorText(missing ? 53 : 70));
        }
        QByteArray raw;
        const ShapeCheck shape = shapePass(v_, reader_);
        reader_.close();
        const bool counts = shape.counts, ends = shape.ends;
        if (!counts) {
            MsgBox(
                QStringLiteral("El archivo de importación no tiene el número de campos correctos"),
                platform::vbCritical, rq_.caption);
            r_.outcome = ImportOutcome::FieldCountRefused;
            r_.labelsSet = true;
            r_.lblTransferidos = kLabelTransferidosInicial;
            r_.lblRechazados = kLabelRechazadosInicial;
            return r_;
        }
        if (!ends) {
            MsgBox(QStringLiteral("Cada línea del archivo debe terminar con el separador |"),
                   platform::vbCritical, v_.separatorTitle);
            r_.outcome = ImportOutcome::SeparatorRefused;
            return r_;
        }

        // What stands at the pair's names is learned before the line pass
        // takes the database; anything there that the pair could not
        // replace, or that cannot be read, stops the run at its first
        // reject, and no row of it stays.
        pair_ = std::make_unique<RejectPair>(r_.paths.logFile, r_.paths.errFile, rq_);
        pair_->survey();
        if (lockProblem_) pair_->stopWith(*lockProblem_);

        // The line pass, one transaction.
        if (!reader_.open(path)) throw DbError(70, platform::genericErrorText(70));
        db_.beginTransaction();
        inLinePass_ = true;
        makeWriters();
        timer_.start();
        QString key;
        // The labels give the counts after the last line done.
        bool lineDone = false;
        auto countLabels = [&] {
            if (!lineDone) return;
            r_.labelsSet = true;
            r_.lblTransferidos = QString::number(r_.transferred) + QStringLiteral(" Transferidos");
            r_.lblRechazados = QString::number(r_.rejected) + QStringLiteral(" Rechazados");
        };
        while (true) {
            if (rq_.cancelled && rq_.cancelled()) {
                countLabels();
                // Salir: the lines done stay, with their rejects.
                if (finish()) r_.outcome = ImportOutcome::Cancelled;
                return r_;
            }
            if (!reader_.next(raw)) break;
            const QString line = platform::fromCp1252(raw);
            if (line.contains(QLatin1Char('|'))) {
                if (v_.kind == ImportKind::Recibos) {
                    key =
                        line.left(line.indexOf(QLatin1Char('|'))) + QLatin1Char(' ') + CadDev(line);
                } else {
                    key = CadDevPer(v_, line);
                }
            }
            const LineCheck lc = checkLine(v_, ctx_, st_, line);
            if (!lc.accepted) {
                if (!reject(raw, key, lc.code)) return r_;
            } else {
                writeRows(lc, raw, key);
                if (aborted_) return r_;
            }
            lineDone = true;
            progress(false);
        }
        countLabels();
        reader_.close();
        progress(true);
        if (!finish()) return r_;
        r_.outcome =
            r_.rejected == 0 ? ImportOutcome::Transferred : ImportOutcome::TransferredRejects;
        closing();
    } catch (const DbError& e) {
        reader_.close();
        if (committed_)
            afterCommitFailure(afterCommitStep_, e.number(), e.description());
        else
            failure(e.number(), e.description());
    }
    return r_;
}

}  // namespace

ImportResult runImport(const ImportRequest& request) {
    Run run(request);
    return run.go();
}

}  // namespace imports
