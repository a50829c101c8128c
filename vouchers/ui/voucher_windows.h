// The voucher windows in the form's window registry.
#pragma once

namespace platform {
class Database;
}

namespace declaration {
class DeclarationModel;
// Registers frmPerCab, frmRetCab, frmPerDet and frmRetDet (and the other
// voucher windows) on the form's model and database.
void installVoucherWindows(DeclarationModel& model, platform::Database& db);
}  // namespace declaration
