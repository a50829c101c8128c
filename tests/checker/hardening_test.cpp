// Brisel against a hostile or failing machine: a disk that fills up,
// links planted at its result files, and command lines in other encodings.
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <functional>
#include <vector>

#include "checker/brisel.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "tests/checker/fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/other_user.h"
#include "tests/support/padded_settings.h"
#include "tests/support/planted.h"
#include "tests/support/write_limit.h"

namespace checkertest {
namespace {

using checker::runBrisel;

using testsupport::WriteLimit;

class Hardening : public Installation {};

extern "C" char** environ;

// Runs the brisel binary with arguments given as raw bytes, nobody at a
// display (or the offscreen platform, where Qt makes a full application);
// its exit status, or -signal when a signal ended it.
int runRaw(const std::vector<QByteArray>& arguments, bool offscreen = false) {
    const QByteArray program = qgetenv("KORVA_BIN") + "/brisel";
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : arguments) argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (entry.startsWith("DISPLAY=") || entry.startsWith("WAYLAND_DISPLAY=") ||
            entry.startsWith("QT_QPA_PLATFORM="))
            continue;
        env.push_back(entry);
    }
    if (offscreen) env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (QByteArray& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1000;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST_F(Hardening, SettingsThatCannotBeWrittenStayWholeAndStopTheRun) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("5"));
    const QByteArray settings = rawFile(iniPath());
    int status = -1;
    {
        // The settings file grows by its SystemDB line: no room for it.
        WriteLimit full(static_cast<rlim_t>(settings.size()));
        status = runBrisel({commandLine()});
    }
    EXPECT_EQ(status, checker::kFailed);
    EXPECT_EQ(rawFile(iniPath()), settings);
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.last().prompt, QStringLiteral("No se pudo escribir el archivo ") + iniPath());
    EXPECT_EQ(boxes_.last().style, platform::vbCritical | platform::vbOKOnly);
    EXPECT_FALSE(QFile::exists(errPath()));
    EXPECT_FALSE(QFile::exists(txtPath()));
}

// A settings file at or near the bound (padded with comments) that its
// SystemDB line would take past it: the write is refused and the run stops
// with the box for a settings file it cannot write, the file byte for byte
// as it was, so the next start reads it as before. Where the line fits,
// the file reaches the bound and the run goes on, this time and the next.
TEST_F(Hardening, SettingsAreNeverWrittenPastTheirBound) {
    seedConsistent();
    const qint64 line = QByteArray("SystemDB=" + hostDir().toUtf8() + "/Halvex.MDW\r\n").size();
    ASSERT_GT(line, platform::kSettingsFileLimit - 1048540);
    const QByteArray settings = rawFile(iniPath());
    const struct {
        const char* what;
        qint64 size;
        bool runs;
    } cases[] = {
        {"at the bound", platform::kSettingsFileLimit, false},
        {"36 bytes under it", 1048540, false},
        {"room for the line", platform::kSettingsFileLimit - line, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::saveWholeFile(iniPath(), settings));
        ASSERT_TRUE(testsupport::padWithComments(iniPath(), c.size));
        const QByteArray padded = rawFile(iniPath());
        for (int start = 0; start < 2; ++start) {
            boxes_.clear();
            if (c.runs) {
                EXPECT_EQ(runBrisel({commandLine()}), checker::kPassed);
                EXPECT_EQ(boxes_.count(), 0);
                EXPECT_EQ(QFileInfo(iniPath()).size(), platform::kSettingsFileLimit);
                continue;
            }
            EXPECT_EQ(runBrisel({commandLine()}), checker::kFailed);
            EXPECT_EQ(rawFile(iniPath()), padded);
            ASSERT_EQ(boxes_.count(), 1);
            EXPECT_EQ(boxes_.last().prompt,
                      QStringLiteral("No se pudo escribir el archivo ") + iniPath());
            EXPECT_FALSE(QFile::exists(errPath()));
            EXPECT_FALSE(QFile::exists(txtPath()));
        }
    }
}

