#include "declaration/answers.h"

namespace declaration {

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

void OptionGroup::choose(int index) {
    if (!valid(index)) return;
    for (int i = 0; i < count(); ++i) values_[i] = (first_ + i == index);
    if (onClick) onClick(index);
}

void OptionGroup::setValue(int index, bool value) {
    if (!valid(index)) return;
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

QString Answers::fingerprint() const {
    QString out;
    for (const OptionGroup* g :
         {&OptRectifica, &optRenta,       &optDl885,    &Opt_A,        &OptConv,  &OptLimite,
          &optCopAgra,   &OptResSusRenta, &optIgvJusto, &optGra,       &optArroz, &optAdqArroz,
          &optClientes,  &optProveedor,   &optTercera,  &optExonerado, &optIvap,  &optIev,
          &optLiq,       &optAct,         &optSum,      &optSusPag,    &optcoef})
        out += QString::number(g->chosen()) + QLatin1Char(' ');
    for (int i = 0; i < 5; ++i) out += chkConcepto.ticked(i) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

}  // namespace declaration
