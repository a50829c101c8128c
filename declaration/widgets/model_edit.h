// A text field of the windows over a model (assistants, vouchers): the
// filtered field, without a context menu, whose typing limit is the
// model's. The limit bounds typing only: a longer text written by the
// program is shown whole. A masked date field reads and writes its text
// with the "_" placeholders.
#pragma once

#include "core/ui/filtered_edit.h"
#include "declaration/form_state.h"

namespace declaration {

class ModelEdit : public FilteredEdit {
    Q_OBJECT
public:
    explicit ModelEdit(QWidget* parent = nullptr, bool dateMask = false);

    int typingLimit = 0;  // 0: no limit
    // A masked box of another pattern ("99/9999;_").
    void setMask(const QString& mask);

    // Shows a model field; the text is written only when it differs, so
    // the cursor stays.
    void mirror(const QString& text, bool enabled, bool locked, bool visible,
                Background background);

protected:
    int typingLimitNow() const override { return typingLimit; }
};

QColor backgroundColor(Background background, const QWidget* widget);

// A button pressed by its access key takes no focus: moving the focus to it
// first runs the field's leave handling, as a click does.
void takeFocusFirst(QWidget* button);

}  // namespace declaration