// The same on a real full disk: the settings stay whole, and results that
// cannot be written are reported, never passed off as written.
TEST_F(Hardening, FullDiskIsReportedAndLosesNothing) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("5"));
    const QString settingsFolder = outsideDir() + QStringLiteral("/cfg");
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    {
        testsupport::SmallTmpfs disk(64, settingsFolder);
        if (!disk.mounted()) GTEST_SKIP() << "this run cannot mount a small file system";
        const QString ini = settingsFolder + QStringLiteral("/Halvex.INI");
        ASSERT_TRUE(QFile::copy(iniPath(), ini));
        disk.fill();
        const QByteArray settings = rawFile(ini);
        qputenv("HALVEX_INI", QFile::encodeName(ini));
        EXPECT_EQ(runBrisel({commandLine()}), checker::kFailed);
        qputenv("HALVEX_INI", QFile::encodeName(iniPath()));
        EXPECT_EQ(rawFile(ini), settings);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().prompt, QStringLiteral("No se pudo escribir el archivo ") + ini);
    }
    boxes_.clear();
    {
        testsupport::SmallTmpfs disk(64, tmpDir());
        ASSERT_TRUE(disk.mounted());
        disk.fill();
        EXPECT_EQ(runBrisel({commandLine()}), checker::kFailed);
        QStringList prompts;
        for (const auto& b : boxes_.shown()) prompts << b.prompt;
        EXPECT_TRUE(prompts.contains(QStringLiteral("No se pudo escribir el archivo ") + errPath()))
            << prompts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(prompts.contains(QStringLiteral("No se pudo escribir el archivo ") + txtPath()))
            << prompts.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(QFile::exists(txtPath()));
    }
}

// A link planted at the report's or the marker's name is never followed
// out of the result folder: the run fails with a box, the target stays.
TEST_F(Hardening, LinksAtTheResultNamesAreRefused) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("5"));
    const QString victim = outsideDir() + QStringLiteral("/victim.txt");
    const QString created = outsideDir() + QStringLiteral("/created.txt");
    for (const QString& name : {errPath(), txtPath()}) {
        SCOPED_TRACE(name.toStdString());
        QFile::remove(errPath());
        QFile::remove(txtPath());
        QFile::remove(created);
        {
            QFile v(victim);
            ASSERT_TRUE(v.open(QIODevice::WriteOnly | QIODevice::Truncate));
            v.write("keep");
        }
        // The report's link points at a file; the marker's at none, so
        // the run cannot take it away as an old marker.
        ASSERT_TRUE(QFile::link(name == errPath() ? victim : created, name));
        boxes_.clear();
        EXPECT_EQ(runBrisel({commandLine()}), checker::kFailed);
        EXPECT_EQ(rawFile(victim), QByteArray("keep"));
        EXPECT_FALSE(QFile::exists(created));
        EXPECT_TRUE(QFileInfo(name).isSymLink());
        ASSERT_FALSE(boxes_.shown().isEmpty());
        EXPECT_EQ(boxes_.last().prompt, QStringLiteral("No se pudo escribir el archivo ") + name);
        QFile::remove(name);
    }
}

// A FIFO at either name is refused the same way, at once: the run neither
// waits for a reader nor writes into one.
TEST_F(Hardening, FifosAtTheResultNamesAreRefusedWithoutWaiting) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("5"));
    for (const QString& name : {errPath(), txtPath()}) {
        SCOPED_TRACE(name.toStdString());
        QFile::remove(errPath());
        QFile::remove(txtPath());
        testsupport::Planted fifo(testsupport::Planted::Fifo, name);
        ASSERT_TRUE(fifo.planted());
        boxes_.clear();
        const int status = runBrisel({commandLine()});
        fifo.writerDone();
        EXPECT_FALSE(fifo.writerWaited());
        EXPECT_EQ(status, checker::kFailed);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        ASSERT_FALSE(boxes_.shown().isEmpty());
        EXPECT_EQ(boxes_.last().prompt, QStringLiteral("No se pudo escribir el archivo ") + name);
    }
}

