// Orvand started as a program: the host window test and the second copy.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "platform/window_presence.h"
#include "tests/shell/installation_fixture.h"

namespace {

// Runs the built orvand binary as a child process and judges it from outside, by its exit code,
// its standard error and the lock file it leaves. SetUp puts the temporary runtime directory in
// the test's own environment before a test body makes its PresencePublisher, and start() hands the
// same directory to each child, so two copies in one test meet at one lock.
class OrvandProcess : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("KORVA_RUNTIME_DIR", runtime.path().toLocal8Bit());
        program = qEnvironmentVariable("KORVA_BIN") + QStringLiteral("/orvand");
        // A skip here also skips the test body, but TearDown still runs and clears the variable.
        if (!QFile::exists(program)) GTEST_SKIP() << "orvand is not built";
    }
    void TearDown() override { qunsetenv("KORVA_RUNTIME_DIR"); }

    // A failed ASSERT leaves only this function; the calling test goes on to its own checks.
    void start(QProcess& process) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KORVA_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("HALVEX_INI"), install.ini);
        // With the offscreen platform and no DISPLAY, the child needs no X server.
        env.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(env);
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Looks every 50 ms for up to 20 s. Only the file's existence counts, not who holds it.
    bool waitForLock() {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (QFile::exists(runtime.path() + QStringLiteral("/orvand.lock"))) return true;
            QThread::msleep(50);
        }
        return false;
    }

    QTemporaryDir runtime;
    shelltest::Installation install;
    QString program;
};

TEST_F(OrvandProcess, WithoutTheHostWindowItEndsWithTheMessage) {
    QProcess orvand;
    start(orvand);
    ASSERT_TRUE(orvand.waitForFinished(20000));
    EXPECT_NE(orvand.exitCode(), 0);
    const QString err = QString::fromUtf8(orvand.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral(
        "Error al ejecutar el módulo: Debe ejecutar este módulo desde el Nexaro del MXR")))
        << err.toStdString();
}

TEST_F(OrvandProcess, AHiddenHostWindowDoesNotCount) {
    platform::PresencePublisher host(QStringLiteral("Mixarel"), false);
    QProcess orvand;
    start(orvand);
    ASSERT_TRUE(orvand.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(orvand.readAllStandardError())
                    .contains(QStringLiteral("Debe ejecutar este módulo desde el Nexaro del MXR")));
}

TEST_F(OrvandProcess, ASecondCopyEndsAndTheFirstGoesOn) {
    platform::PresencePublisher host(QStringLiteral("Mixarel"), true);
    QProcess first;
    start(first);
    // Starting the second copy only once the lock exists settles which of the two is first.
    ASSERT_TRUE(waitForLock());
    QThread::msleep(300);
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_NE(second.exitCode(), 0);
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("La Aplicación ya se encuentra en ejecución")))
        << err.toStdString();
    // The host is published as visible, so the refusal must come from the running copy, not from
    // the host window test.
    EXPECT_FALSE(err.contains(QStringLiteral("Debe ejecutar")));

    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}

}  // namespace
