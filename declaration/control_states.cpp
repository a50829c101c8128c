/*
 * Keeps a table of control states by name and tells an observer when a stored state really
 * changes. The setters go through toWrite, which answers null when the value is already there;
 * otherwise the value is written and then told. The table sits behind a shared pointer: while
 * somebody holds it, the next write goes to a fresh copy, so a held table serves as a snapshot.
 * Putting a snapshot back compares it with the present table and tells the controls that differ.
 */
#include "declaration/control_states.h"

namespace declaration {

// A count above one means held() gave the table out: the copy becomes this object's table and the
// holder keeps the old one. A reference or iterator taken before a write may therefore belong to
// the old table.
ControlStates::Table& ControlStates::table() {
    if (states_.use_count() > 1) states_ = std::make_shared<Table>(*states_);
    return *states_;
}

ControlState& ControlStates::at(const QString& name) {
    return table()[name];
}

const ControlState& ControlStates::get(const QString& name) const {
    // Shared by all misses, so asking for an unknown name adds no entry, unlike at().
    static const ControlState defaults;
    auto it = states_->find(name);
    return it == states_->end() ? defaults : it->second;
}

QStringList ControlStates::names() const {
    QStringList out;
    for (const auto& [name, state] : *states_) out << name;
    return out;
}

// A control already in the table and the same is left as it is (a held
// table is not copied for it); one missing is added with the defaults, and
// written only where they differ.
template <typename Same>
ControlState* ControlStates::toWrite(const QString& name, Same same) {
    const auto it = states_->find(name);
    if (it != states_->end() && same(it->second)) return nullptr;
    ControlState& s = at(name);
    return same(s) ? nullptr : &s;
}

#define KORVA_SETTER(fn, member, type)                                                             \
    void ControlStates::fn(const QString& name, type value) {                                      \
        ControlState* s = toWrite(name, [&](const ControlState& c) { return c.member == value; }); \
        if (!s) return;                                                                            \
        s->member = value;                                                                         \
        notify(name);                                                                              \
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
    ControlState* s =
        toWrite(name, [&](const ControlState& c) { return c.left == left && c.top == top; });
    if (!s) return;
    s->left = left;
    s->top = top;
    notify(name);
}

void ControlStates::move(const QString& name, int left, int top, int width, int height) {
    ControlState* s = toWrite(name, [&](const ControlState& c) {
        return c.left == left && c.top == top && c.width == width && c.height == height;
    });
    if (!s) return;
    s->left = left;
    s->top = top;
    s->width = width;
    s->height = height;
    notify(name);
}

void ControlStates::setText(const QString& name, const QString& text) {
    ControlState* s = toWrite(name, [&](const ControlState& c) { return c.text == text; });
    if (!s) return;
    s->text = text;
    notify(name);
    auto it = onTextChange.find(name);
    if (it != onTextChange.end() && it->second) {
        auto handler = it->second;  // the handler may replace itself
        handler();
    }
}

void ControlStates::clear() {
    // A held table is left to its holder and replaced by an empty one, which spares copying rows
    // just to drop them. `changed` does not run here.
    if (states_.use_count() > 1)
        states_ = std::make_shared<Table>();
    else
        states_->clear();
}

void ControlStates::restore(const std::shared_ptr<const Table>& saved, const QStringList& kept) {
    // Nothing was written since the table was held.
    if (saved == states_) return;
    restore(*saved, kept);
}

void ControlStates::restore(const Table& saved, const QStringList& kept) {
    static const ControlState defaults;
    // Both tables are in the order of the names: one walk through them.
    QStringList changedNames;
    const Table& now = *states_;
    auto was = saved.begin();
    auto is = now.begin();
    while (was != saved.end() || is != now.end()) {
        // A name found in one table alone is compared with the defaults, which is what get()
        // answers for a missing one: a saved control that was made but left at its defaults counts
        // as unchanged when it is absent now.
        if (is == now.end() || (was != saved.end() && was->first < is->first)) {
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
    // Written after the walk, since table() may swap the table and an erase would invalidate the
    // iterators. A name missing from the saved table is erased, so it reads as the defaults again.
    for (const QString& name : changedNames) {
        const auto it = saved.find(name);
        if (it == saved.end())
            table().erase(name);
        else
            table()[name] = it->second;
        notify(name);
    }
}

}  // namespace declaration
