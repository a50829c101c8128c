#include "declaration/form/form_snapshot.h"

#include <algorithm>

#include "declaration/form/form_logic.h"

namespace declaration {

namespace {

bool sameBox(const Box& a, const Box& b) {
    return a.number == b.number && a.text == b.text && a.enabled == b.enabled &&
           a.locked == b.locked && a.background == b.background && a.visible == b.visible &&
           a.maxLength == b.maxLength && a.formatWaits == b.formatWaits &&
           a.notStored == b.notStored;
}

// The options chosen and open and the concepts ticked and open.
bool sameAnswers(const Answers& a, const Answers& b) {
    const auto ga = a.groups();
    const auto gb = b.groups();
    for (size_t k = 0; k < ga.size(); ++k) {
        const OptionGroup& x = *ga[k].second;
        const OptionGroup& y = *gb[k].second;
        for (int i = x.first(); i < x.first() + x.count(); ++i)
            if (x.is(i) != y.is(i) || x.enabled(i) != y.enabled(i)) return false;
    }
    for (int i = 0; i < 5; ++i)
        if (a.chkConcepto.ticked(i) != b.chkConcepto.ticked(i) ||
            a.chkConcepto.enabled(i) != b.chkConcepto.enabled(i))
            return false;
    return true;
}

}  // namespace

// Each period accepted is laid out from the start: the boxes, the answers,
// the other controls, the form's flags, the scroll bars, the location, the
// coefficients and the rates (the entry reads the period's rates afresh
// before any use). The parts below stay as they stand.
FormSnapshot::Except FormSnapshot::periodStart() {
    return {
        // The identification fields show the taxpayer and the period typed.
        .controls = {QStringLiteral("CmbRuc"), QStringLiteral("TxtNumRuc"),
                     QStringLiteral("TxtRazon"), QStringLiteral("MkePeriodo")},
        // The workers' list is not the period's.
        .workers = true,
        // The period is typed on the tab in front; the help follows the
        // pointer.
        .tabs = true,
        .help = true,
        // The tax unit and the question-date flags stay those the income-tax
        // tab's handler set last, until it runs again.
        .incomeTab = true,
        // The IGV proportion grid (its window, whether it was closed and
        // what it was closed with) stays as the user left it.
        .proportionGrid = true,
        // The income-tax coefficient window stays as the box formulas last
        // wrote it (any closing destroys it; only their write leaves it
        // loaded).
        .incomeCoefficient = true,
        // The figures the assistants keep stay as the user left them.
        .assistants = true,
        // What the checks said stays said.
        .messages = true,
    };
}

FormSnapshot::FormSnapshot(const FormLogic& form)
    : boxes_(form.m_.boxStates()),
      answers_(form.m_.answers),
      state_(form.m_.state),
      controls_(form.m_.controls.held()),
      payment_(form.m_.FormaDePagoMXR),
      igvJusto_(form.m_.frmIgvJusto),
      location_(form.m_.location),
      tasaVen_(form.m_.TxtTasaVen),
      tasaCom_(form.m_.txtTasaCom),
      coefIgv_(form.m_.FrmCoeficiente),
      coefRenta_(form.m_.frmcoef1),
      reportLines_(form.m_.reportLines),
      tab1_(form.tab1_),
      tab2_(form.tab2_),
      hScroll_(form.hScroll),
      vsValue_(form.vsValue),
      vsMax_(form.vsMax),
      layoutHeight_(form.layoutHeight),
      helpKey_(form.helpKey),
      toldByNotices_(form.toldByNotices_),
      emptiedByRules_(form.emptiedByRules_) {}

FormSnapshot FormSnapshot::capture(const FormLogic& form) {
    return FormSnapshot(form);
}

void FormSnapshot::restore(FormLogic& form, const Except& except) const {
    DeclarationModel& m = form.m_;
    m.restoreBoxes(boxes_);
    m.answers.takeValues(answers_);
    const int workers = m.state.iTrabajadores;
    m.state = state_;
    if (except.workers) m.state.iTrabajadores = workers;
    m.controls.restore(controls_, except.controls);
    m.FormaDePagoMXR = payment_;
    m.frmIgvJusto = igvJusto_;
    m.location = location_;
    m.TxtTasaVen = tasaVen_;
    m.txtTasaCom = tasaCom_;
    if (!except.proportionGrid) m.FrmCoeficiente = coefIgv_;
    if (!except.incomeCoefficient) m.frmcoef1 = coefRenta_;
    if (!except.messages) m.reportLines = reportLines_;
    if (!except.tabs) {
        form.tab1_ = tab1_;
        form.tab2_ = tab2_;
    }
    form.hScroll = hScroll_;
    form.vsValue = vsValue_;
    form.vsMax = vsMax_;
    form.layoutHeight = layoutHeight_;
    if (!except.help) form.helpKey = helpKey_;
    form.toldByNotices_ = toldByNotices_;
    form.emptiedByRules_ = emptiedByRules_;
    place_.putBack();
    coefficients_.putBack();
    rates_.putBack();
    if (!except.incomeTab) incomeTab_.putBack();
    if (!except.proportionGrid) proportionGrid_.putBack();
    if (!except.assistants) assistants_.putBack();
    if (!except.messages) messages_.putBack();
}

void FormSnapshot::restore(FormLogic& form) const {
    restore(form, Except{});
}

bool FormSnapshot::operator==(const FormSnapshot& o) const {
    return std::equal(boxes_.begin(), boxes_.end(), o.boxes_.begin(), o.boxes_.end(), sameBox) &&
           sameAnswers(answers_, o.answers_) && state_ == o.state_ &&
           (controls_ == o.controls_ || *controls_ == *o.controls_) && payment_ == o.payment_ &&
           igvJusto_ == o.igvJusto_ && location_ == o.location_ && tasaVen_ == o.tasaVen_ &&
           tasaCom_ == o.tasaCom_ && coefIgv_.held() == o.coefIgv_.held() &&
           coefRenta_.held() == o.coefRenta_.held() && reportLines_ == o.reportLines_ &&
           tab1_ == o.tab1_ && tab2_ == o.tab2_ && hScroll_ == o.hScroll_ &&
           vsValue_ == o.vsValue_ && vsMax_ == o.vsMax_ && layoutHeight_ == o.layoutHeight_ &&
           helpKey_ == o.helpKey_ && toldByNotices_ == o.toldByNotices_ &&
           emptiedByRules_ == o.emptiedByRules_ && place_ == o.place_ &&
           coefficients_ == o.coefficients_ && rates_ == o.rates_ && incomeTab_ == o.incomeTab_ &&
           proportionGrid_ == o.proportionGrid_ && assistants_ == o.assistants_ &&
           messages_ == o.messages_;
}

}  // namespace declaration
