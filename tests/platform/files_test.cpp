#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "platform/ini.h"
#include "platform/instance_lock.h"
#include "platform/text.h"
#include "platform/window_presence.h"
#include "platform/workgroup.h"
#include "tests/support/other_user.h"
#include "tests/support/planted.h"
#include "tests/support/write_limit.h"

using namespace platform;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

using testsupport::WriteLimit;

}  // namespace

// Every writer of whole files: with the disk full part-way through, the
// write answers false and the old file is still there byte for byte.
TEST(WholeFiles, AFailedWriteKeepsTheOldFileAndReportsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Halvex.INI");
    const QByteArray old = "[Options]\r\nSysAccount=korvausrPw7!x2Qz\r\nSystemDB=old\r\n";
    const QString big(5000, QLatin1Char('x'));
    struct Case {
        const char* name;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"settings", [&] { return writeProfileString("Options", "SystemDB", big, path); }},
        {"text lines", [&] { return writeTextLines(path, {big}); }},
        {"whole file", [&] { return saveWholeFile(path, big.toLatin1()); }},
        {"workgroup",
         [&] {
             for (int i = 0; i < 60; ++i)
                 if (!addWorkgroupAccount(path, QString::number(i), "pw")) return false;
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path,
                 c.name == std::string("workgroup") ? QByteArray("HALVEX-WORKGROUP 1\n") : old);
        const QByteArray before = readAll(path);
        bool written = true;
        {
            WriteLimit limit(1024);
            written = c.write();
        }
        EXPECT_FALSE(written);
        if (c.name != std::string("workgroup")) EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Halvex.INI"});
    }
}

TEST(WholeFiles, KeepPermissionsAndRefuseLinksWhenAsked) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeAll(path, "old");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(saveWholeFile(path, "new"));
    EXPECT_EQ(readAll(path), "new");
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFileInfo(path).permissions() & others, QFile::Permissions());

    const QString target = dir.filePath("target");
    writeAll(target, "target");
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(saveWholeFile(link, "x", Links::Refuse));
    EXPECT_EQ(readAll(target), "target");
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    QFile result;
    EXPECT_FALSE(openResultFile(result, link));
    EXPECT_EQ(readAll(target), "target");
    ASSERT_TRUE(openResultFile(result, dir.filePath("report.ERR")));
    EXPECT_EQ(result.write("line\r\n"), 6);
    result.close();
    EXPECT_EQ(readAll(dir.filePath("report.ERR")), "line\r\n");
}

// Without a runtime folder, locks and window announcements go to the
// user's folder in the temporary folder, and only while it is private:
// a folder planted by someone else is refused with what it holds.
TEST(RuntimeFolder, OnlyAFolderOfTheUsersOwn) {
    QTemporaryDir tmp;
    const QByteArray saved[] = {qgetenv("TMPDIR"), qgetenv("KORVA_RUNTIME_DIR"),
                                qgetenv("XDG_RUNTIME_DIR")};
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("KORVA_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = runtimeFolderFallback();
    ASSERT_TRUE(folder.startsWith(tmp.path()));

    // A folder anyone can write into, holding a forged announcement of a
    // live process (pid 1).
    ASSERT_TRUE(QDir().mkpath(folder + "/korva-windows"));
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    writeAll(folder + "/korva-windows/1-0.window", "1\n1\nHalvex");
    EXPECT_FALSE(privateRuntimeFolder());
    EXPECT_TRUE(listWindowPresences().isEmpty());
    {
        PresencePublisher own("Mine");
        EXPECT_TRUE(listWindowPresences().isEmpty());
    }

    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_EQ(privateRuntimeFolder(), folder);
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
    {
        PresencePublisher own("Mine");
        const QList<WindowPresence> shown = listWindowPresences();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().title, "Mine");
    }

    const char* names[] = {"TMPDIR", "KORVA_RUNTIME_DIR", "XDG_RUNTIME_DIR"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}

// Files the programs create are never wider than the user's umask allows.
TEST(WholeFiles, NewFilesFollowTheUmask) {
    QTemporaryDir dir;
    const mode_t old = ::umask(077);
    QFile result;
    const bool opened = openResultFile(result, dir.filePath("r.ERR"));
    result.close();
    const bool saved = saveWholeFile(dir.filePath("m.TXT"), "x");
    const bool set = writeProfileString("Options", "K", "v", dir.filePath("new.INI"));
    const bool lines = writeTextLines(dir.filePath("t.txt"), {"a"});
    ::umask(old);
    ASSERT_TRUE(opened && saved && set && lines);
    for (const char* name : {"r.ERR", "m.TXT", "new.INI", "t.txt"})
        EXPECT_EQ(QFileInfo(dir.filePath(name)).permissions() & 0x0077, QFileDevice::Permissions())
            << name;
}

// Only a regular file at the name takes a result: a link (to a file or to
// nothing), a FIFO with or without a reader and a folder are refused at
// once, in every mode, and stay as they were.
TEST(ResultFiles, AnythingButARegularFileIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside.txt");
    const QString name = dir.filePath("result.ERR");
    const struct {
        const char* what;
        std::function<void()> plant;
    } inTheWay[] = {
        {"link to a file", [&] { ASSERT_TRUE(QFile::link(outside, name)); }},
        {"link to nothing", [&] { ASSERT_TRUE(QFile::link(dir.filePath("none"), name)); }},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(name)); }},
    };
    for (const ResultMode mode : {ResultMode::Replace, ResultMode::Keep, ResultMode::NewOnly}) {
        for (const auto& c : inTheWay) {
            SCOPED_TRACE(std::string(c.what) + " mode " + std::to_string(int(mode)));
            writeAll(outside, "keep");
            c.plant();
            QFile file;
            EXPECT_FALSE(openResultFile(file, name, mode));
            EXPECT_FALSE(saveWholeFile(name, "x", Links::Refuse));
            EXPECT_EQ(readAll(outside), "keep");
            EXPECT_FALSE(QFile::exists(dir.filePath("none")));
            struct stat st {};
            EXPECT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0);
            EXPECT_FALSE(S_ISREG(st.st_mode));  // what was planted stays
            QFile::remove(name);
            QDir().rmdir(name);
        }
        for (const bool reader : {false, true}) {
            SCOPED_TRACE(std::string(reader ? "FIFO with a reader" : "FIFO") + " mode " +
                         std::to_string(int(mode)));
            testsupport::Planted fifo(testsupport::Planted::Fifo, name);
            ASSERT_TRUE(fifo.planted());
            const int readFd =
                reader ? ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK) : -1;
            QFile file;
            int error = 0;
            EXPECT_FALSE(openResultFile(file, name, mode, &error));
            EXPECT_NE(error, 0);
            EXPECT_FALSE(saveWholeFile(name, "x", Links::Refuse));
            fifo.writerDone();
            EXPECT_FALSE(fifo.writerWaited());
            if (readFd >= 0) ::close(readFd);
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
    }
}

