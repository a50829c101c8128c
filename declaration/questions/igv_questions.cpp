// The questions of the IGV/IEV tab (rice producer, rice purchases,
// non-taxed sales, IEV, purchase settlements, IVAP), the IEV sales boxes
// as a whole, and the domicile location of the zone regimes.
#include "declaration/questions/question_helpers.h"
#include "declaration/questions/questions.h"

namespace declaration {

using namespace questions;

namespace {

// Both rice questions show this text when they turn a "Si" back to "No".
const QString kNoRiceRate =
    QStringLiteral("Para este período no existe IGV - Productor agrario de arroz.");

// The rate is kept as text, and an empty text means that none is in force. Both rice questions ask
// this before they open anything.
bool noRiceRate() {
    return DeclarationModel::riceIgvRate().isEmpty();
}

}  // namespace

// "No" closes the boxes whatever the period or the rectification. "Si" passes three tests in turn:
// a rate must exist, the period picks the frame and its box, and the rectified concepts decide on
// boxes 195 to 199. Any other index opens and closes nothing.
void optArroz_Click(DeclarationModel& m, int index) {
    enter(m, "optArroz", index);
    if (index == No) {
        showFrame(m, QStringLiteral("frmArroz"), false);
        m.setText(180, QString());
        m.setText(181, QString());
        for (int n : {180, 181, 132}) m.DescasCalcula(n);
        m.Descasilla(199);
        m.Descasilla(197);
        m.DescasCalcula(196);
        m.Descasilla(195);
        return;
    }
    if (index != Si) return;
    if (noRiceRate()) {
        // The answer goes back to "No" before the message, so the window already shows it while
        // the user reads.
        m.answers.optArroz.choose(No);
        inform(m, kNoRiceRate);
        return;
    }
    // Periods are YYYYMM texts, so comparing them as text follows the calendar: 200010 opens box
    // 180 in frmArroz, while 200011 already opens box 190 in the sales frame.
    if (typedPeriod(m) < QLatin1String("200011")) {
        showFrame(m, QStringLiteral("frmArroz"), true);
        m.Habcasilla(180);
    } else if (m.answers.optArroz.is(Si)) {
        showFrame(m, QStringLiteral("fraVentasArroz"), true);
        m.Habcasilla(190);
    }
    // When the declaration rectifies without concept 0, these boxes are not opened. Box 196 is
    // calculated, so it is shown locked and not opened for typing.
    if (!rectifiesWithout(m, 0)) {
        for (int n : {199, 197, 195}) m.Habcasilla(n);
        showLocked(m, 196);
    }
}

// Sets what is seen, for both answers and for the window as it is first installed. The four boxes
// change only in visibility here; opening or closing them for typing is left to the caller.
void showRicePurchaseRows(DeclarationModel& m, bool on) {
    static const char* const kLabels[] = {"lblVentas(22)", "lblVentas(65)", "lblNum(23)",
                                          "lblNum(43)",    "lblNum(90)",    "lblNum(92)"};
    enable(m, QStringLiteral("lblVentas(22)"), on);
    enable(m, QStringLiteral("lblVentas(65)"), on);
    for (int n : {152, 174, 153, 175}) m.setVisible(n, on);
    for (const char* label : kLabels) visible(m, QLatin1String(label), on);
}

// "No" closes the boxes before their rows are hidden. "Si" shows the rows only once a rate is
// known to exist, so a refused "Si" leaves them as they were.
void optAdqArroz_Click(DeclarationModel& m, int index) {
    enter(m, "optAdqArroz", index);
    if (index == No) {
        m.Descasilla(152);
        m.DescasCalcula(153);
        m.Descasilla(174);
        m.DescasCalcula(175);
        showRicePurchaseRows(m, false);
        return;
    }
    if (index != Si) return;
    if (noRiceRate()) {
        m.answers.optAdqArroz.choose(No);
        inform(m, kNoRiceRate);
        return;
    }
    // Box 174 needs "Si" both here and in optGra. optGra_Click makes the mirrored test, so the box
    // opens whichever question is answered last.
    if (m.answers.optGra.is(Si)) m.Habcasilla(174);
    m.Habcasilla(152);
    showRicePurchaseRows(m, true);
}

void optGra_Click(DeclarationModel& m, int index) {
    enter(m, "optGra", index);
    if (index == No) {
        m.Descasilla(113);
        m.Descasilla(119);
        // Boxes 105 and 109 close with this "No" only before 200701; from then on they stay open
        // for either answer. HabCuenta applies the same rule, so the two must change together.
        if (before("200701")) {
            m.Descasilla(105);
            m.Descasilla(109);
        } else {
            m.Habcasilla(105);
            m.Habcasilla(109);
        }
        m.Descasilla(110);
        m.DescasCalcula(111);
        m.Descasilla(116);
        m.DescasCalcula(117);
        m.Descasilla(173);
        m.Descasilla(174);
        m.DescasCalcula(175);
        // The proportion window's figures are discarded with it.
        m.FrmCoeficiente.unload();
        callHook(m.hooks.BorraCasCoef);
        m.setText(173, QString());
    } else if (index == Si) {
        for (int n : {113, 119, 105, 109, 110}) m.Habcasilla(n);
        if (from("200308")) m.setBackground(110, Background::Cyan);
        m.Habcasilla(116);
        if (from("200308")) m.setBackground(116, Background::Cyan);
        openCyan(m, 173);
        // The other half of the test in optAdqArroz_Click: without rice purchases, box 174 is not
        // opened here.
        if (m.answers.optAdqArroz.is(Si)) m.Habcasilla(174);
    }
}

// Unlike most questions here, this one makes its tests before enter, so an ignored click leaves no
// trace and does not reach the OrdenaDeuda hook.
void optIev_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    const auto& a = m.answers;
    // The click counts when the declaration rectifies nothing, or when it rectifies with concept 3
    // ticked. While OptRectifica has no answer, neither half holds and the click is ignored.
    if (!(a.OptRectifica.is(No) || (a.OptRectifica.is(Si) && a.chkConcepto.ticked(3)))) return;
    enter(m, "optIev", index);
    if (index == No) {
        disable(m, QStringLiteral("fraVentasArroz"));
        disable(m, QStringLiteral("fraLiquidaciones"));
        visible(m, QStringLiteral("fraVentasArroz"), false);
        m.answers.optLiq.choose(No);
        disable(m, QStringLiteral("Label23"));
        m.answers.optLiq.setAllEnabled(false);
        m.Descasilla(385);
        m.Descasilla(381);
        m.DescasCalcula(384);
        m.DescasCalcula(194);
        m.Descasilla(383);
        m.Descasilla(190);
        visible(m, QStringLiteral("fraImpArroz"), false);
    } else {
        showFrame(m, QStringLiteral("fraVentasArroz"), true);
        enable(m, QStringLiteral("fraLiquidaciones"));
        visible(m, QStringLiteral("fraImpArroz"), true);
        // Either answer puts the purchase settlements back to "No". The difference is that "Si"
        // then lets the user answer them, while "No" locks the question.
        m.answers.optLiq.choose(No);
        enable(m, QStringLiteral("Label23"));
        m.answers.optLiq.setAllEnabled(true);
        for (int n : {385, 381, 383, 190}) m.Habcasilla(n);
        showLocked(m, 194);
        showLocked(m, 384);
        if (m.answers.OptRectifica.is(Si)) m.answers.chkConcepto.setEnabled(3, true);
    }
    callHook(m.hooks.OrdenaDeuda);
}

