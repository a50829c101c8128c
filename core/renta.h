// Checks and formatting of the entry dialogs and reports, and the
// fourth-category rates (module Renta). No windows. The message boxes
// MensajeErrorDAO, MensajeInfo and MensajeError are in core/conexion.h.
#pragma once

#include <QString>
#include <QStringList>

namespace Renta {

// Checks an amount text: at most n characters before the point and after
// it, one point. An empty text becomes "0.00". Shows the message and
// answers false on a fault; the text is not reformatted.
bool ValidaImporte(QString& texto, int n);
// True when the date "dd/mm/yyyy" is not later than today.
bool ValidaFechaActual(const QString& fecha);
// True for backspace, Enter and the digits; any other key code becomes 0.
bool SoloDigitos(int& keyAscii);
// Removes the first k commas of the text in place and returns it.
QString QuitaComas(QString& texto, int k);
// The text trimmed, followed by n minus its untrimmed length blanks.
// Raises core::RunTimeError(5) when the text is longer than n.
QString AlineaDerecha(const QString& texto, int n);
// Appends one blank and the amount formatted, right-aligned in n, to the
// line (gsLinea by default); widths 15 and 16 give up thousands
// separators so that large amounts fit.
void AgregaColumnaMonto(double monto, const QString& formato, int n);
void AgregaColumnaMonto(QString& linea, double monto, const QString& formato, int n);

// The rate of a parameter row as a percentage text ("10", "2.5"); " "
// when there is no such row.
QString ObtieneTasa(const QString& numero, const QString& clave);
// The items of the fourth-category rate combo: the percentage, 100
// blanks and the row's key. Leaves out rows before 199901 while
// gbDesde1999 is set.
QStringList fourthCategoryRateItems(const QString& numero);

}  // namespace Renta

// The names the callers use without the module.
using Renta::AgregaColumnaMonto;
using Renta::AlineaDerecha;
using Renta::ObtieneTasa;
using Renta::QuitaComas;
using Renta::SoloDigitos;
using Renta::ValidaFechaActual;
using Renta::ValidaImporte;
