// The closing work of a run on the declaration form: its list of the
// imported kind re-read and its count label written.
#pragma once

#include "imports/variants.h"

namespace declaration {
class DeclarationModel;
}
namespace platform {
class Database;
}

namespace imports {

// Perceptions: the perception list and "lblregistros(2)" ("n  Registros");
// withholdings element 0, settlements element 1; fee receipts the workers
// grid and "lblNumTrab" ("Independientes : n").
void refreshDeclarationList(declaration::DeclarationModel& model, platform::Database& db,
                            ImportKind kind);

}  // namespace imports
