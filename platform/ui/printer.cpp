#include "platform/ui/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <cerrno>
#include <cstdio>

#include "platform/files.h"

namespace platform {

namespace {

// What stands at the name, when something does, is no regular file.
bool isNonRegular(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool fail(PrintFailure* failure, int error, const QString& path) {
    if (failure) *failure = {error, path};
    return false;
}

// The print engine does not tell why a write failed. A file that cannot
// take the bytes of one more write of the engine now was cut short for
// lack of room (a full disk or quota, a size limit); the bytes go with the
// file.
bool hadNoRoom(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const QByteArray probe(64 * 1024, '\0');
    const int error = writeFully(fd, probe.constData(), probe.size());
    ::close(fd);
    return isNoRoom(error);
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
    bool place(PrintFailure* failure) {
        const QString aside = outputFileName();
        {
            QFile written;
            int error = 0;
            if (!openInputFile(written, aside, &error)) return fail(failure, error, aside);
            // A whole PDF ends with its end mark; one cut short does not.
            const qint64 size = written.size();
            written.seek(qMax<qint64>(0, size - 32));
            if (!written.read(32).trimmed().endsWith("%%EOF"))
                return fail(failure, hadNoRoom(aside) ? ENOSPC : EIO, aside);
            if (::fsync(written.handle()) != 0) return fail(failure, errno, aside);
        }
        if (isNonRegular(target_)) return fail(failure, EINVAL, target_);
        if (std::rename(QFile::encodeName(aside).constData(),
                        QFile::encodeName(target_).constData()) != 0)
            return fail(failure, errno, target_);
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

std::unique_ptr<QPrinter> systemPrinter(PrintFailure* failure) {
    std::unique_ptr<QPrinter> printer;
    const QString pdf = printToPdfFile();
    if (!pdf.isEmpty()) {
        // The print engine opens its file by its name: only a regular file
        // (or none) may stand at the file of the setting, and the file
        // aside is made here, new, so that a link, a FIFO or a folder is
        // refused and never followed, waited on or taken away.
        const QString aside = pdf + QStringLiteral(".new");
        for (const QString& path : {pdf, aside})
            if (isNonRegular(path)) {
                fail(failure, EINVAL, path);
                return nullptr;
            }
        QFile::remove(aside);  // left by a job that was killed
        QFile check;
        int error = 0;
        if (!openResultFile(check, aside, ResultMode::NewOnly, &error)) {
            fail(failure, error, aside);
            return nullptr;
        }
        check.close();
        // An earlier PDF keeps its permissions.
        if (QFile::exists(pdf)) QFile::setPermissions(aside, QFile::permissions(pdf));
        printer = std::make_unique<PdfPrinter>(pdf, aside);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            fail(failure, 0, QString());
            return nullptr;
        }
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    printer->setFullPage(true);
    return printer;
}

bool finishPrint(QPrinter& printer, PrintFailure* failure) {
    auto* pdf = dynamic_cast<PdfPrinter*>(&printer);
    return !pdf || pdf->place(failure);
}

}  // namespace platform