// Only a running copy holds the lock: a lock file that names no running
// copy of the program (empty, garbage, another program's process) is
// taken over and the run goes on. A folder, a link or a FIFO at its name
// is refused at once with a box that names the path, and left as it is.
TEST_F(Hardening, ABrokenLockIsTakenOverAndAnOddOneRefused) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("5"));
    const QString lock = checker::singleInstanceLockPath();
    const QString victim = outsideDir() + QStringLiteral("/victim.txt");
    const struct {
        const char* what;
        QByteArray contents;
    } stale[] = {
        {"empty", ""},
        {"garbage", "no es un bloqueo\n"},
        {"another program's process", "1\ninit\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
    };
    for (const auto& c : stale) {
        SCOPED_TRACE(c.what);
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contents);
        file.close();
        boxes_.clear();
        EXPECT_EQ(runBrisel({commandLine()}), checker::kInconsistent);
        EXPECT_FALSE(QFile::exists(lock));  // the run took it and let it go
    }
    using testsupport::Planted;
    for (const Planted::Kind kind : {Planted::Folder, Planted::Link, Planted::Fifo}) {
        SCOPED_TRACE(Planted::kindName(kind));
        Planted planted(kind, lock, victim);
        ASSERT_TRUE(planted.planted());
        QFile::remove(errPath());
        boxes_.clear();
        EXPECT_EQ(runBrisel({commandLine()}), checker::kFailed);
        planted.writerDone();
        EXPECT_FALSE(planted.writerWaited());
        EXPECT_TRUE(planted.victimUntouched());
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_TRUE(boxes_.last().prompt.contains(lock)) << boxes_.last().prompt.toStdString();
        EXPECT_EQ(boxes_.last().icon(), platform::vbCritical);
        EXPECT_FALSE(QFile::exists(errPath()));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
}

// A settings file that is there but cannot be read stops the run at the
// read, with a box that says so and names it; nothing is written.
TEST_F(Hardening, SettingsThatCannotBeReadStopTheRunAtTheRead) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("5"));
    const QString settings = outsideDir() + QStringLiteral("/Halvex.INI");
    qputenv("HALVEX_INI", QFile::encodeName(settings));
    using testsupport::Planted;
    for (const Planted::Kind kind : {Planted::Folder, Planted::Fifo}) {
        SCOPED_TRACE(Planted::kindName(kind));
        Planted planted(kind, settings);
        ASSERT_TRUE(planted.planted());
        boxes_.clear();
        EXPECT_EQ(runBrisel({commandLine()}), checker::kFailed);
        planted.writerDone();
        EXPECT_FALSE(planted.writerWaited());
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().prompt.toStdString(),
                  (QStringLiteral("No se pudo leer el archivo ") + settings).toStdString());
        EXPECT_EQ(boxes_.last().title, QStringLiteral("Error en la información a enviar"));
        EXPECT_EQ(boxes_.last().style, platform::vbCritical | platform::vbOKOnly);
        EXPECT_FALSE(QFile::exists(errPath()));
        EXPECT_FALSE(QFile::exists(txtPath()));
    }
    qputenv("HALVEX_INI", QFile::encodeName(iniPath()));
}

// Brisel run as a user other than root (modes bind no one else), nobody
// at a display, on the installation handed to that user; its lock in a
// runtime folder of that user's.
class OtherUserRun : public Hardening {
protected:
    struct Outcome {
        int status = -1;
        QString err;
    };

