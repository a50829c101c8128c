/*
 * Drives the keyboard and pointer of an X server over a connection of its own, apart from the
 * toolkit's. Key calls go through keyEvent, which parks the pointer if need be, turns the Qt key
 * into a keycode and queues a fake event; sync then waits until the server has handled the queue.
 * The focus and position queries ask the server itself, so for a while they can differ from what
 * the widgets report. OtherProgram has a second connection and a window of its own, to take the
 * focus away.
 */
#include "tests/support/x11/x_input.h"

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <thread>

// After Qt: the X headers' macros (KeyPress, FocusIn, None...) would
// otherwise rename Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testsupport {

namespace {

// Digits and letters run in the same order in both sets, so an offset is enough: Qt::Key_C is
// Key_A + 2 and gives XK_a + 2, XK_c. Letters give the lower-case symbol; a capital needs Shift
// held as well. NoSymbol makes keyEvent end the program.
KeySym keysymOf(Qt::Key key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return XK_a + (key - Qt::Key_A);
    switch (key) {
        case Qt::Key_Return:
            return XK_Return;
        case Qt::Key_Enter:
            return XK_KP_Enter;
        case Qt::Key_Escape:
            return XK_Escape;
        case Qt::Key_Tab:
            return XK_Tab;
        case Qt::Key_Space:
            return XK_space;
        case Qt::Key_CapsLock:
            return XK_Caps_Lock;
        case Qt::Key_NumLock:
            return XK_Num_Lock;
        case Qt::Key_Alt:
            return XK_Alt_L;
        case Qt::Key_Shift:
            return XK_Shift_L;
        case Qt::Key_Control:
            return XK_Control_L;
        case Qt::Key_Down:
            return XK_Down;
        case Qt::Key_Home:
            return XK_Home;
        case Qt::Key_End:
            return XK_End;
        case Qt::Key_Up:
            return XK_Up;
        case Qt::Key_Left:
            return XK_Left;
        case Qt::Key_Right:
            return XK_Right;
        case Qt::Key_Backspace:
            return XK_BackSpace;
        case Qt::Key_Delete:
            return XK_Delete;
        case Qt::Key_Period:
            return XK_period;
        case Qt::Key_Comma:
            return XK_comma;
        case Qt::Key_Minus:
            return XK_minus;
        default:
            return NoSymbol;
    }
}

}  // namespace

XInput::XInput() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        error_ = QStringLiteral("cannot open the display %1").arg(qEnvironmentVariable("DISPLAY"));
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        error_ = QStringLiteral("the X server has no XTEST extension");
        XCloseDisplay(display_);
        // A null display_ is what ok() reports, and it keeps the destructor from closing the
        // connection twice.
        display_ = nullptr;
    }
}

XInput::~XInput() {
    if (display_) XCloseDisplay(display_);
}

void XInput::sync() {
    // False keeps the events that already wait on this connection instead of discarding them.
    XSync(display_, False);
}

void XInput::keyEvent(Qt::Key key, bool down) {
    if (!display_) return;
    // Only the first key, or the first one after a click, moves the pointer; movePointerAway sets
    // the flag.
    if (!parked_) movePointerAway();
    const KeySym sym = keysymOf(key);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    // A key left out would type another text than the test's, silently.
    if (code == 0) qFatal("XInput: the key %d is not on the server's keyboard", int(key));
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
}

void XInput::press(Qt::Key key) {
    keyEvent(key, true);
    sync();
}

void XInput::release(Qt::Key key) {
    keyEvent(key, false);
    sync();
}

void XInput::key(Qt::Key key) {
    keyEvent(key, true);
    keyEvent(key, false);
    sync();
}

// The four events go out in order with one sync at the end, so the modifier is down for the whole
// of the key's press and release.
void XInput::chord(Qt::Key key, Qt::Key modifier) {
    keyEvent(modifier, true);
    keyEvent(key, true);
    keyEvent(key, false);
    keyEvent(modifier, false);
    sync();
}

// Each character becomes a Qt key first: 'c' is Key_A + 2. A capital matches no case, since it
// would need Shift, and ends the program.
void XInput::type(const char* text) {
    for (const char* c = text; *c; ++c) {
        Qt::Key key = Qt::Key_unknown;
        if (*c >= '0' && *c <= '9') key = static_cast<Qt::Key>(Qt::Key_0 + (*c - '0'));
        if (*c >= 'a' && *c <= 'z') key = static_cast<Qt::Key>(Qt::Key_A + (*c - 'a'));
        if (*c == '.') key = Qt::Key_Period;
        if (*c == ',') key = Qt::Key_Comma;
        if (*c == '-') key = Qt::Key_Minus;
        if (*c == ' ') key = Qt::Key_Space;
        if (key == Qt::Key_unknown) qFatal("XInput::type: no key types '%c'", *c);
        keyEvent(key, true);
        keyEvent(key, false);
    }
    sync();
}

void XInput::click(QPoint global, Qt::MouseButton button) {
    if (!display_) return;
    // X numbers the buttons 1 left, 2 middle, 3 right; any other Qt button counts as the left one.
    const unsigned int number = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    // The motion goes first, as the button events carry no position and act where the pointer is.
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display_, -1, global.x(), global.y(), CurrentTime);
    XTestFakeButtonEvent(display_, number, True, CurrentTime);
    XTestFakeButtonEvent(display_, number, False, CurrentTime);
    parked_ = false;
    sync();
}

