// What the fee-receipt models ask of their Qt dialogs. Every entry may be
// empty (tests leave out what they do not watch).
#pragma once

#include <QString>
#include <functional>

#include "declaration/control_states.h"

namespace receipts {

struct DialogPorts {
    std::function<void(const QString& control)> focus;
    // Enter's move to the next control (EnviaTab with "TAB").
    std::function<void()> nextField;
    std::function<void(const QString& control)> selectAll;
    // The model closed the window: the dialog hides and its exec returns.
    std::function<void()> close;
};

// A drop-down list: its items and the selected one (-1 none).
struct ComboState {
    QStringList items;
    int index = -1;
    QString text() const {
        return index >= 0 && index < items.size() ? items.at(index) : QString();
    }
};

// Keys of a text box as the key handlers see them.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;

// The two paste triggers of a field: Shift+Insert or the context-menu key,
// and the right mouse button.
struct ClipboardTriggers {
    bool keys = true;
    bool rightButton = true;
};
}  // namespace receipts
