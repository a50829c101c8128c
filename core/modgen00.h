// Values in force, rates of the period, messages by code, code tables,
// the parameter control sum and small helpers of the reports and entry
// dialogs (module ModGen00). No windows.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// ---- Values in force for gsPeriodo (value texts; "" when none) -----------------

// The rate in force of a tax code in a parameter number.
QString TasaVigente(const QString& codigo, const QString& numero);
// The same among the rows of one sub-kind (Argumento position 7).
QString TasaVigenteTipo(const QString& codigo, const QString& numero, const QString& tipo);
// The largest IGV rate in force in parameter 998; lowers gsTasaMenor to
// the smallest of them but the last.
QString TasaIgvVigente(const QString& codigo);
// The fee-receipt threshold in force (parameter 977); "-1" when none.
QString TopeRecibo();
// A bound factor of box 125 (parameter 816): kind 1 the first, any other
// the second.
QString LimiteVigente(int tipo);

// ---- Rates of the period ----------------------------------------------------------

// Fills the rate texts of globals.h (and gsTasaVenta, gsTasaCompra,
// gsTasaMenor, gsTasaMayor, gsTopeRecibo, gsDietaFactor, gsDietaTasa) for
// gsPeriodo, reading gsActividad for the special regime.
void CargarTasas();
// The rate of the period of a tax code, as CargarTasas left it: "010101"
// IGV, "010103" rice producers' IGV, "010105" IEV, "010106" IVAP, "030402"
// fourth category, "050802" IES, "031101" special regime, "031201" MYPE;
// "" for any other code. Take rates by tax code: the variable names of
// 010103 and 010105 are crossed.
QString rateByTaxCode(const QString& codigo);
// The sub-kind of parameter 805 for a period and activity answer.
QString specialRegimeSubKind(const QString& periodo, const QString& actividad);

// ---- Messages by code ---------------------------------------------------------------

// Opens the message table for the run into goRsError (the main window's
// load does it once; MuestraMensaje opens it on first use otherwise).
void AbreTablaMensajes();
// Shows the message of a code: kind "ER" error box, "ME" information,
// "PR" question (Yes/No). Returns the button pressed, or 0 for another
// kind.
int MuestraMensaje(const QString& tipo, const QString& codigo);
// The message of a code as MuestraMensaje shows it (line breaks made,
// fallbacks for a missing or empty text).
QString messageText(const QString& codigo);

// ---- Code tables ----------------------------------------------------------------------

// Fills gaTipoDoc with the abbreviations of the flagged document types;
// entry 9 is always "RUC".
void CargaTiposDoc();
// The name of a bank (parameter 004), trimmed; "" when none.
QString NombreBanco(const QString& codigo);
// "department-province-district" of a location code; sets gyZona and
// gbFrontera. A code whose rows are missing raises DbError 3021.
QString DescUbigeo(const QString& codigo);

// Code and name pairs for the maker's controls.
using CodeName = QPair<QString, QString>;
QList<CodeName> bankList();                                 // 004, without "00"
QList<CodeName> departmentList();                           // 030
QList<CodeName> provinceList(const QString& departamento);  // 031 of a department
QList<CodeName> districtList(const QString& provincia);     // 001 of a province (4 digits)

// ---- Parameter control sum --------------------------------------------------------------

// Sum over the numbers listed in the 981 row of gsFormulario of the number
// times the sum of its rows' Correl_param.
double SumaControlParam();

// ---- Helpers ---------------------------------------------------------------------------------

// Removes every comma from the text in place; returns "0.00" when nothing
// is left but "", "0" or ".", else the text without commas.
QString QuitaComas(QString& texto);
// Next number of the issuer's receipts without series, eight digits.
QString SiguienteNumRec(const QString& numDoc, const QString& tipoDoc);
// Adds the step to a 16-bit line position and returns it as text. Raises
// core::RunTimeError(6) beyond 32767.
QString SumaLinea(int& posicion, int paso);

namespace ModGen00 {
using ::AbreTablaMensajes;
using ::CargarTasas;
using ::CargaTiposDoc;
using ::DescUbigeo;
using ::LimiteVigente;
using ::MuestraMensaje;
using ::NombreBanco;
using ::QuitaComas;
using ::SiguienteNumRec;
using ::SumaControlParam;
using ::SumaLinea;
using ::TasaIgvVigente;
using ::TasaVigente;
using ::TasaVigenteTipo;
using ::TopeRecibo;
}  // namespace ModGen00
