// Which focus changes of a control are moves inside its window.
#pragma once

#include <QFocusEvent>

// A control's focus-in or focus-out that comes only from its window losing
// or getting the keyboard back (a box or another window shown or closed,
// the program's own activation, the window system, a popup list or menu
// opened or closed) is no move of the user's, and no handler of the control
// runs for it: a box whose closing gave the keyboard back to the control
// that showed it would show again. A click, Tab, an access key, or a move a
// handler makes (which arrives as Qt::OtherFocusReason) runs them once.
inline bool focusMovedInWindow(const QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