// Has the server translate the widget's middle from its window to the root window, so the answer
// does not rest on where Qt believes the window to be. internalWinId, unlike winId, does not
// create a native window just by being asked.
std::optional<QPoint> XInput::onScreen(const QWidget* widget) const {
    const QWidget* window = widget->window();
    const QPoint local = widget->mapTo(window, widget->rect().center());
    int x = 0, y = 0;
    Window child = 0;
    if (!display_ || !window->internalWinId() ||
        !XTranslateCoordinates(display_, static_cast<Window>(window->internalWinId()),
                               DefaultRootWindow(display_), local.x(), local.y(), &x, &y, &child))
        return std::nullopt;
    return QPoint(x, y);
}

// Compares the server's position with Qt's. If Qt still has the window at (0, 0) and it was put at
// (10, 30), a middle at (50, 20) is (60, 50) to the server, and the answer is false until Qt
// learns of the move.
bool XInput::placed(const QWidget* widget) const {
    const std::optional<QPoint> shown = onScreen(widget);
    return widget->isVisible() && shown && *shown == widget->mapToGlobal(widget->rect().center());
}

bool XInput::hasInputFocus(const QWidget* widget) const {
    if (!display_ || !widget || !widget->window()->internalWinId()) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == static_cast<Window>(widget->window()->internalWinId());
}

bool XInput::mapped(const QWidget* widget) const {
    if (!display_ || !widget || !widget->window()->internalWinId()) return false;
    XWindowAttributes shown{};
    return XGetWindowAttributes(display_, static_cast<Window>(widget->window()->internalWinId()),
                                &shown) &&
           shown.map_state == IsViewable;
}

void XInput::giveInputFocus(const QWidget* widget) {
    // The server refuses the focus to a window it does not show.
    if (!mapped(widget)) return;
    XSetInputFocus(display_, static_cast<Window>(widget->window()->internalWinId()), RevertToParent,
                   CurrentTime);
    sync();
}

// A top-level window of the program is given as its class name, a blank and its object name; any
// other window as its number.
QString XInput::inputFocus() const {
    if (!display_) return QStringLiteral("none");
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == None) return QStringLiteral("none");
    if (focus == PointerRoot || focus == DefaultRootWindow(display_))
        return QStringLiteral("the root window");
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->internalWinId() && static_cast<Window>(w->internalWinId()) == focus)
            return QLatin1String(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    return QString::number(focus);
}

// Does nothing where onScreen has no position, so a widget without a native window gets no click.
void XInput::click(const QWidget* widget, Qt::MouseButton button) {
    if (const std::optional<QPoint> at = onScreen(widget)) click(*at, button);
}

void XInput::movePointerAway() {
    if (!display_) return;
    const Screen* screen = DefaultScreenOfDisplay(display_);
    // Coordinates start at 0, so the last pixel is one less than the size: (1279, 1023) on a
    // screen of 1280 by 1024.
    XTestFakeMotionEvent(display_, -1, WidthOfScreen(screen) - 1, HeightOfScreen(screen) - 1,
                         CurrentTime);
    parked_ = true;
    sync();
}

OtherProgram::OtherProgram() {
    display_ = XOpenDisplay(nullptr);
}

OtherProgram::~OtherProgram() {
    if (display_) XCloseDisplay(display_);
}

// The window is made on the first call only; later calls go straight to taking the focus.
void OtherProgram::takeKeyboard() {
    if (!display_) return;
    if (!window_) {
        const int screen = DefaultScreen(display_);
        // On a screen 1024 high, top is 1024 - 80 = 944: the window ends at 984 and leaves 40
        // pixels below it.
        constexpr int kSize = 40;
        // Room below it for a window manager's frame.
        const int top = DisplayHeight(display_, screen) - 2 * kSize;
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(display_, screen);
        window_ =
            XCreateWindow(display_, RootWindow(display_, screen), 0, top, kSize, kSize, 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
        XStoreName(display_, window_, "Otro programa");
        // Where it asks to be, and a window that takes the input focus.
        XSizeHints place{};
        place.flags = USPosition | USSize;
        place.x = 0;
        place.y = top;
        place.width = place.height = kSize;
        XSetWMNormalHints(display_, window_, &place);
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(display_, window_, &hints);
        XMapRaised(display_, window_);
        // The focus can go only to a window that shows, and a window
        // manager maps it in its own time.
        using Clock = std::chrono::steady_clock;
        const auto limit = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            XWindowAttributes shown{};
            // This call waits for a reply, so it also sends the map request still in the buffer.
            if (XGetWindowAttributes(display_, window_, &shown) && shown.map_state == IsViewable)
                break;
            // Gives up without taking the focus, which hasKeyboard then shows.
            if (Clock::now() > limit) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

bool OtherProgram::hasKeyboard() const {
    // window_ is 0 until takeKeyboard makes the window, and None is 0 too: without this check, a
    // server with no focus at all would count as a match.
    if (!display_ || !window_) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == window_;
}

}  // namespace testsupport
