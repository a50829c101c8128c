/*
 * Runs the installed handler first, then flushes the C streams itself, because std::_Exit skips
 * exit handlers and destructors.
 */
#include "platform/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::function<void(int)> gHandler;
}

void endProgram(int code) {
    if (gHandler) gHandler(code);
    std::fflush(nullptr);
    std::_Exit(code);
}

void setEndProgramHandler(std::function<void(int)> handler) {
    gHandler = std::move(handler);
}

}  // namespace platform
