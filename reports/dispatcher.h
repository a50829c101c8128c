// The report request dispatcher (module ModGen01): the one entry through
// which a window has a report written. The window fills the request
// (report_state.h), calls ImprimirReporte, then hands the file to the
// viewer.
#pragma once

#include <QString>
#include <functional>
#include <optional>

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
// written. A wait for another program that the user stopped is no such
// failure: the file closed, it is thrown on (DbWaitGivenUp), for the
// action's guard to tell.
bool ImprimirReporte(const QString& name);

namespace platform {
class Database;
}

namespace reports {

// ImprimirReporte for a report registered in the spool under the name of
// gsArchivoRep. A report not written whole is withdrawn: its spool row
// first and then its file, so that the spool never lists a report cut
// short (nor, unless the row cannot go, a file that is not there).
// Returns true when the report was written whole. A wait the user stopped
// withdraws what can be and is thrown on.
bool writeRegisteredReport(platform::Database& db, const QString& name);

// Registers a report in the spool (RegistraSpool's code, document kind
// and number, for gsSysUser) and writes it under that name, gsArchivoRep
// being `path` of it, in one transaction begun before both: the row lands
// with the whole file or not at all, and once the transaction is had
// nothing of the work waits for another program. The name in the report
// folder, or nullopt for a report not written whole: then nothing of it
// stays, and its failure is told as ImprimirReporte tells it, once the
// database is let go. A database error of the registration or of the
// commit is thrown, with nothing of the report left.
std::optional<QString> registerAndWriteReport(platform::Database& db, const QString& codRep,
                                              int tipDoc, const QString& docId, const QString& name,
                                              const std::function<QString(const QString&)>& path);

}  // namespace reports

namespace ModGen01 {
using ::ImprimirReporte;
}
