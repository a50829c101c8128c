#include "tests/support/engine_memory.h"

#include <sqlite3.h>

#include <QFileInfo>

#include "tests/support/connection_hook.h"

namespace testsupport {

namespace {

sqlite3_mem_methods gEngine{};
int gFailing = 0;    // allocations still to fail (kLasting: every one)
int gFailed = 0;     // allocations failed so far
int gAbsorbing = 0;  // inside allocations the engine may do without
MemoryRunsOut* gArmed = nullptr;

bool fails() {
    if (gFailing == 0 || gAbsorbing > 0) return false;
    if (gFailing > 0) --gFailing;
    ++gFailed;
    return true;
}

bool install() {
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &gEngine) != SQLITE_OK) return false;
    sqlite3_mem_methods failing = gEngine;
    failing.xMalloc = [](int n) -> void* { return fails() ? nullptr : gEngine.xMalloc(n); };
    failing.xRealloc = [](void* p, int n) -> void* {
        return fails() ? nullptr : gEngine.xRealloc(p, n);
    };
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &failing) == SQLITE_OK &&
           sqlite3_test_control(
               SQLITE_TESTCTRL_BENIGN_MALLOC_HOOKS, +[] { ++gAbsorbing; }, +[] { --gAbsorbing; }) ==
               SQLITE_OK;
}

bool gInstalled = false;

// Before the rest of the tests' code is set up as it loads, some of which
// starts the engine (a test's file layer registered as it loads).
__attribute__((constructor(101))) void installAsTheCodeLoads() {
    gInstalled = install();
}

}  // namespace

bool engineMemoryInstalled() {
    return gInstalled;
}

MemoryRunsOut::MemoryRunsOut(int allocations) {
    gArmed = this;
    gFailed = 0;
    gFailing = allocations;
}

MemoryRunsOut::MemoryRunsOut(const QString& file, int nth, int allocations)
    : file_(QFileInfo(file).absoluteFilePath()), nth_(nth), allocations_(allocations) {
    gArmed = this;
    gFailed = 0;
    hook_ = std::make_unique<ConnectionHook>(&MemoryRunsOut::opened);
}

void MemoryRunsOut::opened(sqlite3* db) {
    // The hook stays with the connections, which may outlive the object:
    // it acts only through the one armed.
    MemoryRunsOut* self = gArmed;
    const char* name = sqlite3_db_filename(db, "main");
    // The file exists by now: both names are compared as the system
    // resolves them.
    if (!self || self->nth_ == 0 || !name ||
        QFileInfo(QString::fromUtf8(name)).canonicalFilePath() !=
            QFileInfo(self->file_).canonicalFilePath())
        return;
    if (--self->nth_ == 0) gFailing = self->allocations_;
}

MemoryRunsOut::~MemoryRunsOut() {
    hook_.reset();
    end();
    gArmed = nullptr;
}

bool MemoryRunsOut::met() const {
    return gFailed > 0;
}

void MemoryRunsOut::end() {
    nth_ = 0;
    gFailing = 0;
}

}  // namespace testsupport
