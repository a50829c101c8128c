// A user at the program's windows while it runs its own event loop: input
// as the window system hands it over (at the times given, so that a
// double click is one), a script run from timers of the test's own (the
// program's timers wait while a statement waits; these do not), and the
// program's loop run until the script is done.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QPoint>
#include <QTest>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>

// The window system's entry for a mouse event (exported for the toolkit's
// test library).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace testsupport {

// Runs `f` once, `ms` after it is started, through a timer of the test's
// own that a wait for the database does not hold back.
struct After : QObject {
    std::function<void()> f;
    int id = 0;
    After(int ms, std::function<void()> run) : f(std::move(run)) { id = startTimer(ms); }
    void timerEvent(QTimerEvent*) override {
        killTimer(id);
        if (f) f();
    }
};

// The wait's clock for a test: it runs as a steady clock does, and the
// test moves it on at once, with no sleep (`advance`).
struct WaitClock {
    QElapsedTimer steady;
    qint64 skipped = 0;
    WaitClock() { steady.start(); }
    void advance(qint64 ms) { skipped += ms; }
    qint64 operator()() const { return steady.elapsed() + skipped; }
};

// A click of the left button on `w`, given its window at the time given
// (in milliseconds of the window system's clock): a second click soon
// after the first at the same place is a double click.
inline void clickAt(QWidget* w, int timestamp) {
    QWindow* window = w->window()->windowHandle();
    const QPointF local = w->mapTo(w->window(), w->rect().center());
    const QPointF global = window->mapToGlobal(local.toPoint());
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, {}, timestamp);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, {}, timestamp + 20);
}

// Keys typed as the window system gives them to a window.
inline void typeInto(QWindow* window, const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(window, *c);
}

// Alt and a letter (a button's underlined letter, a shortcut) as the
// window system gives it, with nothing run between its press and its
// release (the test library runs the program's events after each key it
// gives).
inline void altKey(QWindow* window, Qt::Key key) {
    const QString letter = QString(QChar(key)).toLower();
    qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::AltModifier, letter);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::AltModifier, letter);
}

// A chord as a keyboard gives it: the modifier key's own press, the key
// pressed and released with the modifier down, the modifier's release
// (Alt+G: Alt down, G down, G up, Alt up).
inline void chord(QWindow* window, Qt::Key key, Qt::Key modifierKey = Qt::Key_Alt) {
    const Qt::KeyboardModifier modifier = modifierKey == Qt::Key_Shift     ? Qt::ShiftModifier
                                          : modifierKey == Qt::Key_Control ? Qt::ControlModifier
                                                                           : Qt::AltModifier;
    const QString letter = QString(QChar(key)).toLower();
    qt_handleKeyEvent(window, QEvent::KeyPress, modifierKey, Qt::NoModifier);
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifier, letter);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifier, letter);
    qt_handleKeyEvent(window, QEvent::KeyRelease, modifierKey, modifier);
}

// The program's own loop: `script` starts in it, and it runs until `done`
// holds (or 20 s pass), then a moment more for what is still to be handed
// over.
inline void runInLoop(const std::function<void()>& script, const std::function<bool()>& done) {
    QEventLoop loop;
    After start(0, script);
    QElapsedTimer clock;
    clock.start();
    After check(20, {});
    check.f = [&] {
        if (done() || clock.elapsed() > 20000) {
            loop.quit();
            return;
        }
        check.id = check.startTimer(20);
    };
    loop.exec();
    QTest::qWait(100);
}

}  // namespace testsupport
