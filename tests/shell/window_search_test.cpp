/*
 * Checks what core::cWindows answers about top-level windows, first over a list held in memory,
 * then over the announcements that running programs leave as files. The FakeWindows tests fill a
 * list, hand its address to cWindows and read back the answers or the recorded close requests. The
 * Presence tests give no source and point KORVA_RUNTIME_DIR at a temporary folder, where a
 * publisher or a file written by hand supplies the announcement.
 */
#include "core/window_search.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/window_presence.h"

namespace {

class FakeWindows : public core::WindowSource {
public:
    QList<core::TopWindow> windows;
    QList<quintptr> closed;
    QList<core::TopWindow> topLevelWindows() override { return windows; }
    void requestClose(quintptr handle) override { closed << handle; }
};

struct SearchCase {
    const char* name;
    QString title;
    bool visible;
    QString asked;
    bool found;
};

TEST(WindowSearch, CorreAppComparesVisibleCaptionsExactly) {
    const SearchCase cases[] = {
        {"exact and shown", "Mixarel", true, "Mixarel", true},
        {"minimized counts as shown", "Mixarel", true, "Mixarel", true},
        {"hidden does not count", "Mixarel", false, "Mixarel", false},
        {"letter case differs", "MIXAREL", true, "Mixarel", false},
        {"trailing blank", "Mixarel ", true, "Mixarel", false},
        {"leading part only", "Mixarel - Nexaro", true, "Mixarel", false},
        {"empty caption never matches", "", true, "", false},
    };
    for (const SearchCase& c : cases) {
        FakeWindows fake;
        // A visible window with another caption comes first, so a match has to come from the
        // second entry. With "Mixarel" hidden, the answer must be false although some window is
        // visible.
        fake.windows = {{1, QStringLiteral("Otro"), QStringLiteral("X"), true},
                        {2, c.title, QStringLiteral("Qt"), c.visible}};
        core::cWindows windows(&fake);
        EXPECT_EQ(windows.CorreApp(c.asked), c.found) << c.name;
    }
}

TEST(WindowSearch, CloseAppAndClassName) {
    FakeWindows fake;
    fake.windows = {{7, QStringLiteral("Mixarel"), QStringLiteral("NexaroMain"), true},
                    {8, QStringLiteral("Progman"), QStringLiteral("Progman"), true}};
    core::cWindows windows(&fake);

    // The first call fits window 8 in caption and class and must still be refused; the second fits
    // window 7 in caption only. The list is checked before the third call, which alone may fill
    // it.
    windows.CloseApp(QStringLiteral("Progman"), QStringLiteral("Progman"));
    windows.CloseApp(QStringLiteral("Mixarel"), QStringLiteral("OtherClass"));
    EXPECT_TRUE(fake.closed.isEmpty()) << "Progman is never closed; the class must match too";
    windows.CloseApp(QStringLiteral("Mixarel"), QStringLiteral("NexaroMain"));
    EXPECT_EQ(fake.closed, QList<quintptr>{7});

    EXPECT_EQ(windows.ClassName(QStringLiteral("Mixarel")), QStringLiteral("NexaroMain"));
    EXPECT_EQ(windows.ClassName(QStringLiteral("Nadie")), QString());
}

// The announcements of running programs, where windows cannot be listed.
class Presence : public ::testing::Test {
protected:
    void SetUp() override { qputenv("KORVA_RUNTIME_DIR", runtime.path().toLocal8Bit()); }
    void TearDown() override { qunsetenv("KORVA_RUNTIME_DIR"); }
    QTemporaryDir runtime;
};

TEST_F(Presence, AnnouncedWindowIsFoundWhileShown) {
    core::cWindows windows(nullptr);  // the default source: announcements
    // The same object is asked throughout, so its answers have to follow the publisher's state and
    // not an earlier look.
    EXPECT_FALSE(windows.CorreApp(QStringLiteral("Mixarel")));
    {
        platform::PresencePublisher host(QStringLiteral("Mixarel"), true);
        EXPECT_TRUE(windows.CorreApp(QStringLiteral("Mixarel")));
        EXPECT_FALSE(windows.CorreApp(QStringLiteral("mixarel")));
        host.setVisible(false);  // withdrawn
        EXPECT_FALSE(windows.CorreApp(QStringLiteral("Mixarel")));
        host.setVisible(true);
        EXPECT_TRUE(windows.CorreApp(QStringLiteral("Mixarel")));
    }
    EXPECT_FALSE(windows.CorreApp(QStringLiteral("Mixarel"))) << "gone with its publisher";
}

TEST_F(Presence, AnnouncementOfAnEndedProgramIsDropped) {
    // A program that ended without removing its file (killed).
    const pid_t child = fork();
    if (child == 0) _exit(0);
    // Until it is reaped, an ended child keeps its process id as a zombie and could still pass for
    // a running program.
    waitpid(child, nullptr, 0);
    const QString folder = runtime.path() + QStringLiteral("/korva-windows");
    QDir().mkpath(folder);
    const QString stale = folder + QStringLiteral("/%1-0.window").arg(child);
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(child) + "\n1\nMixarel");
    file.close();

    // The listing itself removes the stale file, so it has to run before the check that the file
    // is gone.
    EXPECT_TRUE(platform::listWindowPresences().isEmpty());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(core::cWindows().CorreApp(QStringLiteral("Mixarel")));
}

}  // namespace
