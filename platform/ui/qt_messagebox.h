// The message-box facade on a display: a QMessageBox; with no display
// (no DISPLAY/WAYLAND_DISPLAY, or the offscreen platform) it falls back to
// standard error and the default button.
#pragma once

#include <QList>
#include <QPair>

#include "platform/messagebox.h"

class QAbstractButton;
class QMessageBox;

namespace platform {

// Sets up a box for a MsgBox call (title, plain text, icon, buttons and
// default) and gives each button with its result.
QList<QPair<QAbstractButton*, int>> prepareMessageBox(QMessageBox& box, const QString& prompt,
                                                      int style, const QString& title);

class QtMessageBoxes : public MessageBoxes {
public:
    int show(const QString& prompt, int style, const QString& title) override;
};

// True when boxes can be shown to somebody.
bool haveDisplay();

// Installs QtMessageBoxes as the facade of the process.
void installQtMessageBoxes();

}  // namespace platform
