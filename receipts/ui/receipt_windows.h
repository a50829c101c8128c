// The fee-receipt windows in the declaration form's window registry:
// "Frm61501" (the worker dialog, opened with the selected worker's row) and
// "Frm61502" (the fee-receipt dialog of the worker dialog that is open).
#pragma once

namespace platform {
class Database;
}
namespace declaration {
class DeclarationModel;
}

namespace receipts {

// The openers keep the model and the database; call it when the form makes
// its model, and again for a new one.
void installReceiptWindows(declaration::DeclarationModel& model, platform::Database& db);

}  // namespace receipts
