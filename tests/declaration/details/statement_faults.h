// Each statement of an action made to fail in turn, for the tests of an
// action given up whole.
#pragma once

#include <QString>

#include "platform/db.h"
#include "tests/support/statement_fault.h"

namespace testsupport {

// Runs `action` once for each of its statements, that statement failing
// (from the first on), then once more with none failing; `check` is told
// the statement that failed (0 for the run without a fault) and what the
// action gave.
template <typename Action, typename Check>
void faultEachStatement(platform::Database& db, Action&& action, Check&& check, int limit = 200) {
    for (int k = 1; k <= limit; ++k) {
        bool fired = false;
        bool result = false;
        QString failed;
        {
            StatementFault fault(db.handle(), k);
            result = action();
            fired = fault.fired();
            failed = fault.failed();
        }
        check(fired ? k : 0, result, failed);
        if (!fired) return;
    }
}

}  // namespace testsupport
