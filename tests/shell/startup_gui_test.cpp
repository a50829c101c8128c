/*
 * Runs shell::Main with a fake window list, a fake lock and a counting main-window hook, and
 * checks which message ends the start-up. The end of the program is turned into a thrown
 * ProgramEnded, so a test can look at the boxes and counters afterwards. The counters also pin the
 * order: support object, host window, lock, main window. The last test closes a child window of a
 * real MDIFrm.
 */
#include <gtest/gtest.h>

#include <QMdiSubWindow>

#include "platform/program_end.h"
#include "platform/utilitario.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "tests/support/scripted_messages.h"

namespace {

using platform::ProgramEnded;

// Gives the start-up a window list that the test fills, and counts how often it is read; a count
// of zero shows that the run ended before the host test.
class FakeWindows : public core::WindowSource {
public:
    QList<core::TopWindow> windows;
    int asked = 0;
    QList<core::TopWindow> topLevelWindows() override {
        ++asked;
        return windows;
    }
    void requestClose(quintptr) override {}
};

// A refusal has two meanings, told apart by `why`: empty stands for a copy already running, a text
// for a lock that could not be had.
class FakeLock : public shell::InstanceLock {
public:
    bool free = true;
    QString why;  // the problem of a lock that cannot be had
    int asked = 0;
    bool acquire() override {
        ++asked;
        return free;
    }
    QString problem() const override { return why; }
};

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        // The exception unwinds out of shell::Main, so the run stops there without ending the test
        // process. TearDown sets an empty handler, since this one is kept outside the fixture.
        platform::setEndProgramHandler([](int code) { throw ProgramEnded{code}; });
        env.windows = &windows;
        env.lock = &lock;
        env.makeUtilitario = [] { return new platform::Utilitario(); };
        // Null is returned so that no real window is built; `shown` alone tells that the start-up
        // got this far.
        env.showMainWindow = [this]() -> MDIFrm* {
            ++shown;
            return nullptr;
        };
    }
    void TearDown() override { platform::setEndProgramHandler({}); }
    void hostWindow(const QString& title, bool visible) {
        windows.windows.append({1, title, QStringLiteral("Qt"), visible});
    }
    // Runs the start-up; true when it ended the program.
    bool runEnds() {
        try {
            shell::Main(env);
        } catch (const ProgramEnded&) {
            return true;
        }
        return false;
    }

    FakeWindows windows;
    FakeLock lock;
    shell::StartupEnvironment env;
    testsupport::ScriptedMessages boxes;
    int shown = 0;
};

TEST_F(Startup, WithoutHostWindowEndsWithItsMessage) {
    lock.free = false;  // a second copy too: the host test comes first
    hostWindow(QStringLiteral("Mixarel"), false);
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt,
              QStringLiteral("Debe ejecutar este módulo desde el Nexaro del MXR"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Error al ejecutar el módulo"));
    EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
    EXPECT_EQ(boxes.last().buttons(), platform::vbOKOnly);
    EXPECT_EQ(lock.asked, 0);
    EXPECT_EQ(shown, 0);
}

TEST_F(Startup, SecondCopyEndsWithItsMessage) {
    hostWindow(QStringLiteral("Mixarel"), true);
    lock.free = false;
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("La Aplicación ya se encuentra en ejecución"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("MXR Zelmora"));
    EXPECT_EQ(boxes.last().icon(), platform::vbInformation);
    EXPECT_EQ(shown, 0);
}

// A lock that cannot be had is no running copy: its own problem is shown.
TEST_F(Startup, ALockThatCannotBeHadEndsWithItsProblem) {
    hostWindow(QStringLiteral("Mixarel"), true);
    lock.free = false;
    lock.why = QStringLiteral("No se puede usar el archivo de bloqueo /run/orvand.lock");
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, lock.why);
    EXPECT_EQ(boxes.last().title, QStringLiteral("MXR Zelmora"));
    EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
    EXPECT_EQ(shown, 0);
}

TEST_F(Startup, MissingSupportObjectEndsBeforeAnyTest) {
    hostWindow(QStringLiteral("Mixarel"), true);
    // Null must stop the run although host and lock are both in order; the zero counts below show
    // that neither was consulted.
    env.makeUtilitario = [] { return static_cast<platform::Utilitario*>(nullptr); };
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
    EXPECT_EQ(windows.asked, 0);
    EXPECT_EQ(lock.asked, 0);
}

TEST_F(Startup, HostOpenAndFirstCopyShowsTheMainWindow) {
    hostWindow(QStringLiteral("Mixarel"), true);
    EXPECT_FALSE(runEnds());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(lock.asked, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_NE(platform::goUtilitario(), nullptr);
}

TEST(CerrarFormularios, ClosesChildWindowsAndReturnsWhenNoneIsLeft) {
    MDIFrm frame;
    CerrarFormularios();  // none: returns at once
    auto* child = new QMdiSubWindow(&frame);
    child->show();
    // Without an active child here, the null check at the end would pass even if nothing had been
    // closed.
    ASSERT_EQ(frame.activeChild(), child);
    CerrarFormularios();
    EXPECT_EQ(frame.activeChild(), nullptr);
}

}  // namespace
