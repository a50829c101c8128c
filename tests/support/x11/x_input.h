// A user at the keyboard and the mouse of the test program's X server: each
// key and button goes through the server (its XTEST extension) as a
// keyboard or a mouse gives it, to the window that the server gives the
// input focus or that is under the pointer. Every call returns once the
// server has taken what it gave (XSync); the program sees it when its
// events next run.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>
#include <optional>

class QWidget;
struct _XDisplay;

namespace testsupport {

class XInput {
public:
    // On the display of DISPLAY; `error()` says why there is none.
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool ok() const { return display_ != nullptr; }
    const QString& error() const { return error_; }

    // A key pressed and released: Return, Enter (the keypad's), Escape,
    // Tab, Space, Caps Lock, the modifiers, the arrows, Home, End,
    // Backspace, Delete, a digit, a letter, the period, the comma or the
    // minus sign. Any other key ends the test program.
    void key(Qt::Key key);
    void press(Qt::Key key);
    void release(Qt::Key key);
    // A chord as a keyboard gives it: the modifier's own press, the key's
    // press and release, the modifier's release (Alt+G).
    void chord(Qt::Key key, Qt::Key modifier = Qt::Key_Alt);
    // Digits, lower-case letters, the period, the comma, the minus sign and
    // blanks, each key pressed and released.
    void type(const char* text);

    // A button (the left one unless told) pressed and released at a point
    // of the screen, or at the middle of a widget where the server shows
    // it. The pointer stays there until the next key, which first takes it
    // to a corner of the screen where no window is, so that keys reach only
    // the window that has the input focus: give a key once the program has
    // taken the click (it takes a release where the pointer is as it reads
    // it).
    void click(QPoint global, Qt::MouseButton button = Qt::LeftButton);
    void click(const QWidget* widget, Qt::MouseButton button = Qt::LeftButton);
    void movePointerAway();
    // Whether the program knows where the server shows the widget's
    // window: a window manager places a window as it maps it and tells
    // the program after, and until then the program would take a click
    // for one at another place (a release off the button it pressed).
    bool placed(const QWidget* widget) const;
    // Whether the server gives the input focus to the widget's window (a
    // window manager gives it in its own time, after the program may have
    // taken the window for the active one).
    bool hasInputFocus(const QWidget* widget) const;
    // Whether the server shows the widget's window (mapped, with its
    // parents): the window system may show it long before the program
    // draws in it.
    bool mapped(const QWidget* widget) const;
    // The server gives the input focus to the widget's window, shown, as a
    // window manager gives it to a new window as it maps it.
    void giveInputFocus(const QWidget* widget);
    // The window that the server gives the input focus: the title of the
    // program's top-level window that is (or holds) it, "none", "the root
    // window", or its number where it is none of the program's.
    QString inputFocus() const;

private:
    // The middle of the widget where the server shows it.
    std::optional<QPoint> onScreen(const QWidget* widget) const;
    void keyEvent(Qt::Key key, bool down);
    void sync();

    ::_XDisplay* display_ = nullptr;
    bool parked_ = false;
    QString error_;
};

// Another program on the same server, a client of its own with a small
// window of the usual kind, which a window manager frames and manages,
// asked for in the screen's bottom left corner, away from the program's
// windows and from the corner the pointer waits in. It takes the input
// focus as a program does where the user clicks in it (where a window
// manager runs, that manager sees its window has the focus, as after such
// a click); the window stays until the end, so that the focus stays with
// it until a click gives it back.
class OtherProgram {
public:
    OtherProgram();
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Shows its window (the first time, once the window manager has mapped
    // it) and takes the input focus.
    void takeKeyboard();
    // Whether the server gives it the input focus.
    bool hasKeyboard() const;

private:
    ::_XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace testsupport