TEST(ResultFiles, ARegularFileIsEmptiedKeptOrRefusedByTheMode) {
    QTemporaryDir dir;
    const QString name = dir.filePath("result.ERR");
    const struct {
        ResultMode mode;
        bool opens;
        QByteArray after;
    } cases[] = {
        {ResultMode::Replace, true, "new"},
        {ResultMode::Keep, true, "oldnew"},
        {ResultMode::NewOnly, false, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        writeAll(name, "old");
        QFile file;
        int error = 0;
        ASSERT_EQ(openResultFile(file, name, c.mode, &error), c.opens);
        if (c.opens) {
            file.seek(file.size());
            file.write("new");
            file.close();
        } else {
            EXPECT_EQ(error, EEXIST);
        }
        EXPECT_EQ(readAll(name), c.after);
        QFile::remove(name);
        ASSERT_TRUE(openResultFile(file, name, c.mode));  // a missing file is made
        file.close();
        EXPECT_TRUE(QFileInfo(name).isFile());
        QFile::remove(name);
    }
}

// A file from outside is read only when it is a regular file, a link to
// one included: a FIFO (read through every reader of the platform, which
// would wait for a writer), a link to a device (/dev/zero never ends) and
// a folder are refused at once with EINVAL, and nothing is the ENOENT of
// a missing file.
TEST(InputFiles, OnlyARegularFileIsReadAndNothingWaits) {
    QTemporaryDir dir;
    const QString target = dir.filePath("list.txt");
    writeAll(target, "[Options]\r\nSysPath=C:\\\r\n");
    const QString name = dir.filePath("input.txt");
    const struct {
        const char* what;
        std::function<void()> plant;
        int error;
    } cases[] = {
        {"regular file", [&] { writeAll(name, "[Options]\r\nSysPath=C:\\\r\n"); }, 0},
        {"link to a regular file", [&] { ASSERT_TRUE(QFile::link(target, name)); }, 0},
        {"link to a device", [&] { ASSERT_TRUE(QFile::link("/dev/zero", name)); }, EINVAL},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(name)); }, EINVAL},
        {"nothing", [] {}, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        QFile file;
        int error = 0;
        EXPECT_EQ(openInputFile(file, name, &error), c.error == 0);
        EXPECT_EQ(error, c.error);
        if (c.error == 0) EXPECT_EQ(file.readAll(), "[Options]\r\nSysPath=C:\\\r\n");
        QFile::remove(name);
        QDir().rmdir(name);
    }
    testsupport::Planted fifo(testsupport::Planted::Fifo, name);
    ASSERT_TRUE(fifo.planted());
    QFile file;
    int error = 0;
    EXPECT_FALSE(openInputFile(file, name, &error));
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(readTextLines(name), std::nullopt);
    EXPECT_EQ(readProfileString("Options", "SysPath", name), QString());
    EXPECT_FALSE(writeProfileString("Options", "SystemDB", "x", name));
    EXPECT_EQ(checkWorkgroup(name, "korvausr", "Pw7!x2Qz"), WorkgroupCheck::Missing);
    fifo.writerDone();
    EXPECT_FALSE(fifo.writerWaited());
}

