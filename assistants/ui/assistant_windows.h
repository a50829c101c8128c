// One entry point for the box assistants and the coefficient windows: the
// declaration form's window registry opens them by name.
#pragma once

#include <QString>

#include "declaration/form_port.h"

class QWidget;

namespace declaration {
class DeclarationModel;
class DeclarationLookups;
}  // namespace declaration

namespace platform {
class Database;
}

namespace assistants {
class AssistantLookups;
}

namespace assistants::ui {

// Shows the window of a box modally over the declaration and returns when
// it closes (an empty text: these windows write the boxes themselves).
// `casIndice` is the box for frmAsisIgv.
QString showAssistantWindow(declaration::ModalWindow window, int casIndice,
                            declaration::DeclarationModel& model,
                            declaration::DeclarationLookups& params, AssistantLookups& rates,
                            QWidget* parent = nullptr);

// Registers FrmCoeficiente, frmcoef1, frmAsisIgv, frmAsi301 and frmAsi127
// in the form's window registry for this model (the form calls it when it
// makes its model; the last call wins). frmAsisIgv takes "CasIndice".
void installAssistantWindows(declaration::DeclarationModel& model, platform::Database& db);

}  // namespace assistants::ui
