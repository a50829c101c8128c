// The income-tax regime options (optRenta): the switchboard of the income
// tax section. A click checks that the regime may be chosen for the
// period, then opens, closes and empties the boxes the regime uses or
// excludes, arranges the regime's own questions and tabs, and records the
// regime as the previous one.
#include "declaration/questions/question_helpers.h"
#include "declaration/questions/questions.h"

namespace declaration {

using namespace questions;

namespace {

const QString kNote2017 = QStringLiteral(
    "Para los periodos del ejercicio 2017, la casilla 380 se encuentra ajustada con el factor de "
    "1.0536");
const QString kRefusedRegime = QStringLiteral("Para este período no se puede elegir este régimen");

bool year2017OrEarly2018() {
    return gsPeriodo.left(4) == QLatin1String("2017") || gsPeriodo == QLatin1String("201801") ||
           gsPeriodo == QLatin1String("201802");
}

// Re-selects the previous regime (its handler runs) and tells whether
// there was one. Choosing the option that is already chosen raises no
// click, so a refused re-click of the same regime just ends.
bool reselectPrevious(DeclarationModel& m, int clicked) {
    const QString& prev = m.state.sRegimenAnterior;
    if (prev.size() != 1 || !prev[0].isDigit()) return false;
    const int index = prev.toInt();
    if (index != clicked && !m.answers.optRenta.is(index)) m.answers.optRenta.choose(index);
    return true;
}

// A refusal of the special regime: back to the previous regime, or no
// regime at all when none was accepted before.
void refuseSpecial(DeclarationModel& m) {
    if (!reselectPrevious(m, renta::Especial)) m.answers.optRenta.setValue(renta::Especial, false);
}

void resetLocation(DeclarationModel& m) {
    disable(m, QStringLiteral("frmAmazonia"));
    disable(m, QStringLiteral("cmdUbicacion"));
    m.location.lblUbigeo.clear();
    m.location.DesUbigeo.clear();
    for (const char* label : {"lblUbigeo", "DesUbigeo"}) {
        disable(m, QLatin1String(label));
        m.controls.setBackground(QLatin1String(label), Background::ButtonFace);
    }
    for (const char* label : {"Label4", "Label38", "Label39", "Label40"})
        disable(m, QLatin1String(label));
    m.controls.setText(QStringLiteral("lblZona"), QString());
}

void ley27360Forced(DeclarationModel& m) {
    disable(m, QStringLiteral("Frame20"));
    m.answers.optDl885.choose(No);
    m.answers.optDl885.setAllEnabled(false);
    disable(m, QStringLiteral("Label3"));
}

void exemptionDisabled(DeclarationModel& m) {
    disable(m, QStringLiteral("FraExonerado"));
    disable(m, QStringLiteral("LblExonerado"));
    m.answers.optExonerado.setAllEnabled(false);
}

// Step 3: the note beside box 380.
void noteOnBox380(DeclarationModel& m, int index) {
    const QString frame = QStringLiteral("Frame15");
    const QString label = QStringLiteral("Label46");
    const bool leyNo = m.answers.optDl885.is(No);
    if (index == renta::General) {
        if (leyNo && gsPeriodo.left(4) == QLatin1String("2015")) {
            showFrame(m, frame, true);
        } else if (leyNo && year2017OrEarly2018()) {
            showFrame(m, frame, true);
            m.controls.setCaption(label, kNote2017);
            m.controls.setHeight(frame, 1300);
            m.controls.setHeight(label, 1000);
        } else {
            showFrame(m, frame, false);
        }
        m.controls.setTop(frame, 2760);
    } else if (index == renta::Mype) {
        m.controls.setHeight(frame, 2500);
        m.controls.setHeight(label, 2200);
        if (m.answers.OptLimite.is(Si) && leyNo && year2017OrEarly2018()) {
            showFrame(m, frame, true);
            m.controls.setCaption(label, kNote2017);
        } else {
            showFrame(m, frame, false);
        }
        if (!m.state.bFormCargado && monthIn("08", "12") && m.answers.OptLimite.is(No))
            showFrame(m, QStringLiteral("frasuspen"), false);
    } else {
        showFrame(m, frame, false);
    }
}

// Step 6: the special regime. Returns false when the handler stops.
bool specialRegime(DeclarationModel& m) {
    // The two refusals come first: a refused change must not have emptied
    // boxes 301 and 312 (typed or loaded), or the next save loses them.
    if (m.state.bFormCargado) {
        const auto workers = listCount([&m] { return callHook(m.hooks.workerCount); });
        if (!workers ||
            (*workers >= 1 &&
             !confirm(m, QStringLiteral("Ya Existen trabajadores Registrados. Si cambia de regimén "
                                        "se borrará esta información. ¿Esta seguro de cambiar de "
                                        "regimén?")))) {
            refuseSpecial(m);
            return false;
        }
    }
    if (m.answers.chkConcepto.ticked(2)) {
        inform(m, QStringLiteral("No se puede rectificar retenciones de cuarta e IES si pertenece "
                                 "al Régimen especial"));
        refuseSpecial(m);
        return false;
    }
    disable(m, QStringLiteral("FraExonerado"));
    if (from("201208")) {
        m.setText(837, QString());
        m.setText(838, QString());
    }
    if (from("201301")) {
        m.setText(839, QString());
        m.setText(843, QString());
    }
    const bool supplies = gsPeriodo > QLatin1String("200312");
    for (const char* f : {"fraSum1", "fraSum2", "fraSum3"}) visible(m, QLatin1String(f), supplies);
    if (m.state.bFormCargado && from("201301") && !m.answers.optCopAgra.is(No)) {
        m.setText(301, QString());
        m.setText(312, QString());
    }
    gyZona = 1;
    ley27360Forced(m);
    m.Habcasilla(301);
    m.Descasilla(380);
    m.Descasilla(315);
    for (int i : {1, 2}) {
        m.answers.Opt_A.setEnabled(i, false);
        m.answers.Opt_A.setValue(i, false);
    }
    enableTab1(m, 3, false);
    if (!rectifiesWithout(m, 1)) {
        for (int n : {302, 304, 324}) m.setEnabled(n, true);
        for (int n : {303, 305, 317, 319, 307}) m.Habcasilla(n);
    }
    m.Descasilla(306);
    m.Descasilla(336);
    for (int n : {371, 375, 542, 546}) m.DescasCalcula(n);
    for (int n : {372, 374, 379, 543, 545, 551, 172}) m.Descasilla(n);
    resetLocation(m);
    m.Descasilla(160);
    m.Descasilla(162);
    m.state.sRegimenAnterior = QStringLiteral("1");
    m.txtvalor_Change(301);
    m.controls.setCaption(QStringLiteral("lblNum(133)"),
                          QStringLiteral("Impuesto a la Renta - 3ra categoría regimen especial"));
    enableTab1(m, 4, false);
    return true;
}

// Steps 10.6 to 10.15: every regime but the special one.
void nonSpecialEnd(DeclarationModel& m, int index) {
    m.Habcasilla(301);
    m.Descasilla(330);
    m.DescasCalcula(331);
    if (before("201208"))
        for (int i : {1, 2}) m.answers.Opt_A.setEnabled(i, true);
    const auto& chk = m.answers.chkConcepto;
    const bool notRectifying = m.answers.OptRectifica.is(No);
    if (before("200801")) {
        enableTab1(m, 3, chk.ticked(2) || notRectifying);
    } else {
        enableTab1(m, 3, false);
        callHook(m.hooks.DesDeuda, 2);
    }
    for (int n : {302, 304, 324}) m.setEnabled(n, false);
    if (chk.ticked(1) || notRectifying) {
        showLocked(m, 302);
        m.Habcasilla(303);
        showLocked(m, 304);
        m.Habcasilla(305);
        if (before("202003")) {
            m.Habcasilla(306);
            m.Descasilla(336);
        } else {
            openCyan(m, 336);
            m.showExcessPaymentsTotal();
            m.Descasilla(306);
        }
        m.Habcasilla(317);
        m.Habcasilla(319);
        showLocked(m, 324);
        m.Habcasilla(307);
    }
    if (chk.ticked(2) || notRectifying) {
        showLocked(m, 371);
        m.Habcasilla(372);
        m.Habcasilla(374);
        showLocked(m, 375);
        m.Habcasilla(379);
        showLocked(m, 542);
        m.Habcasilla(543);
        m.Habcasilla(545);
        showLocked(m, 546);
        m.Habcasilla(551);
    }
    m.state.sRegimenAnterior = QString::number(index);
    m.controls.setCaption(QStringLiteral("lblNum(133)"),
                          QStringLiteral("Impuesto a la Renta - 3ra categoría"));
    for (const char* f : {"fraSum1", "fraSum2", "fraSum3"}) visible(m, QLatin1String(f), false);
    callHook(m.hooks.BorroRer);
    enable(m, QStringLiteral("Frame99"));
}

// Step 9: General, stability agreement and MYPE.
void nonZoneRegime(DeclarationModel& m, int index) {
    for (int n : {160, 162, 163, 172}) m.Descasilla(n);
    resetLocation(m);
    if (!m.state.bCargando) {
        if (index == renta::General) {
            if (from("202101"))
                m.answers.optDl885.choose(No);
            else
                m.answers.optDl885.setValue(No, false);
        } else if (index == renta::Convenio) {
            m.answers.optDl885.choose(No);
        }
    }
    enable(m, QStringLiteral("Frame20"));
    m.answers.optDl885.setAllEnabled(true);
    enable(m, QStringLiteral("Label3"));
    if (from("200701")) {
        showFrame(m, QStringLiteral("FraExonerado"), true);
        enable(m, QStringLiteral("LblExonerado"));
        m.answers.optExonerado.setAllEnabled(true);
    } else {
        exemptionDisabled(m);
    }
}

// Step 10: Amazonía and Frontera. Returns false when the handler stops.
bool zoneRegime(DeclarationModel& m, int index) {
    if (before("199901") && !gsPeriodo.trimmed().isEmpty()) {
        inform(m, kRefusedRegime);
        reselectPrevious(m, index);
        return false;
    }
    if (m.state.bFormCargado && m.controls.text(QStringLiteral("MkePeriodo")).left(2) != "01" &&
        m.state.sRegimenAnterior == QLatin1String("0"))
        inform(m, QStringLiteral("Recuerde que el cambio de Régimen General") +
                      QStringLiteral(" a Amazonía o Frontera se debe realizar en el período "
                                     "tributario enero"));
    ley27360Forced(m);
    for (const char* c : {"frmAmazonia", "cmdUbicacion", "Label40", "lblUbigeo", "DesUbigeo"})
        enable(m, QLatin1String(c));
    m.controls.setBackground(QStringLiteral("lblUbigeo"), Background::White);
    m.controls.setBackground(QStringLiteral("DesUbigeo"), Background::White);
    if (index == renta::Frontera) {
        for (int n : {160, 172, 162}) m.Descasilla(n);
    } else {
        const QString code = m.location.lblUbigeo.trimmed();
        m.Habcasilla(160);
        m.Habcasilla(172);
        if (from("200707") && gsPeriodo <= QLatin1String("201106") && m.UbigeosExcluidos_CF(code))
            m.Descasilla(172);
        if ((code == QLatin1String("050408") && before("201101")) ||
            (code == QLatin1String("211210") && before("200505")))
            m.Descasilla(172);
        if (from("200308")) openCyan(m, 162);
        if (from("200706") && !m.answers.optTercera.answered()) m.answers.optTercera.choose(No);
    }
    m.location.lblUbigeo.clear();
    m.location.DesUbigeo.clear();
    m.controls.setText(QStringLiteral("lblZona"), QString());
    // The location is to be chosen again: until it is, the zone is that of
    // no location, as in a declaration given this regime first (a zone an
    // earlier regime or location left would set box 315 and be stored).
    gyZona = 0;
    exemptionDisabled(m);
    return true;
}

// Step 11: every regime.
void commonEnd(DeclarationModel& m, int index) {
    const auto& chk = m.answers.chkConcepto;
    if (m.answers.OptRectifica.is(Si)) {
        if (!chk.ticked(2)) enableTab1(m, 3, false);
        if (!chk.ticked(1)) enableTab1(m, 2, false);
        if (!chk.ticked(0) && !chk.ticked(3) && !chk.ticked(4)) enableTab1(m, 1, false);
    }
    const bool special = index == renta::Especial;
    enable(m, QStringLiteral("fraTercera"), !special);
    enable(m, QStringLiteral("lbltercera"), !special);
    m.answers.optTercera.setAllEnabled(!special);
    if (special) m.answers.optTercera.clear();
    if ((special || index == renta::Amazonia || index == renta::Frontera) && from("200612")) {
        visible(m, QStringLiteral("FraExonerado"), true);
        disable(m, QStringLiteral("LblExonerado"));
        m.answers.optExonerado.setAllEnabled(false);
    }
    if (index != renta::Mype) m.answers.OptLimite.clear();
    // The payment on account follows the regime now chosen, as it does when
    // box 301 is typed after the click: the income-statement question the
    // regime asks, then box 301's change by the regime's own formula (the
    // special regime's ran above). Nothing computed for the regime before
    // stays.
    if (m.state.bFormCargado) {
        if (special) m.datedQuestionFlags();
        paymentFollows(m);
    } else {
        m.datedQuestionFlags();
        if (!special) m.txtvalor_Change(301);
    }
}

}  // namespace

void optRenta_Click(DeclarationModel& m, int index) {
    if (index < renta::General || index > renta::Mype) return;
    enter(m, "optRenta", index);
    // A mask never written shows only its prompts: incomplete as well.
    const QString typed = m.controls.text(QStringLiteral("MkePeriodo"));
    if (typed.isEmpty() || typed.contains(u'_')) {
        inform(m, QStringLiteral("Falta ingresar el período"));
        m.answers.optRenta.setValue(index, false);
        m.port().focusControl(Control::MkePeriodo);
        return;
    }
    m.state.bCambioRegimen = true;
    noteOnBox380(m, index);
    visible(m, QStringLiteral("fraLimites"), false);

    if (index == renta::Especial) {
        if (!specialRegime(m)) return;
        commonEnd(m, index);
        return;
    }
    if (index == renta::Mype) {
        visible(m, QStringLiteral("fraLimites"), true);
        if (typedPeriod(m) < QLatin1String("201701")) {
            // No title of its own: the program's default title.
            platform::MsgBox(QStringLiteral("El período tributario no es válido "),
                             platform::vbOKOnly | platform::vbCritical);
            m.answers.optRenta.setValue(renta::Mype, false);
            return;
        }
    }
    if (index == renta::General || index == renta::Convenio) gyZona = 0;
    if ((index == renta::General || index == renta::Convenio || index == renta::Mype) &&
        from("200706")) {
        if (!m.answers.optTercera.answered()) m.answers.optTercera.choose(No);
        if (!m.answers.optExonerado.answered()) m.answers.optExonerado.choose(No);
    }
    if (index == renta::Convenio && before("201208")) {
        inform(m, kRefusedRegime);
        m.answers.optRenta.setValue(renta::Convenio, false);
        return;
    }
    if (index == renta::Amazonia || index == renta::Frontera) {
        if (!zoneRegime(m, index)) return;
    } else {
        nonZoneRegime(m, index);
    }
    nonSpecialEnd(m, index);
    commonEnd(m, index);
}

}  // namespace declaration
