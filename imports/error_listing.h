// The import error listing (report kind 3): the lines of an import's .Err
// file, indented, under a page header naming the kind of import, with a
// sub-total at the foot of every full page and the total at the end.
#pragma once

#include <QString>

// Writes gsArchivoRep from the .Err file of the base name `name`.
void ImprimeErroresTransferencia(const QString& name);
// The page header (page header kind 0 of the line writer).
void CabeceraErrores();
// The error lines and the totals.
void DetalleErrores(const QString& name);

namespace ImpRep {
using ::CabeceraErrores;
using ::DetalleErrores;
using ::ImprimeErroresTransferencia;
}  // namespace ImpRep

namespace imports {
// Registers the listing as kind 3 of the report dispatcher and its page
// header with the line writer. Idempotent.
void registerImportReports();
}  // namespace imports