void optLiq_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "optLiq", index);
    // Boxes 192 and 193 appear together, but only 192 is opened for typing, since 193 is a
    // calculated box.
    const bool on = index == Si;
    for (const char* c : {"lblCompras(13)", "lblNum(26)", "lblNum(22)"})
        visible(m, QLatin1String(c), on);
    m.setVisible(192, on);
    m.setVisible(193, on);
    if (on)
        m.Habcasilla(192);
    else
        m.Descasilla(192);
}

void optIvap_Click(DeclarationModel& m, int index) {
    enter(m, "optIvap", index);
    const QString ventas = QStringLiteral("fraIvapVentas");
    if (index == No) {
        // Rectifying without the IVAP concept, its debt boxes stay closed.
        disable(m, ventas);
        for (int n : {340, 341, 132}) m.DescasCalcula(n);
        for (int n : {342, 347, 351, 182}) m.Descasilla(n);
        m.DescasCalcula(352);
        m.DescasCalcula(353);
        m.Descasilla(343);
        m.DescasCalcula(344);
        m.Descasilla(345);
        return;
    }
    if (index != Si) return;
    // This test governs the sales frame and box 340 only: 200403 hides the frame, 200404 shows it.
    // The boxes further down depend on the rectified concepts instead.
    if (typedPeriod(m) < QLatin1String("200404")) {
        showFrame(m, ventas, false);
    } else {
        visible(m, ventas, true);
        if (m.answers.optIvap.is(Si)) {
            enable(m, ventas);
            m.Habcasilla(340);
        }
    }
    if (!rectifiesWithout(m, 4)) {
        m.Habcasilla(342);
        m.Habcasilla(347);
        // The IVAP's first month has no balance of an earlier one: box 351
        // stays closed, as the answer "No" of the new declaration left it.
        if (from("200405"))
            m.Habcasilla(351);
        else
            m.closeKeeping(351);
        for (int n : {182, 343, 345}) m.Habcasilla(n);
        showLocked(m, 344);
    }
}

