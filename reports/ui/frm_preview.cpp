/*
 * Turns a written report file into pages in a modal viewer, or sends it straight to the system
 * printer. MuestraReporte is the way in: it makes an FrmPreview and lets pDesencripta either build
 * one hidden PreviewPage per page or hand the file to printReportFile. Both ways apply the page
 * range in force. The viewer then works through iNroHoja, the index of the page on show, which
 * pMostrar must change before showOnly runs, because the scroll bar handlers move whatever page it
 * names. Printing from the viewer reads the file again by the name kept in sRut, not from the
 * pages on screen.
 */
#include "reports/ui/frm_preview.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QToolBar>

#include "core/globals.h"
#include "core/ui/form_helpers.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/printer.h"
#include "platform/utilitario.h"
#include "reports/dispatcher.h"
#include "reports/ui/muestra_reporte.h"
#include "reports/ui/print_surface.h"
#include "reports/ui/technical_error.h"

namespace reports {

namespace {

// At 96 dots to the inch a pixel is 15 twips (1440 to the inch), so a page is 1200 x 1000 pixels,
// larger than the window; hence the scroll bars.
constexpr int kPageWidth = 18000;  // twips
constexpr int kPageHeight = 15000;

// Thrown by PrinterSink to leave printReport at once when the printer refuses a page. It carries
// no reason: printReportFile takes that from the failure that finish() fills in.
struct ReportPrintFailure {};

// Paints a printed report on a QPrinter, page after page; the painter
// starts with the first record, so that a landscape tag before it holds.
class PrinterSink : public PageSink {
public:
    explicit PrinterSink(QPrinter& printer) : printer_(printer) {}
    void setLandscape(bool landscape) override {
        printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    // The first page comes with QPainter::begin, so a call before anything has been painted does
    // nothing; a real page break is made once the painter is active.
    void newPage() override {
        if (painter_.isActive() && !printer_.newPage()) throw ReportPrintFailure();
    }
    void paint(const MarkupItem& item) override {
        if (!painter_.isActive()) {
            if (!painter_.begin(&printer_)) throw ReportPrintFailure();
            // QPrinter counts in its own dots, so the scale to twips depends on the printer's
            // resolution and is set once, right after begin().
            useTwips(painter_, printer_.resolution());
        }
        paintItem(painter_, item);
    }
    // Must be called after a failed print as well: it ends the painter, which has to happen before
    // finishPrint can judge the job.
    bool finish(platform::PrintFailure* failure) {
        // Nothing to draw: an empty job still makes its one page.
        if (!painter_.isActive() && !painter_.begin(&printer_)) return false;
        return painter_.end() && platform::finishPrint(printer_, failure);
    }

private:
    QPrinter& printer_;
    QPainter painter_;
};

// Shows the message itself when the file is missing, so callers just return false.
bool fileExists(const QString& path) {
    if (platform::goUtilitario()->ExisteArchivo(path)) return true;
    platform::MsgBox(QStringLiteral("Archivo Físico del Reporte no Existe"), platform::vbCritical,
                     QStringLiteral("Error al Imprimir"));
    return false;
}

// Says why a print did not go as a failed report says it (with no
// reason known: no printer).
void printFailed(const platform::PrintFailure& failure) {
    const PrintError error = printFailureError(failure);
    reportFailure(error.number, error.description);
}

QString reportPath(const QString& name) {
    return platform::nativePath(gsDirRpt + QLatin1Char('\\') + name);
}

}  // namespace

// Prints through a PrinterSink and reports a failure once, after the sink is gone. `sawSheets` is
// written when printReport returns normally; after a missing file or an exception it keeps the
// caller's value, so the caller must set it first.
bool printReportFile(const QString& given, bool* sawSheets) {
    const QString path = platform::nativePath(given);
    if (!fileExists(path)) return false;
    const auto lines = platform::readTextLines(path);
    platform::PrintFailure failure;
    auto printer = lines ? platform::systemPrinter(&failure) : nullptr;
    if (!printer) {
        printFailed(failure);
        return false;
    }
    bool ok = true;
    {
        PrinterSink sink(*printer);
        try {
            const bool sheets = printReport(*lines, PageRange::current(), sink);
            if (sawSheets) *sawSheets = sheets;
        } catch (const platform::DbError&) {
            ok = false;
        } catch (const ReportPrintFailure&) {
            ok = false;
        }
        // finish() stands before `ok` so that && cannot skip it: the job is closed even when the
        // printing threw.
        ok = sink.finish(&failure) && ok;
    }
    // A landscape tag may have turned the printer. It goes back to portrait after the sink's
    // block, when no painter is at work on it any more.
    printer->setPageOrientation(QPageLayout::Portrait);
    if (!ok) printFailed(failure);
    return ok;
}

// ---- PreviewPage ----

PreviewPage::PreviewPage(const QList<MarkupItem>& items, QWidget* parent)
    : QWidget(parent), items_(items) {
    resize(twipsToPixels(kPageWidth), twipsToPixels(kPageHeight));
}

void PreviewPage::setBackground(const QColor& colour) {
    background_ = colour;
    update();
}

// The page's items are painted anew at each repaint, scaled for 96 dots to the inch whatever the
// screen reports, to agree with the size set in the constructor.
void PreviewPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    useTwips(painter, 96.0);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const MarkupItem& item : items_) paintItem(painter, item);
}

