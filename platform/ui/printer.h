// The system printer: the default printer with its current settings, or a
// PDF file when the environment variable KORVA_PRINT_PDF names one (for a
// machine without a printer, and for the tests). No dialog is shown.
#pragma once

#include <QString>
#include <memory>

class QPrinter;

namespace platform {

// Why a print did not go: the system's error number and the file that
// refused it. No error and no file: there is no printer at all.
struct PrintFailure {
    int error = 0;
    QString path;
};

// The printer to print on; nullptr when there is neither a default
// printer nor a PDF file named, or when the PDF cannot be started:
// something that is no regular file (a link, a FIFO, a folder) at the PDF
// file's name or at its name with ".new", or a file aside that cannot be
// made. `failure`, when given, then says why. Positions are measured
// from the paper's top left corner (full page). A PDF is written aside
// and takes the file's name only through finishPrint; a job that never
// gets there leaves the earlier file as it was.
std::unique_ptr<QPrinter> systemPrinter(PrintFailure* failure = nullptr);

// Ends a job of systemPrinter once its painter has ended: a PDF written
// whole (it ends with its end mark) replaces the file of the setting; one
// cut short (a full disk) goes, and the earlier file stays. True when the
// PDF is in place, and for a printer; else `failure`, when given, says
// why (ENOSPC when the disk had no room left for the PDF).
bool finishPrint(QPrinter& printer, PrintFailure* failure = nullptr);

// The PDF file named by the setting, or an empty text.
QString printToPdfFile();

}  // namespace platform
