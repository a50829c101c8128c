// A text field of the assistant windows that hands its events to a model,
// as the original text boxes raised them: GotFocus, KeyDown, KeyPress (the
// model may swallow or replace the key), MouseDown, LostFocus and Change.
// The model's limit bounds typing only; a longer text written by the
// program is shown whole.
#pragma once

#include <QLineEdit>
#include <functional>

#include "declaration/form_state.h"

namespace assistants::ui {

class AssistantEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AssistantEdit(QWidget* parent = nullptr);

    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void(int keyCode, int shift)> onKeyDown;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void(int button)> onMouseDown;
    std::function<void(const QString& text)> onEdited;

    int typingLimit = 0;  // 0: no limit

    // Shows a model field: text (kept when equal, so the cursor stays),
    // enabled, locked, visible and background.
    void mirror(const QString& text, bool enabled, bool locked, bool visible,
                declaration::Background background);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

QColor backgroundColor(declaration::Background background, const QWidget* widget);
// What the assistant models ask of a window: Enter moves on, a paste
// guard empties the clipboard.
void sendTab();
void clearClipboard();

}  // namespace assistants::ui
