// Finding the top-level windows of other programs by their caption: the
// start-up requires that the host suite's main window is open.
#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace core {

// A top-level client window as the window system lists it.
struct TopWindow {
    quintptr handle = 0;
    QString title;
    QString className;
    bool visible = false;  // shown or minimized; false when hidden (withdrawn)
};

// Where the windows come from: the real window system (X11), the
// announcements of the programs (offscreen), or a fake in tests.
class WindowSource {
public:
    virtual ~WindowSource() = default;
    // Top-level windows in Z order, topmost first.
    virtual QList<TopWindow> topLevelWindows() = 0;
    // Asks the window to close (as the system menu's Close would).
    virtual void requestClose(quintptr handle) = 0;
};

// The windows that running programs announce (platform/window_presence.h):
// for window systems that cannot list other programs' windows.
class PresenceWindowSource : public WindowSource {
public:
    QList<TopWindow> topLevelWindows() override;
    void requestClose(quintptr) override {}  // announcements cannot be closed
};

// The source in use (a PresenceWindowSource until a program installs
// another; not owned; nullptr restores the default).
WindowSource& windowSource();
void setWindowSource(WindowSource* source);

class cWindows {
public:
    cWindows() = default;
    explicit cWindows(WindowSource* source) : source_(source) {}

    // True when a visible top-level window has exactly the caption sApp
    // (letter case and blanks count; an empty caption never matches).
    bool CorreApp(const QString& sApp) const;
    // Asks the top-level window of that class and caption to close; the
    // caption "Progman" is never closed.
    void CloseApp(const QString& caption, const QString& className) const;
    // The class name of the top-level window with that caption (any
    // class), or the empty text.
    QString ClassName(const QString& caption) const;

private:
    WindowSource& source() const { return source_ ? *source_ : windowSource(); }
    WindowSource* source_ = nullptr;
};

}  // namespace core
