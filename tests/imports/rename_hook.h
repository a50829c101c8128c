#pragma once

#include <atomic>

// Where a move that never replaces is not available (a file system without
// it, an older system), every such move fails as it fails there: this
// process meets that while gNoReplaceMissing is above 0. The program's
// renameat2 (rename_hook.cpp) is built into the test program's executable,
// whose names come before those of every library it loads.
extern std::atomic<int> gNoReplaceMissing;