    void SetUp() override {
        Hardening::SetUp();
        if (qEnvironmentVariable("KORVA_BIN").isEmpty()) GTEST_SKIP() << "KORVA_BIN is not set";
        user_ = testsupport::OtherUser::find();
        if (!user_) GTEST_SKIP() << "this run can run nothing as a user other than root";
        if (!user_->canStart(program()))
            GTEST_SKIP() << "the other user cannot start " << program().toStdString();
        ASSERT_TRUE(QDir(outsideDir()).mkdir(QStringLiteral("run")));
        ASSERT_EQ(::chmod(QFile::encodeName(runtimeDir()).constData(), 0700), 0);
    }
    // Hands the installation over once the test has set it up.
    void handOver() {
        ASSERT_TRUE(user_->own(outsideDir()));
        if (!user_->reaches(outsideDir()))
            GTEST_SKIP() << "the other user cannot reach " << outsideDir().toStdString();
    }
    QString runtimeDir() const { return outsideDir() + QStringLiteral("/run"); }
    QString lockPath() const { return runtimeDir() + QStringLiteral("/brisel.lock"); }
    static QString program() {
        return qEnvironmentVariable("KORVA_BIN") + QStringLiteral("/brisel");
    }

    Outcome run() {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("KORVA_RUNTIME_DIR"), runtimeDir());
        p.setProcessEnvironment(env);
        user_->startAs(p);
        p.start(program(), {commandLine()});
        if (!p.waitForFinished(60000)) return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Plants a file with the mode, the user's own or root's.
    void plant(const QString& path, const QByteArray& contents, mode_t mode, bool roots) {
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        const QByteArray name = QFile::encodeName(path);
        if (user_->testIsRoot())
            ASSERT_EQ(::chown(name.constData(), roots ? 0 : user_->uid(), roots ? 0 : user_->gid()),
                      0);
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
    }

    std::optional<testsupport::OtherUser> user_;
};

// A lock file left behind that the user cannot write (its mode, or root's)
// is taken over and the run goes on; one the user cannot open at all and
// that is not the user's stops the run with a box that names it and its
// owner, never one about creating a file that is there.
TEST_F(OtherUserRun, StaleLocksTheUserCannotWriteAreTakenOver) {
    seedConsistent();
    handOver();
    const struct {
        const char* what;
        mode_t mode;
        bool roots;
    } taken[] = {
        {"read only", 0400, false},
        {"write only", 0200, false},
        {"no rights at all", 0000, false},
        {"root's, others may read", 0644, true},
    };
    for (const auto& c : taken) {
        SCOPED_TRACE(c.what);
        if (c.roots && !user_->testIsRoot()) continue;  // only root can plant it
        plant(lockPath(), "1\nbrisel\n", c.mode, c.roots);
        const Outcome o = run();
        EXPECT_EQ(o.status, checker::kPassed) << o.err.toStdString();
        EXPECT_EQ(o.err.toStdString(), "");
        EXPECT_FALSE(QFile::exists(lockPath())) << "taken and let go";
    }
    if (!user_->testIsRoot()) return;
    plant(lockPath(), "1\nbrisel\n", 0600, true);
    box(QStringLiteral("509"), QStringLiteral("5"));  // a run that got through would write
    const Outcome o = run();
    EXPECT_EQ(o.status, checker::kFailed);
    EXPECT_EQ(o.err.toStdString(),
              (QStringLiteral("Presentación Telemática: No se puede comprobar el archivo de "
                              "bloqueo ") +
               lockPath() +
               QStringLiteral(", del usuario root. Si el programa no está en ejecución, "
                              "retírelo y vuelva a intentarlo.\n"))
                  .toStdString());
    EXPECT_TRUE(QFile::exists(lockPath()));
    EXPECT_FALSE(QFile::exists(errPath()));
    EXPECT_FALSE(QFile::exists(txtPath()));
}

