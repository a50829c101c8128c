// The subsystems that the declaration form opens, composed where the
// program starts: their windows go into the form's window registry and
// their procedures into the model's hooks. The form knows only the
// registry; the program (shell/program_windows.cpp) hands it this
// installer, and so do the tests that build the form.
#pragma once

namespace platform {
class Database;
}
namespace declaration {
class DeclarationModel;
}

namespace shell {

// For one form's model over its database: the voucher lists' procedures
// and windows, the fee-receipt windows, the import windows and the box
// assistants; each window they open gives the keyboard back to the window
// it was opened over once it has gone. The last call wins: each form calls
// it when it makes its model.
void installFormSubsystems(declaration::DeclarationModel& model, platform::Database& db);

}  // namespace shell
