// An X server of the test program's own: Xvfb on a display it chooses
// itself (no other program's display is touched, and it listens on no TCP
// port), with or without a window manager on it. Made before the
// QApplication: it points DISPLAY at the server and the toolkit at its
// xcb platform. What it started is ended with it, and with the test
// program, however that ends.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

enum class WindowManager { Absent, Openbox };

// The window manager the test run asks for: KORVA_X_WINDOW_MANAGER
// ("openbox", or empty/unset for none). An unknown name is an error.
bool windowManagerOfRun(WindowManager& manager, std::string& error);

class XSession {
public:
    XSession() = default;
    ~XSession() { stop(); }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts the server and, where asked, the window manager, and waits
    // until the manager has taken the screen. Empty on success, else what
    // failed (a missing Xvfb or openbox is a failure, never a skip).
    std::string start(WindowManager manager);
    // Ends the window manager, then the server.
    void stop();

    const std::string& display() const { return display_; }
    WindowManager manager() const { return manager_; }

private:
    std::string startServer();
    std::string startManager();

    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::string display_;
    WindowManager manager_ = WindowManager::Absent;
};

}  // namespace testsupport
