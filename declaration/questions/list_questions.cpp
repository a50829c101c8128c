// The questions of the three voucher lists: IGV withholdings by customers
// (optClientes), IGV perceptions by suppliers (optProveedor) and
// third-category withholdings on purchase settlements (optTercera). "Si"
// counts the list into its box and enables its tab; "No" empties the box
// and disables the tab, after a confirmation when the list holds vouchers.
// A "No" deletes nothing here: the save drops the list.
#include "declaration/questions/question_helpers.h"
#include "declaration/questions/questions.h"

namespace declaration {

using namespace questions;

namespace {

// Step 1 of every "No": false when the user keeps the list ("Si" chosen
// again), or when its vouchers cannot be counted.
bool listMayGo(DeclarationModel& m, OptionGroup& question, const std::function<int()>& count,
               const QString& text) {
    if (!m.state.bFormCargado) return true;
    const auto vouchers = listCount([&count] { return callHook(count); });
    if (!vouchers || (*vouchers >= 1 && !confirm(m, text))) {
        question.choose(Si);
        return false;
    }
    return true;
}

void frontSalesTab(DeclarationModel& m) {
    m.port().selectTab(TabStrip::SSTab2, m.state.bConvenio ? 0 : 1);
}

}  // namespace

void optClientes_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "optClientes", index);
    if (index == No) {
        if (!listMayGo(m, m.answers.optClientes, m.hooks.CanComprobantes,
                       QStringLiteral("Ya ha registrado comprobantes de retención recibidos, si "
                                      "continua se borrarán. ¿Esta seguro?")))
            return;
        m.DescasCalcula(179);
        frontSalesTab(m);
        enableTab1(m, 6, false);
        if (gsPeriodo <= QLatin1String("200206"))
            callHook(m.hooks.DeterAntigua);
        else
            callHook(m.hooks.DeterNuevaSinRet);
        return;
    }
    callHook(m.hooks.Recalcula179171, 0);
    showListTotal(m, 179);
    enableTab1(m, 6, true);
    if (gsPeriodo > QLatin1String("200206")) m.Habcasilla(176);
    callHook(m.hooks.DeterNueva);
}

void optProveedor_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "optProveedor", index);
    if (index == No) {
        if (!listMayGo(m, m.answers.optProveedor, m.hooks.CanComprobantesPER,
                       QStringLiteral("Ya ha registrado comprobantes de percepción recibidos, si "
                                      "continua se borrarán. ¿Esta seguro?")))
            return;
        enableTab1(m, 5, false);
        m.DescasCalcula(171);
        frontSalesTab(m);
    } else {
        enableTab1(m, 5, true);
        callHook(m.hooks.Recalcula179171, 1);
        showListTotal(m, 171);
    }
    if (gsPeriodo <= QLatin1String("200210"))
        m.Descasilla(168);
    else
        m.Habcasilla(168);
}

void optTercera_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "optTercera", index);
    if (index == No) {
        if (!listMayGo(m, m.answers.optTercera, m.hooks.CanComprobantesTercera,
                       QStringLiteral("Ya ha registrado liquidaciones de compras, si continua se "
                                      "borrarán. ¿Esta seguro?")))
            return;
        enableTab1(m, 4, false);
        m.DescasCalcula(326);
        frontSalesTab(m);
    } else {
        enableTab1(m, 4, true);
        callHook(m.hooks.Recalcula325);
        showListTotal(m, 326);
    }
    if (gsPeriodo <= QLatin1String("200602"))
        m.Descasilla(327);
    else
        m.Habcasilla(327);
}

}  // namespace declaration
