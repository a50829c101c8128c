#include "shell/version.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "core/globals.h"
#include "host/schema.h"
#include "platform/db.h"
#include "shell/instance_lock.h"
#include "tests/support/other_user.h"
#include "tests/support/planted.h"

namespace {

TEST(VersionCheck, AddressCarriesFormVersionAndDate) {
    const QString base = QStringLiteral("https://descargas.example/zelmora");
    EXPECT_EQ(shell::versionCheckAddress(base, QStringLiteral("5.7"), QStringLiteral("05/03/2021")),
              base + QStringLiteral("?p=0985&v=5.7&f=05032021#p985"));
    EXPECT_EQ(shell::versionCheckAddress(base, QStringLiteral("5.0"), QStringLiteral("01/09/2012")),
              base + QStringLiteral("?p=0985&v=5.0&f=01092012#p985"));
    EXPECT_EQ(shell::versionCheckAddress(base, QStringLiteral("5.7"), QStringLiteral("05/03")),
              QString())
        << "no date, no address";
}

TEST(VersionCheck, AddressDateHasTwoDigitsAndTheAnchor) {
    const QString base = QStringLiteral("https://d.example/z");
    const struct {
        const char* version;
        const char* date;
        const char* address;
    } cases[] = {
        {"5.0", "01/09/2012", "https://d.example/z?p=0985&v=5.0&f=01092012#p985"},
        {"5.7", "05/03/2021", "https://d.example/z?p=0985&v=5.7&f=05032021#p985"},
        {"6.1", "31/12/2023", "https://d.example/z?p=0985&v=6.1&f=31122023#p985"},
        {"6.1", "5/3/2021", "https://d.example/z?p=0985&v=6.1&f=05032021#p985"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::versionCheckAddress(base, QString::fromLatin1(c.version),
                                             QString::fromLatin1(c.date)),
                  QString::fromLatin1(c.address))
            << c.date;
}

TEST(VersionCheck, OnlySecureWebAddressesAreOpened) {
    const struct {
        const char* address;
        bool openable;
    } cases[] = {
        {"https://descargas.example/z?p=0985&v=5.7&f=05032021#p985", true},
        {"http://descargas.example/z?p=0985", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:///sin-servidor", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::isOpenableAddress(QString::fromLatin1(c.address)), c.openable)
            << c.address;
}

class VersionMark : public ::testing::Test {
protected:
    void SetUp() override {
        db = platform::Database::create(dir.path() + QStringLiteral("/t.mdb"));
        host::createHostTables(*db);
        goBaseDatos = db.get();
    }
    void TearDown() override { goBaseDatos = nullptr; }
    void mark(const QString& funcion) {
        db->exec(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                                "VALUES ('856', '0985', ?, '000')"),
                 {funcion}, platform::ExecMode::FailOnError);
    }
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
};

TEST_F(VersionMark, DefaultsWithoutMark) {
    gsVersion = QStringLiteral("x");
    IniciaVersion();
    EXPECT_EQ(gsVersion, QStringLiteral("5.0"));
    EXPECT_EQ(gsFechaVersion, QStringLiteral("01/09/2012"));
}

TEST_F(VersionMark, VersionAndDateFromTheMark) {
    mark(QStringLiteral("5.7 05/03/2021"));
    IniciaVersion();
    EXPECT_EQ(gsVersion, QStringLiteral("5.7"));
    EXPECT_EQ(gsFechaVersion, QStringLiteral("05/03/2021"));
}

TEST_F(VersionMark, ShortMarkGivesWhatThereIs) {
    mark(QStringLiteral("5.6 01/02"));
    IniciaVersion();
    EXPECT_EQ(gsVersion, QStringLiteral("5.6"));
    EXPECT_EQ(gsFechaVersion, QStringLiteral("01/02"));
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds) {
    QTemporaryDir runtime;
    qputenv("KORVA_RUNTIME_DIR", runtime.path().toLocal8Bit());
    auto first = std::make_unique<shell::FileInstanceLock>();
    shell::FileInstanceLock second;
    EXPECT_TRUE(first->acquire());
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
    qunsetenv("KORVA_RUNTIME_DIR");
}

// A lock file taken away while its copy runs, and made again by a second
// copy, stays the second copy's when the first one ends: a third copy is
// refused while the second runs.
TEST(InstanceLock, ACopyEndingLeavesAnotherCopysLockFileInPlace) {
    QTemporaryDir runtime;
    qputenv("KORVA_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString path = runtime.filePath(QStringLiteral("orvand.lock"));
    auto first = std::make_unique<shell::FileInstanceLock>();
    ASSERT_TRUE(first->acquire());
    ASSERT_TRUE(QFile::remove(path));
    shell::FileInstanceLock second;
    ASSERT_TRUE(second.acquire());
    first.reset();
    EXPECT_TRUE(QFileInfo(path).isFile());
    shell::FileInstanceLock third;
    EXPECT_FALSE(third.acquire());
    qunsetenv("KORVA_RUNTIME_DIR");
}

// A lock file that no running copy holds (left empty or with anything in
// it) is taken over; a folder, a link or a FIFO at its name is no running
// copy either: refused at once, with a problem that names the path, and
// left as it is.
TEST(InstanceLock, ABrokenLockIsTakenOverAndAnOddOneRefused) {
    QTemporaryDir runtime;
    qputenv("KORVA_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString path = runtime.filePath(QStringLiteral("orvand.lock"));
    for (const QByteArray& contents : {QByteArray(), QByteArray("\x01"
                                                                "basura\n")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        shell::FileInstanceLock lock;
        EXPECT_TRUE(lock.acquire());
        EXPECT_EQ(lock.problem(), QString());
    }
    using testsupport::Planted;
    for (const Planted::Kind kind : {Planted::Folder, Planted::Link, Planted::Fifo}) {
        SCOPED_TRACE(Planted::kindName(kind));
        Planted planted(kind, path, runtime.filePath(QStringLiteral("victim.txt")));
        ASSERT_TRUE(planted.planted());
        shell::FileInstanceLock lock;
        EXPECT_FALSE(lock.acquire());
        EXPECT_TRUE(lock.problem().contains(path)) << lock.problem().toStdString();
        planted.writerDone();
        EXPECT_FALSE(planted.writerWaited());
        EXPECT_TRUE(planted.victimUntouched());
        EXPECT_FALSE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    }
    qunsetenv("KORVA_RUNTIME_DIR");
}

// A lock file left with a mode or an owner that keeps the user from writing
// it is tested all the same, on whatever it lets the user open (the user's
// own file that opens in no way first gets its mode back): taken over when
// no running copy holds it, never when one does. One that cannot be opened
// at all and is not the user's is refused with a message naming it and its
// owner. Modes bind a user other than root only: the lock is taken as one.
TEST(InstanceLock, ALockTheUserCannotWriteIsTestedAllTheSame) {
    const auto user = testsupport::OtherUser::find();
    if (!user) GTEST_SKIP() << "this run can run nothing as a user other than root";
    QTemporaryDir runtime;
    ASSERT_TRUE(user->own(runtime.path()));
    if (!user->reaches(runtime.path()))
        GTEST_SKIP() << "the other user cannot reach " << runtime.path().toStdString();
    qputenv("KORVA_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString path = runtime.filePath(QStringLiteral("orvand.lock"));
    const QByteArray name = QFile::encodeName(path);
    enum Result { Taken, Running, Refused };
    const struct {
        const char* what;
        mode_t mode;
        bool roots;  // owned by root, not by the user
        bool held;   // by a running copy
        Result result;
    } cases[] = {
        {"read only", 0400, false, false, Taken},
        {"write only", 0200, false, false, Taken},
        {"no rights at all", 0000, false, false, Taken},
        {"root's, others may read", 0644, true, false, Taken},
        {"root's, private", 0600, true, false, Refused},
        {"no rights at all, held", 0000, false, true, Running},
        {"read only, held", 0400, false, true, Running},
        {"root's, others may read, held", 0644, true, true, Running},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.roots && !user->testIsRoot()) continue;  // only root can plant it
        ::unlink(name.constData());
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("4242\norvand\n");
        }
        int holder = -1;
        if (c.held) {
            holder = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        if (user->testIsRoot())
            ASSERT_EQ(
                ::chown(name.constData(), c.roots ? 0 : user->uid(), c.roots ? 0 : user->gid()), 0);
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(name.constData(), &before), 0);

        const auto answer = user->call([] {
            shell::FileInstanceLock lock;
            if (lock.acquire()) return QByteArray("taken");
            return lock.problem().toUtf8();
        });
        if (holder >= 0) ::close(holder);
        ASSERT_TRUE(answer.has_value());
        const QString said = QString::fromUtf8(*answer);
        struct stat after {};
        const bool there = ::stat(name.constData(), &after) == 0;
        switch (c.result) {
            case Taken:
                EXPECT_EQ(said.toStdString(), "taken");
                EXPECT_FALSE(there) << "taken and let go";
                break;
            case Running:
                EXPECT_EQ(said.toStdString(), "") << "a running copy, no problem";
                ASSERT_TRUE(there);
                EXPECT_EQ(after.st_ino, before.st_ino) << "never replaced";
                break;
            case Refused:
                EXPECT_TRUE(said.contains(path)) << said.toStdString();
                EXPECT_TRUE(said.contains(QStringLiteral("del usuario root")))
                    << said.toStdString();
                EXPECT_FALSE(said.contains(QStringLiteral("crear"))) << said.toStdString();
                ASSERT_TRUE(there);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_mode & 07777, c.mode);
                break;
        }
    }
    qunsetenv("KORVA_RUNTIME_DIR");
}

}  // namespace
