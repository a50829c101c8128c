// The listings of the report engine (module ImpRep): withholdings and
// perceptions (report kind 5, page header 3) and independent workers
// (report kind 4, page headers 1 and 2). They read the rows that the
// asking window keeps in goRsReporte, by column name.
#pragma once

#include <QString>

// ---- Withholdings and perceptions ----
void ImprimeRetPer();
void CabeceraRetPer(const QString& texto);
void DetalleRetPer();

// ---- Independent workers ----
void ImprimeTrabajadores();
void CabeceraResumenTrabajadores(const QString& texto);
void DetalleResumenTrabajadores();
void CabeceraDetalleTrabajadores(const QString& texto);
void DetalleTrabajadores();
void CuentaLineasDetalle();

struct SqlQuery;

namespace reports {

// The listing query of the withholdings ("R") or perceptions (any other
// kind) windows: one row per payment voucher with its certificate's
// columns, ordered by agent, series and number; every value bound.
SqlQuery retPerListingQuery(const QString& tipoLista, const QString& ruc, const QString& periodo);

// Registers the listings with the dispatcher (kinds 4 and 5) and their
// page headers with the line writer (kinds 1 to 3).
void installListingReports();

// Helpers shared by the listings' page headers.
// The centred title line of a header: n blanks, 5 blanks, the text, n
// blanks (n = Int((width - length) / 2)); filled up to the width, or,
// with `periodRule`, given 16 blanks more when it is that long already.
QString centredLine(const QString& text, int width, bool periodRule);
// The Mid statement: replaces characters from `start` (from 1) with the
// replacement, never past the text's end.
void midReplace(QString& text, int start, const QString& replacement);

}  // namespace reports

namespace ImpRep {
using ::CabeceraDetalleTrabajadores;
using ::CabeceraResumenTrabajadores;
using ::CabeceraRetPer;
using ::CuentaLineasDetalle;
using ::DetalleResumenTrabajadores;
using ::DetalleRetPer;
using ::DetalleTrabajadores;
using ::ImprimeRetPer;
using ::ImprimeTrabajadores;
}  // namespace ImpRep
