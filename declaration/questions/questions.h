// The handlers of the declaration form's regime options, yes/no questions
// and rectified concepts: they open, close and empty boxes, arrange frames
// and tabs (model.controls) and choose each other's answers. They run on
// the model alone; what belongs to other parts of the form goes through
// model.hooks and model.port().
//
// installQuestionHandlers fills the answers' click hooks, so that choosing
// an option (by a click or from code) runs its handler, and sets the
// answers the form starts with.
#pragma once

#include <QString>

namespace declaration {

class DeclarationModel;

void installQuestionHandlers(DeclarationModel& model);

// ---- Click handlers (index: the option clicked) --------------------------------
void optRenta_Click(DeclarationModel& m, int index);
void Opt_A_Click(DeclarationModel& m, int index);
void optAct_Click(DeclarationModel& m, int index);
void optSum_Click(DeclarationModel& m, int index);
void optCopAgra_Click(DeclarationModel& m, int index);
void optSusPag_Click(DeclarationModel& m, int index);
void optcoef_Click(DeclarationModel& m, int index);
void OptResSusRenta_Click(DeclarationModel& m, int index);
void OptConv_Click(DeclarationModel& m, int index);
void optDl885_Click(DeclarationModel& m, int index);
void optExonerado_Click(DeclarationModel& m, int index);
void OptLimite_Click(DeclarationModel& m, int index);
void optArroz_Click(DeclarationModel& m, int index);
void optAdqArroz_Click(DeclarationModel& m, int index);
void optGra_Click(DeclarationModel& m, int index);
void optIev_Click(DeclarationModel& m, int index);
void optLiq_Click(DeclarationModel& m, int index);
void optIvap_Click(DeclarationModel& m, int index);
void optClientes_Click(DeclarationModel& m, int index);
void optProveedor_Click(DeclarationModel& m, int index);
void optTercera_Click(DeclarationModel& m, int index);
void OptRectifica_Click(DeclarationModel& m, int index);
void chkConcepto_Click(DeclarationModel& m, int index);
// The stored answers restore the IEV concept's tick before the IEV's
// answer, so that its tick opened nothing: once the answer "Si" is
// restored, the concept opens its tab, its debt column and its sales as
// the tick given over that answer opened them.
void ievConceptAfterItsAnswer(DeclarationModel& m);
// The reminder the rectification's "Si" gives once the form has loaded: a
// rectifying declaration holds only the boxes of the concepts it rectifies.
void remindRectifiedConcepts(DeclarationModel& m);

// ---- Procedures of the form ------------------------------------------------------
void HabCuenta(DeclarationModel& m);  // IGV own-account sales boxes opened
void DesCuenta(DeclarationModel& m);  // ... closed, values kept
void HabIev(DeclarationModel& m);     // IEV sales boxes opened
void DesIev(DeclarationModel& m);     // ... closed, values kept
void cmdUbicacion_Click(DeclarationModel& m);
// What the location window leaves does to the form: its zone label (empty
// when it was left without one) and the location in gsUbigeo and
// gsDesUbigeo, then box 315 and box 172 by the location.
void locationChosen(DeclarationModel& m, const QString& zone);
// The two rows of rice purchases (boxes 152/153 and 174/175, their
// captions and numbers) shown or hidden.
void showRicePurchaseRows(DeclarationModel& m, bool on);

// ---- Entry rules of the suspension resolution's fields -------------------------
// Key codes and ASCII as the platform gives them; a key press set to 0 is
// swallowed. Mouse buttons: 2 is the right one.
void txtcoefsus_KeyDown(DeclarationModel& m, int keyCode, int shift);
void txtcoefsus_KeyPress(DeclarationModel& m, int& keyAscii);
void txtcoefsus_MouseDown(DeclarationModel& m, int button);
void txtNumeroRI_KeyDown(DeclarationModel& m, int keyCode, int shift);
void txtNumeroRI_KeyPress(DeclarationModel& m, int& keyAscii);
void txtNumeroRI_MouseDown(DeclarationModel& m, int button);

// ---- Income-tax coefficient adjustment ---------------------------------------------
// T / N in "###,###,###,##0.0000"; "0.0000" when N is 0 (the ratio counts
// as 0).
QString plainCoefficient(double impuesto, double ingreso);
// The plain coefficient read back and multiplied by the year's factor,
// in the same format.
QString adjustedCoefficient(double impuesto, double ingreso, double factor);

}  // namespace declaration
