// The change handler of the box array and the table of rules by box that
// drives the cascade: each write of a box's text runs its handler, nested
// inside the writer, depth first.
#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/boxes/numbers.h"

namespace declaration {

using namespace num;

// Runs on each change of box n's text, and directly when a caller wants the rule without a change.
// It settles whether the run came from typing, marks the form modified, flags a rectified sales
// box, then hands over to rule(). The formulas there write other boxes through setText, which
// re-enters here for each text that differs, so a chain ends once a write leaves its box as it
// was.
void DeclarationModel::txtvalor_Change(int n) {
    // Only the run that the typing itself started: a formula that writes
    // the box again runs its rule in full.
    const bool typed = typedBox_ == n;
    // Cleared before the rule runs, because the rule may write box n again: that nested run must
    // see typed as false and format the box.
    typedBox_ = 0;
    note(QString::number(n));
    state.bModificado = true;
    // The modified flag is already set at this point; only the rules are skipped, so each box
    // keeps the text the load gave it.
    if (state.bCargando && giModo == 2) return;  // the load fills a saved declaration
    state.sCasillasVentas = QStringLiteral("100-124-125-160-162-102-126");
    // The box number is padded to three digits to match the list's entries. The flag is only ever
    // raised here, never lowered.
    if (answers.OptRectifica.is(Si) && answers.chkConcepto.ticked(0) &&
        state.sCasillasVentas.contains(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))))
        state.bVentasRectificadas = true;
    rule(n, typed);
}

// Tax of a base box N into box N+1 at a rate: whole units. A rate that is
// not in force (empty) gives no tax: box N+1 is cleared.
void DeclarationModel::taxOfBase(int n, const QString& rateText, bool withForma) {
    const auto r = rate(rateText);
    // Empty and non-numeric bases differ: an empty base clears box N+1, while text that is no
    // number counts as 0 and gives a tax of 0.
    if (Vacio(n) || !r)
        setText(n + 1, QString());
    else
        setText(n + 1, fmt(boxes_[n].numeric().value_or(0) * *r, kAmount));
    if (withForma) Forma(n + 1);
}

// As taxOfBase, with the tax further multiplied by gsCoefIgv: base 1000, a rate of 0.10 and a
// coefficient of 0.5 give 50. A coefficient that is no number counts as 0, so the box gets 0
// instead of being cleared. The result is always put into its display format.
void DeclarationModel::taxOfBaseByCoef(int n, const QString& rateText) {
    const auto r = rate(rateText);
    if (Vacio(n) || !r) {
        setText(n + 1, QString());
    } else {
        const double c = isNum(gsCoefIgv) ? cdbl(gsCoefIgv) : 0.0;
        setText(n + 1, fmt(c * (boxes_[n].numeric().value_or(0) * *r), kAmount));
    }
    Forma(n + 1);
}

// Acts only while optGra is answered "Si". Box 173's rule runs only when the coefficient's text
// differs from what the box holds, so callers that need boxes 111 and 117 redone regardless call
// those formulas themselves.
void DeclarationModel::coefficientRefresh() {
    if (!answers.optGra.is(Si)) return;
    // The coefficient is handed over before box 173 is written, so that
    // the purchase boxes its change recomputes use the new coefficient.
    const QString coe = FrmCoeficiente.TxtCoe();
    gsCoefIgv = coe;
    setText(173, coe);
}

// While the user types, the format is put off and formatWaits records it for the leave handler or
// formatTypedBoxes. Any other run formats at once and drops the mark.
void DeclarationModel::formaUnlessTyped(int n, bool typed) {
    boxes_[n].formatWaits = typed;
    if (!typed) Forma(n);
}

