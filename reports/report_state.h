// Process-wide state of the report engine: the request a window fills
// before it calls the dispatcher, the record writer's state, and what a
// listing window hands to its listing. One report is written at a time;
// each report procedure sets what it needs before its first line.
#pragma once

#include <QString>
#include <memory>

#include "platform/recordset.h"

// ---- Report request (gsArchivoRep and gyTipoErrores are in core/globals.h) ----
inline int giReporte = 0;  // 2 printout, 3 import errors, 4 workers, 5 withholdings/perceptions
inline QString gsDestino;  // always "ARCHIVO": the report goes to the report file
inline int giCopias = 1;   // copies; the dispatcher sets 1
inline int giAncho = 104;  // line width in characters; decides the page length
inline bool gbPorPaginas = false;     // the viewer's page range is in force
inline int giPaginaDesde = 1;         // first page of the range (1-based)
inline int giPaginaHasta = 1;         // last page of the range
inline double gdNumErrores = 0;       // rejected lines of an import (kind 3)
inline bool gbEstimarLineas = false;  // the detailed workers listing estimates once

// ---- Record writer ----
inline int giNumArchivo = 0;    // number of the open report file (0: none)
inline int giPagina = 0;        // page counter; flowing lines go on sheet giPagina - 1
inline int& giHoja = giPagina;  // the printout's name for it
inline int giLineas = 0;        // lines counted on the current page
inline int giPosY = 0;          // y of the last flowing line, twips
inline int gyTipoCabecera = 0;  // page header called at a break (see record_writer.h)
inline QString gsMargen;        // left margin of a listing's lines
inline int giNumRegistros = 0;  // rows counted for a listing's page estimate

// ---- Listing hand-off ----
// The rows to print, opened and kept by the window that asks for the
// listing; storing a new one releases the old.
inline std::unique_ptr<platform::Recordset> goRsReporte;
inline QString gsTipoLista;     // "R" withholdings, "P" perceptions
inline double gdNumLineas = 0;  // lines of the listing, for its sheet estimate
inline QString gsOrdenadoPor;   // order shown after "ORDENADO POR - "
inline int gyOrden = 0;         // order chosen; 6 and 9 add the RUC note
inline QString gsFiltroPaterno;
inline QString gsFiltroMaterno;
inline QString gsFiltroNombre1;
inline QString gsFiltroNombre2;
inline QString gsFiltroRuc;
inline QString gsFiltroTipoDoc;
