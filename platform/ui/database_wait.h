// The wait of a windowed program for the database that another program
// holds: the window goes on repainting and, after a moment, a small
// dialog says that another program is using the database and lets the
// user stop waiting.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/db.h"

class QAbstractButton;
class QAbstractItemView;
class QDialog;
class QPushButton;
class QWidget;

namespace platform {

class WaitEvents;

class WindowDatabaseWait : public DatabaseWaiter {
public:
    // The notice shows once a wait has lasted this long (well within the
    // three seconds after which the programs used to give up).
    static constexpr qint64 kNoticeAfterMs = 1000;

    // Installed for its lifetime; the waiter before comes back after it.
    WindowDatabaseWait();
    ~WindowDatabaseWait() override;
    WindowDatabaseWait(const WindowDatabaseWait&) = delete;
    WindowDatabaseWait& operator=(const WindowDatabaseWait&) = delete;

    WaitAnswer waitOn(qint64 elapsedMs, int pauseMs) override;
    void waitEnded() override;
    // After the user stopped a wait, the rest of that action does not wait
    // again: up to the program's return to its events at the depth of event
    // loops where the stop happened (a message box the action shows runs a
    // loop of its own, inside the action), with no action scope opened
    // there still alive.
    bool refusesStatements() const override { return givenUp_; }
    // The action given up is over: statements wait again.
    void actionEnded();

    // When the notice shows (tests make it sooner, to hold the file less).
    qint64 noticeAfterMs = kNoticeAfterMs;
    // The wait's clock, in milliseconds: how long a wait has lasted, and
    // how long its notice has been up. Unset, a steady clock; tests give
    // one they advance.
    std::function<qint64()> clock;
    // Called when the notice is shown, with how long the wait had lasted
    // (tests press the button from here, or later from a timer).
    std::function<void(QDialog* notice, qint64 elapsedMs)> onNoticeShown;
    // The notice while it is up, else null.
    QDialog* notice() const { return notice_; }

    static const QString& noticeText();
    static const QString& stopText();

private:
    qint64 now() const { return clock ? clock() : steady_.elapsed(); }
    void showNotice();
    // Runs the events of the program for `ms`: paints, the notice's own
    // events; what the user gives the program's windows and the program's
    // timers wait for the statement (WaitEvents).
    void pump(int ms);
    void checkActionEnded();

    QPointer<QDialog> notice_;
    QPointer<QPushButton> stop_;
    QElapsedTimer steady_;
    // When the wait under way began, on the wait's clock.
    qint64 waitStartedAt_ = 0;
    bool stopAsked_ = false;
    // The user closed the notice (Escape, its closing) while it had the
    // keyboard: the window under it gets the keyboard back.
    bool noticeClosedActive_ = false;
    bool givenUp_ = false;
    int stopLoopLevel_ = 0;
    // Holds back the program's input, timers and activations during a wait.
    std::unique_ptr<WaitEvents> events_;
    // Context of the watch for the end of a given-up action: gone with the
    // waiter.
    std::unique_ptr<QObject> guard_ = std::make_unique<QObject>();
    DatabaseWaiter* previous_ = nullptr;
};

// Makes `window` (a top-level widget) the active window where no shown
// window of the program is: as a dialog gives the activation back to the
// window under it once it has gone, also where the window system gives it
// to none (no window manager, or one that has not yet done so).
void activateIfNoneIs(QWidget* window);

// Where a window is opened modal over another: once it has gone (closed,
// or given up before it showed, whatever opened it), the keyboard goes
// back to the window it was opened over, as a dialog gives it back, also
// where the window system gives it to none (no window manager, or a wait's
// notice or a message box that stood between). Lives while the window is
// shown.
class KeyboardBack {
public:
    explicit KeyboardBack(QWidget* over);
    ~KeyboardBack();
    KeyboardBack(const KeyboardBack&) = delete;
    KeyboardBack& operator=(const KeyboardBack&) = delete;

private:
    QPointer<QWidget> over_;
};

// The button that Return or a double click on a row of `view` presses (a
// list's own button for its chosen row): while the action that either gave
// waits, that button's click or shortcut is the same action given again.
void setRowButton(QAbstractItemView* view, QAbstractButton* button);

}  // namespace platform
