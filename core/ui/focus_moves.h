// Which focus changes of a control are moves inside its window.
#pragma once

#include <QFocusEvent>

class QApplication;

// A control's focus-in or focus-out that comes only from its window losing
// or getting the keyboard back (a box or another window shown or closed,
// the program's own activation, the window system, a popup list or menu
// opened or closed) is no move of the user's, and no handler of the control
// runs for it: a box whose closing gave the keyboard back to the control
// that showed it would show again. A click, Tab, an access key, or a move a
// handler makes (which arrives as Qt::OtherFocusReason) runs them once.
//
// A click into a window that lost the keyboard (the user worked in another
// program, and clicks back) is a click into the window: where no window
// manager gives the window the keyboard before the click, the toolkit
// would only note where the click puts the focus, and the activation that
// follows would give that control the focus as no move of the user's,
// while the control left had lost it the same way. So, at such a click,
// the window first gets the keyboard back, to the control that had it,
// as a window manager gives it; then the click moves the focus as in the
// active window. The control left runs its leaving handler once, and what
// that handler shows takes the click, as under a window manager. A window
// that only gets the keyboard back runs nothing; nor does a click from
// within the program (another of its windows has the keyboard: a box, a
// wait's notice) change anything.
bool focusMovedInWindow(const QFocusEvent* event);

// Makes `app` watch for such clicks back. Each program with windows calls
// it from its main() once its QApplication exists (and the test programs
// of windows, so that they run what the programs run); a second call
// changes nothing.
void watchClicksBack(QApplication& app);
