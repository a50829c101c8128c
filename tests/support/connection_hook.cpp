#include "tests/support/connection_hook.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

// The hooks alive, in the order they were made.
std::vector<ConnectionHook*>& alive() {
    static std::vector<ConnectionHook*> hooks;
    return hooks;
}

bool isAlive(const ConnectionHook* hook) {
    return std::find(alive().begin(), alive().end(), hook) != alive().end();
}

}  // namespace

ConnectionHook::ConnectionHook(std::function<void(sqlite3*)> call) : call_(std::move(call)) {
    alive().push_back(this);
    // The engine keeps the function once however often it is given.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&ConnectionHook::opened));
}

ConnectionHook::~ConnectionHook() {
    alive().erase(std::find(alive().begin(), alive().end(), this));
    if (alive().empty())
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&ConnectionHook::opened));
}

int ConnectionHook::opened(sqlite3* db, char**, const sqlite3_api_routines*) {
    // A call may end a hook or make one: each hook alive as this
    // connection came is called while it is still alive.
    const std::vector<ConnectionHook*> hooks = alive();
    for (ConnectionHook* hook : hooks)
        if (isAlive(hook)) hook->call_(db);
    return SQLITE_OK;
}

}  // namespace testsupport
