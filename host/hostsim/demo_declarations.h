// Declarations of the demo installation, to try the catalogue with: one
// saved declaration and one declaration sent twice (as the host's send
// step leaves it: HCAB with estado 1, HDET and history detail rows).
#pragma once

namespace platform {
class Database;
}

namespace hostsim {

// Writes them in one transaction. Rows of detail tables that the update
// has not made are left out. Throws platform::DbError.
void insertDemoDeclarations(platform::Database& db);

}  // namespace hostsim
