// The rectification answer (OptRectifica) and the rectified concepts
// (chkConcepto): a rectifying declaration carries only the concepts
// ticked, so the tabs, questions and debt columns follow the ticks.
#include <utility>

#include "declaration/questions/question_helpers.h"
#include "declaration/questions/questions.h"

namespace declaration {

using namespace questions;

namespace {

// The tax number is the concept's index in chkConcepto: conceptIgv passes 0, conceptRenta 1,
// conceptCuarta 2, conceptIev 3 and conceptIvap 4. The work itself is done by the hooks.
void debt(DeclarationModel& m, int tax, bool open) {
    if (open)
        callHook(m.hooks.HabDeuda, tax);
    else
        callHook(m.hooks.DesDeuda, tax);
}

// The rectification the user gives up (its "No" once the form is loaded):
// the declaration as its answers leave it, as it opens with them. The
// concepts' closings wrote 0 into payable amounts the answers leave empty
// (the fourth category's under the special regime, the IVAP's under its
// "No") and kept what the IEV's boxes held under its "No"; the agreement
// rates the IGV's untick left out come back with the IGV, and so do the
// purchases, which a tick of the IEV without the IGV closed.
void declarationBackWhole(DeclarationModel& m, const QString& typed) {
    auto& a = m.answers;
    enableTab2(m, 2, true);
    if (a.optRenta.is(renta::Especial)) m.Descasilla(379);
    // Periods are YYYYMM text of fixed width, so comparing the strings compares the dates; both
    // ends of this range count. The answer is already No, and choosing it again would raise no
    // click, so its handler is called directly.
    if (typed >= QLatin1String("200011") && typed <= QLatin1String("200104") && a.optIev.is(No))
        optIev_Click(m, No);
    if (typed >= QLatin1String("200404") && a.optIvap.is(No)) optIvap_Click(m, No);
    // Reads the mark chkConcepto_Click left and clears it in one step, so one untick of the IGV
    // gives the agreement back once. Without the mark the tab and bConvenio stay as they are.
    if (std::exchange(m.state.agreementSetAside, false)) {
        agreementTab(m, true);
        m.state.bConvenio = true;
    }
}

// Runs for the rectification's No, both on a click and when OptRectifica_Click falls back to No
// for want of a period. The ticks are cleared first; the steps after them reopen what the
// concepts' untick branches close, each by the answer still recorded and by the period.
void rectifyNo(DeclarationModel& m) {
    auto& a = m.answers;
    disable(m, QStringLiteral("frmConcepto"));
    for (int i = 0; i < 5; ++i) a.chkConcepto.setEnabled(i, false);
    for (int i = 0; i < 5; ++i) a.chkConcepto.setTicked(i, false);
    enableTab1(m, 1, true);
    enableTab1(m, 2, true);
    if (!a.optRenta.is(renta::Especial)) {
        if (before("200801")) {
            enableTab1(m, 3, true);
        } else {
            enableTab1(m, 3, false);
            debt(m, 2, false);
        }
    }
    if (a.optClientes.is(Si)) enableTab1(m, 6, true);
    for (int tax : {0, 1, 2, 3}) debt(m, tax, true);
    HabCuenta(m);
    // The mask's text gives the period here: "05/2004" becomes "200405". An empty mask gives an
    // empty string, which sorts below each of these limits, so none of the dated blocks runs.
    const QString typed = typedPeriod(m);
    if (typed >= QLatin1String("200011")) {
        a.optIev.setAllEnabled(true);
        a.optLiq.setAllEnabled(true);
        if (a.optIev.is(Si)) {
            m.Habcasilla(190);
            if (a.optLiq.is(Si)) m.Habcasilla(192);
        }
    }
    if (typed >= QLatin1String("200206")) a.optClientes.setAllEnabled(true);
    if (typed >= QLatin1String("200210")) {
        a.optProveedor.setAllEnabled(true);
        if (a.optProveedor.is(Si)) enableTab1(m, 5, true);
    }
    if (typed >= QLatin1String("200404")) {
        a.chkConcepto.setEnabled(4, false);
        a.optIvap.setAllEnabled(true);
        if (a.optIvap.is(Si)) optIvap_Click(m, Si);
    }
    // Opened here for four regimes, then narrowed below to two from 200602 on. With Amazonia and a
    // Si, the tab stays open for 200601 and is closed again for 200602.
    if (a.optTercera.is(Si) &&
        regimeIs(m, {renta::General, renta::Amazonia, renta::Frontera, renta::Convenio}))
        enableTab1(m, 4, true);
    if (typed >= QLatin1String("200602")) {
        a.optTercera.setAllEnabled(true);
        if (!regimeIs(m, {renta::General, renta::Convenio})) enableTab1(m, 4, false);
    }
    if (m.state.bFormCargado) declarationBackWhole(m, typed);
}

// Runs first of the five concepts, because later ones may reopen what it closes: conceptRenta tab
// 4 and its question, conceptIvap tab 1.
void conceptIgv(DeclarationModel& m) {
    auto& a = m.answers;
    if (a.chkConcepto.ticked(0)) {
        enableTab1(m, 1, true);
        enableTab2(m, 2, true);
        if (before("200206")) {
            enableTab1(m, 5, false);
            enableTab1(m, 6, false);
        } else {
            // The two tabs start at different periods. For 200208 with both answers Si, tab 6
            // opens and tab 5 is left as it was; from 200210 both open.
            if (a.optClientes.is(Si)) enableTab1(m, 6, true);
            if (from("200210") && a.optProveedor.is(Si)) enableTab1(m, 5, true);
        }
        debt(m, 0, true);
        HabCuenta(m);
        a.optClientes.setAllEnabled(true);
        a.optProveedor.setAllEnabled(true);
        if (m.TieneConvenio()) {
            agreementTab(m, true);
            m.port().selectTab(TabStrip::SSTab2, 0);
            m.state.bConvenio = true;
        }
        return;
    }
    debt(m, 0, false);
    DesCuenta(m);
    // Tab 1 is shared with the IEV and the IVAP. A ticked IEV keeps it open here, and conceptIvap
    // opens it again later in the same run if its own concept is ticked.
    if (!a.chkConcepto.ticked(3)) enableTab1(m, 1, false);
    if (a.OptRectifica.is(Si)) {
        a.optClientes.setAllEnabled(false);
        a.optProveedor.setAllEnabled(false);
        a.optTercera.setAllEnabled(false);
    }
    for (int tab : {4, 5, 6}) enableTab1(m, tab, false);
}

void conceptRenta(DeclarationModel& m) {
    auto& a = m.answers;
    if (!a.chkConcepto.ticked(1)) {
        enableTab1(m, 2, false);
        enableTab1(m, 4, false);
        debt(m, 1, false);
        return;
    }
    if (before("200602")) {
        enableTab1(m, 4, false);
    } else {
        // Only these regimes get the third-party question back after conceptIgv or the
        // rectification's Si disabled it; tab 4 also needs the answer Si.
        const bool withSettlements = regimeIs(m, {renta::General, renta::Convenio, renta::Mype});
        if (a.optTercera.is(Si) && withSettlements) {
            enableTab1(m, 4, true);
            a.optTercera.setAllEnabled(true);
        } else {
            enableTab1(m, 4, false);
        }
        if (withSettlements) a.optTercera.setAllEnabled(true);
        // Runs the handler of the answer already recorded, so that its boxes follow the reopened
        // concept. With no answer, neither line runs.
        if (a.optDl885.is(No)) optDl885_Click(m, No);
        if (a.optDl885.is(Si)) optDl885_Click(m, Si);
    }
    enableTab1(m, 2, true);
    debt(m, 1, true);
}

void conceptCuarta(DeclarationModel& m) {
    auto& a = m.answers;
    if (!a.chkConcepto.ticked(2)) {
        enableTab1(m, 3, false);
        debt(m, 2, false);
        return;
    }
    // The same exclusion is kept from the other side: specialRegime refuses the special regime
    // while this concept is ticked. A regime not yet answered is refused too, and the tick is
    // taken back.
    if (a.optRenta.is(renta::Especial) || !a.optRenta.answered()) {
        inform(m, QStringLiteral("No puede rectificar Retenciones de 4ta e IES si pertenece al "
                                 "Regimen Especial"));
        enableTab1(m, 3, false);
        a.chkConcepto.setTicked(2, false);
    } else if (from("200801")) {
        enableTab1(m, 3, false);
        debt(m, 2, false);
    } else {
        enableTab1(m, 3, true);
        debt(m, 2, true);
    }
}

void conceptIev(DeclarationModel& m) {
    auto& a = m.answers;
    const bool igv = a.chkConcepto.ticked(0);
    if (a.chkConcepto.ticked(3)) {
        // A tick refused for want of IEV sales closes none of the IGV's
        // purchases.
        const bool refused = !a.optIev.is(Si) && m.state.bFormCargado;
        if (!igv && !refused) enableTab2(m, 2, false);
        if (a.optIev.is(Si)) {
            enableTab1(m, 1, true);
            debt(m, 3, true);
            HabIev(m);
            a.optIev.setAllEnabled(true);
            a.optLiq.setAllEnabled(true);
        } else {
            // While the form loads, the tick may be restored before the IEV's answer, so it is
            // kept without a message; ievConceptAfterItsAnswer opens the concept once the answer
            // is in.
            if (m.state.bFormCargado) {
                inform(m, QStringLiteral("No puede rectificar este concepto si no ha realizado "
                                         "ventas gravadas con IEV"));
                a.chkConcepto.setTicked(3, false);
            }
            if (!a.chkConcepto.ticked(0)) enableTab1(m, 1, false);
        }
        return;
    }
    if (!igv) enableTab1(m, 1, false);
    debt(m, 3, false);
    DesIev(m);
    // The questions are locked only during a rectification; otherwise they stay open to the user.
    if (a.OptRectifica.is(Si)) {
        a.optIev.setAllEnabled(false);
        a.optLiq.setAllEnabled(false);
    }
}

void conceptIvap(DeclarationModel& m) {
    auto& a = m.answers;
    const QString ventas = QStringLiteral("fraIvapVentas");
    if (!a.chkConcepto.ticked(4)) {
        a.optIvap.setAllEnabled(false);
        disable(m, ventas);
        debt(m, 4, false);
        return;
    }
    const QString typed = typedPeriod(m);
    if (typed < QLatin1String("200404")) {
        showFrame(m, ventas, false);
        return;
    }
    // conceptIgv and conceptIev may just have closed this shared tab, so the IVAP has to run after
    // both.
    enableTab1(m, 1, true);
    a.optIvap.setAllEnabled(true);
    enable(m, QStringLiteral("fraIvap"));
    if (a.optIvap.is(Si)) {
        showFrame(m, ventas, true);
        for (int n : {340, 342, 343, 347, 345, 182}) m.Habcasilla(n);
        // Box 351 begins one month after the others: for 200404 the six boxes above open without
        // it, for 200405 it opens as well.
        if (typed >= QLatin1String("200405")) m.Habcasilla(351);
        debt(m, 4, true);
    } else {
        // Without a Si the frame stays in view but disabled, and its boxes are closed.
        disable(m, ventas);
        visible(m, ventas, true);
        m.DescasCalcula(340);
        m.DescasCalcula(341);
        for (int n : {342, 347, 343, 345, 351, 182}) m.Descasilla(n);
        m.DescasCalcula(352);
        m.DescasCalcula(353);
    }
}

}  // namespace

void OptRectifica_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "OptRectifica", index);
    auto& a = m.answers;
    if (index == No) {
        rectifyNo(m);
        return;
    }
    if (gsPeriodo.trimmed().isEmpty()) {
        inform(m, QStringLiteral("Debe ingresar el período a declarar"));
        // Choosing No from code runs this handler again with No, so rectifyNo leaves the concepts
        // disabled and unticked.
        a.OptRectifica.choose(No);
        return;
    }
    if (m.state.bFormCargado) remindRectifiedConcepts(m);
    enable(m, QStringLiteral("frmConcepto"));
    // Which concepts can be ticked depends on the period: for 200203 the first four, from 200404
    // all five. The questions tied to them are disabled but keep their answers; a concept's tick
    // enables them again.
    for (int i : {0, 1, 2}) a.chkConcepto.setEnabled(i, true);
    const QString typed = typedPeriod(m);
    if (typed >= QLatin1String("200011")) {
        a.chkConcepto.setEnabled(3, true);
        a.optIev.setAllEnabled(false);
        a.optLiq.setAllEnabled(false);
    }
    if (typed >= QLatin1String("200206")) {
        a.chkConcepto.setEnabled(0, true);
        a.optClientes.setAllEnabled(false);
        a.optProveedor.setAllEnabled(false);
    }
    if (typed >= QLatin1String("200404")) {
        a.chkConcepto.setEnabled(4, true);
        a.optIvap.setAllEnabled(false);
    }
    if (typed >= QLatin1String("200602")) a.optTercera.setAllEnabled(false);
}

