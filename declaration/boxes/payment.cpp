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

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "platform/messagebox.h"
#include "platform/text.h"

namespace declaration {

namespace {

double amountOf(const QString& text) {
    return platform::vb::CDbl(text).value_or(0);
}

}  // namespace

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
    d.applies = !gbHistorico && !gsPeriodo.isEmpty() && regime >= 0 && regime != renta::Especial;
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
        d.coefficient = QStringLiteral("0");
    else if (d.coefficientInUse && coefficientFigures)
        d.coefficient =
            coefficientOfFigures(a, coefficientFigures->first, coefficientFigures->second);
    // From August 2012 box 301's chain writes 0 into an empty percentage
    // and coefficient once 301 holds an amount (MYPE above its limit):
    // such a 0 is what an empty box gives.
    d.zeroFills = !before && !Vacio(301) && (!mype || a.OptLimite.is(Si));
    return d;
}

bool DeclarationModel::derivedDiffers(int n, const QString& stored) const {
    const DerivedPayment d = derivedPayment();
    if (!d.applies || stored.isEmpty()) return false;
    return amountOf(stored) != amountOf(n == 315 ? d.percentage : d.coefficient);
}

void DeclarationModel::coefficientWindowClosed() {
    if (gbHistorico) return;
    // Aceptar keeps the two amounts; Salir keeps only the fixed 0.02 of
    // a period without determined tax.
    if (gdImpuestoDet != 0 || gdIngresoNeto != 0) {
        coefficientFigures = std::make_pair(gdImpuestoDet, gdIngresoNeto);
        coefficientTyped = false;
    } else if (gdCoefRenta != 0) {
        // A coefficient kept without its amounts (Salir's 0.02): it
        // stands as written, as a typed one does.
        coefficientTyped = true;
    }
    derivePayment();
}

void DeclarationModel::derivePayment(bool chain) {
    if (state.bCargando && giModo == 2) return;
    const DerivedPayment d = derivedPayment();
    if (!d.applies) {
        // The special regime pays none: it keeps no coefficient figures.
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
        b.text = want;
        changed(n);
        changedAny = true;
    };
    if (!(percentageTyped && open(315) && !d.suspended)) settle(315, d.percentage);
    if (!(coefficientTyped && open(380) && d.coefficientInUse)) settle(380, d.coefficient);
    if (changedAny) state.bModificado = true;
    const auto shown = platform::vb::CDbl(boxes_[380].text);
    gdCoefRenta = shown ? *shown : 0;
    const bool figures = d.coefficientInUse && coefficientFigures;
    gdImpuestoDet = figures ? coefficientFigures->first : 0;
    gdIngresoNeto = figures ? coefficientFigures->second : 0;
    if (d.belowLimit) {
        setText(312, QStringLiteral("0"));
        setText(302, boxes_[312].text);
        Forma(302);
        return;
    }
    if (chain || changedAny) txtvalor_Change(301);
}

}  // namespace declaration
