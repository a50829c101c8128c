// The program's entry: the host's support object, the host window test,
// the single-instance test, then the main window.
#pragma once

#include <functional>

#include "core/window_search.h"
#include "shell/instance_lock.h"

namespace platform {
class Utilitario;
}
class MDIFrm;

namespace shell {

// The family title: the caption of the host suite's main window.
inline constexpr const char* kHostWindowTitle = "Mixarel";
// The title of the second-copy message.
inline constexpr const char* kInstanceTitle = "MXR Zelmora";

struct StartupEnvironment {
    // Makes the host's support object; nullptr when it cannot be made.
    std::function<platform::Utilitario*()> makeUtilitario;
    // The windows of the machine (nullptr: the installed source).
    core::WindowSource* windows = nullptr;
    // The single-instance lock; must outlive the program's run.
    InstanceLock* lock = nullptr;
    // Makes and loads the main window (default: a new MDIFrm and its load).
    std::function<MDIFrm*()> showMainWindow;
};

// Runs the start-up; ends the program (platform::endProgram) when the
// support object cannot be made, the host window is not open or another
// copy runs. Returns the main window it showed.
MDIFrm* Main(StartupEnvironment& environment);

// The window source of this display: the real X11 windows on an X11
// display, else the programs' announcements.
core::WindowSource& defaultWindowSource();

}  // namespace shell

// Unloads the main window's active child window until none is left.
void CerrarFormularios();
