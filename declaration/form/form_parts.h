// Where every part of the declaration form fills its procedures into a
// freshly made model: the form window calls this once per showing and
// keeps what it returns for as long as the model lives.
#pragma once

#include <memory>

namespace platform {
class Database;
}

namespace declaration {

class DeclarationModel;
class DeclarationStore;
class DbLookups;
class FormLogic;
class Validation;
namespace details {
class DetailLists;
}

// The parts' objects that live with the model.
struct FormParts {
    FormParts();
    ~FormParts();
    std::unique_ptr<DbLookups> lookups;
    std::unique_ptr<DeclarationStore> store;
    std::shared_ptr<details::DetailLists> lists;
    std::shared_ptr<Validation> validation;
};

// Fills the model's hooks from each part installed in this program; the
// form's own procedures (and its calls into the persistence) come from
// `form` when given.
std::unique_ptr<FormParts> installFormParts(DeclarationModel& model, platform::Database& db,
                                            FormLogic* form = nullptr);

}  // namespace declaration
