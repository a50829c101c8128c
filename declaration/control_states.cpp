#include "declaration/control_states.h"

namespace declaration {

ControlState& ControlStates::at(const QString& name) {
    return states_[name];
}

const ControlState& ControlStates::get(const QString& name) const {
    static const ControlState defaults;
    auto it = states_.find(name);
    return it == states_.end() ? defaults : it->second;
}

QStringList ControlStates::names() const {
    QStringList out;
    for (const auto& [name, state] : states_) out << name;
    return out;
}

#define KORVA_SETTER(fn, member, type)                        \
    void ControlStates::fn(const QString& name, type value) { \
        ControlState& s = at(name);                           \
        if (s.member == value) return;                        \
        s.member = value;                                     \
        notify(name);                                         \
    }
KORVA_SETTER(setEnabled, enabled, bool)
KORVA_SETTER(setVisible, visible, bool)
KORVA_SETTER(setCaption, caption, const QString&)
KORVA_SETTER(setBackground, background, Background)
KORVA_SETTER(setHelpId, helpId, int)
KORVA_SETTER(setLocked, locked, bool)
KORVA_SETTER(setLeft, left, int)
KORVA_SETTER(setTop, top, int)
KORVA_SETTER(setWidth, width, int)
KORVA_SETTER(setHeight, height, int)
#undef KORVA_SETTER

void ControlStates::move(const QString& name, int left, int top) {
    ControlState& s = at(name);
    if (s.left == left && s.top == top) return;
    s.left = left;
    s.top = top;
    notify(name);
}

void ControlStates::move(const QString& name, int left, int top, int width, int height) {
    ControlState& s = at(name);
    if (s.left == left && s.top == top && s.width == width && s.height == height) return;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    notify(name);
}

void ControlStates::setText(const QString& name, const QString& text) {
    ControlState& s = at(name);
    if (s.text == text) return;
    s.text = text;
    notify(name);
    auto it = onTextChange.find(name);
    if (it != onTextChange.end() && it->second) {
        auto handler = it->second;  // the handler may replace itself
        handler();
    }
}

void ControlStates::clear() {
    states_.clear();
}

}  // namespace declaration
