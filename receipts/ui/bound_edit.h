// A text box of the fee-receipt windows that hands its events to a model
// (the filtered field: GotFocus, KeyPress, LostFocus and every edit, a
// pasted text passing KeyPress as typed keys do). The model's limit bounds
// typing only: a longer text written by the program shows whole. A masked
// box is read with its prompt characters ("__/__/____").
#pragma once

#include <functional>

#include "core/ui/filtered_edit.h"
#include "declaration/form_state.h"
#include "declaration/widgets/model_edit.h"

namespace receipts::ui {

class BoundEdit : public FilteredEdit {
    Q_OBJECT
public:
    explicit BoundEdit(QWidget* parent = nullptr);

    std::function<int()> typingLimit;  // 0: none
    // Shows the model's text (kept when equal, so the cursor stays) and
    // state, with the box's own signals blocked.
    void mirror(const QString& text, bool enabled, bool visible,
                std::optional<declaration::Background> background, bool displayOnly = false);

protected:
    int typingLimitNow() const override { return typingLimit ? typingLimit() : 0; }
};

// Runs the focused box's leave handling before a button's work, as a click
// that takes the focus would: a button's access key takes no focus in Qt.
using declaration::takeFocusFirst;

}  // namespace receipts::ui
