// The voucher windows in the form's window registry.
#pragma once

namespace platform {
class Database;
}

namespace declaration {
class DeclarationModel;
// Registers the voucher windows on the form's model and database:
// frmPerCab, frmRetCab, frmPerDet, frmRetDet, frmRetTercera, frmSum,
// frmLstDetFuenteExt (its text is box 336's total) and
// frmDetalleFuenteExt.
void installVoucherWindows(DeclarationModel& model, platform::Database& db);
}  // namespace declaration
