#include "declaration/form/form_parts.h"

#include "declaration/form/form_logic.h"

namespace declaration {

void installFormParts(DeclarationModel& model, platform::Database& db, FormLogic* form) {
    (void)model;
    (void)db;
    if (form) form->installHooks();
}

}  // namespace declaration
