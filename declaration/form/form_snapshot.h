// The declaration form's whole state beyond the database, at one moment:
// what a new declaration's period entry lays each period out from, what
// tells whether a round of answers given again changed anything, and what
// the form is put back to after answers were tried on it. Every part of
// the form's state is listed here once: a use that leaves a part as it
// stands names it (FormSnapshot::Except).
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/globals.h"
#include "declaration/answers.h"
#include "declaration/boxes/box_array.h"
#include "declaration/coeficiente_igv.h"
#include "declaration/coeficiente_renta.h"
#include "declaration/control_states.h"
#include "declaration/form_state.h"

namespace declaration {

class FormLogic;

// The process-wide values (core/globals.h) that the form's code writes, in
// groups by what writes them; each group names its values once.
namespace shared {
// The location the location window leaves.
inline auto location() {
    return std::tie(gsUbigeo, gsDesUbigeo, gyZona, gbFrontera);
}
// What the regime's activity, box 173 and the income-tax coefficient leave.
inline auto coefficients() {
    return std::tie(gsActividad, gsCoefIgv, gdCoefRenta, gdImpuestoDet, gdIngresoNeto);
}
// The rates in force: the period's (CargarTasas), the special regime's and
// the agreement's.
inline auto rates() {
    return std::tie(gsTasaRer, gsTasaVenta, gsTasaCompra);
}
// What the income-tax tab's handler sets from the period and the regime.
inline auto incomeTab() {
    return std::tie(gsUit, gbEstGanMarzo, gbEstGanJunio, gbEstGanAbril, gbEstGanJulio);
}
// The IGV proportion grid as its window was last closed.
inline auto proportionGrid() {
    return std::tie(gbCoefCargado, gaCoeficientes);
}
// The sub-boxes the assistants of the IGV boxes, box 301 and box 127 keep.
inline auto assistants() {
    return std::tie(gaCasAsisIgv, gaCasAsi301, gaCasAsi127);
}
// The last message of the checks and the kind of error listing.
inline auto messages() {
    return std::tie(gsMensaje, gyTipoErrores);
}

template <typename... T>
std::tuple<std::remove_cvref_t<T>...> valuesOf(std::tuple<T&...>);

// A group's values as they stood when it was made.
template <auto Group>
struct Held {
    decltype(valuesOf(Group())) values = Group();
    void putBack() const { Group() = values; }
    bool operator==(const Held&) const = default;
};
}  // namespace shared

class FormSnapshot {
public:
    // What a restore leaves as it stands; by default the whole form is put
    // back.
    struct Except {
        QStringList controls;    // these controls keep their state
        bool workers = false;    // the workers' count (FormState::iTrabajadores)
        bool tabs = false;       // the tabs in front
        bool help = false;       // the help of the control under the pointer
        bool incomeTab = false;  // shared::incomeTab
        // The IGV proportion window and shared::proportionGrid.
        bool proportionGrid = false;
        bool incomeCoefficient = false;  // the income-tax coefficient window
        bool assistants = false;         // shared::assistants
        bool messages = false;           // the report lines and shared::messages
    };
    // What a new declaration's period entry keeps of the window of the
    // period typed before (FormLogic::startAsNew).
    static Except periodStart();

    static FormSnapshot capture(const FormLogic& form);
    // Puts the form back as it stood, but what `except` names: the window
    // is told of each box and control that changes, and no change handler
    // runs.
    void restore(FormLogic& form, const Except& except) const;
    void restore(FormLogic& form) const;
    // Whether the two hold the same form (each box and window by what it
    // holds, the answers by their choices and open options).
    bool operator==(const FormSnapshot& o) const;

private:
    explicit FormSnapshot(const FormLogic& form);

    // The model.
    std::vector<Box> boxes_;
    Answers answers_;
    FormState state_;
    std::shared_ptr<const ControlStates::Table> controls_;
    PaymentForm payment_;
    IgvJustoFrame igvJusto_;
    LocationLabels location_;
    RateField tasaVen_;
    RateField tasaCom_;
    CoeficienteIgv coefIgv_;
    CoeficienteRenta coefRenta_;
    QStringList reportLines_;
    // The form's own.
    int tab1_;
    int tab2_;
    int hScroll_;
    int vsValue_;
    int vsMax_;
    int layoutHeight_;
    QString helpKey_;
    QSet<int> toldByNotices_;
    QSet<int> emptiedByRules_;
    // The process-wide values.
    shared::Held<shared::location> place_;
    shared::Held<shared::coefficients> coefficients_;
    shared::Held<shared::rates> rates_;
    shared::Held<shared::incomeTab> incomeTab_;
    shared::Held<shared::proportionGrid> proportionGrid_;
    shared::Held<shared::assistants> assistants_;
    shared::Held<shared::messages> messages_;
};

}  // namespace declaration
