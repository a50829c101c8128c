#include "platform/ui/printer.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

QString printToPdfFile() {
    return qEnvironmentVariable("KORVA_PRINT_PDF");
}

std::unique_ptr<QPrinter> systemPrinter() {
    std::unique_ptr<QPrinter> printer;
    const QString pdf = printToPdfFile();
    if (!pdf.isEmpty()) {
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
