#include "shell/version.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "core/globals.h"
#include "host/schema.h"
#include "platform/db.h"
#include "shell/instance_lock.h"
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

// A lock file that no running copy holds (left empty or with anything in
// it) is taken over; a folder, a link or a FIFO at its name is no running
// copy either: refused at once, with a problem that names the path, and
// left as it is.
TEST(InstanceLock, ABrokenLockIsTakenOverAndAnOddOneRefused) {
    QTemporaryDir runtime;
    qputenv("KORVA_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString path = runtime.filePath(QStringLiteral("orvand.lock"));
    for (const QByteArray& contents : {QByteArray(), QByteArray("\x01basura\n")}) {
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

}  // namespace
