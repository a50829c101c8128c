// The top-level client windows of the X11 display, for finding another
// program's window by its caption. Connects to $DISPLAY on its own, so it
// works whatever Qt platform the program runs on.
#pragma once

#include <QList>
#include <QString>

namespace platform {

struct X11Window {
    unsigned long id = 0;
    QString title;      // _NET_WM_NAME, else WM_NAME
    QString className;  // the class part of WM_CLASS
    // Normal or iconic (minimized) state; false when withdrawn.
    bool visible = false;
};

// True when this build has X11 and a display can be opened.
bool x11Available();
// The client windows (not the window manager's frames), topmost first:
// _NET_CLIENT_LIST when a window manager keeps one, else the root's
// children or their descendants that carry WM_STATE, else (no window
// manager at all) the root's mapped children that have a name.
QList<X11Window> x11TopLevelWindows();
// Asks a window to close (WM_DELETE_WINDOW).
void x11CloseWindow(unsigned long id);

}  // namespace platform
