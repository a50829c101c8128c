/*
 * Draws texts and lines placed in twips on a QPrinter, through one painter that stays open for the
 * whole document, and turns printing failures into numbered errors. The factory gets the printer
 * and hands its ownership to the surface, which begins painting at once. A document ends through
 * endDoc; a surface destroyed while still painting abandons its job.
 */
#include "reports/ui/print_surface.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <cerrno>

#include "platform/files.h"
#include "platform/ui/printer.h"
#include "reports/report_errors.h"

namespace reports {
namespace {

class PrinterSurface : public PrintSurface {
public:
    explicit PrinterSurface(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {
        printer_->setDocName(QStringLiteral("Inconsistencias detectadas"));
        if (!painter_.begin(printer_.get()))
            throw PrintError{482, QStringLiteral("No se puede usar la impresora")};
        // A twip is 1/1440 inch: at 600 dots per inch an x of 1440 lands on dot 600.
        scale_ = printer_->resolution() / 1440.0;
    }
    ~PrinterSurface() override {
        if (painter_.isActive()) killDoc();
    }

    void setFont(const QString& name, bool bold, int points) override {
        QFont f(name);
        f.setBold(bold);
        f.setPointSize(points);
        painter_.setFont(f);
    }
    void printText(int x, int y, const QString& text) override {
        // drawText places the baseline, so the ascent, measured for the printer's resolution,
        // moves y down from the text's top.
        const QFontMetricsF m(painter_.font(), printer_.get());
        painter_.drawText(QPointF(x * scale_, y * scale_ + m.ascent()), text);
    }
    void drawLine(int x1, int y1, int x2, int y2) override {
        painter_.setPen(QPen(Qt::black, 1));
        painter_.drawLine(QPointF(x1 * scale_, y1 * scale_), QPointF(x2 * scale_, y2 * scale_));
    }
    void newPage() override { printer_->newPage(); }
    void endDoc() override {
        // Painting ends before the state is read; from here on the destructor finds no active
        // painter and aborts nothing.
        const bool ended = painter_.end();
        if (!ended || printer_->printerState() == QPrinter::Aborted ||
            printer_->printerState() == QPrinter::Error)
            throw PrintError{20545, QStringLiteral("La impresión no se completó")};
        platform::PrintFailure failure;
        if (!platform::finishPrint(*printer_, &failure)) throw printFailureError(failure);
    }
    void killDoc() override {
        printer_->abort();
        if (painter_.isActive()) painter_.end();
    }

private:
    // Declared before the painter, so it is destroyed after it: the device outlives its painter.
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    double scale_ = 1;
};

}  // namespace

std::unique_ptr<PrintSurface> makePrinterSurface() {
    platform::PrintFailure failure;
    std::unique_ptr<QPrinter> printer = platform::systemPrinter(&failure);
    if (!printer) throw printFailureError(failure);
    return std::make_unique<PrinterSurface>(std::move(printer));
}

PrintError printFailureError(const platform::PrintFailure& failure) {
    // Neither an error nor a path means that no printer was found.
    if (failure.error == 0 && failure.path.isEmpty())
        return {kErrPrinter, QStringLiteral("No hay una impresora predeterminada")};
    if (platform::isNoRoom(failure.error)) return {kErrDiskFull, reportErrorText(kErrDiskFull)};
    int number = kErrPathFileAccess;
    if (failure.error == ENOENT || failure.error == ENOTDIR)
        number = kErrPathNotFound;
    else if (failure.error == EIO)
        number = kErrDeviceIo;
    return {number, reportErrorText(number) + QStringLiteral(": ") + failure.path};
}

}  // namespace reports