// Settings and workgroup files are read up to a bound far above any real
// one. A file past it, by one byte or by gigabytes (sparse, so it costs no
// disk), is refused without being read to its end: the settings read gives
// EFBIG and the empty text, the workgroup is as good as missing, and a
// write fails and leaves the file as it was. A file at the bound is read
// (a settings key it would take past the bound is not written).
TEST(InputFiles, SettingsAndWorkgroupFilesPastTheBoundAreRefused) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Halvex.INI");
    const QString mdw = dir.filePath("Halvex.MDW");
    ASSERT_TRUE(writeWorkgroup(mdw, "korvausr", "Pw7!x2Qz"));
    const QByteArray accounts = readAll(mdw);
    const QByteArray settings = "[Options]\r\nSysPath=C:\\\r\n";
    // The head, then zeros up to the size.
    const auto plant = [](const QString& path, const QByteArray& head, qint64 size) {
        writeAll(path, head);
        ASSERT_TRUE(QFile::resize(path, size));
    };
    const auto headOf = [](const QString& path, qint64 size) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(size) : QByteArray("<missing>");
    };
    const struct {
        const char* what;
        qint64 size;
        bool read;
    } sizes[] = {
        {"at the bound", kSettingsFileLimit, true},
        {"one byte past it", kSettingsFileLimit + 1, false},
        {"3 GiB", qint64(3) << 30, false},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.what);
        plant(ini, settings, s.size);
        int error = -1;
        EXPECT_EQ(readProfileString("Options", "SysPath", ini, &error), s.read ? "C:\\" : "");
        EXPECT_EQ(error, s.read ? 0 : EFBIG);
        // Nor is a key written into a file at the bound: it would pass it.
        EXPECT_FALSE(writeProfileString("Options", "SystemDB", "x", ini));
        EXPECT_EQ(QFileInfo(ini).size(), s.size);
        EXPECT_EQ(headOf(ini, settings.size()), settings);

        plant(mdw, accounts, s.size);
        EXPECT_EQ(checkWorkgroup(mdw, "korvausr", "Pw7!x2Qz"),
                  s.read ? WorkgroupCheck::Ok : WorkgroupCheck::Missing);
        EXPECT_EQ(addWorkgroupAccount(mdw, "otheruser", "pw"), s.read);
        if (!s.read) {
            EXPECT_EQ(QFileInfo(mdw).size(), s.size);
            EXPECT_EQ(headOf(mdw, accounts.size()), accounts);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  QStringList({"Halvex.INI", "Halvex.MDW"}));
    }
    // Nor does a file without end at the name (a link to /dev/zero) make
    // a reader wait: it is no regular file and is refused before a read.
    for (const QString& path : {ini, mdw}) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::link("/dev/zero", path));
    }
    int error = 0;
    EXPECT_EQ(readProfileString("Options", "SysPath", ini, &error), "");
    EXPECT_EQ(error, EINVAL);
    EXPECT_FALSE(writeProfileString("Options", "SystemDB", "x", ini));
    EXPECT_EQ(checkWorkgroup(mdw, "korvausr", "Pw7!x2Qz"), WorkgroupCheck::Missing);
    EXPECT_FALSE(addWorkgroupAccount(mdw, "otheruser", "pw"));
}

// The rules of a file system like NFS: an exclusive lock is placed only on
// a file opened for writing (the lock call on a file opened only for
// reading fails with EBADF), and a file cannot be made without a name.
int locksOnlyForWriting(LockStep step, bool forWriting) {
    if (step == LockStep::Nameless) return EOPNOTSUPP;
    return step == LockStep::Lock && !forWriting ? EBADF : 0;
}

