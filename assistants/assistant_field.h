// A text field of an assistant window and the three field procedures the
// assistants share (the number in a field, a blank field, the field
// formatted in place).
#pragma once

#include <QString>
#include <functional>

#include "declaration/form_state.h"

namespace assistants {

struct Field {
    QString text;
    bool enabled = true;
    bool locked = false;
    bool visible = true;
    declaration::Background background = declaration::Background::White;
    int maxLength = 0;  // characters that typing may reach; 0: no limit
};

// The number in the field, 0 when it is blank (or not a number).
double ValeIGV(const Field& field);
// The field holds only blanks or nothing.
bool VacioIGV(const Field& field);
// Not a number: empty; negative: the absolute value "(###,###,###,##0)";
// otherwise "###,###,###,##0".
void FormaIGV(Field& field);

// The plain digits of a field's number (separators dropped) for a field
// taking the focus; a blank text stays as it is.
QString plainNumber(const QString& text);

// Keys as the windows pass them (ASCII codes).
inline constexpr int kEnter = 13;
inline constexpr int kBackspace = 8;

// What the assistants ask of their window.
struct WindowHooks {
    std::function<void()> sendTab;         // Enter: the focus moves on
    std::function<void()> clearClipboard;  // a paste guard fired
    std::function<void()> changed;         // the fields' state changed: mirror it
};

}  // namespace assistants
