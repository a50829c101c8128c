/*
 * Runs a private Xvfb, and openbox on it where asked, as child processes of the test program.
 * start() calls startServer(), which waits on a pipe for the display number and puts it into the
 * environment, then startManager(), which needs that number and watches the root window until the
 * manager has announced itself. Both report failure as text, with the child's output read back
 * from an unlinked temporary file. The two pids are the state that stop() works on, and -1 means
 * there is nothing to end.
 */
#include "tests/support/x11/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// How long a server or a window manager may take to come up on a slow,
// busy machine under the sanitizers.
constexpr auto kStartLimit = std::chrono::seconds(30);

std::string onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t from = 0;
    // "<=" lets a trailing colon count as one last empty entry: for "/a:" the second pass has from
    // == 3 == size, gets "" and looks in ".".
    while (from <= dirs.size()) {
        const size_t end = dirs.find(':', from);
        const std::string dir = dirs.substr(from, end == std::string::npos ? end : end - from);
        const std::string file = (dir.empty() ? "." : dir) + "/" + program;
        if (access(file.c_str(), X_OK) == 0) return file;
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return {};
}

// A file that takes what a started program prints, read back where it fails.
int logFile() {
    char name[] = "/tmp/korva-x-log-XXXXXX";
    const int fd = mkstemp(name);
    // The open descriptor keeps the file alive without its name, so nothing stays in /tmp however
    // the test ends.
    if (fd >= 0) unlink(name);
    return fd;
}

std::string readLog(int fd) {
    std::string text;
    if (fd < 0) return text;
    char buffer[4096];
    for (off_t at = 0;;) {
        // The child writes through the same open file description, so pread with its own offset
        // reads from the start without moving the child's write position.
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
        // Checked after each chunk, so the text can pass the bound: with full chunks it stops at
        // 20480 bytes, the fifth one.
        if (text.size() > 16384) break;
    }
    return text;
}

// Starts `argv` with its output to `log`; the child ends when the test
// program does, however it ends (a crash, a kill at a timeout).
pid_t spawn(const std::vector<std::string>& argv, int log, int keepOpen = -1) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The kernel sends this when the thread that forked ends, so start() belongs on a thread that
    // outlives the session.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before the prctl would never trigger the signal; a changed parent pid
    // shows that case.
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
    }
    // The pipe is made close-on-exec; clearing the flag here, in the child alone, lets this one
    // end survive the execv.
    if (keepOpen >= 0) fcntl(keepOpen, F_SETFD, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached when execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // test program.
    _exit(127);
}

// Ends a child: asked first, then killed.
void end(pid_t& pid) {
    // Needed before kill(), where -1 would address every process this user may signal and 0 the
    // whole process group.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const auto limit = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
}

// A true result has also reaped the child, so the caller must forget the pid: it may be given to
// another process.
bool exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// The window that a window manager names on the root window as its own
// (_NET_SUPPORTING_WM_CHECK), where it names itself there too.
bool managerHasTheScreen(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto named = [&](Window on, Window& found) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool ok = XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type,
                                           &format, &items, &after, &data) == Success &&
                        type == XA_WINDOW && format == 32 && items == 1;
        // Xlib hands out format 32 items as unsigned long, 8 bytes each on 64-bit systems, hence
        // the cast to that type.
        if (ok) found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return ok;
    };
    Window own = None, again = None;
    return named(DefaultRootWindow(display), own) && own != None && named(own, again) &&
           again == own;
}

}  // namespace

// On an unknown name `manager` keeps its value and `error` is set; on success `error` is
// untouched.
bool windowManagerOfRun(WindowManager& manager, std::string& error) {
    const char* name = std::getenv("KORVA_X_WINDOW_MANAGER");
    if (!name || !*name || std::strcmp(name, "none") == 0) {
        manager = WindowManager::Absent;
        return true;
    }
    if (std::strcmp(name, "openbox") == 0) {
        manager = WindowManager::Openbox;
        return true;
    }
    error = std::string("KORVA_X_WINDOW_MANAGER names no window manager these tests know: ") +
            name + " (\"openbox\", or empty for none)";
    return false;
}

std::string XSession::start(WindowManager manager) {
    manager_ = manager;
    std::string error = startServer();
    if (error.empty() && manager == WindowManager::Openbox) error = startManager();
    // A manager that fails must not leave the server running behind it.
    if (!error.empty()) stop();
    return error;
}

std::string XSession::startServer() {
    const std::string xvfb = onPath("Xvfb");
    if (xvfb.empty())
        return "Xvfb is not installed (no Xvfb on PATH): the tests of the windows under an X "
               "server need the Debian package xvfb; scripts/setup installs it";
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
    const int log = logFile();
    // The server chooses a free display itself and writes its number once
    // it takes connections.
    server_ = spawn({xvfb, "-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-noreset",
                     "-screen", "0", "1600x1200x24"},
                    log, ready[1]);
    // With the parent's copy closed, a server that dies early gives end of file, and the read
    // below ends the wait at once instead of at the limit.
    close(ready[1]);
    std::string number;
    const auto limit = Clock::now() + kStartLimit;
    bool whole = false;
    while (!whole && server_ > 0) {
        // Worked out anew for each byte, so the limit covers the whole number and not each wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char c = 0;
        const ssize_t n = read(ready[0], &c, 1);
        if (n <= 0) break;
        if (c == '\n')
            whole = true;
        else
            number += c;
    }
    close(ready[0]);
    const std::string printed = readLog(log);
    if (log >= 0) close(log);
    // Digits without the newline may be cut short, so they count as failure; "99\n" gives display
    // ":99".
    if (!whole || number.empty())
        return "Xvfb did not come up within " + std::to_string(kStartLimit.count()) +
               " s; it printed:\n" + printed;
    display_ = ":" + number;
    // Also how openbox finds the server: spawn() passes on this environment, and its arguments
    // name no display.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    return {};
}

std::string XSession::startManager() {
    const std::string openbox = onPath("openbox");
    if (openbox.empty())
        return "openbox is not installed (no openbox on PATH): the tests of the windows under a "
               "window manager need the Debian package openbox; scripts/setup installs it";
    Display* display = XOpenDisplay(display_.c_str());
    if (!display) return "cannot open the display " + display_ + " that Xvfb serves";
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    // Makes sure the server has the event selection before openbox starts, so its property changes
    // wake the poll below.
    XSync(display, False);
    const int log = logFile();
    windowManager_ = spawn({openbox, "--sm-disable"}, log);
    // Up once it names its window on the root window, as a window manager
    // does when it has taken the screen.
    const auto limit = Clock::now() + kStartLimit;
    bool up = false;
    while (!(up = managerHasTheScreen(display)) && Clock::now() < limit) {
        if (exited(windowManager_)) {
            // Already reaped by exited(); -1 keeps stop() from signalling that pid.
            windowManager_ = -1;
            break;
        }
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        // The 100 ms bound lets the loop notice an openbox that exited, which need not cause any
        // event here.
        poll(&p, 1, 100);
        // The events serve just as a wake-up; they are dropped and the property is read again.
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
        }
    }
    XCloseDisplay(display);
    const std::string printed = readLog(log);
    if (log >= 0) close(log);
    if (!up)
        return "openbox did not take the screen of " + display_ + " within " +
               std::to_string(kStartLimit.count()) + " s; it printed:\n" + printed;
    return {};
}

// The manager is a client of the server, so it goes first, while its connection still stands.
// end() resets each pid, so the destructor may call this again after a failed start.
void XSession::stop() {
    end(windowManager_);
    end(server_);
}

}  // namespace testsupport
