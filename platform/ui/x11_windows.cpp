/*
 * Lists the client windows of an X display with their title, class and state, and asks a single
 * window to close. Each entry point opens a connection of its own and drops it on return. The list
 * comes from the window manager's properties on the root window when they exist, else from a walk
 * of the window tree. The windows belong to other programs and may vanish between two requests, so
 * the work on them runs under an ErrorGuard and a failed request reads as an empty result. Without
 * KORVA_HAVE_X11 the entry points find nothing and do nothing.
 */
#include "platform/ui/x11_windows.h"

#ifdef KORVA_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>
#endif

namespace platform {

#ifndef KORVA_HAVE_X11

bool x11Available() {
    return false;
}
QList<X11Window> x11TopLevelWindows() {
    return {};
}
void x11CloseWindow(unsigned long) {}

#else

namespace {

// One display connection per call: the walk is rare (start-up).
class DisplayConnection {
public:
    DisplayConnection() {
        // XOpenDisplay also returns null when the server cannot be reached, so users of get() must
        // check for null in either case.
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) display_ = XOpenDisplay(nullptr);
    }
    ~DisplayConnection() {
        if (display_) XCloseDisplay(display_);
    }
    Display* get() const { return display_; }

private:
    Display* display_ = nullptr;
};

// Errors on windows that vanish during the walk must not end the program.
int ignoreErrors(Display*, XErrorEvent*) {
    // Xlib's default handler ends the process on a protocol error. After this one returns, the
    // request that failed reports it through its own return value.
    return 0;
}

// The Xlib error handler belongs to the whole process, not to a connection, so the guard puts the
// earlier one back at the end of its scope.
class ErrorGuard {
public:
    ErrorGuard() : previous_(XSetErrorHandler(ignoreErrors)) {}
    ~ErrorGuard() { XSetErrorHandler(previous_); }

private:
    int (*previous_)(Display*, XErrorEvent*);
};

// Reads a window property of 32-bit items; empty when absent.
std::vector<unsigned long> longProperty(Display* d, Window w, Atom property, Atom type) {
    std::vector<unsigned long> result;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, not bytes. A property of another type than the one asked for
    // comes back with a count of 0, and so gives an empty result.
    if (XGetWindowProperty(d, w, property, 0, 1L << 20, False, type, &actualType, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (format == 32) {
            // Xlib hands over 32-bit items as an array of long, which takes 8 bytes each on 64-bit
            // Linux. Reading them as 32-bit integers would give wrong values there.
            auto* items = reinterpret_cast<unsigned long*>(data);
            result.assign(items, items + count);
        }
        XFree(data);
    }
    return result;
}

// WM_STATE: 1 normal, 3 iconic, 0 withdrawn; -1 when the window has none.
int wmState(Display* d, Window w) {
    const Atom atom = XInternAtom(d, "WM_STATE", False);
    // The property's type is the WM_STATE atom itself, hence the same atom twice. Only the first
    // item, the state, is used.
    const auto state = longProperty(d, w, atom, atom);
    return state.empty() ? -1 : static_cast<int>(state[0]);
}

QString windowTitle(Display* d, Window w) {
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, netName, 0, 1L << 16, False, utf8, &actualType, &format, &count,
                           &after, &data) == Success &&
        data) {
        QString title =
            QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        XFree(data);
        // A UTF-8 name is final even when it is empty. The older WM_NAME is tried only when the
        // property is absent or has another type.
        if (actualType == utf8) return title;
    }
    XTextProperty text{};
    if (XGetWMName(d, w, &text) && text.value) {
        QString title;
        char** list = nullptr;
        int n = 0;
        // A positive return counts characters that could not be converted, and the text is still
        // usable; only negative values are errors. On an error the raw bytes are read as Latin-1.
        if (Xutf8TextPropertyToTextList(d, &text, &list, &n) >= Success && list && n > 0)
            title = QString::fromUtf8(list[0]);
        else
            title = QString::fromLatin1(reinterpret_cast<const char*>(text.value),
                                        static_cast<qsizetype>(text.nitems));
        if (list) XFreeStringList(list);
        XFree(text.value);
        return title;
    }
    return QString();
}