void ievConceptAfterItsAnswer(DeclarationModel& m) {
    const auto& a = m.answers;
    // All three conditions are needed: conceptIev with any other IEV answer would take its closing
    // branch, and in a loaded form refuse the tick.
    if (a.OptRectifica.is(Si) && a.chkConcepto.ticked(3) && a.optIev.is(Si)) conceptIev(m);
}

void remindRectifiedConcepts(DeclarationModel& m) {
    inform(m,
           QStringLiteral("Recuerde que solo debe consignar información en todas las casillas "
                          "asociadas a los tributos que esta rectificando, inclusive en las de "
                          "determinación de la deuda"),
           platform::vbExclamation);
}

void chkConcepto_Click(DeclarationModel& m, int index) {
    enter(m, "chkConcepto", index);
    // Every run weighs the five concepts, whichever was clicked.
    conceptIgv(m);
    conceptRenta(m);
    conceptCuarta(m);
    conceptIev(m);
    conceptIvap(m);
    if (!m.answers.chkConcepto.ticked(0)) {
        // Sets the mark but never clears it here, since this block runs on each click while the
        // IGV is unticked. The first run records the agreement and turns bConvenio off; a later
        // tick of another concept finds bConvenio false and must not lose the mark.
        if (m.state.bConvenio) m.state.agreementSetAside = true;
        agreementTab(m, false);
        m.port().selectTab(TabStrip::SSTab2, 1);
        m.state.bConvenio = false;
    }
}

}  // namespace declaration
