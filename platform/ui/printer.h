// The system printer: the default printer with its current settings, or a
// PDF file when the environment variable KORVA_PRINT_PDF names one (for a
// machine without a printer, and for the tests). No dialog is shown.
#pragma once

#include <QString>
#include <memory>

class QPrinter;

namespace platform {

// The printer to print on; nullptr when there is neither a default
// printer nor a PDF file named, or when something that is no regular file
// (a link, a FIFO) stands at the PDF file's name. Positions are measured
// from the paper's top left corner (full page). A PDF is written aside
// and takes the file's name only through finishPrint; a job that never
// gets there leaves the earlier file as it was.
std::unique_ptr<QPrinter> systemPrinter();

// Ends a job of systemPrinter once its painter has ended: a PDF written
// whole (it ends with its end mark) replaces the file of the setting; one
// cut short (a full disk) goes, and the earlier file stays. True when the
// PDF is in place, and for a printer.
bool finishPrint(QPrinter& printer);

// The PDF file named by the setting, or an empty text.
QString printToPdfFile();

}  // namespace platform
