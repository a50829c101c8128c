// What the print chooser does without its window: the listing's query and
// the common start of "&Preliminar" and "&Imprimir" (the chosen row made
// the declaration in hand, its boxes loaded, the report registered in the
// spool and written).
#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

namespace printout {

// The chooser's listing: saved declarations (CAB), or sent copies in
// state 1 (HCAB) when `enviadas`; only the user's taxpayers unless the
// user is of kind "0". Values bound.
struct ChooserQuery {
    QString sql;
    QVariantList params;
};
ChooserQuery chooserQuery(bool enviadas);

// A listing row, by the listing's columns.
struct ChooserRow {
    QString ruc;                      // DOC_ID_D
    QString nombre;                   // NOMBRE
    QString periodo;                  // PERIODO, YYYYMM
    QString periodof;                 // PERIODOf, MMYYYY
    QString formulario;               // FORMULARIO
    QString correl, norden, control;  // sent copies only
};

// The common start of a print click. Nothing happens (nullopt) when an
// annex option has no annex ticked ("Debe elegir algún anexo para
// imprimir") or when there is no row. Otherwise the report file is
// registered ("IGV010") and written, in one transaction; the result is its
// name in the report folder and whether it was written whole (a report cut
// short leaves nothing, its failure told). A database error while the
// declaration is taken up, registered or written is thrown (DbError): the
// click's guard tells it, and nothing is registered.
struct PrintedReport {
    QString fileName;
    bool whole = false;
};
std::optional<PrintedReport> printChosen(const std::optional<ChooserRow>& row);

}  // namespace printout
