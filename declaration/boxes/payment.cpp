// The income-tax payment on account as one function of the declaration's
// inputs: the period, the regime, the answers of the identification and
// payment questions, the place and its zone, box 301, a percentage or a
// coefficient the user typed and the figures given to box 380's window.
// The question handlers, the period's entry and the opening record what
// they were given and ask for it here, so that every order of the same
// inputs shows and stores the payment their usual order (the
// identification tab, the payment questions, the amounts, then box 380's
// window) gives.
#include <optional>
#include <utility>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "platform/messagebox.h"
#include "platform/text.h"

namespace declaration {

namespace {

double amountOf(const QString& text) {
    return platform::vb::CDbl(text).value_or(0);
}

bool monthIn(const QString& periodo, int first, int last) {
    const int month = periodo.mid(4, 2).toInt();
    return month >= first && month <= last;
}

// The inputs Grabar refuses to go without: the regime, the Ley 27360
// answer where the window asks it (before 2021, not in the regimes that
// answer it themselves) and the place of a zone regime. While one is
// missing the payment stands as it is.
bool inputsGiven(const Answers& a, const LocationLabels& place) {
    const int regime = a.optRenta.chosen();
    if (regime < 0) return false;
    const bool leyAnswersItself =
        regime == renta::Especial || regime == renta::Amazonia || regime == renta::Frontera;
    if (gsPeriodo < QLatin1String("202101") && !leyAnswersItself && !a.optDl885.answered())
        return false;
    if (regime == renta::Amazonia || regime == renta::Frontera)
        return place.lblUbigeo.trimmed().size() >= 5 && !place.DesUbigeo.trimmed().isEmpty();
    return true;
}

}  // namespace

bool resolutionOffered(const Answers& a, const QString& periodo) {
    if (periodo <= QLatin1String("201301") || !monthIn(periodo, 2, 7)) return false;
    if (!a.optRenta.answered() || a.optRenta.is(renta::Especial)) return false;
    return !a.optRenta.is(renta::Mype) || a.OptLimite.is(Si);
}

bool statementOffered(const Answers& a, const QString& periodo) {
    if (!datedQuestion(periodo).flag || !asksDatedQuestion(a, periodo)) return false;
    const bool mayToJuly = periodo >= QLatin1String("201301") && monthIn(periodo, 5, 7);
    if (a.optRenta.is(renta::Mype) &&
        (!a.OptLimite.answered() || (mayToJuly && a.OptLimite.is(No))))
        return false;
    return !(mayToJuly && resolutionOffered(a, periodo) && a.OptResSusRenta.is(Si));
}

bool suspensionOffered(const Answers& a, const QString& periodo) {
    return periodo >= QLatin1String("201301") && monthIn(periodo, 8, 12) && a.OptConv.is(Si) &&
           statementOffered(a, periodo) && !(a.optRenta.is(renta::Mype) && a.OptLimite.is(No));
}

bool coefficientQuestionOffered(const Answers& a, const QString& periodo) {
    return suspensionOffered(a, periodo) && a.optSusPag.is(Si);
}

void DeclarationModel::settleAnswersInForce() {
    Answers& a = answers;
    const QString& p = gsPeriodo;
    if (p.isEmpty() || gbHistorico) return;
    // Without a regime, or in the special regime, the questions are not
    // asked and the payment is none: a detour there keeps the answers for
    // the regime chosen next, as the window keeps them.
    const bool asked = a.optRenta.answered() && !a.optRenta.is(renta::Especial);
    if (asked) {
        // The approved resolution's frame closed: its answer and fields are
        // set aside, shown unanswered and empty and stored by no Grabar,
        // and they come back as the frame opens again.
        const QString number = QStringLiteral("txtNumeroRI"), date = QStringLiteral("mkefecnot"),
                      coefficient = QStringLiteral("txtcoefsus");
        FormState::SetAsideResolution& aside = state.resolutionSetAside;
        if (a.OptResSusRenta.answered() && !resolutionOffered(a, p)) {
            aside = {a.OptResSusRenta.chosen(), controls.text(number), controls.text(date),
                     controls.text(coefficient)};
            a.OptResSusRenta.clear();
            controls.setText(number, QString());
            controls.setText(coefficient, QString());
            controls.setText(date, QStringLiteral("__/__/____"));
        } else if (aside.answer >= 0 && resolutionOffered(a, p)) {
            const FormState::SetAsideResolution back = std::exchange(aside, {});
            // An answer given since stands.
            if (!a.OptResSusRenta.answered()) {
                a.OptResSusRenta.choose(back.answer);
                controls.setText(number, back.number);
                controls.setText(date, back.date);
                controls.setText(coefficient, back.coefficient);
            }
        }
        if (a.OptConv.answered() && !statementOffered(a, p)) a.OptConv.clear();
        if (a.optSusPag.answered() && !suspensionOffered(a, p)) a.optSusPag.clear();
        if (a.optcoef.answered() && !coefficientQuestionOffered(a, p)) a.optcoef.clear();
    }
    // The income-statement and resolution questions show as the income-tax
    // tab shows them for the regime now chosen, at once rather than at the
    // next look at the tab, and open exactly where their answer counts: a
    // question whose answer would be cleared at the end of the click that
    // gives it takes no click.
    auto show = [this](const QString& name, bool on) {
        if (controls.get(name).visible != on) controls.setVisible(name, on);
    };
    auto open = [this](const QString& name, bool on) {
        if (controls.get(name).enabled != on) controls.setEnabled(name, on);
    };
    if (a.optRenta.answered()) {
        const bool statement = datedQuestion(p).flag && asksDatedQuestion(a, p);
        show(QStringLiteral("frmEstGanPer"), statement);
        if (statement) {
            open(QStringLiteral("frmEstGanPer"), statementOffered(a, p));
            open(QStringLiteral("lblEstGanPerd"), statementOffered(a, p));
        }
        const bool resolution =
            p > QLatin1String("201301") && monthIn(p, 2, 7) && !a.optRenta.is(renta::Especial);
        for (const QString& f :
             {QStringLiteral("frmResolucion"), QStringLiteral("frmNuevasCasillas")}) {
            show(f, resolution);
            if (resolution) open(f, resolutionOffered(a, p));
        }
    }
    if (!asked) return;
    // From August 2012 the percentage is typed only under the stability
    // agreement, not under Ley 27360 nor with the income statement, nor
    // where the payments are suspended: the box follows the answers at
    // once, not at the next look at its tab.
    if (p >= QLatin1String("201208")) {
        const bool typed = percentageOpenByAnswers();
        if (typed && !openForUser(315)) {
            Habcasilla(315);
        } else if (!typed && openForUser(315)) {
            setEnabled(315, false);
            setBackground(315, Background::ButtonFace);
        }
    }
    // The suspension questions show where they are asked: a question whose
    // answer that asked it is emptied goes with it.
    if (p >= QLatin1String("201301") && monthIn(p, 8, 12)) {
        auto showOpen = [this](const char* frame, bool on) {
            const QString name = QLatin1String(frame);
            const ControlState& c = controls.get(name);
            if (c.visible == on && c.enabled == on) return;
            controls.setEnabled(name, on);
            controls.setVisible(name, on);
        };
        // The statement's "Si" opens the suspension question answered "No";
        // a frame that the user's action opens under that "Si" later (the
        // MYPE limit's "Si", another regime) opens the same way.
        const bool suspension = suspensionOffered(a, p);
        const ControlState& frame = controls.get(QStringLiteral("frasuspen"));
        if (suspension && state.bFormCargado && !(frame.visible && frame.enabled) &&
            !a.optSusPag.answered())
            a.optSusPag.choose(No);
        showOpen("frasuspen", suspension);
        showOpen("fracoef", coefficientQuestionOffered(a, p));
    }
}

std::optional<QString> DeclarationModel::percentageOfTable() const {
    const Answers& a = answers;
    const bool before = gsPeriodo < QLatin1String("201208");
    std::optional<QString> pct;
    auto put = [&pct, before](const char* old, const char* now) {
        if (old || !before) pct = QString::fromLatin1(before ? old : now);
    };
    if (a.optRenta.is(renta::General)) {
        if (a.optDl885.is(No)) put("2.00", "1.50");
        if (a.optDl885.is(Si)) put("1.00", "0.80");
    }
    if (a.optRenta.is(renta::Amazonia)) {
        if (gyZona == 1)
            put("0.70", "0.50");
        else
            put("0.40", "0.30");
    }
    if (a.optRenta.is(renta::Frontera)) {
        if (gyZona == 1)
            put("0.70", "0.50");
        else
            put("0.40", "0.50");
    }
    if (a.optRenta.is(renta::Convenio)) {
        if (a.optDl885.is(No)) put(nullptr, "2.00");
        if (a.optDl885.is(Si)) put(nullptr, "0.80");
    }
    const QString month = gsPeriodo.right(2);
    if (gsPeriodo > QLatin1String("201301") && month > QLatin1String("01") &&
        month < QLatin1String("08") && a.OptResSusRenta.is(Si))
        pct = QStringLiteral("0");
    return pct;
}

DeclarationModel::DerivedPayment DeclarationModel::derivedPayment() const {
    const Answers& a = answers;
    DerivedPayment d;
    const int regime = a.optRenta.chosen();
    d.applies = !gbHistorico && !gsPeriodo.isEmpty() && regime != renta::Especial &&
                inputsGiven(a, location);
    if (!d.applies) return d;
    const bool before = gsPeriodo < QLatin1String("201208");
    const QString month = gsPeriodo.right(2);
    const bool mype = regime == renta::Mype;
    // The approved resolution, and the coefficient below the limit of a
    // payment suspended up to July, leave no payment.
    const bool resolution = gsPeriodo > QLatin1String("201301") && month > QLatin1String("01") &&
                            month < QLatin1String("08") && a.OptResSusRenta.is(Si);
    d.belowLimit = a.optSusPag.is(Si) && a.optcoef.is(Si);
    d.suspended = resolution || d.belowLimit;
    const bool systemA = before && a.Opt_A.is(1);
    const bool systemB = before && a.Opt_A.is(2);
    d.setAside = (mype && a.OptLimite.is(No)) || systemB || d.suspended;

    if (mype) {
        if (a.OptLimite.is(Si))
            d.percentage = a.OptResSusRenta.is(Si) ? QStringLiteral("0") : QStringLiteral("1.50");
        else if (a.OptLimite.is(No))
            d.percentage = QStringLiteral("1.0");
    } else if (!systemA) {
        d.percentage = percentageOfTable().value_or(QString());
    }
    if (d.suspended) d.percentage = QStringLiteral("0");

    // The coefficient: the box is the window's wherever the answers leave
    // it open, from the figures given to the window.
    d.coefficientInUse = !(mype && !a.OptLimite.is(Si)) && !systemB && !d.suspended;
    if (resolution)
        d.coefficient = QStringLiteral("0.0000");
    else if (d.belowLimit)
        d.coefficient = QStringLiteral("0.0000");  // as an opening shows it
    else if (d.coefficientInUse && coefficientFigures)
        d.coefficient =
            coefficientOfFigures(a, coefficientFigures->first, coefficientFigures->second);
    // From August 2012 box 301's chain writes 0 into an empty percentage
    // and coefficient once 301 holds an amount (MYPE above its limit):
    // such a 0 is what an empty box gives.
    d.zeroFills = !before && !Vacio(301) && (!mype || a.OptLimite.is(Si));
    return d;
}

// Ticking concepts without the income tax closes box 315 with the income
// tax's tabs; a percentage typed there stays the user's, to count again
// when the concept or the "No" opens the box.
bool DeclarationModel::percentageHeldByRectification() const {
    const Answers& a = answers;
    return a.OptRectifica.is(Si) && a.chkConcepto.anyTicked() && !a.chkConcepto.ticked(1);
}

bool DeclarationModel::percentageOpenByAnswers() const {
    const Answers& a = answers;
    const QString& p = gsPeriodo;
    if (p < QLatin1String("201208")) return false;
    const bool suspended =
        (p > QLatin1String("201301") && monthIn(p, 2, 7) && a.OptResSusRenta.is(Si)) ||
        (a.optSusPag.is(Si) && a.optcoef.is(Si));
    return a.optRenta.is(renta::Convenio) && a.optDl885.is(No) && !a.OptConv.is(Si) && !suspended &&
           !percentageHeldByRectification();
}

bool DeclarationModel::derivedDiffers(int n, const QString& stored) const {
    const DerivedPayment d = derivedPayment();
    if (!d.applies || stored.isEmpty()) return false;
    return amountOf(stored) != amountOf(n == 315 ? d.percentage : d.coefficient);
}

void DeclarationModel::coefficientWindowClosed() {
    if (gbHistorico) return;
    // Aceptar keeps the two amounts; Salir keeps only the fixed 0.02 of a
    // period without determined tax, which is what the figures 0 and 0
    // give there.
    if (gdImpuestoDet != 0 || gdIngresoNeto != 0) {
        coefficientFigures = std::make_pair(gdImpuestoDet, gdIngresoNeto);
        coefficientTyped = false;
    } else if (zeroTaxPeriod() && gdCoefRenta == 0.02) {
        coefficientFigures = std::make_pair(0.0, 0.0);
        coefficientTyped = false;
    }
    derivePayment();
}

bool DeclarationModel::paymentAfterAction(bool chain) {
    if (gbHistorico || (state.bCargando && giModo == 2)) return false;
    // Box 301's chain reads the income statement's answer: one the settling
    // clears takes the payment with it.
    const int statement = answers.OptConv.chosen();
    settleAnswersInForce();
    if (answers.OptConv.chosen() != statement) chain = true;
    // What the user gave lives while its box stays open for it, or while
    // the rectification holds the box closed with its concept.
    const bool percentageEnded =
        percentageTyped && !openForUser(315) && !percentageHeldByRectification();
    if (percentageEnded) percentageTyped = false;
    if (coefficientTyped && !openForUser(380)) coefficientTyped = false;
    // The special regime pays none: it keeps no figures.
    if (answers.optRenta.is(renta::Especial)) coefficientFigures.reset();
    derivePayment(chain);
    return percentageEnded;
}

void DeclarationModel::derivePayment(bool chain) {
    if (state.bCargando && giModo == 2) return;
    const DerivedPayment d = derivedPayment();
    if (!d.applies) {
        // The special regime pays none: it uses no coefficient figures.
        if (!gbHistorico && answers.optRenta.is(renta::Especial)) {
            gdImpuestoDet = 0;
            gdIngresoNeto = 0;
            gdCoefRenta = 0;
        }
        return;
    }
    // What the chain of box 301 says (the limits of the MYPE regime, an
    // overflow) was said when the user gave what it reads.
    platform::QuietMessages quiet;
    datedQuestionFlags();
    auto open = [this](int n) { return boxes_[n].enabled && !boxes_[n].locked; };
    // The two boxes are written without their change rules: those would
    // compute the payment from one of them before the other is settled
    // (and fill an empty percentage with 0 where the regime's own chain
    // never reads it). Box 301's chain below computes it from both.
    bool changedAny = false;
    auto settle = [&](int n, const QString& want) {
        Box& b = boxes_[n];
        if (b.text == want ||
            (want.isEmpty() && d.zeroFills && !b.text.isEmpty() && amountOf(b.text) == 0))
            return;
        // (The same amount in another format is still the user's.)
        const std::optional<double> was = platform::vb::CDbl(b.text);
        const std::optional<double> now = platform::vb::CDbl(want);
        if (!was || !now || *was != *now) state.givenByUser.remove(n);
        b.text = want;
        changed(n);
        changedAny = true;
    };
    // (A handler that runs before the end of the action may find the box
    // still closed that the answers now open.)
    const bool kept = open(315) || percentageHeldByRectification() || percentageOpenByAnswers();
    if (!(percentageTyped && kept && !d.suspended)) settle(315, d.percentage);
    if (!(coefficientTyped && open(380) && d.coefficientInUse)) settle(380, d.coefficient);
    if (changedAny) state.bModificado = true;
    const auto shown = platform::vb::CDbl(boxes_[380].text);
    gdCoefRenta = shown ? *shown : 0;
    // The figures given are an input: kept (and stored) while an answer
    // sets the coefficient aside, to count again when it comes back.
    gdImpuestoDet = coefficientFigures ? coefficientFigures->first : 0;
    gdIngresoNeto = coefficientFigures ? coefficientFigures->second : 0;
    if (d.belowLimit) {
        setText(312, QStringLiteral("0"));
    } else if (chain || changedAny) {
        txtvalor_Change(301);
    } else {
        return;
    }
    // From August 2012 box 301's chain leaves box 312 as it stood when box
    // 301 is empty: an amount computed from an income since emptied (typed
    // away, or emptied by an answer), which no order of the same inputs
    // shows. Without an income there is no payment, except below the
    // suspension's limit, whose answer itself pays 0 whatever the income.
    if (gsPeriodo >= QLatin1String("201208") && !d.belowLimit && Vacio(301) && !Vacio(312))
        setText(312, QString());
    paymentRowsFollow();
}

void DeclarationModel::paymentRowsFollow() {
    const QString before[] = {boxes_[302].text, boxes_[304].text, boxes_[324].text};
    const bool modified = state.bModificado;
    if (formaText(302, boxes_[312].text) != boxes_[302].text) {
        setText(302, boxes_[312].text);
        Forma(302);
    }
    Calcular304();
    Calcular324();
    // Computed again to what they showed: nothing was modified.
    if (boxes_[302].text == before[0] && boxes_[304].text == before[1] &&
        boxes_[324].text == before[2])
        state.bModificado = modified;
}

}  // namespace declaration
