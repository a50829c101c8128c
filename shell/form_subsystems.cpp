#include "shell/form_subsystems.h"

#include "assistants/ui/assistant_windows.h"
#include "imports/ui/import_window.h"
#include "receipts/ui/receipt_windows.h"
#include "vouchers/ui/voucher_windows.h"
#include "vouchers/voucher_lists.h"

namespace shell {

void installFormSubsystems(declaration::DeclarationModel& model, platform::Database& db) {
    declaration::installVoucherHooks(model, db);
    declaration::installVoucherWindows(model, db);
    receipts::installReceiptWindows(model, db);
    imports::installImportWindows(model, db);
    assistants::ui::installAssistantWindows(model, db);
}

}  // namespace shell
