// A call at every connection the engine opens, for tests that break the
// engine at a connection: while a ConnectionHook lives, its call runs as
// each new connection is open, whoever opens it, inside the engine's
// opening (before the opening returns, so before the program registers
// its functions or runs a statement there). A call that is to act on one
// file's connections only looks at the connection's file itself. Hooks
// that live at once are called in the order they were made. They are
// made and ended on the thread that opens the connections.
#pragma once

#include <sqlite3.h>

#include <functional>

namespace testsupport {

class ConnectionHook {
public:
    explicit ConnectionHook(std::function<void(sqlite3*)> call);
    ~ConnectionHook();
    ConnectionHook(const ConnectionHook&) = delete;
    ConnectionHook& operator=(const ConnectionHook&) = delete;

private:
    // The one function the engine calls, for every hook alive.
    static int opened(sqlite3* db, char** error, const sqlite3_api_routines* api);
    std::function<void(sqlite3*)> call_;
};

}  // namespace testsupport
