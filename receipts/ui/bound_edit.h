// A text box of the fee-receipt windows that hands its events to a model,
// as the original text boxes raised them: GotFocus, KeyPress (the model may
// drop or replace the key), LostFocus and every edit. The model's limit
// bounds typing only: a longer text written by the program shows whole. A
// masked box is read with its prompt characters ("__/__/____").
#pragma once

#include <QLineEdit>
#include <functional>

#include "declaration/form_state.h"
#include "declaration/widgets/model_edit.h"

namespace receipts::ui {

class BoundEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit BoundEdit(QWidget* parent = nullptr);

    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void(const QString& text)> onEdited;
    std::function<int()> typingLimit;  // 0: none

    // The text as the model reads it (a masked box keeps its "_").
    QString modelText() const;
    // Shows the model's text (kept when equal, so the cursor stays) and
    // state, with the box's own signals blocked.
    void mirror(const QString& text, bool enabled, bool visible,
                std::optional<declaration::Background> background, bool displayOnly = false);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Runs the focused box's leave handling before a button's work, as a click
// that takes the focus would: a button's access key takes no focus in Qt.
using declaration::takeFocusFirst;

}  // namespace receipts::ui