// The account's name, as the messages give it.
QString accountName(uid_t uid) {
    const struct passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

// A lock call that fails for anything but another holder tells nothing
// about another holder: the program's lock is not had, the file the
// attempt made stays (only a holder takes it away) and is taken over by
// the next attempt, a file that was there stays as it was, and the message
// says what happened, with the system's number.
TEST(Locks, ALockThatCannotBeHadTakesNoFileAwayAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvand.lock"));
    const auto failing = [](LockStep at, int error) {
        return [at, error](LockStep step, bool) { return step == at ? error : 0; };
    };
    const QString unknown =
        QStringLiteral(", así que no se puede saber si el programa ya está en ejecución.");
    InstanceLockFile unlocked(path, failing(LockStep::Lock, ENOLCK));
    EXPECT_EQ(unlocked.acquire(), InstanceLockFile::Outcome::Failed);
    EXPECT_TRUE(QFileInfo::exists(path));
    {
        InstanceLockFile next(path);
        EXPECT_EQ(next.acquire(), InstanceLockFile::Outcome::Acquired);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(unlocked.problemText(),
              QStringLiteral("No se puede usar el archivo de bloqueo ") + path +
                  QStringLiteral(": el sistema no permitió bloquearlo (error del sistema ") +
                  QString::number(ENOLCK) + QLatin1Char(')') + unknown);

    // A file that stands there: named with its owner and the cause.
    const QString whose = QStringLiteral(", del usuario ") + accountName(::geteuid());
    const struct {
        const char* what;
        LockStep step;
        int error;
        QString said;
    } standing[] = {
        {"the lock call fails", LockStep::Lock, ENOLCK,
         QStringLiteral("No se puede usar el archivo de bloqueo ") + path + whose +
             QStringLiteral(": el sistema no permitió bloquearlo (error del sistema ") +
             QString::number(ENOLCK) + QLatin1Char(')') + unknown},
        {"a read-only file where locks need writing", LockStep::Lock, EBADF,
         QStringLiteral("No se puede usar el archivo de bloqueo ") + path + whose +
             QStringLiteral(": el sistema no permitió bloquearlo (error del sistema ") +
             QString::number(EBADF) + QLatin1Char(')') + unknown},
        {"every file number of the process taken", LockStep::Open, EMFILE,
         QStringLiteral("No se puede abrir el archivo de bloqueo ") + path + whose +
             QStringLiteral(" (error del sistema ") + QString::number(EMFILE) + QLatin1Char(')') +
             unknown},
        {"a failing disk", LockStep::Open, EIO,
         QStringLiteral("No se puede abrir el archivo de bloqueo ") + path + whose +
             QStringLiteral(" (error del sistema ") + QString::number(EIO) + QLatin1Char(')') +
             unknown},
    };
    for (const auto& c : standing) {
        SCOPED_TRACE(c.what);
        writeAll(path, "4242\norvand\n");
        InstanceLockFile left(path, failing(c.step, c.error));
        EXPECT_EQ(left.acquire(), InstanceLockFile::Outcome::Failed);
        EXPECT_EQ(readAll(path), QByteArray("4242\norvand\n"));
        EXPECT_EQ(left.problemText(), c.said);
    }

    ASSERT_TRUE(QFile::remove(path));
    InstanceLockFile full(path, failing(LockStep::Make, ENOSPC));
    EXPECT_EQ(full.acquire(), InstanceLockFile::Outcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(full.problemText(), QStringLiteral("No se pudo crear el archivo ") + path +
                                      QStringLiteral(" porque el disco está lleno."));
    InstanceLockFile failingDisk(path, failing(LockStep::Make, EIO));
    EXPECT_EQ(failingDisk.acquire(), InstanceLockFile::Outcome::Failed);
    EXPECT_EQ(failingDisk.problemText(), QStringLiteral("No se pudo crear el archivo ") + path +
                                             QStringLiteral(" (error del sistema ") +
                                             QString::number(EIO) + QStringLiteral(")."));
}

// An import's lock (a lock of marked files) takes over what an import
// left at its name: its own file, which holds the mark, and goes when the
// holder lets it go, and the empty file of an earlier version, which is
// left where it stood. Anything else is left as it is, byte for byte: a
// file with the user's text, of any mode, one with more than the mark, a
// second name of a file, a folder, a link, a FIFO, a socket. So on a file
// system that locks only a file opened for writing too.
TEST(Locks, AnImportsLockFileGoesWithItsHolderAndNothingElseIsTaken) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RPT0985.lock"));
    const QByteArray name = QFile::encodeName(path);
    const QString other = dir.filePath(QStringLiteral("mine.txt"));
    const QByteArray mark = LockFile::kLockMark;
    enum class At {
        Nothing,
        Marked,
        LeftEmpty,
        Text,
        ReadOnlyText,
        MarkAndMore,
        SecondNameOfEmpty,
        SecondNameOfMarked,
        Folder,
        Link,
        Fifo,
        Socket,
    };
    const struct {
        const char* what;
        At at;
        LockFile::Outcome outcome;
        bool gone;  // once let go
    } cases[] = {
        {"nothing", At::Nothing, LockFile::Outcome::Held, true},
        {"a killed import's file", At::Marked, LockFile::Outcome::Held, true},
        {"an earlier version's empty file", At::LeftEmpty, LockFile::Outcome::Held, false},
        {"the user's text", At::Text, LockFile::Outcome::Foreign, false},
        {"the user's text, read only", At::ReadOnlyText, LockFile::Outcome::Foreign, false},
        {"the mark and more", At::MarkAndMore, LockFile::Outcome::Foreign, false},
        {"a second name of an empty file", At::SecondNameOfEmpty, LockFile::Outcome::Foreign,
         false},
        {"a second name of an import's file", At::SecondNameOfMarked, LockFile::Outcome::Foreign,
         false},
        {"a folder", At::Folder, LockFile::Outcome::NotAFile, false},
        {"a link to an import's file", At::Link, LockFile::Outcome::NotAFile, false},
        {"a FIFO", At::Fifo, LockFile::Outcome::NotAFile, false},
        {"a socket", At::Socket, LockFile::Outcome::NotAFile, false},
    };
    for (const bool forWritingOnly : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (forWritingOnly ? ", like NFS" : ", any lock"));
            QFile::remove(path);
            QDir().rmdir(path);
            QFile::remove(other);
            int socketFd = -1;
            switch (c.at) {
                case At::Nothing:
                    break;
                case At::Marked:
                    writeAll(path, mark);
                    break;
                case At::LeftEmpty:
                    writeAll(path, QByteArray());
                    break;
                case At::Text:
                case At::ReadOnlyText:
                    writeAll(path, "mis notas\r\n");
                    ASSERT_EQ(::chmod(name.constData(), c.at == At::Text ? 0644 : 0444), 0);
                    break;
                case At::MarkAndMore:
                    writeAll(path, mark + "mis notas\r\n");
                    break;
                case At::SecondNameOfEmpty:
                case At::SecondNameOfMarked:
                    writeAll(other, c.at == At::SecondNameOfMarked ? mark : QByteArray());
                    ASSERT_EQ(::link(QFile::encodeName(other).constData(), name.constData()), 0);
                    break;
                case At::Folder:
                    ASSERT_TRUE(QDir().mkdir(path));
                    break;
                case At::Link:
                    writeAll(other, mark);
                    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), name.constData()), 0);
                    break;
                case At::Fifo:
                    ASSERT_EQ(::mkfifo(name.constData(), 0644), 0);
                    break;
                case At::Socket: {
                    socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_un address{};
                    address.sun_family = AF_UNIX;
                    ASSERT_LT(name.size(), qsizetype(sizeof address.sun_path));
                    std::memcpy(address.sun_path, name.constData(), name.size());
                    ASSERT_EQ(
                        ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                    break;
                }
            }
            struct stat before {};
            const bool there = ::lstat(name.constData(), &before) == 0;
            // Read only where reading waits on nothing (not a FIFO).
            const bool readable = c.at != At::Folder && c.at != At::Fifo && c.at != At::Socket;
            const QByteArray held = readable ? readAll(path) : QByteArray();
            {
                LockFile lock(path, LockFile::Takes::MarkedFile,
                              forWritingOnly ? LockFault(locksOnlyForWriting) : LockFault());
                EXPECT_EQ(lock.acquire(), c.outcome);
                if (c.outcome == LockFile::Outcome::Held) {
                    EXPECT_TRUE(lock.writable());
                    LockFile second(path, LockFile::Takes::MarkedFile);
                    EXPECT_EQ(second.acquire(), LockFile::Outcome::Busy);
                    // What an import makes holds the mark, whole from the
                    // moment it has the name, for this account only in a
                    // folder no one else may write.
                    if (c.at == At::Nothing) {
                        struct stat made {};
                        ASSERT_EQ(::lstat(name.constData(), &made), 0);
                        EXPECT_EQ(made.st_mode & 07777, mode_t(0600));
                        EXPECT_EQ(readAll(path), mark);
                    }
                }
            }
            if (socketFd >= 0) ::close(socketFd);
            struct stat after {};
            const bool stays = ::lstat(name.constData(), &after) == 0;
            if (c.gone) {
                EXPECT_FALSE(stays) << "the import's file is taken away when let go";
                continue;
            }
            ASSERT_TRUE(there && stays);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            if (readable) EXPECT_EQ(readAll(path), held);
            if (c.at == At::Link) EXPECT_EQ(readAll(other), mark);
        }
        ::unlink(name.constData());
    }

    // A file the holder made that became somebody's while held (written
    // to, or given another name) stays.
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "written to while held" : "given another name while held");
        QFile::remove(path);
        QFile::remove(other);
        {
            LockFile lock(path, LockFile::Takes::MarkedFile);
            ASSERT_EQ(lock.acquire(), LockFile::Outcome::Held);
            if (written)
                writeAll(path, "mis notas\r\n");
            else
                ASSERT_EQ(::link(name.constData(), QFile::encodeName(other).constData()), 0);
        }
        EXPECT_EQ(readAll(path), written ? QByteArray("mis notas\r\n") : mark);
    }
    // An empty file taken over that an import marks meanwhile (one that
    // made it at its name where files cannot be made without one, and was
    // met before it wrote its mark) is taken away when let go.
    QFile::remove(path);
    QFile::remove(other);
    writeAll(path, QByteArray());
    {
        LockFile lock(path, LockFile::Takes::MarkedFile);
        ASSERT_EQ(lock.acquire(), LockFile::Outcome::Held);
        writeAll(path, mark);
    }
    EXPECT_FALSE(QFileInfo::exists(path));

    // A leftover that this account may only read, where the lock call needs
    // a file opened for writing: the lock cannot be had, it says so, and
    // the file stays. Where it may be opened for writing, it is.
    for (const At at : {At::Marked, At::LeftEmpty}) {
        SCOPED_TRACE(at == At::Marked ? "a killed import's file" : "an earlier version's file");
        QFile::remove(path);
        QFile::remove(other);
        writeAll(path, at == At::Marked ? mark : QByteArray());
        LockFile readOnly(path, LockFile::Takes::MarkedFile, [](LockStep step, bool forWriting) {
            return step == LockStep::Open && forWriting ? EACCES
                                                        : locksOnlyForWriting(step, forWriting);
        });
        EXPECT_EQ(readOnly.acquire(), LockFile::Outcome::Failed);
        EXPECT_EQ(readOnly.failedStep(), LockStep::Lock);
        EXPECT_EQ(readOnly.error(), EBADF);
        EXPECT_FALSE(readOnly.writable());
        EXPECT_EQ(readAll(path), at == At::Marked ? mark : QByteArray());
        // A leftover that cannot be opened for a reason other than its mode
        // names that reason.
        for (const int error : {EMFILE, ENFILE, EIO}) {
            LockFile failing(path, LockFile::Takes::MarkedFile, [error](LockStep step, bool) {
                return step == LockStep::Open ? error : 0;
            });
            EXPECT_EQ(failing.acquire(), LockFile::Outcome::Failed);
            EXPECT_EQ(failing.failedStep(), LockStep::Open);
            EXPECT_EQ(failing.error(), error);
            EXPECT_EQ(readAll(path), at == At::Marked ? mark : QByteArray());
        }
        ::unlink(name.constData());
    }
}