QString windowClass(Display* d, Window w) {
    XClassHint hint{};
    QString name;
    if (XGetClassHint(d, w, &hint)) {
        if (hint.res_class) name = QString::fromLocal8Bit(hint.res_class);
        // Xlib allocates the two strings separately, so each is freed on its own.
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    return name;
}

std::vector<Window> children(Display* d, Window w) {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int n = 0;
    std::vector<Window> result;
    // The list comes in stacking order, bottom first. A window that has gone makes the query fail
    // and gives no children.
    if (XQueryTree(d, w, &root, &parent, &list, &n) && list) {
        result.assign(list, list + n);
        XFree(list);
    }
    return result;
}

// The descendant of a window manager's frame that carries WM_STATE.
Window clientBelow(Display* d, Window frame, int depth) {
    // The first call passes 0, so the search reaches five levels below the frame. It goes depth
    // first: a child's whole branch is searched before its next sibling.
    if (depth > 4) return 0;
    for (Window child : children(d, frame)) {
        if (wmState(d, child) >= 0) return child;
        if (Window found = clientBelow(d, child, depth + 1)) return found;
    }
    return 0;
}

X11Window describe(Display* d, Window w, bool visible) {
    X11Window result;
    result.id = w;
    result.title = windowTitle(d, w);
    result.className = windowClass(d, w);
    result.visible = visible;
    return result;
}

bool isNormalOrIconic(int state) {
    // Withdrawn (0) and no WM_STATE at all (-1) both count as not visible.
    return state == NormalState || state == IconicState;
}

}  // namespace

bool x11Available() {
    DisplayConnection display;
    return display.get() != nullptr;
}

QList<X11Window> x11TopLevelWindows() {
    QList<X11Window> result;
    DisplayConnection display;
    Display* d = display.get();
    if (!d) return result;
    ErrorGuard guard;
    const Window root = DefaultRootWindow(d);

    // A window manager that keeps the client list names the clients itself.
    const Atom stacking = XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False);
    // This list is in the order the windows were first mapped, not in stacking order, so it serves
    // only when the stacking list is empty. Reversed, it starts with the window mapped last.
    const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
    std::vector<unsigned long> clients = longProperty(d, root, stacking, XA_WINDOW);
    if (clients.empty()) clients = longProperty(d, root, clientList, XA_WINDOW);
    if (!clients.empty()) {
        std::reverse(clients.begin(), clients.end());  // bottom-up to topmost first
        for (unsigned long w : clients)
            result.append(describe(d, w, isNormalOrIconic(wmState(d, w))));
        return result;
    }

    // Otherwise walk the root's children, topmost first.
    std::vector<Window> top = children(d, root);
    std::reverse(top.begin(), top.end());
    for (Window w : top) {
        XWindowAttributes attributes{};
        // The window may have gone since the tree was read.
        if (!XGetWindowAttributes(d, w, &attributes)) continue;
        if (attributes.override_redirect) continue;  // menus, tool tips
        const int state = wmState(d, w);
        // The top window is itself the client, as under a window manager that adds no frames.
        if (state >= 0) {
            result.append(describe(d, w, isNormalOrIconic(state)));
            continue;
        }
        if (Window client = clientBelow(d, w, 0)) {
            result.append(describe(d, client, isNormalOrIconic(wmState(d, client))));
            continue;
        }
        // No window manager: the mapped top-level windows are the shown ones.
        X11Window plain = describe(d, w, attributes.map_state != IsUnmapped);
        // Windows without a title are left out; a titled one that is unmapped stays in the list
        // with visible false.
        if (!plain.title.isEmpty()) result.append(plain);
    }
    return result;
}

void x11CloseWindow(unsigned long id) {
    DisplayConnection display;
    Display* d = display.get();
    if (!d || !id) return;
    ErrorGuard guard;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    // The message follows the WM_PROTOCOLS convention: the first data item names the protocol and
    // the second is a time. The window's program decides what to do with it, so the window may
    // still be open when this returns.
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, id, False, NoEventMask, &event);
    // Sends the request out and waits for the server, so an error about a window that has gone
    // arrives while the guard still stands.
    XSync(d, False);
}

#endif

}  // namespace platform
