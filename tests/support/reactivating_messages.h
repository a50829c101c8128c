// A message-box facade for the tests of windows that does to the windows
// what a box on the screen does. It records and answers as ScriptedMessages
// does; meanwhile the box is the active window, so the window the user was
// in loses the keyboard (its focused control gets a focus-out for the
// activation), and once the box is answered that window gets it back (a
// focus-in for the activation), as the program's box gives it back where
// the window system gives it to none. Offscreen nothing activates a window.
//
// A window that showed its box again on every return of the keyboard would
// nest boxes without end: a box opened inside more than kMostNested others
// gives the keyboard back to no window, so that such a test fails instead
// of hanging.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "tests/support/scripted_messages.h"

namespace testsupport {

class ReactivatingMessages : public ScriptedMessages {
public:
    static constexpr int kMostNested = 8;

    int show(const QString& prompt, int style, const QString& title) override {
        const QPointer<QWidget> before = QApplication::activeWindow();
        // A window of its own, never put on the screen: the offscreen
        // platform would answer its showing and hiding later, out of turn.
        QWidget box;
        box.setAttribute(Qt::WA_DontShowOnScreen);
        box.setWindowTitle(title);
        box.show();
        QApplication::setActiveWindow(&box);
        // Open until the keyboard is back: a box shown for its return is
        // shown inside this one.
        ++open_;
        deepest_ = std::max(deepest_, open_);
        const int answer = ScriptedMessages::show(prompt, style, title);
        box.hide();
        const QWidget* active = QApplication::activeWindow();
        if (open_ <= kMostNested && before && before->isVisible() &&
            (!active || !active->isVisible()))
            QApplication::setActiveWindow(before);
        --open_;
        return answer;
    }

    // The most boxes open at once: 1 while each box closes before the next.
    int deepest() const { return deepest_; }

private:
    int open_ = 0;
    int deepest_ = 0;
};

}  // namespace testsupport