// Attempts that meet leave no file behind: one makes the file and another
// takes it over before the first one's lock call (the first is told Busy,
// the second holds it and takes it away when it lets go); or one opens the
// file that another holds and the holder lets go before the lock call (it
// makes a file of its own, and takes that away). Also where the lock call
// needs a file opened for writing.
TEST(Locks, AttemptsThatMeetLeaveNoLockFileBehind) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RPT0985.lock"));
    const QByteArray name = QFile::encodeName(path);
    for (const bool forWritingOnly : {false, true}) {
        SCOPED_TRACE(forWritingOnly ? "like NFS" : "any lock");
        const LockFault rule = forWritingOnly ? LockFault(locksOnlyForWriting) : LockFault();
        {
            LockFile second(path, LockFile::Takes::MarkedFile, rule);
            std::optional<LockFile::Outcome> met;
            LockFile first(path, LockFile::Takes::MarkedFile, [&](LockStep step, bool forWriting) {
                if (step == LockStep::Lock && !met) met = second.acquire();
                return rule ? rule(step, forWriting) : 0;
            });
            EXPECT_EQ(first.acquire(), LockFile::Outcome::Busy);
            EXPECT_EQ(met, LockFile::Outcome::Held);
            EXPECT_EQ(readAll(path), LockFile::kLockMark);
            second.release();
            EXPECT_FALSE(QFileInfo::exists(path));
        }
        {
            LockFile holder(path, LockFile::Takes::MarkedFile, rule);
            ASSERT_EQ(holder.acquire(), LockFile::Outcome::Held);
            // Kept open, so that its number is not given to the next file.
            const int letGoFile = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(letGoFile, 0);
            struct stat held {};
            ASSERT_EQ(::fstat(letGoFile, &held), 0);
            bool letGo = false;
            LockFile next(path, LockFile::Takes::MarkedFile, [&](LockStep step, bool forWriting) {
                if (step == LockStep::Lock && !letGo) {
                    letGo = true;
                    holder.release();
                }
                return rule ? rule(step, forWriting) : 0;
            });
            EXPECT_EQ(next.acquire(), LockFile::Outcome::Held);
            struct stat own {};
            ASSERT_EQ(::lstat(name.constData(), &own), 0);
            EXPECT_NE(own.st_ino, held.st_ino) << "a file of its own, not the one let go";
            ASSERT_EQ(::fstat(letGoFile, &held), 0);
            EXPECT_EQ(held.st_nlink, nlink_t(0)) << "the one let go was taken away";
            ::close(letGoFile);
            next.release();
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
}

// Never two holders, whatever call fails. An attempt whose lock call fails
// with anything but another holder, after another attempt opened the file
// it made and took its lock, leaves that file to its holder, so a third
// attempt finds it held; so does one that made its file at its name (where
// files cannot be made without one) and could not write its mark. A file
// whose mark could not be written and that nobody met is taken away.
TEST(Locks, NoTwoHoldersWhateverCallFails) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RPT0985.lock"));
    const auto noNameless = [](LockStep step, bool forWriting) {
        return step == LockStep::Nameless ? EOPNOTSUPP : locksOnlyForWriting(step, forWriting);
    };
    const struct {
        const char* what;
        LockStep at;  // where the first attempt fails, another one meeting it there
        int error;
        LockFault rule;
        QByteArray left;  // what the file holds while the second holds it
    } cases[] = {
        {"the lock call fails", LockStep::Lock, ENOLCK, {}, LockFile::kLockMark},
        {"the lock call fails, like NFS", LockStep::Lock, ENOLCK, noNameless, LockFile::kLockMark},
        {"the mark cannot be written, like NFS", LockStep::Mark, ENOSPC, noNameless, QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LockFault rule = c.rule ? c.rule : LockFault([](LockStep, bool) { return 0; });
        LockFile second(path, LockFile::Takes::MarkedFile, rule);
        std::optional<LockFile::Outcome> met;
        LockFile first(path, LockFile::Takes::MarkedFile, [&](LockStep step, bool forWriting) {
            if (step != c.at) return rule(step, forWriting);
            if (!met) met = second.acquire();
            return c.error;
        });
        EXPECT_EQ(first.acquire(), LockFile::Outcome::Failed);
        EXPECT_EQ(met, LockFile::Outcome::Held);
        EXPECT_EQ(readAll(path), c.left);
        LockFile third(path, LockFile::Takes::MarkedFile, rule);
        EXPECT_EQ(third.acquire(), LockFile::Outcome::Busy);
        second.release();
        // A marked file goes with its holder; an empty one stays, and is
        // taken over.
        EXPECT_EQ(QFileInfo::exists(path), c.left.isEmpty());
        EXPECT_EQ(third.acquire(), LockFile::Outcome::Held);
        third.release();
        QFile::remove(path);
    }
    // The program's lock, the same.
    {
        InstanceLockFile second(path);
        std::optional<InstanceLockFile::Outcome> met;
        InstanceLockFile first(path, [&](LockStep step, bool) {
            if (step != LockStep::Lock) return 0;
            if (!met) met = second.acquire();
            return ENOLCK;
        });
        EXPECT_EQ(first.acquire(), InstanceLockFile::Outcome::Failed);
        EXPECT_EQ(met, InstanceLockFile::Outcome::Acquired);
        InstanceLockFile third(path);
        EXPECT_EQ(third.acquire(), InstanceLockFile::Outcome::Running);
    }
    QFile::remove(path);
    // Nobody met the file whose mark could not be written: it goes.
    LockFile unmarked(path, LockFile::Takes::MarkedFile, [&](LockStep step, bool forWriting) {
        return step == LockStep::Mark ? ENOSPC : noNameless(step, forWriting);
    });
    EXPECT_EQ(unmarked.acquire(), LockFile::Outcome::Failed);
    EXPECT_EQ(unmarked.failedStep(), LockStep::Make);
    EXPECT_EQ(unmarked.error(), ENOSPC);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// In a report folder that two accounts share (mode 0777, with or without
// the sticky bit), an import of one account killed while it held the lock
// leaves a file that the other account's import opens for writing and
// takes over; that import takes it away where the folder lets it, else it
// stays, open to both, and the first account's next import takes it away.
// One killed between making its file at its name and marking it (where
// files cannot be made without a name) leaves an empty file that the other
// account takes over. An earlier build's empty file of one account, which
// the other cannot open at all, is named as a file it cannot read until
// its owner's next import gives it the lock file's rights.
TEST(Locks, AKilledImportsLockFileInAFolderOfTwoAccountsStopsNeither) {
    const auto user = testsupport::OtherUser::find();
    if (!user || !user->testIsRoot()) GTEST_SKIP() << "this run cannot act as two accounts";
    QTemporaryDir base;
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0711), 0);
    const QString shared = base.filePath(QStringLiteral("RPT"));
    const QString path = shared + QStringLiteral("/RPT0985.lock");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_TRUE(QDir().mkpath(shared));
    // The other account's attempt: how it ended, whether it held the file
    // open for writing, and its step and error where it failed.
    const auto othersAttempt = [&](const LockFault& rule) {
        return user->call([&] {
            LockFile lock(path, LockFile::Takes::MarkedFile, rule);
            const LockFile::Outcome o = lock.acquire();
            const QByteArray said = QByteArray::number(int(o)) + (lock.writable() ? " w" : " r") +
                                    ' ' + QByteArray::number(int(lock.failedStep())) + ' ' +
                                    QByteArray::number(lock.error());
            lock.release();
            return said;
        });
    };
    const QByteArray heldForWriting = QByteArray::number(int(LockFile::Outcome::Held)) + " w " +
                                      QByteArray::number(int(LockStep::Make)) + " 0";
    for (const mode_t folderMode : {mode_t(0777), mode_t(01777)}) {
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), folderMode), 0);
        if (!user->reaches(shared)) GTEST_SKIP() << "the other account cannot reach the folder";
        for (const bool forWritingOnly : {false, true}) {
            SCOPED_TRACE(std::string(folderMode & S_ISVTX ? "sticky folder" : "shared folder") +
                         (forWritingOnly ? ", like NFS" : ", any lock"));
            const LockFault rule = forWritingOnly ? LockFault(locksOnlyForWriting) : LockFault();
            // This account's import, killed while it holds the lock.
            const pid_t killed = ::fork();
            if (killed == 0) {
                LockFile lock(path, LockFile::Takes::MarkedFile);
                ::_exit(lock.acquire() == LockFile::Outcome::Held ? 0 : 1);
            }
            int status = -1;
            ASSERT_EQ(::waitpid(killed, &status, 0), killed);
            ASSERT_EQ(status, 0);
            struct stat left {};
            ASSERT_EQ(::lstat(name.constData(), &left), 0);
            EXPECT_EQ(left.st_mode & 07777, mode_t(0666));
            EXPECT_EQ(readAll(path), LockFile::kLockMark);

            EXPECT_EQ(othersAttempt(rule), heldForWriting);
            const bool sticky = folderMode & S_ISVTX;
            EXPECT_EQ(QFileInfo::exists(path), sticky);
            // Then again, from either account.
            EXPECT_EQ(othersAttempt(rule), heldForWriting);
            {
                LockFile mine(path, LockFile::Takes::MarkedFile, rule);
                EXPECT_EQ(mine.acquire(), LockFile::Outcome::Held);
            }
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
    // This account's import killed where files cannot be made without a
    // name, between making its file at its name and marking it: the empty
    // file it leaves already has the lock file's mode, and the other
    // account's import takes it over.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    for (const bool forWritingOnly : {false, true}) {
        SCOPED_TRACE(forWritingOnly ? "killed before its mark, like NFS"
                                    : "killed before its mark, any lock");
        const LockFault rule = forWritingOnly ? LockFault(locksOnlyForWriting) : LockFault();
        const pid_t killed = ::fork();
        if (killed == 0) {
            ::umask(077);
            LockFile lock(path, LockFile::Takes::MarkedFile, [](LockStep step, bool) {
                if (step == LockStep::Mark) ::_exit(0);
                return step == LockStep::Nameless ? EOPNOTSUPP : 0;
            });
            lock.acquire();
            ::_exit(1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(killed, &status, 0), killed);
        ASSERT_EQ(status, 0);
        struct stat left {};
        ASSERT_EQ(::lstat(name.constData(), &left), 0);
        EXPECT_EQ(left.st_size, 0);
        EXPECT_EQ(left.st_mode & 07777, mode_t(0666));
        EXPECT_EQ(othersAttempt(rule), heldForWriting);
        EXPECT_EQ(readAll(path), QByteArray());
        ASSERT_TRUE(QFile::remove(path));
    }
    // An empty file of this account that the other account cannot open at
    // all (left by an earlier build killed there, mode 0600) stops the
    // other account only until this account's next import, which gives it
    // the lock file's rights and leaves the rest of it as it was.
    writeAll(path, QByteArray());
    ASSERT_EQ(::chmod(name.constData(), 0600), 0);
    EXPECT_EQ(othersAttempt({}), QByteArray::number(int(LockFile::Outcome::Failed)) + " r " +
                                     QByteArray::number(int(LockStep::Open)) + ' ' +
                                     QByteArray::number(EACCES));
    {
        LockFile mine(path, LockFile::Takes::MarkedFile);
        EXPECT_EQ(mine.acquire(), LockFile::Outcome::Held);
    }
    struct stat given {};
    ASSERT_EQ(::lstat(name.constData(), &given), 0);
    EXPECT_EQ(given.st_mode & 07777, mode_t(0666));
    for (const bool forWritingOnly : {false, true})
        EXPECT_EQ(othersAttempt(forWritingOnly ? LockFault(locksOnlyForWriting) : LockFault()),
                  heldForWriting);
    EXPECT_EQ(readAll(path), QByteArray());
}
