// The windows of the declaration program, as it registers them: those the
// main window's commands open, the declaration form with the subsystems
// it opens, and the windows the form opens by name.
#pragma once

namespace shell {

void registerProgramWindows();

}  // namespace shell