// Picks the formulas that depend on box n. Periods are compared as year-and-month text, which
// sorts by date because the width is fixed: "200307" comes before "200308". An empty period sorts
// before them all, so it takes the oldest rules.
void DeclarationModel::rule(int n, bool typed) {
    const QString& p = gsPeriodo;
    const bool from200308 = p >= QLatin1String("200308");
    const bool from200707 = p >= QLatin1String("200707");
    switch (n) {
        case 100:
        case 160:
            // Writing box 101 or 161 runs that box's own rule, and so Calcular131, before
            // Calcular130 starts. The display format is left to the Forma call below.
            taxOfBase(n, gsTasaVenta, false);
            Calcular130();
            CalcularVenNaGra();
            Forma(n + 1);
            coefficientRefresh();
            if (from200308) {
                Calcular111();
                Calcular117();
            }
            break;
        case 101:
        case 103:
        case 125:
        case 128:
        case 161:
        case 163:
            Calcular131();
            break;
        case 102:
        case 162:
            Calcular130();
            CalcularVenNaGra();
            coefficientRefresh();
            if (from200308) {
                Calcular111();
                Calcular117();
            }
            break;
        case 105:
            Calcular130();
            CalcularVenNoGra();
            coefficientRefresh();
            if (from200308) {
                Calcular111();
                Calcular117();
            }
            break;
        case 106:
            CalcularExporta();
            Calcular130();
            coefficientRefresh();
            if (p <= QLatin1String("200308")) {
                Calcular111();
                Calcular117();
            }
            break;
        case 107:
        case 114:
            // From 200308 a filled base leaves the amount of box n+1 alone and only formats it;
            // before that the tax is computed here. An empty base clears it in every period.
            if (Vacio(n)) {
                setText(n + 1, QString());
            } else if (!from200308) {
                const auto r = rate(gsTasaMayor);
                setText(n + 1, r ? fmt(cdbl(boxes_[n].text) * *r, kAmount) : QString());
            }
            Forma(n + 1);
            break;
        case 108:
        case 111:
        case 115:
        case 117:
        case 153:
        case 175:
            Calcular178();
            break;
        case 110:
            // An empty base clears box 111 in every period; from 200308 a filled one does not
            // compute it here, only formats it.
            if (Vacio(110)) {
                setText(111, QString());
                Forma(111);
            } else if (!from200308) {
                taxOfBaseByCoef(110, gsTasaMayor);
            } else {
                Forma(111);
            }
            break;
        case 116:
            if (Vacio(116)) {
                setText(117, QString());
            } else if (!from200308) {
                const auto r = rate(gsTasaMayor);
                const double c = isNum(gsCoefIgv) ? cdbl(gsCoefIgv) : 0.0;
                const double b = readAs(boxes_[116].text, QStringLiteral("#########0"));
                setText(117, r ? fmt(c * (*r * b), QStringLiteral("#,###,###,##0")) : QString());
            }
            Forma(117);
            break;
        case 124:
            // Box 125 is never computed from 124, only cleared with it; the clearing runs box
            // 125's rule.
            if (Vacio(124)) setText(125, QString());
            Calcular130();
            break;
        case 131:
        case 169:
        case 172:
        case 178:
            Calcular140();
            break;
        case 140:
        case 145:
            Calcular184();
            break;
        case 152:
            taxOfBase(152, riceIgvRate(), true);
            break;
        case 168:
        case 184:
        case 185:
        case 187:
            // The balances in favour, 164 and then 165, are brought up to date before the tax to
            // pay, 188. They exist only from 200707.
            if (from200707) {
                Calcular164();
                Calcular165();
            }
            Calcular188();
            break;
        case 171:
        case 179:
            if (from200707) {
                if (n == 171) Calcular164();
                Calcular165();
            }
            Calcular188();
            // Last, so the formulas have run before the box's own text is put in parentheses. That
            // write may run this rule again, with typed false.
            formaUnlessTyped(n, typed);
            break;
        case 173:
            // Drops the sign, so "-0.85" is kept as 0.85; text that is no number stays as it is.
            // The write re-enters this rule once, and the nested run produces the same text, which
            // ends the recursion.
            if (isNum(boxes_[173].text))
                setText(173, fmt(std::abs(cdbl(boxes_[173].text)), QStringLiteral("#0.#000")));
            Calcular117();
            Calcular111();
            Calcular175();
            break;
        case 174:
            taxOfBaseByCoef(174, riceIgvRate());
            break;
        case 176:
            if (from200707) Calcular165();
            Calcular188();
            break;
        case 180:
            CalcularVenNoGra();
            taxOfBase(180, riceIgvRate(), true);
            coefficientRefresh();
            // Box 1810 mirrors box 181, so the copy must follow taxOfBase, which writes 181. Box
            // 1810 has no rule of its own.
            setText(1810, boxes_[181].text);
            break;
        case 181:
        case 197:
        case 199:
            Calcular196();
            break;
        case 182:
            Calcular353();
            break;
        case 189:
        case 195:
        case 307:
        case 308:
        case 309:
        case 310:
        case 311:
        case 345:
        case 379:
        case 385:
        case 551:
            CalcularImporteTotal();
            if (n == 189 && p >= QLatin1String("201702")) activaigvjusto();
            break;
        case 190:
            taxOfBase(190, ievRate(), true);
            CalcularVenNoGra();
            coefficientRefresh();
            break;
        case 191:
        case 193:
            Calcular194();
            break;
        case 192:
            taxOfBase(192, ievRate(), true);
            coefficientRefresh();
            break;
        case 194:
        case 381:
        case 383:
            Calcular384();
            break;
        case 301:
        case 380:
            // The special regime stops after its own formula: box 302 is then filled by the rule
            // of box 331, not here.
            if (answers.optRenta.is(renta::Especial)) {
                Calcular331();
                break;
            }
            if (answers.optRenta.is(renta::Mype))
                Calcular331MYPE();
            else
                Calcular312();
            // Must follow the formula: when box 312 changes, its own rule puts box 331's text into
            // 302, and this copy replaces it with the payment from 312.
            setText(302, boxes_[312].text);
            Forma(302);
            break;
        case 302:
        case 303:
        case 318:
            Calcular304();
            break;
        case 304:
        case 305:
        case 306:
        case 317:
        case 319:
        case 328:
        case 336:
        case 327:
            Calcular324();
            break;
        case 312:
        case 331:
            Calcular304();
            setText(302, boxes_[331].text);
            Forma(302);
            break;
        case 315:
            Calcular312();
            // Copied after Calcular312 for the same reason as in box 301's rule.
            setText(302, boxes_[312].text);
            Forma(302);
            break;
        case 321:
        case 322:
            Calcular371();
            break;
        case 326:
            Calcular324();
            formaUnlessTyped(326, typed);
            break;
        case 340:
            taxOfBase(340, gsTasaIvap, true);
            // Called directly because the tax goes into box 341, which has no rule to carry the
            // change on.
            Calcular353();
            break;
        case 342:
        case 343:
        case 347:
        case 352:
            Calcular344();
            break;
        case 351:
        case 353:
            Calcular352();
            break;
        case 371:
        case 372:
        case 374:
            Calcular375();
            break;
        case 540:
        case 541:
            // The chain goes on by itself: a changed box 542 runs its own rule, and so
            // Calcular546.
            Calcular542();
            break;
        case 542:
        case 543:
        case 545:
            Calcular546();
            break;
        default:
            break;
    }
}

}  // namespace declaration
