#include "platform/ui/printer.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/files.h"

namespace platform {

QString printToPdfFile() {
    return qEnvironmentVariable("KORVA_PRINT_PDF");
}

std::unique_ptr<QPrinter> systemPrinter() {
    std::unique_ptr<QPrinter> printer;
    const QString pdf = printToPdfFile();
    if (!pdf.isEmpty()) {
        // The print engine opens the file by its name: only a regular file
        // (or none) may stand there; a link or a FIFO is refused, never
        // followed or waited on.
        QFile check;
        if (!openResultFile(check, pdf, ResultMode::Keep)) return nullptr;
        check.close();
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) return nullptr;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    printer->setFullPage(true);
    return printer;
}

}  // namespace platform
