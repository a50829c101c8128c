// Memory that runs out for the engine, for tests: the engine's allocator,
// passed through but where a MemoryRunsOut makes an allocation fail. The
// engine takes its allocator once, as it starts, so it is put in place as
// this code loads, before any connection (engineMemoryInstalled() tells
// whether it was).
#pragma once

#include <sqlite3.h>

#include <QString>
#include <memory>

namespace testsupport {

class ConnectionHook;

bool engineMemoryInstalled();

// Memory runs out for the engine: its next allocation fails (or each one
// while the object lives, with kLasting), but for those it takes in its
// stride (a cache that stays smaller). From now on, or, given a file, from
// the moment the `nth` connection opened to it from now on is open (before
// the opening registers its functions).
class MemoryRunsOut {
public:
    static constexpr int kLasting = -1;
    explicit MemoryRunsOut(int allocations = 1);
    explicit MemoryRunsOut(const QString& file, int nth = 1, int allocations = 1);
    ~MemoryRunsOut();
    MemoryRunsOut(const MemoryRunsOut&) = delete;
    MemoryRunsOut& operator=(const MemoryRunsOut&) = delete;
    // Whether an allocation failed.
    bool met() const;
    // Memory is there again.
    void end();

private:
    static void opened(sqlite3* db);
    QString file_;
    int nth_ = 0;
    int allocations_ = 0;
    std::unique_ptr<ConnectionHook> hook_;  // given a file
};

}  // namespace testsupport
