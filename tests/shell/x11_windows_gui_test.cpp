// The X11 walk of top-level client windows, on a display of its own (a
// missing Xvfb fails the test: scripts/setup installs it).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "platform/ui/x11_windows.h"

#ifdef KORVA_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Starts an Xvfb for each test and names it in DISPLAY, because x11TopLevelWindows() takes no
// display argument. The helpers build windows over the fixture's own connection, and named() reads
// them back through the platform code.
class X11Display : public ::testing::Test {
protected:
    void SetUp() override {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is not installed (scripts/setup installs it)";
        // Takes the first number with neither a socket nor a lock file: if 150 has either and 151
        // has none, 151 is used. If all fifty are taken, number stays -1 and the assertion below
        // ends the setup.
        for (int n = 150; n < 200 && number < 0; ++n)
            if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
                !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                number = n;
        ASSERT_GE(number, 0);
        server.start(xvfb, {QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("640x480x24")});
        ASSERT_TRUE(server.waitForStarted(10000));
        previous = qgetenv("DISPLAY");
        qputenv("DISPLAY", QStringLiteral(":%1").arg(number).toLatin1());
        // A started process may not accept connections yet, so opening is retried up to 100 times
        // with 50 ms between tries, about five seconds of waiting.
        for (int i = 0; i < 100 && !display; ++i) {
            display = XOpenDisplay(nullptr);
            if (!display) QThread::msleep(50);
        }
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        // Closed while the server still runs, since Xlib treats a connection lost under it as a
        // fatal error.
        if (display) XCloseDisplay(display);
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(5000);
        }
        // A negative number means the setup stopped before it changed DISPLAY, so there is nothing
        // to put back.
        if (number < 0) return;
        if (previous.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", previous);
    }

    // The window starts unmapped, and a null title leaves it without a name, as the frames need.
    Window window(Window parent, const char* title) {
        Window w = XCreateSimpleWindow(display, parent, 0, 0, 100, 100, 0, 0, 0);
        if (title) XStoreName(display, w, title);
        return w;
    }
    void state(Window w, long value) {
        const Atom atom = XInternAtom(display, "WM_STATE", False);
        // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the two
        // elements must not be narrowed to 32-bit integers.
        long data[2] = {value, 0};
        XChangeProperty(display, w, atom, atom, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data), 2);
    }
    QList<platform::X11Window> named(const QString& title) {
        // Requests wait in this connection's buffer; without the sync the walk could run before
        // the server has made, named or mapped the windows.
        XSync(display, False);
        QList<platform::X11Window> found;
        for (const platform::X11Window& w : platform::x11TopLevelWindows())
            if (w.title == title) found << w;
        return found;
    }

    QProcess server;
    QByteArray previous;
    int number = -1;
    Display* display = nullptr;
};

TEST_F(X11Display, WithoutWindowManagerTheMappedWindowsAreShown) {
    ASSERT_TRUE(platform::x11Available());
    const Window root = DefaultRootWindow(display);
    const Window shown = window(root, "Mixarel");
    XMapWindow(display, shown);
    const Window hidden = window(root, "Oculta");
    XClassHint hint{const_cast<char*>("nexaro"), const_cast<char*>("NexaroMain")};
    // The hint holds an instance name and a class name; the class, "NexaroMain", is the one
    // expected back.
    XSetClassHint(display, shown, &hint);

    auto found = named(QStringLiteral("Mixarel"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].visible);
    EXPECT_EQ(found[0].className, QStringLiteral("NexaroMain"));
    found = named(QStringLiteral("Oculta"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_FALSE(found[0].visible);
    (void)hidden;
}

TEST_F(X11Display, FramedClientsAreReadByTheirState) {
    // As a window manager leaves them: frames under the root, each holding
    // its client, which carries WM_STATE.
    const Window root = DefaultRootWindow(display);
    const struct {
        const char* title;
        long state;  // 1 normal, 3 iconic, 0 withdrawn
        bool visible;
    } cases[] = {{"Normal", 1, true}, {"Minimizada", 3, true}, {"Retirada", 0, false}};
    // Each frame and client is mapped alike, so only WM_STATE can tell the cases apart: "Retirada"
    // is mapped with state 0 and must still count as not visible.
    for (const auto& c : cases) {
        const Window frame = window(root, nullptr);
        XMapWindow(display, frame);
        const Window client = window(frame, c.title);
        state(client, c.state);
        XMapWindow(display, client);
    }
    for (const auto& c : cases) {
        const auto found = named(QString::fromLatin1(c.title));
        ASSERT_EQ(found.size(), 1) << c.title;
        EXPECT_EQ(found[0].visible, c.visible) << c.title;
    }
    EXPECT_TRUE(named(QString()).isEmpty()) << "frames are not clients";
}

TEST_F(X11Display, TheWindowManagersClientListIsUsedWhenThere) {
    const Window root = DefaultRootWindow(display);
    const Window listed = window(root, "Mixarel");
    state(listed, 3);
    // The listed window is never mapped and this one is, so a walk that went by mapping alone
    // would give the opposite of what is expected below.
    const Window unlisted = window(root, "Fuera");
    XMapWindow(display, unlisted);
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    XChangeProperty(display, root, list, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&listed), 1);
    EXPECT_EQ(named(QStringLiteral("Mixarel")).size(), 1);
    // value(0) gives a default window for an empty list, so a failed count above does not lead to
    // a read out of range.
    EXPECT_TRUE(named(QStringLiteral("Mixarel")).value(0).visible) << "iconic counts";
    EXPECT_TRUE(named(QStringLiteral("Fuera")).isEmpty());
}

}  // namespace

#else
TEST(X11Display, NotBuiltWithX11) {
    EXPECT_FALSE(platform::x11Available());
}
#endif
