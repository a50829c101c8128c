// Where every part of the declaration form fills its procedures into a
// freshly made model: the form window calls this once per showing.
#pragma once

namespace platform {
class Database;
}

namespace declaration {

class DeclarationModel;
class FormLogic;

// Fills the model's hooks from each part installed in this program; the
// form's own procedures come from `form` when given.
void installFormParts(DeclarationModel& model, platform::Database& db, FormLogic* form = nullptr);

}  // namespace declaration