// ---- FrmPreview ----

FrmPreview::FrmPreview(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Presentación Preliminar"));
    // These flags give a title bar without a close button; the way out on the toolbar is "Salir".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(twipsToPixels(9510), twipsToPixels(5760));
    move(twipsToPixels(75), twipsToPixels(915));

    picFondo_ = new QWidget(this);
    picFondo_->setObjectName(QStringLiteral("picFondo"));
    picFondo_->setAutoFillBackground(true);
    QPalette white = picFondo_->palette();
    white.setColor(QPalette::Window, Qt::white);
    picFondo_->setPalette(white);
    picFondo_->setGeometry(0, 0, twipsToPixels(12015), twipsToPixels(5325));

    vsbPic_[0] = new QScrollBar(Qt::Vertical, this);
    vsbPic_[0]->setObjectName(QStringLiteral("vsbPic(0)"));
    vsbPic_[0]->setGeometry(twipsToPixels(9240), 0, twipsToPixels(280), twipsToPixels(5055));
    // Scroll values are twips, not pixels: one step of 400 moves the page by 400 twips, about 26
    // pixels at 96 dots to the inch.
    vsbPic_[0]->setRange(0, 10000);
    vsbPic_[0]->setSingleStep(400);
    vsbPic_[0]->setPageStep(400);
    vsbPic_[1] = new QScrollBar(Qt::Vertical, this);
    vsbPic_[1]->setObjectName(QStringLiteral("vsbPic(1)"));
    vsbPic_[1]->setRange(0, 11000);
    vsbPic_[1]->setSingleStep(350);
    vsbPic_[1]->setPageStep(350);
    vsbPic_[1]->hide();
    hScroll_ = new QScrollBar(Qt::Horizontal, this);
    hScroll_->setObjectName(QStringLiteral("HScroll1"));
    hScroll_->setGeometry(0, twipsToPixels(5040), twipsToPixels(9495), twipsToPixels(285));
    hScroll_->setRange(0, 8000);
    hScroll_->setSingleStep(45);
    hScroll_->setPageStep(45);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("tlbPrevia"));
    toolbar_->setGeometry(0, twipsToPixels(5400), twipsToPixels(9585), twipsToPixels(360));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(toolbar_->addAction(QStringLiteral("Pag Anterior")), &QAction::triggered, this,
            [this] { pMostrar(-2); });
    connect(toolbar_->addAction(QStringLiteral("Pag Sgt")), &QAction::triggered, this,
            [this] { pMostrar(-1); });
    connect(toolbar_->addAction(QStringLiteral("Imprimir")), &QAction::triggered, this,
            [this] { imprimir(); });
    connect(toolbar_->addAction(QStringLiteral("Salir")), &QAction::triggered, this,
            &QDialog::accept);

    // The page moves against the bar: value 1500 puts its top 1500 twips above the window's.
    // page() gives null for an index out of range, so with no pages the bars move nothing.
    connect(vsbPic_[0], &QScrollBar::valueChanged, this, [this](int v) {
        if (PreviewPage* p = page(iNroHoja)) p->move(p->x(), -twipsToPixels(v));
        vsbPic_[1]->setValue(v);
    });
    connect(hScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (PreviewPage* p = page(iNroHoja)) p->move(-twipsToPixels(v), p->y());
    });

    vsbPic_[0]->raise();
    hScroll_->raise();
    toolbar_->raise();
}

