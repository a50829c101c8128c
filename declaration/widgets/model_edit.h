// A text field of the windows over a model (assistants, vouchers) that
// hands its events to the model as the original text boxes raised them: GotFocus, KeyDown, KeyPress
// (the model may drop or replace the key), MouseDown and LostFocus; typed text goes back through
// onEdited. The model's limit bounds typing only: a longer text written by the program is shown
// whole. A masked date field reads and writes its text with the "_" placeholders.
#pragma once

#include <QLineEdit>
#include <functional>

#include "declaration/form_state.h"

namespace declaration {

class ModelEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ModelEdit(QWidget* parent = nullptr, bool dateMask = false);

    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void(int keyCode, int shift)> onKeyDown;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void(int button)> onMouseDown;
    std::function<void(const QString& text)> onEdited;

    int typingLimit = 0;  // 0: no limit
    // A masked box of another pattern ("99/9999;_").
    void setMask(const QString& mask);

    // The text as the model holds it ("__/__/____" for an empty date).
    QString modelText() const;
    // Shows a model field; the text is written only when it differs, so
    // the cursor stays.
    void mirror(const QString& text, bool enabled, bool locked, bool visible,
                Background background);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool masked_;
};

QColor backgroundColor(Background background, const QWidget* widget);

// A button pressed by its access key takes no focus: moving the focus to it
// first runs the field's leave handling, as a click does.
void takeFocusFirst(QWidget* button);

}  // namespace declaration
