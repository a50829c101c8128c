/*
 * Turns two typed amounts, a tax and a net income, into a coefficient text, with a factor or a
 * fixed value for certain periods. The free functions hold the period rules and can be used
 * without the window. In the class, a load fills the fields from the gd globals, and each changed
 * amount runs changeRules, which rewrites the coefficient. The globals are written back by
 * Aceptar, once its checks pass; Salir and closeBox drop the typed amounts. Every closing clears
 * loaded_, so the next setter call loads from the globals again.
 */
#include "declaration/coeficiente_renta.h"

#include "core/globals.h"
#include "declaration/answers.h"
#include "platform/messagebox.h"
#include "platform/text.h"

namespace declaration {

namespace {

const QString kAmount = QStringLiteral("###,###,###,##0");
const QString kCoef = QStringLiteral("###,###,###,##0.0000");

// Gives no value for an unreadable text and leaves the choice to the caller: changeRules counts it
// as 0, while Aceptar keeps the old global.
std::optional<double> amount(const QString& text) {
    return platform::vb::CDbl(text);
}

// Divides without a check, so net must not be 0; coefficientOfFigures and changeRules both branch
// on that first.
QString quotientText(double det, double net) {
    return platform::vb::Format(det / net, kCoef);
}

}  // namespace

double periodCoefficientFactor(const Answers& answers) {
    const QString year = gsPeriodo.left(4);
    const QString month = gsPeriodo.mid(4, 2);
    const bool early = month == QLatin1String("01") || month == QLatin1String("02");
    const bool general = answers.optRenta.is(renta::General);
    const bool mype = answers.optRenta.is(renta::Mype);
    if (year == QLatin1String("2015") && general) return 0.9333;
    if (year == QLatin1String("2017") || (year == QLatin1String("2018") && early)) {
        if (general) return 1.0536;
        if (mype) return 0.8;
    }
    // Here 0 means that no factor applies; coefficientOfQuotient tests for it and does not
    // multiply.
    return 0;
}

bool zeroTaxPeriod() {
    // Years compared as text, as the rule is written: 2005 to 2012.
    const QString year = gsPeriodo.left(4);
    const QString month = gsPeriodo.mid(4, 2);
    return year > QLatin1String("2004") && year < QLatin1String("2013") &&
           (month == QLatin1String("01") || month == QLatin1String("02"));
}

QString coefficientOfQuotient(const Answers& answers, double det, double net) {
    const QString month = gsPeriodo.mid(4, 2);
    // The factor needs an explicit No: an unanswered optDl885 gives the plain quotient, as Si
    // does. From May on, OptConv answered Si also drops the factor.
    const double factor = answers.optDl885.is(No) ? periodCoefficientFactor(answers) : 0;
    if (factor == 0 || (month >= QLatin1String("05") && answers.OptConv.is(Si)))
        return quotientText(det, net);
    // The quotient is held with four decimals before the factor.
    const double q =
        platform::vb::Val(platform::vb::Format(det / net, QStringLiteral("###########0.0000")));
    // Rounding first can change the result: 1236 / 100000 is held as 0.0124, and times 1.0536
    // gives 0.0131, where the unrounded 0.01236 would give 0.0130.
    return platform::vb::Format(platform::round15(q * factor), kCoef);
}

QString coefficientOfFigures(const Answers& answers, double det, double net) {
    // Tested before the net income, so two zero amounts in such a period give 0.0200 and not
    // 0.0000.
    if (zeroTaxPeriod() && det == 0) return QStringLiteral("0.0200");
    return net == 0 ? QStringLiteral("0.0000") : coefficientOfQuotient(answers, det, net);
}

void CoeficienteRenta::ensureLoaded() {
    if (!loaded_) load();
}

void CoeficienteRenta::load() {
    // Set before the fields are filled, because the setters below call ensureLoaded and would
    // otherwise load again without end.
    loaded_ = true;
    det_ = Coef1Field{};
    netos_ = Coef1Field{};
    coef_ = Coef1Field{};
    coef_.background = Background::ButtonFace;
    lblmensaje_.clear();
    aceptarEnabled_ = true;
    setTxtDet(platform::vb::Format(gdImpuestoDet, kAmount));
    setTxtnetos(platform::vb::Format(gdIngresoNeto, kAmount));
    // Must follow the two amounts: setting them makes changeRules compute a quotient, which the
    // coefficient held in gdCoefRenta then replaces.
    setTxtCoef(platform::vb::Format(gdCoefRenta, QStringLiteral("##,###,###,##0.0000")));
    if (gbHistorico) {
        for (Coef1Field* f : {&det_, &netos_, &coef_}) {
            f->enabled = false;
            f->background = Background::ButtonFace;
        }
        aceptarEnabled_ = false;
    }
    // Comes after setTxtCoef, which would otherwise overwrite the fixed value.
    if (zeroTaxPeriod() && det_.text == QLatin1String("0")) coef_.text = QStringLiteral("0.0200");
}

void CoeficienteRenta::setTxtDet(const QString& text) {
    ensureLoaded();
    // An equal text keeps the coefficient as it is. Focusing 1,000 rewrites it as 1000 and so
    // recomputes, while 500 reads the same in both forms and leaves a loaded coefficient alone.
    if (det_.text == text) return;
    det_.text = text;
    changeRules(Det);
}

void CoeficienteRenta::setTxtnetos(const QString& text) {
    ensureLoaded();
    if (netos_.text == text) return;
    netos_.text = text;
    changeRules(Netos);
}

void CoeficienteRenta::setTxtCoef(const QString& text) {
    ensureLoaded();
    coef_.text = text;
}

void CoeficienteRenta::changeRules(FieldId from) {
    // While either amount is empty the coefficient keeps its text; this is the case in load after
    // the first setter.
    if (!det_.text.isEmpty() && !netos_.text.isEmpty()) {
        const double det = amount(det_.text).value_or(0);
        const double net = amount(netos_.text).value_or(0);
        if (net == 0 || (from == Netos && net < 0))
            coef_.text = QStringLiteral("0.0000");
        else
            coef_.text = coefficientOfQuotient(*answers_, det, net);
    }
    // Applied last so that it overrides the quotient, and it needs just the tax to be filled in.
    if (zeroTaxPeriod() && !det_.text.isEmpty() && amount(det_.text).value_or(0) == 0)
        coef_.text = QStringLiteral("0.0200");
}

void CoeficienteRenta::GotFocus(FieldId f) {
    Coef1Field& fld = field(f);
    // Twelve plain digits while editing; LostFocus allows 15 to make room for the three
    // separators, as in 999,999,999,999.
    fld.maxLength = 12;
    const bool early =
        gsPeriodo.mid(4, 2) == QLatin1String("01") || gsPeriodo.mid(4, 2) == QLatin1String("02");
    if (f == Det)
        lblmensaje_ = early ? QStringLiteral(
                                  "Ingrese el Impuesto a la renta correspondiente al "
                                  "ejercicio precedente al anterior")
                            : QStringLiteral(
                                  "Ingrese el Impuesto a la renta correspondiente al "
                                  "ejercicio anterior");
    else
        lblmensaje_ = early ? QStringLiteral(
                                  "Consigne el total de ingresos netos determinado en "
                                  "el ejercicio precedente al anterior")
                            : QStringLiteral(
                                  "Consigne el total de ingresos netos determinado en "
                                  "el ejercicio anterior");
    // The field is rewritten without its sign, so -500 becomes 500, and an unreadable text becomes
    // 0.
    const double v = std::abs(amount(fld.text).value_or(0));
    const QString plain = platform::vb::Format(v, QStringLiteral("##############0"));
    if (f == Det)
        setTxtDet(plain);
    else
        setTxtnetos(plain);
}

void CoeficienteRenta::KeyPress(FieldId, int& keyAscii) {
    if (keyAscii == 13) {
        keyAscii = 0;
        if (sendTab) sendTab();
        return;
    }
    // Digits and backspace pass; separators are put in by LostFocus, not typed.
    if (keyAscii == 8 || (keyAscii >= '0' && keyAscii <= '9')) return;
    keyAscii = 0;
}

void CoeficienteRenta::LostFocus(FieldId f) {
    Coef1Field& fld = field(f);
    fld.maxLength = 15;
    const QString formatted = platform::vb::Format(fld.text, kAmount);
    if (f == Det)
        setTxtDet(formatted);
    else
        setTxtnetos(formatted);
}

// The checks come before the first global is written, so a refusal leaves the globals and the open
// window unchanged.
bool CoeficienteRenta::Aceptar() {
    auto refuse = [this](const char* text) {
        platform::MsgBox(QString::fromUtf8(text), platform::vbCritical, caption);
        return false;
    };
    // Sixteen characters let 999,999,999.0000 through and refuse 1,000,000,000.0000, which has 18.
    if (platform::trimBlanks(coef_.text).size() > 16)
        return refuse("El valor de el coeficiente excede el límite permitido");
    if (platform::trimBlanks(det_.text).isEmpty())
        return refuse("Debe ingresar el impuesto determinado.");
    if (platform::trimBlanks(netos_.text).isEmpty())
        return refuse("Debe ingresar el ingreso neto.");
    if (auto v = amount(det_.text)) gdImpuestoDet = *v;
    if (auto v = amount(netos_.text)) gdIngresoNeto = *v;
    // Goes through text to cut the value to the four decimals shown, so gdCoefRenta matches what
    // the user saw.
    if (auto v = amount(coef_.text))
        gdCoefRenta = amount(platform::vb::Format(*v, QStringLiteral("###,##0.0000"))).value_or(0);
    // Closed before the hook runs: a handler that calls ensureLoaded gets fields built from the
    // globals just written.
    destroy();
    if (accepted) accepted();
    return true;
}

void CoeficienteRenta::Salir() {
    // Leaving without accepting still fixes the coefficient for these periods, judged by the held
    // tax and not by the typed one; closeBox leaves the globals alone.
    if (zeroTaxPeriod() && gdImpuestoDet == 0) gdCoefRenta = 0.02;
    destroy();
}

void CoeficienteRenta::closeBox() {
    destroy();
}

// Does not load, and leaves out the caption and the hooks; a new state field has to be added here
// for a comparison to notice it.
QStringList CoeficienteRenta::held() const {
    QStringList h{QString::number(loaded_), QString::number(aceptarEnabled_), lblmensaje_};
    for (const Coef1Field* f : {&det_, &netos_, &coef_})
        h << f->text << QString::number(f->enabled)
          << QString::number(static_cast<int>(f->background)) << QString::number(f->maxLength);
    return h;
}

}  // namespace declaration
