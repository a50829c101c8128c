// Databases that many tests start from alike. What a fixture writes into a
// new database (the host's tables, its rows, the parameters) is written
// once in a program, into a template; each test gets a page-for-page copy
// of it, instead of running the same hundreds of statements again.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/db.h"

namespace testsupport {

// A new database at `path` holding what `fill` writes into a new database.
// `key` names what `fill` writes: the first call with a key in a program
// runs it into the template, the later ones copy that template. The copy's
// connection does not wait for the disk at each commit (a test's database
// outlives no crash of its machine).
std::unique_ptr<platform::Database> databaseFromTemplate(
    const QString& path, const std::string& key,
    const std::function<void(platform::Database&)>& fill);

}  // namespace testsupport
