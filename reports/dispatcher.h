// The report request dispatcher (module ModGen01): the one entry through
// which a window has a report written. The window fills the request
// (report_state.h), calls ImprimirReporte, then hands the file to the
// viewer.
#pragma once

#include <QString>
#include <functional>

namespace reports {

// The procedure that writes a report of one kind; takes the dispatcher's
// argument (the import's error file base name for kind 3, else empty).
using ReportProcedure = std::function<void(const QString&)>;

// Registers the procedure of a kind: 2 printout of a declaration, 3
// import error listing, 4 independent-workers listing, 5 withholdings or
// perceptions listing (4 and 5 are registered by installListingReports).
void registerReport(int kind, ReportProcedure procedure);
bool isReportRegistered(int kind);

// The busy pointer shown while a report is written; the windowed programs
// install one (the default does nothing).
void setBusyPointer(std::function<void(bool)> busy);

// The message of a failed report or print, by its error number (title
// "Impresión", critical): 53 and 55 silent, 20545 cancelled, 482 printer,
// 380 nothing to print, any other "Error Técnico : ( n) description".
void reportFailure(int number, const QString& description);

}  // namespace reports

// Sets giAncho 104 and giCopias 1, runs the procedure of giReporte (kind 4
// sets gbEstimarLineas first) and turns a failure into its message (title
// "Impresión", critical): 53 silent, 20545 cancelled, 482 printer, 380
// nothing to print, 55 silent, any other "Error Técnico : ( n) text".
// The report file is closed after a failure. Returns true when the
// report was written whole; callers may ignore it and show what was
// written.
bool ImprimirReporte(const QString& name);

namespace platform {
class Database;
}

namespace reports {

// ImprimirReporte for a report registered in the spool under the name of
// gsArchivoRep. A report not written whole is withdrawn: its spool row
// first and then its file, so that the spool never lists a report cut
// short (nor, unless the row cannot go, a file that is not there).
// Returns true when the report was written whole.
bool writeRegisteredReport(platform::Database& db, const QString& name);

}  // namespace reports

namespace ModGen01 {
using ::ImprimirReporte;
}
