#include "platform/ui/printer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>

#include "platform/files.h"

namespace platform {

namespace {

// What stands at the name, when something does, is no regular file.
bool isNonRegular(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

// A PDF job: the print engine writes the file aside, under a name of its
// own beside the file of the setting.
class PdfPrinter : public QPrinter {
public:
    PdfPrinter(QString target, QString aside)
        : QPrinter(QPrinter::HighResolution), target_(std::move(target)) {
        setOutputFormat(QPrinter::PdfFormat);
        setOutputFileName(aside);
    }
    // A job that never reached finishPrint leaves nothing aside.
    ~PdfPrinter() override {
        if (!placed_) QFile::remove(outputFileName());
    }
    bool place() {
        const QString aside = outputFileName();
        // The engine does not tell a write that failed: a whole PDF ends
        // with its end mark, one cut short by a full disk does not.
        bool whole = false;
        {
            QFile written;
            if (openInputFile(written, aside)) {
                const qint64 size = written.size();
                written.seek(qMax<qint64>(0, size - 32));
                whole =
                    written.read(32).trimmed().endsWith("%%EOF") && ::fsync(written.handle()) == 0;
            }
        }
        if (!whole || isNonRegular(target_) ||
            std::rename(QFile::encodeName(aside).constData(),
                        QFile::encodeName(target_).constData()) != 0)
            return false;
        placed_ = true;
        return true;
    }

private:
    QString target_;
    bool placed_ = false;
};

}  // namespace

QString printToPdfFile() {
    return qEnvironmentVariable("KORVA_PRINT_PDF");
}

std::unique_ptr<QPrinter> systemPrinter() {
    std::unique_ptr<QPrinter> printer;
    const QString pdf = printToPdfFile();
    if (!pdf.isEmpty()) {
        // The print engine opens its file by its name: only a regular file
        // (or none) may stand at the file of the setting, and the file
        // aside is made here, new, so that a link or a FIFO is refused and
        // never followed or waited on.
        if (isNonRegular(pdf)) return nullptr;
        const QString aside = pdf + QStringLiteral(".new");
        QFile::remove(aside);  // left by a job that was killed
        QFile check;
        if (!openResultFile(check, aside, ResultMode::NewOnly)) return nullptr;
        check.close();
        // An earlier PDF keeps its permissions.
        if (QFile::exists(pdf)) QFile::setPermissions(aside, QFile::permissions(pdf));
        printer = std::make_unique<PdfPrinter>(pdf, aside);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) return nullptr;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    printer->setFullPage(true);
    return printer;
}

bool finishPrint(QPrinter& printer) {
    auto* pdf = dynamic_cast<PdfPrinter*>(&printer);
    return !pdf || pdf->place();
}

}  // namespace platform
