// The income-tax coefficient of box 380 (the window frmcoef1): the
// determined tax, the net income and their quotient with the adjustment
// rules of the declared period. Held by the declaration model because the
// box engine writes its fields without showing it; the window binds to it.
//
// The window exists from its first load until any closing destroys it, so
// an opening after a direct write shows the fields as they were written.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "declaration/form_state.h"

namespace declaration {

struct Answers;

// The factor the declared period applies to the coefficient of the regime
// now chosen, whatever the Ley 27360 answer (which every factor requires
// to be "No"): 0.9333 for General in 2015, 1.0536 for General and 0.8 for
// MYPE in 2017 and in January and February of 2018; 0 for none.
double periodCoefficientFactor(const Answers& answers);
// Whether the declared period fixes the coefficient at 0.02 where no tax
// was determined: January and February of 2005 to 2012.
bool zeroTaxPeriod();

// The quotient determined tax / net income (a net income other than 0) with
// the factor of the declared period and the answers now given, as the
// window shows it once both amounts are typed.
QString coefficientOfQuotient(const Answers& answers, double det, double net);
// The coefficient the window gives for its two amounts under the answers
// now given: the quotient above, 0 with no net income, and the fixed 0.02
// of January and February of 2005 to 2012 with no determined tax.
QString coefficientOfFigures(const Answers& answers, double det, double net);

// A text field of the window and its look.
struct Coef1Field {
    QString text;
    bool enabled = true;
    Background background = Background::White;
    int maxLength = 15;
};

class CoeficienteRenta {
public:
    enum FieldId { Det, Netos };

    explicit CoeficienteRenta(const Answers& answers) : answers_(&answers) {}
    // A copy holds the window as it stands; assigned back, it puts the
    // window back as it was. Both read the answers of the same form.
    CoeficienteRenta(const CoeficienteRenta&) = default;
    CoeficienteRenta& operator=(const CoeficienteRenta&) = default;

    QString caption = QStringLiteral("Coeficiente de Renta");
    std::function<void()> sendTab;   // EnviaTab: the focus moves on
    std::function<void()> accepted;  // Aceptar took the two amounts

    bool isLoaded() const { return loaded_; }
    // Runs the load when the window does not exist yet.
    void ensureLoaded();
    // Any closing destroys the window: the next use loads afresh.
    void destroy() { loaded_ = false; }

    const Coef1Field& TxtDet() const { return det_; }
    const Coef1Field& Txtnetos() const { return netos_; }
    const Coef1Field& TxtCoef() const { return coef_; }
    const QString& lblmensaje() const { return lblmensaje_; }
    bool aceptarEnabled() const { return aceptarEnabled_; }

    // Writes a field's text; when it differs, the field's change rules run
    // (as typing or a direct write of the declaration form does).
    void setTxtDet(const QString& text);
    void setTxtnetos(const QString& text);
    void setTxtCoef(const QString& text);  // computed: no rules

    // Entry rules of TxtDet and Txtnetos; KeyPress sets the key to 0 when
    // it is swallowed.
    void GotFocus(FieldId field);
    void KeyPress(FieldId field, int& keyAscii);
    void LostFocus(FieldId field);

    // Buttons and the close box. Aceptar answers whether the window closed.
    bool Aceptar();
    void Salir();
    void closeBox();

    // Everything the window holds, field by field, to tell two of its
    // states apart.
    QStringList held() const;

private:
    void load();
    void changeRules(FieldId from);
    Coef1Field& field(FieldId f) { return f == Det ? det_ : netos_; }

    const Answers* answers_;
    bool loaded_ = false;
    bool aceptarEnabled_ = true;
    Coef1Field det_, netos_, coef_;
    QString lblmensaje_;
};

}  // namespace declaration