// A settings file whose mode keeps the user from reading it stops the run
// at the read, naming it; it stays as it was.
TEST_F(OtherUserRun, SettingsTheUserCannotReadStopTheRunAtTheRead) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("5"));
    const QByteArray settings = rawFile(iniPath());
    handOver();
    for (const mode_t mode : {mode_t(0000), mode_t(0200)}) {
        SCOPED_TRACE(mode);
        plant(iniPath(), settings, mode, false);
        const Outcome o = run();
        EXPECT_EQ(o.status, checker::kFailed);
        EXPECT_EQ(o.err.toStdString(),
                  (QStringLiteral("Error en la información a enviar: No se pudo leer el archivo ") +
                   iniPath() + QLatin1Char('\n'))
                      .toStdString());
        ::chmod(QFile::encodeName(iniPath()).constData(), 0600);
        EXPECT_EQ(rawFile(iniPath()), settings);
        EXPECT_FALSE(QFile::exists(errPath()));
        EXPECT_FALSE(QFile::exists(txtPath()));
    }
}

// Without a runtime folder the lock goes to the user's folder in the
// temporary folder; one that others can write into, or that belongs to
// another account, is refused before anything is written.
TEST_F(Hardening, LockFolderOthersControlIsRefused) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("5"));
    const QString folder = platform::runtimeFolderFallback();
    const QByteArray name = QFile::encodeName(folder);
    struct Case {
        const char* what;
        std::function<bool()> plant;
    };
    const Case cases[] = {
        {"open to everyone",
         [&] {
             return ::mkdir(name.constData(), 0777) == 0 && ::chmod(name.constData(), 0777) == 0;
         }},
        {"a link to a folder of ours",
         [&] {
             QDir(outsideDir()).mkdir(QStringLiteral("elsewhere"));
             return QFile::link(outsideDir() + QStringLiteral("/elsewhere"), folder);
         }},
        {"another account's",
         [&] {
             return ::getuid() == 0 && ::mkdir(name.constData(), 0700) == 0 &&
                    ::chown(name.constData(), 4242, 4242) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        if (!c.plant()) continue;  // needs rights this run has not
        boxes_.clear();
        EXPECT_EQ(runBrisel({commandLine()}), checker::kFailed);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_TRUE(boxes_.last().prompt.contains(folder)) << boxes_.last().prompt.toStdString();
        EXPECT_FALSE(QFile::exists(errPath()));
        EXPECT_FALSE(QFile::exists(txtPath()));
    }
    QDir(folder).removeRecursively();
    QFile::remove(folder);
    boxes_.clear();
    EXPECT_EQ(runBrisel({commandLine()}), checker::kInconsistent);
    struct stat st;
    ASSERT_EQ(::lstat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Qt never sees the command line: its options neither end the program
// nor pass for the one argument.
TEST_F(Hardening, QtOptionsAreArgumentsLikeAnyOther) {
    if (qEnvironmentVariable("KORVA_BIN").isEmpty()) GTEST_SKIP() << "KORVA_BIN is not set";
    seedConsistent();
    const QByteArray line = commandLine().toUtf8();
    for (bool offscreen : {false, true}) {
        SCOPED_TRACE(offscreen);
        EXPECT_EQ(runRaw({"-platform", "bogus", line}, offscreen), checker::kFailed);
        EXPECT_EQ(runRaw({"-reverse", line}, offscreen), checker::kFailed);
    }
    EXPECT_FALSE(QFile::exists(errPath()));
    EXPECT_FALSE(QFile::exists(txtPath()));
}

// A command line typed on a Windows-1252 console: the "Ñ" of the RUC is
// one byte 0xD1, and the declaration is found by it.
TEST_F(Hardening, Windows1252CommandLineFindsItsDeclaration) {
    if (qEnvironmentVariable("KORVA_BIN").isEmpty()) GTEST_SKIP() << "KORVA_BIN is not set";
    const QString ruc = QString::fromUtf8("2010006660\xc3\x91");
    seedConsistent(ruc);
    box(QStringLiteral("509"), QStringLiteral("5"), ruc);
    EXPECT_EQ(runRaw({platform::toCp1252(commandLine(ruc))}), checker::kInconsistent);
    EXPECT_TRUE(QFile::exists(errPath(baseName(ruc))));
    EXPECT_EQ(rawFile(txtPath(baseName(ruc))), QByteArray("0985 ERROR\r\n"));
}

}  // namespace
}  // namespace checkertest
