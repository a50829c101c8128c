// The message-box facade on a display: a QMessageBox; with no display
// (no DISPLAY/WAYLAND_DISPLAY, or the offscreen platform) it falls back to
// standard error and the default button.
#pragma once

#include "platform/messagebox.h"

namespace platform {

class QtMessageBoxes : public MessageBoxes {
public:
    int show(const QString& prompt, int style, const QString& title) override;
};

// True when boxes can be shown to somebody.
bool haveDisplay();

// Installs QtMessageBoxes as the facade of the process.
void installQtMessageBoxes();

}  // namespace platform
