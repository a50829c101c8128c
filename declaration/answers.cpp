/*
 * Holds the choices and ticks as one flag per option, next to a second flag that tells whether the
 * option is open. Changes through choose and setTicked run the click hooks; setValue, clear and
 * takeValues change the flags silently. Answers walks its option groups through the one table in
 * groups(), which both its fingerprint and its copying depend on.
 */
#include "declaration/answers.h"

namespace declaration {

// Flags are stored from slot 0, so an index loses first_ on the way in: in Opt_A (count 2, first
// 1) index 2 is slot 1. A new group is unanswered with its options open.
OptionGroup::OptionGroup(int count, int first)
    : first_(first), values_(count, 0), enabled_(count, 1) {}

bool OptionGroup::is(int index) const {
    return valid(index) && values_[index - first_];
}

int OptionGroup::chosen() const {
    for (int i = 0; i < count(); ++i)
        if (values_[i]) return first_ + i;
    return -1;
}

// The flags are set before the hook runs, so the handler already reads the new choice. The hook
// runs even when that option was chosen before, and a closed option can be chosen from code.
void OptionGroup::choose(int index) {
    if (!valid(index)) return;
    for (int i = 0; i < count(); ++i) values_[i] = (first_ + i == index);
    if (onClick) onClick(index);
}

void OptionGroup::setValue(int index, bool value) {
    if (!valid(index)) return;
    // Only setting true clears the others; setting false on the chosen option leaves the group
    // unanswered.
    if (value)
        for (int i = 0; i < count(); ++i) values_[i] = 0;
    values_[index - first_] = value;
}

void OptionGroup::clear() {
    for (auto& v : values_) v = 0;
}

bool OptionGroup::enabled(int index) const {
    return valid(index) && enabled_[index - first_];
}

void OptionGroup::setEnabled(int index, bool enabled) {
    if (valid(index)) enabled_[index - first_] = enabled;
}

void OptionGroup::setAllEnabled(bool enabled) {
    for (auto& e : enabled_) e = enabled;
}

// first_ is not taken, so both groups must cover the same indices.
void OptionGroup::takeValues(const OptionGroup& other) {
    values_ = other.values_;
    enabled_ = other.enabled_;
}

CheckGroup::CheckGroup(int count) : values_(count, 0), enabled_(count, 1) {}

bool CheckGroup::ticked(int index) const {
    return index >= 0 && index < static_cast<int>(values_.size()) && values_[index];
}

bool CheckGroup::anyTicked() const {
    for (char v : values_)
        if (v) return true;
    return false;
}

void CheckGroup::setTicked(int index, bool ticked) {
    if (index < 0 || index >= static_cast<int>(values_.size())) return;
    // An unchanged tick ends here, so a handler that sets the same value again does not start
    // itself anew.
    if (static_cast<bool>(values_[index]) == ticked) return;
    values_[index] = ticked;
    if (onClick) onClick(index);
}

bool CheckGroup::enabled(int index) const {
    return index >= 0 && index < static_cast<int>(enabled_.size()) && enabled_[index];
}

void CheckGroup::setEnabled(int index, bool enabled) {
    if (index >= 0 && index < static_cast<int>(enabled_.size())) enabled_[index] = enabled;
}

void CheckGroup::takeValues(const CheckGroup& other) {
    values_ = other.values_;
    enabled_ = other.enabled_;
}

// A group added to Answers needs a row here, or fingerprint and takeValues pass over it. The
// pointers lead into this object and must not outlive it.
std::vector<std::pair<const char*, OptionGroup*>> Answers::groups() {
    return {{"OptRectifica", &OptRectifica},
            {"optRenta", &optRenta},
            {"optDl885", &optDl885},
            {"Opt_A", &Opt_A},
            {"OptConv", &OptConv},
            {"OptLimite", &OptLimite},
            {"optCopAgra", &optCopAgra},
            {"OptResSusRenta", &OptResSusRenta},
            {"optIgvJusto", &optIgvJusto},
            {"optGra", &optGra},
            {"optArroz", &optArroz},
            {"optAdqArroz", &optAdqArroz},
            {"optClientes", &optClientes},
            {"optProveedor", &optProveedor},
            {"optTercera", &optTercera},
            {"optExonerado", &optExonerado},
            {"optIvap", &optIvap},
            {"optIev", &optIev},
            {"optLiq", &optLiq},
            {"optAct", &optAct},
            {"optSum", &optSum},
            {"optSusPag", &optSusPag},
            {"optcoef", &optcoef}};
}

std::vector<std::pair<const char*, const OptionGroup*>> Answers::groups() const {
    // The cast is only for reusing the table: the other overload takes addresses and changes
    // nothing, and the caller gets pointers to const.
    const auto all = const_cast<Answers*>(this)->groups();
    return {all.begin(), all.end()};
}

// An unanswered group adds "-1 " and a choice of 1 adds "1 "; the ticks follow as five digits,
// such as 10000 for the first alone. Whether options are open does not count.
QString Answers::fingerprint() const {
    QString out;
    for (const auto& [name, g] : groups()) out += QString::number(g->chosen()) + QLatin1Char(' ');
    for (int i = 0; i < 5; ++i) out += chkConcepto.ticked(i) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

void Answers::takeValues(const Answers& other) {
    const auto from = other.groups();
    const auto to = groups();
    // Groups are paired by position, which holds because both lists come from the same table.
    for (size_t i = 0; i < to.size(); ++i) to[i].second->takeValues(*from[i].second);
    chkConcepto.takeValues(other.chkConcepto);
}

}  // namespace declaration
