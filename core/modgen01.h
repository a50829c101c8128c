// The tax unit, the list of IGV rates for the annexes and the check digits
// of the order number (module ModGen01). No windows.
#pragma once

#include <QString>

// The tax unit of gsPeriodo's year (parameter 404), as a value text; ""
// when none.
QString ObtenerUIT();
// Writes the distinct rates of a tax code in parameter 998 in force up to
// gsPeriodo into the odd slots of gaTasasIgv (1, 3, 5, 7, 9), earliest
// first, a single rate in force too; the other slots keep their texts. A
// sixth distinct rate raises core::RunTimeError(9).
void ListaTasasIgv(const QString& codigo);

// Leaves in `texto` its first 17 characters, trimmed, and returns them
// followed by their modulus-11 check digit ("" for an empty text).
QString DigitoVerificador(QString& texto);
// The two-character verification code of a control number and an order
// number; normalises `control` as DigitoVerificador does.
QString GeneraVerificador(QString& control, const QString& orden);
// True when `codigo` equals the verification code exactly.
bool ValidaVerificador(QString& control, const QString& orden, const QString& codigo);

namespace ModGen01 {
using ::DigitoVerificador;
using ::GeneraVerificador;
using ::ListaTasasIgv;
using ::ObtenerUIT;
using ::ValidaVerificador;
}  // namespace ModGen01
