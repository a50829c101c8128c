#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <functional>
#include <string>

#include "platform/ini.h"
#include "platform/instance_lock.h"
#include "platform/text.h"
#include "platform/window_presence.h"
#include "platform/workgroup.h"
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

// A lock call that fails for anything but another holder tells nothing
// about another holder: the program's lock is not had, the file the
// attempt made is taken away again, a file that was there stays as it
// was, and the message says what happened.
TEST(Locks, ALockThatCannotBeHadLeavesNothingItMadeAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvand.lock"));
    const auto failing = [](LockStep at, int error) {
        return [at, error](LockStep step) { return step == at ? error : 0; };
    };
    InstanceLockFile unlocked(path, failing(LockStep::Lock, ENOLCK));
    EXPECT_EQ(unlocked.acquire(), InstanceLockFile::Outcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(unlocked.problemText(),
              QStringLiteral("No se puede usar el archivo de bloqueo ") + path +
                  QStringLiteral(": el sistema no permitió bloquearlo (error del sistema ") +
                  QString::number(ENOLCK) +
                  QStringLiteral("), así que no se puede saber si el programa ya está en "
                                 "ejecución."));

    writeAll(path, "4242\norvand\n");
    InstanceLockFile left(path, failing(LockStep::Lock, ENOLCK));
    EXPECT_EQ(left.acquire(), InstanceLockFile::Outcome::Failed);
    EXPECT_EQ(readAll(path), QByteArray("4242\norvand\n"));
    EXPECT_TRUE(left.problemText().startsWith(
        QStringLiteral("No se puede comprobar el archivo de bloqueo ") + path))
        << left.problemText().toStdString();

    ASSERT_TRUE(QFile::remove(path));
    InstanceLockFile full(path, failing(LockStep::Make, ENOSPC));
    EXPECT_EQ(full.acquire(), InstanceLockFile::Outcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(full.problemText(), QStringLiteral("No se pudo crear el archivo ") + path);
}

// A lock that takes over only what a lock of its kind leaves (an empty
// file with no other name) leaves anything else at its name as it is: a
// file with text, of any mode, or a second name of a file. It takes its
// file away when it lets go, unless that file has become somebody's
// meanwhile (written to, or given another name).
TEST(Locks, ALockOfEmptyFilesTakesNothingElse) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RPT0985.lock"));
    const QByteArray name = QFile::encodeName(path);
    const QString other = dir.filePath(QStringLiteral("mine.txt"));
    enum class At { Nothing, LeftEmpty, Text, ReadOnlyText, SecondName };
    const struct {
        const char* what;
        At at;
        LockFile::Outcome outcome;
    } cases[] = {
        {"nothing", At::Nothing, LockFile::Outcome::Held},
        {"an empty file left", At::LeftEmpty, LockFile::Outcome::Held},
        {"the user's text", At::Text, LockFile::Outcome::Foreign},
        {"the user's text, read only", At::ReadOnlyText, LockFile::Outcome::Foreign},
        {"a second name of an empty file", At::SecondName, LockFile::Outcome::Foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QFile::remove(other);
        if (c.at == At::LeftEmpty) writeAll(path, QByteArray());
        if (c.at == At::Text || c.at == At::ReadOnlyText) {
            writeAll(path, "mis notas\r\n");
            ASSERT_EQ(::chmod(name.constData(), c.at == At::Text ? 0644 : 0444), 0);
        }
        if (c.at == At::SecondName) {
            writeAll(other, QByteArray());
            ASSERT_EQ(::link(QFile::encodeName(other).constData(), name.constData()), 0);
        }
        struct stat before {};
        const bool there = ::lstat(name.constData(), &before) == 0;
        {
            LockFile lock(path, LockFile::Takes::EmptyFile);
            EXPECT_EQ(lock.acquire(), c.outcome);
            if (c.outcome == LockFile::Outcome::Held) {
                LockFile second(path, LockFile::Takes::EmptyFile);
                EXPECT_EQ(second.acquire(), LockFile::Outcome::Busy);
            }
        }
        struct stat after {};
        const bool stays = ::lstat(name.constData(), &after) == 0;
        if (c.at == At::Nothing) {
            EXPECT_FALSE(stays) << "the file it made is taken away when let go";
            continue;
        }
        // Anything that stood there stays as it was, an empty file taken
        // over too.
        ASSERT_TRUE(there && stays);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(readAll(path), c.at == At::SecondName || c.at == At::LeftEmpty
                                     ? QByteArray()
                                     : QByteArray("mis notas\r\n"));
    }

    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "written to while held" : "given another name while held");
        QFile::remove(path);
        QFile::remove(other);
        {
            LockFile lock(path, LockFile::Takes::EmptyFile);
            ASSERT_EQ(lock.acquire(), LockFile::Outcome::Held);
            if (written)
                writeAll(path, "mis notas\r\n");
            else
                ASSERT_EQ(::link(name.constData(), QFile::encodeName(other).constData()), 0);
        }
        EXPECT_EQ(readAll(path), written ? QByteArray("mis notas\r\n") : QByteArray());
    }
}