// Finds a toolbar button by its exact caption, null when none has it.
QAction* FrmPreview::action(const QString& text) const {
    for (QAction* a : toolbar_->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// The pages are children of picFondo_, but are deleted here so that a new build does not pile up
// on the old one.
void FrmPreview::clearPages() {
    qDeleteAll(pages_);
    pages_.clear();
}

// Any type other than "PresPrevia" prints. For a preview the result tells whether the file was
// there: a file that cannot be read, or an error during the build, is shown and still gives true,
// with the pages built so far.
bool FrmPreview::pDesencripta(const QString& sNombreArchivo, const QString& sTipo) {
    const QString path = reportPath(sNombreArchivo);
    if (sTipo != QLatin1String("PresPrevia")) {
        sObject = QStringLiteral("IMPRIMIR");
        bool sawSheets = false;
        const bool ok = printReportFile(path, &sawSheets);
        if (sawSheets) iNroHoja = 0;
        return ok;
    }
    if (!fileExists(path)) return false;
    const auto lines = platform::readTextLines(path);
    PreviewPages built;
    if (!lines) {
        built.errorNumber = 53;
        built.errorText = platform::genericErrorText(53);
    } else {
        built = buildPreview(*lines, PageRange::current());
    }
    // The old pages go after the new ones have been built in memory, so a missing file, which
    // returns earlier, leaves the viewer as it was.
    clearPages();
    for (int i = 0; i < built.pages.size(); ++i) {
        auto* p = new PreviewPage(built.pages[i], picFondo_);
        p->setObjectName(QStringLiteral("picPrevia(%1)").arg(pages_.size()));
        // The first background is read for each page, even if the page has its own, so a build
        // with pages must bring at least one background.
        p->setBackground(built.backgrounds.value(i, built.backgrounds[0]));
        p->move(-twipsToPixels(100), 0);
        p->hide();
        pages_.append(p);
    }
    iNroHoja = 0;
    if (built.errorNumber != 0) {
        // The wait cursor set by MuestraReporte is taken off before the error is shown.
        QGuiApplication::restoreOverrideCursor();
        showTechnicalError(built.errorNumber, built.errorText);
    }
    return true;
}

// The new page keeps the horizontal scroll but starts at its top. Resetting the bar fires its
// handler, which moves page(iNroHoja), so `index` must already be that page.
void FrmPreview::showOnly(int index) {
    for (int i = 0; i < pages_.size(); ++i) {
        if (i == index) {
            pages_[i]->move(-twipsToPixels(hScroll_->value()), 0);
            pages_[i]->show();
        } else {
            pages_[i]->hide();
        }
    }
    vsbPic_[0]->setValue(0);
    vsbPic_[1]->setValue(0);
}

// Steps stop at both ends: with 3 pages, -1 on index 2 stays on 2, and with none the index stays
// 0. Any other number shows the current page again.
void FrmPreview::pMostrar(int nroHoja) {
    if (nroHoja == 0) {
        iNroHoja = 0;
    } else if (nroHoja == -2) {
        if (iNroHoja > 0) --iNroHoja;
    } else if (nroHoja == -1) {
        if (iNroHoja < pages_.size() - 1) ++iNroHoja;
    }
    showOnly(iNroHoja);
}

bool FrmPreview::imprimir() {
    sObject = QStringLiteral("IMPRIMIR");
    const bool ok = pDesencripta(sRut, QStringLiteral("IMPRIMIR"));
    if (ok) {
        // Stays true once set: a later print that fails does not undo it, and MuestraReporte
        // returns it when the viewer closes.
        printed_ = true;
        platform::MsgBox(QStringLiteral("Reporte se imprimió satisfactoriamente"),
                         platform::vbInformation, QStringLiteral("Presentación Preliminar"));
    }
    return ok;
}

}  // namespace reports

// For "Vprevia" the result tells whether the user printed from the viewer, so closing it without
// printing gives false. For any other type the viewer is never shown and the result is that of the
// print.
bool MuestraReporte(const QString& sNombreArchivo, const QString& sTipo, QWidget* parent) {
    reports::FrmPreview viewer(parent);
    viewer.sRut = sNombreArchivo;
    if (sTipo != QLatin1String("Vprevia")) return viewer.pDesencripta(sNombreArchivo, sTipo);
    viewer.sObject = QStringLiteral("PresPrevia");
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const bool found = viewer.pDesencripta(sNombreArchivo, viewer.sObject);
    QGuiApplication::restoreOverrideCursor();
    if (!found) return false;
    viewer.pMostrar(0);
    viewer.exec();
    return viewer.printed();
}
