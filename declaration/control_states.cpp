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

void ControlStates::restore(const std::map<QString, ControlState>& saved, const QStringList& kept) {
    static const ControlState defaults;
    // Both tables are in the order of the names: one walk through them.
    QStringList changedNames;
    auto was = saved.begin();
    auto is = states_.begin();
    while (was != saved.end() || is != states_.end()) {
        if (is == states_.end() || (was != saved.end() && was->first < is->first)) {
            if (!kept.contains(was->first) && !(was->second == defaults))
                changedNames << was->first;
            ++was;
        } else if (was == saved.end() || is->first < was->first) {
            if (!kept.contains(is->first) && !(is->second == defaults)) changedNames << is->first;
            ++is;
        } else {
            if (!kept.contains(is->first) && !(is->second == was->second))
                changedNames << is->first;
            ++was;
            ++is;
        }
    }
    for (const QString& name : changedNames) {
        const auto it = saved.find(name);
        if (it == saved.end())
            states_.erase(name);
        else
            states_[name] = it->second;
        notify(name);
    }
}

}  // namespace declaration
