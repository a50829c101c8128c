// Ending the program at once, as the original run time's End did: no
// window is unloaded and nothing further runs. Tests install a handler
// that throws instead, so that they can see the end.
#pragma once

#include <functional>

namespace platform {

[[noreturn]] void endProgram(int code);
// The handler must not return (it throws or exits); empty restores exit.
void setEndProgramHandler(std::function<void(int)> handler);

// Thrown by the handler tests install.
struct ProgramEnded {
    int code;
};

}  // namespace platform
