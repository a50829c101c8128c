#include "shell/form_subsystems.h"

#include <QApplication>

#include "assistants/ui/assistant_windows.h"
#include "declaration/form_windows.h"
#include "imports/ui/import_window.h"
#include "platform/ui/database_wait.h"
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
    // A window the form or one of its windows opens gives the keyboard back
    // to that window once it has gone, as the main window's do.
    declaration::setFormWindowFrame([](const std::function<QString()>& open) {
        const platform::KeyboardBack back(QApplication::activeWindow());
        return open();
    });
}

}  // namespace shell
