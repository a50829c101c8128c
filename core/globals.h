// Process-wide state of the declaration program, shared between windows:
// the start-up values, the current declaration and the rates of the period.
// A window's opener sets what the window reads before it shows it.
// Add a variable here only when more than one subsystem reads it.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace platform {
class Database;
class Recordset;
}  // namespace platform

// ---- Start-up values (set once by LeeConfiguracion / ConectaBaseDatos) ----
inline QString gsSysPath;                          // install folder, ending with the separator
inline QString gsArchivoBase;                      // database file: DBPath & DBName
inline QString gsDirRpt;                           // gsSysPath & "RPT"
inline QString gsSysUser;                          // the host suite's current user
inline platform::Database* goBaseDatos = nullptr;  // the one connection of the run

// ---- Current declaration ----
inline QString gsFormulario;    // form code, "0985"
inline QString gsVersion;       // version mark of the program ("5.7")
inline QString gsFechaVersion;  // date part of the version mark
inline QString gsRuc;           // declarant's RUC
inline QString gsRazonSocial;   // declarant's name
inline QString gsPeriodo;       // YYYYMM
inline QString gsCorrel;        // correlative of a sent copy
inline QString gsNroOrden;      // order number of a sent declaration
inline QString gsControl;       // control number of a sent declaration
inline int giModo = 0;          // 1 new, 2 existing, 3 delete a sent one
inline bool gbHistorico = false;
inline bool gbEnviadas = false;
inline bool gbRecuperar = false;
inline bool gbOrdenCambiado = false;
inline QString gsSql;  // the shared SQL text of the taxpayer list

// ---- Rates of the period (value texts; empty when none is in force) ----
inline QString gsTasaIgv;
inline QString gsTasaMenor;
inline QString gsTasaMayor;
inline QString gsTasaIev;       // holds the rice producers' IGV rate (tax code 010103)
inline QString gsTasaIgvArroz;  // holds the IEV rate (tax code 010105)
inline QString gsTasaIvap;
inline QString gsTasaCuarta;
inline QString gsTasaIes;
inline QString gsTasaRer;
inline QString gsTasaMype;
inline QString gsTopeRecibo;
inline QString gsDietaTasa;
inline QString gsDietaFactor;
inline QString gsUit;

// ---- Location chosen in the location window ----
inline QString gsUbigeo;
inline QString gsDesUbigeo;
inline int gyZona = 0;
inline bool gbFrontera = false;

// ---- Error flag of the guarded saves ----
inline bool gbErrorBase = false;

// ---- Boxes that a rectifying declaration keeps (filled once at start-up) ----
// gaCasRecti[concept][group]: concept is the index of the rectification
// check box (0 IGV, 1 Renta, 2 Retenciones de 4ta e IES, 3 IEV, 4 IVAP);
// group is the income-regime group 1 to 5 (index 0 unused). Each list
// holds three-digit box texts ("002", "601").
inline QStringList gaCasRecti[5][6];

// ---- Rates applied by the box formulas and the rate inputs (core) ----
inline QString gsTasaVenta;   // IGV rate of sales: gsTasaIgv, or the agreement's
inline QString gsTasaCompra;  // IGV rate of purchases: gsTasaIgv, or the agreement's
inline QString gsActividad;   // stored activity answer of the special regime ("0", "1", "")
// Distinct IGV rates for the annexes, slots 1 to 10 (odd slots written).
inline std::array<QString, 11> gaTasasIgv;
inline std::array<QString, 11>& gaTasaImp = gaTasasIgv;  // the printout's name for it
// Document-type abbreviations by code, entries 1 to 50.
inline std::array<QString, 51> gaTipoDoc;
// The fee-receipt window's period is 199901 or later: older rates are left out.
inline bool gbDesde1999 = false;
inline bool& gbTasasDesde1999 = gbDesde1999;  // the fee-receipt dialogs' name for it

// ---- Report line being composed (report writers, listings) ----
inline QString gsLinea;

// ---- Message table held open for the run (opened by the main window's load) ----
inline platform::Recordset* goRsError = nullptr;

// ---- What the declaration chooser does with the chosen row ----
inline QString gsOpcion;  // "Abrir" or "Eliminar", set by the main window's commands

// ---- Hand-offs between the declaration form and its assistants ----
inline QString gsCoefIgv;  // IGV proportion coefficient (box 173) as text
// Sub-boxes of the IGV box assistant, entries 200 to 499 by box number.
inline std::array<QString, 500> gaCasAsisIgv;
// The IGV proportion grid: months 1 to 12 by figure 1 taxed domestic sales,
// 2 exports, 3 non-taxed sales (index 0 unused).
inline std::array<std::array<QString, 4>, 13> gaCoeficientes;
inline bool gbCoefCargado = false;  // the grid was closed since the form's load
inline double gdImpuestoDet = 0;    // income-tax coefficient: determined tax
inline double gdIngresoNeto = 0;    // income-tax coefficient: net income
inline double gdCoefRenta = 0;      // income-tax coefficient (four decimals)
// Which income-statement question the Renta tab asks (set by its tab handler).
inline bool gbEstGanMarzo = false;
inline bool gbEstGanJunio = false;
inline bool gbEstGanAbril = false;
inline bool gbEstGanJulio = false;
inline QString gsMensaje;  // last message of the declaration checks

// ---- Sub-boxes of the box 301 and box 127 assistants ----
inline std::array<QString, 607> gaCasAsi301;  // entries 601 to 606
inline std::array<QString, 187> gaCasAsi127;  // entries 183 and 186

// ---- Report request shared with the validation's message file ----
inline QString gsArchivoRep;  // report file to show; also the path of Mens.txt
// The validation's messages when Mens.txt could not be written: the
// message window shows these instead of the file (empty otherwise).
inline QStringList gaMensajesRep;

// ---- Hand-offs between the detail lists and their windows ----
inline QString gsTipoRetencion;      // "R" withholdings, "P" perceptions
inline int gyTipoErrores = 0;        // kind of import-error listing (0 to 3)
inline bool gbNuevoDetalle = false;  // the voucher window opens a new voucher
inline bool gbNuevoSum = false;      // the supply-number window opens a new number
inline bool gbNuevoComprobante = false;
inline QString gsModoTrabajador;  // worker dialog mode
inline QString gsTipoRecibo;      // "R" receipts, "D" board fees
inline QString gsTipoDocTrab;     // document type of the worker in hand
inline QString gsModoRecibo;      // fee-receipt dialog mode
inline bool gbDatosModificados = false;
inline double gdTasaIes = 0;     // IES rate of the period (percent)
inline double gdTasaCuarta = 0;  // fourth-category rate of the period (percent)