// Opens the typed boxes 190 and 192 and the calculated 191 and 193; DesIev closes the same four.
// Neither reads optIev or optLiq, so the caller must know that the change fits the answers.
void HabIev(DeclarationModel& m) {
    enter(m, "HabIev");
    m.Habcasilla(190);
    m.Habcasilla(192);
    m.xHabcasCalcula(191);
    m.xHabcasCalcula(193);
}

void DesIev(DeclarationModel& m) {
    enter(m, "DesIev");
    freeze(m, 190);
    freeze(m, 192);
    m.setEnabled(191, false);
    m.setEnabled(193, false);
}

void cmdUbicacion_Click(DeclarationModel& m) {
    enter(m, "cmdUbicacion");
    // Must come before the window opens: locationChosen copies gsUbigeo back into the declaration,
    // and a code left there by something else would replace the current one.
    gsUbigeo = m.location.lblUbigeo;
    // The window writes the zone label and enables the location captions
    // when it accepts a location; it hands the zone label back.
    locationChosen(m, m.port().showModal(ModalWindow::FrmUBIGEO));
}

// The zone label and the location code arrive separately, and an empty one leaves what was there.
// The location is stored first, because the payment and the tests on box 172 must see the new one.
// Both of those run even when nothing was chosen.
void locationChosen(DeclarationModel& m, const QString& zone) {
    if (!zone.isEmpty()) {
        m.controls.setText(QStringLiteral("lblZona"), zone);
        enable(m, QStringLiteral("lblZona"));
        for (const char* label : {"Label4", "Label38", "Label39", "Label40"})
            enable(m, QLatin1String(label));
    }
    if (!gsUbigeo.isEmpty()) {
        m.location.lblUbigeo = gsUbigeo;
        m.location.DesUbigeo = gsDesUbigeo;
    }
    // The percentage of the zone, and the payment even where the zone
    // changes no percentage (the same one, or none under the coefficient
    // system).
    if (m.state.bFormCargado && m.derivedPayment().applies)
        paymentFollows(m);
    else
        m.txtvalor_Change(301);
    // The flag settles box 172 alone, before the location code is looked at.
    if (gbFrontera) {
        m.Descasilla(172);
        return;
    }
    // The box is opened first and closed again by whichever exception applies. The excluded list
    // counts from 200707 to 201106 inclusive, so a listed code keeps the box open in 201107. Code
    // 050408 closes it in 201012, for example.
    m.Habcasilla(172);
    const QString code = m.location.lblUbigeo.trimmed();
    if (from("200707") && gsPeriodo <= QLatin1String("201106") && m.UbigeosExcluidos_CF(code))
        m.Descasilla(172);
    if (code == QLatin1String("050408") && before("201101")) m.Descasilla(172);
    if (code == QLatin1String("211210") && before("200505")) m.Descasilla(172);
}

}  // namespace declaration
