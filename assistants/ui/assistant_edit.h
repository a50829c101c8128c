// The assistant windows' text field: the shared field that forwards its
// events to the model, right-aligned as the amounts are.
#pragma once

#include "declaration/widgets/model_edit.h"

namespace assistants::ui {

class AssistantEdit : public declaration::ModelEdit {
    Q_OBJECT
public:
    explicit AssistantEdit(QWidget* parent = nullptr);
};

using declaration::backgroundColor;

// What the assistant models ask of a window: Enter moves on, a paste
// guard empties the clipboard.
void sendTab();
void clearClipboard();

}  // namespace assistants::ui
