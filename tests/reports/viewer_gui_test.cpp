/*
 * Checks the report viewer and the printing of report files, from the records in a file to preview
 * pages and a PDF. A test writes a small report into a ReportFolder, lets FrmPreview build its
 * pages with pDesencripta or hands the file to MuestraReporte, and reads back the pages, the
 * messages or the PDF. The PDF's path goes to the printing code through an environment variable,
 * which must be set before the print and removed afterwards. The page range is global as well, so
 * tests switch it off or set it before building pages.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <memory>

#include "core/globals.h"
#include "core/ui/form_helpers.h"
#include "platform/text.h"
#include "reports/markup.h"
#include "reports/report_state.h"
#include "reports/ui/frm_preview.h"
#include "reports/ui/muestra_reporte.h"
#include "reports/ui/print_surface.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/planted.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/write_limit.h"

using reports::FrmPreview;
using reportstest::ReportFolder;

namespace {

// A report of `sheets` sheets, each with one text "SHEET n" and a frame.
QStringList sheetsReport(int sheets, const QString& orientation = QStringLiteral("V"),
                         const QString& colour = QStringLiteral("&H80000005&")) {
    QStringList lines{QStringLiteral("<!font!>Courier New<!/font!>"),
                      QStringLiteral("<!nHojas!>%1<!/nHojas!>").arg(sheets),
                      QStringLiteral("<!Orientacion!>%1<!/Orientacion!>").arg(orientation),
                      QStringLiteral("<!Color!>%1<!/Color!>").arg(colour)};
    // Sheet numbers inside the records count from 0, while the nHojas tag holds their number:
    // three sheets carry 0, 1 and 2.
    for (int s = 0; s < sheets; ++s) {
        if (s > 0) lines << QStringLiteral("pNuevaHoja");
        lines << QStringLiteral("pPos|1000|1000|SHEET%1|True|12|%1|").arg(s)
              << QStringLiteral("pCuadro|500|500|9000|2000|%1|").arg(s);
    }
    lines << QStringLiteral("pNuevaHoja");  // a trailing break makes no empty page
    return lines;
}

// A failed ASSERT in here leaves this helper alone; the calling test carries on.
void writeReport(const ReportFolder& folder, const QString& name, const QStringList& lines) {
    ASSERT_TRUE(platform::writeTextLines(folder.file(name), lines));
}

// The first text of each preview page.
QStringList pageTexts(const FrmPreview& viewer) {
    QStringList out;
    for (int i = 0; i < viewer.pageCount(); ++i) {
        // A page without text adds an empty string, so positions in the list stay equal to page
        // numbers.
        QString text;
        for (const auto& item : viewer.page(i)->items())
            if (item.kind == reports::MarkupItem::Kind::Text) text = item.text;
        out << text;
    }
    return out;
}

// Directs prints to out.pdf in the report folder for as long as it lives, and reads that PDF with
// the pdfinfo and pdftotext programs. It has to exist before the print starts.
struct PdfOut {
    QString path;
    explicit PdfOut(const ReportFolder& folder) : path(folder.file(QStringLiteral("out.pdf"))) {
        qputenv("KORVA_PRINT_PDF", path.toLocal8Bit());
    }
    ~PdfOut() { qunsetenv("KORVA_PRINT_PDF"); }
    // Waits at most 30 seconds. A program that cannot start leaves the output empty, which pages()
    // turns into -1 and landscape() into false.
    QString tool(const QString& program, const QStringList& args) const {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int pages() const {
        const QString info = tool(QStringLiteral("pdfinfo"), {path});
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // Compares width with height: "842 x 595" is landscape, "595 x 842" is not. Output without a
    // size also gives false.
    bool landscape() const {
        const QString info = tool(QStringLiteral("pdfinfo"), {path});
        const auto m =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
        return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
    }
    // Pages count from 1 here, unlike the sheet numbers in the records: text(1) holds SHEET0 when
    // no range is set. The same number as first and last page limits the output to one page, and
    // "-" sends it to standard output.
    QString text(int page) const {
        return tool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                     QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    }
};

// The flag is global and outlives a test; while it is set, the viewer builds the pages from
// giPaginaDesde to giPaginaHasta and leaves out the rest.
void noRange() {
    gbPorPaginas = false;
}

}  // namespace

TEST(Viewer, ThreeSheetsGiveThreePagesAndTheEndButtonsKeepThePage) {
    ReportFolder folder;
    noRange();
    writeReport(folder, QStringLiteral("r.prn"), sheetsReport(3));
    FrmPreview viewer;
    viewer.sRut = QStringLiteral("r.prn");
    ASSERT_TRUE(viewer.pDesencripta(viewer.sRut, QStringLiteral("PresPrevia")));
    viewer.pMostrar(0);
    EXPECT_EQ(pageTexts(viewer), (QStringList{"SHEET0", "SHEET1", "SHEET2"}));
    // Page 0 is the first, so going back from it must change nothing.
    viewer.action(QStringLiteral("Pag Anterior"))->trigger();
    EXPECT_EQ(viewer.iNroHoja, 0);
    viewer.action(QStringLiteral("Pag Sgt"))->trigger();
    viewer.action(QStringLiteral("Pag Sgt"))->trigger();
    EXPECT_EQ(viewer.iNroHoja, 2);
    // Scrolling moves the page itself: its y is the scroll value, turned into pixels and negated.
    viewer.verticalBar()->setValue(4000);
    EXPECT_EQ(viewer.page(2)->y(), -twipsToPixels(4000));
    // There is no page after index 2. The button keeps the page but still takes the scroll
    // position back to the top.
    viewer.action(QStringLiteral("Pag Sgt"))->trigger();
    EXPECT_EQ(viewer.iNroHoja, 2);
    EXPECT_EQ(viewer.verticalBar()->value(), 0);
    EXPECT_EQ(viewer.page(2)->y(), 0);
    EXPECT_FALSE(viewer.page(2)->isHidden());
    EXPECT_TRUE(viewer.page(0)->isHidden());
}

TEST(Viewer, ASkippedSheetGetsAnEmptyPage) {
    ReportFolder folder;
    noRange();
    writeReport(folder, QStringLiteral("r.prn"),
                {QStringLiteral("pPos|1|1|A|False|8|0|"), QStringLiteral("pPos|1|1|C|False|8|2|")});
    FrmPreview viewer;
    // The file has no page break and no sheet 1. The pages follow the sheet number in the records,
    // so sheet 2 makes three pages and the middle one stays empty.
    viewer.pDesencripta(QStringLiteral("r.prn"), QStringLiteral("PresPrevia"));
    EXPECT_EQ(pageTexts(viewer), (QStringList{"A", "", "C"}));
}

TEST(Viewer, APageRangeShowsAndPrintsItsSheetsOnly) {
    ReportFolder folder;
    testsupport::ScriptedMessages boxes;
    PdfOut pdf(folder);
    writeReport(folder, QStringLiteral("r.prn"), sheetsReport(5));
    // The range counts from 1 and the sheet numbers from 0: pages 2 to 3 are the sheets with
    // SHEET1 and SHEET2. The PDF holds these two as its pages 1 and 2.
    gbPorPaginas = true;
    giPaginaDesde = 2;
    giPaginaHasta = 3;
    FrmPreview viewer;
    viewer.sRut = QStringLiteral("r.prn");
    ASSERT_TRUE(viewer.pDesencripta(viewer.sRut, QStringLiteral("PresPrevia")));
    EXPECT_EQ(pageTexts(viewer), (QStringList{"SHEET1", "SHEET2"}));
    EXPECT_TRUE(viewer.imprimir());
    EXPECT_EQ(pdf.pages(), 2);
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("SHEET1")));
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("SHEET2")));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("Reporte se imprimió satisfactoriamente"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Presentación Preliminar"));
    // A range past the end gives one empty page; 2 to 2 one page.
    giPaginaDesde = 7;
    giPaginaHasta = 9;
    // Building again on the same viewer replaces its earlier pages, so one empty page is left, not
    // two old ones and a new one.
    viewer.pDesencripta(viewer.sRut, QStringLiteral("PresPrevia"));
    EXPECT_EQ(pageTexts(viewer), QStringList{QString()});
    // Switched off again because the global range would otherwise reach the tests that follow.
    noRange();
}

TEST(Viewer, ColourTagsPaintThePages) {
    ReportFolder folder;
    noRange();
    struct Case {
        QString colour;
        QColor expected;
    };
    // The hexadecimal digits run blue, green, red: &H00FFFFC0& has blue FF, green FF and red C0,
    // which is QColor(0xC0, 0xFF, 0xFF). The value starting with 80 is compared with a palette
    // colour instead.
    const QList<Case> cases{
        {QStringLiteral("&H80000005&"), QGuiApplication::palette().color(QPalette::Base)},
        {QStringLiteral("&H00FFFFC0&"), QColor(0xC0, 0xFF, 0xFF)},
        {QStringLiteral("&H000000FF&"), QColor(0xFF, 0, 0)},
    };
    for (const Case& c : cases) {
        writeReport(folder, QStringLiteral("r.prn"), sheetsReport(2, "V", c.colour));
        FrmPreview viewer;
        viewer.pDesencripta(QStringLiteral("r.prn"), QStringLiteral("PresPrevia"));
        EXPECT_EQ(viewer.page(0)->background(), c.expected) << c.colour.toStdString();
        EXPECT_EQ(viewer.page(1)->background(), c.expected);
    }
    // A colour tag between sheets repaints the first page only; pages added
    // after it take the first page's colour.
    writeReport(folder, QStringLiteral("r.prn"),
                {QStringLiteral("pPos|1|1|A|False|8|0|"), QStringLiteral("pPos|1|1|B|False|8|1|"),
                 QStringLiteral("<!Color!>&H000000FF&<!/Color!>"),
                 QStringLiteral("pPos|1|1|C|False|8|2|")});
    // Sheets 0 and 1 exist before the tag is read and have the colour of pages without a tag, C0
    // FF FF. The tag then changes page 0, so page 1 alone still shows it.
    FrmPreview viewer;
    viewer.pDesencripta(QStringLiteral("r.prn"), QStringLiteral("PresPrevia"));
    EXPECT_EQ(viewer.page(0)->background(), QColor(0xFF, 0, 0));
    EXPECT_EQ(viewer.page(1)->background(), QColor(0xC0, 0xFF, 0xFF));
    EXPECT_EQ(viewer.page(2)->background(), QColor(0xFF, 0, 0));
}

TEST(Viewer, LandscapePrintsAcrossThenPortraitAgain) {
    ReportFolder folder;
    testsupport::ScriptedMessages boxes;
    PdfOut pdf(folder);
    noRange();
    writeReport(folder, QStringLiteral("h.prn"), sheetsReport(2, QStringLiteral("H")));
    writeReport(folder, QStringLiteral("v.prn"), sheetsReport(1));
    // The mode "xx" prints straight away, while "Vprevia" opens the viewer. A direct print that
    // succeeds shows no message here, unlike viewer.imprimir(), which reports success.
    EXPECT_TRUE(MuestraReporte(QStringLiteral("h.prn"), QStringLiteral("xx")));
    EXPECT_TRUE(pdf.landscape());
    EXPECT_EQ(pdf.pages(), 2);
    // The portrait report replaces the landscape one at the same path, so an orientation kept from
    // the first print would show in landscape().
    EXPECT_TRUE(MuestraReporte(QStringLiteral("v.prn"), QStringLiteral("xx")));
    EXPECT_FALSE(pdf.landscape());
    EXPECT_EQ(boxes.count(), 0);
}

TEST(Viewer, AMissingFileIsToldInBothModes) {
    ReportFolder folder;
    for (const QString& mode : {QStringLiteral("Vprevia"), QStringLiteral("xx")}) {
        testsupport::ScriptedMessages boxes;
        EXPECT_FALSE(MuestraReporte(QStringLiteral("nothere.prn"), mode));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt, QStringLiteral("Archivo Físico del Reporte no Existe"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("Error al Imprimir"));
        EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
    }
}

// A file that is missing or cannot be opened gives an empty array, so two such results compare
// equal.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file of the PDF that refuses the print is named in the message of a
// failed report (title "Impresión"): a link, a FIFO or a folder at the
// PDF's name or at its name with ".new" (refused at once, never written
// through, waited on or taken away, the earlier PDF whole), or a folder
// that is not there. The consistency window's printer fails alike.
TEST(Viewer, APdfFileThatRefusesThePrintIsNamed) {
    using testsupport::Planted;
    // Plants an obstacle either at the PDF's own name or at the name used while writing. The
    // missing folder counts as aside, because the message then names the path ending in ".new".
    const struct {
        const char* name;
        int planted;  // a Planted::Kind, or -1 for none
        bool aside;   // at the name with ".new"
    } cases[] = {{"link", Planted::Link, false},      {"FIFO", Planted::Fifo, false},
                 {"folder", Planted::Folder, false},  {"link aside", Planted::Link, true},
                 {"FIFO aside", Planted::Fifo, true}, {"folder aside", Planted::Folder, true},
                 {"missing folder", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportFolder folder;
        noRange();
        const QString pdf = folder.file(c.planted < 0 ? QStringLiteral("no/such/folder/out.pdf")
                                                      : QStringLiteral("out.pdf"));
        qputenv("KORVA_PRINT_PDF", pdf.toLocal8Bit());
        writeReport(folder, QStringLiteral("r.prn"), sheetsReport(2));
        QByteArray earlier;
        // An earlier PDF can exist where the obstacle stands at the ".new" name. It is printed
        // before planting; in the other cases earlier stays empty.
        if (c.aside && c.planted >= 0) {
            ASSERT_TRUE(MuestraReporte(QStringLiteral("r.prn"), QStringLiteral("xx")));
            earlier = fileBytes(pdf);
            ASSERT_TRUE(earlier.trimmed().endsWith("%%EOF"));
        }
        // This is both the place of the obstacle and the path the message must name.
        const QString at = c.aside ? pdf + QStringLiteral(".new") : pdf;
        std::unique_ptr<Planted> planted;
        if (c.planted >= 0)
            planted = std::make_unique<Planted>(static_cast<Planted::Kind>(c.planted), at,
                                                folder.file(QStringLiteral("victim.txt")));
        // Number 76 goes with a folder that is not there, 75 with a name that exists but refuses
        // the writing.
        const QString expected =
            c.planted < 0
                ? QStringLiteral("Error Técnico : ( 76) No se ha encontrado la ruta de acceso: ") +
                      at
                : QStringLiteral("Error Técnico : ( 75) Error de acceso a la ruta o el archivo: ") +
                      at;
        // Created after the earlier PDF was printed, so the count below covers the failing print.
        testsupport::ScriptedMessages boxes;
        FrmPreview viewer;
        viewer.sRut = QStringLiteral("r.prn");
        viewer.pDesencripta(viewer.sRut, QStringLiteral("PresPrevia"));
        EXPECT_FALSE(viewer.imprimir());
        // This route throws a PrintError and shows no box. Its text is put together from number
        // and description to compare it with the box of the viewer's print, and the box count must
        // stay at one.
        try {
            reports::makePrinterSurface();
            ADD_FAILURE() << "the consistency window's printer started";
        } catch (const reports::PrintError& e) {
            EXPECT_EQ(QStringLiteral("Error Técnico : ( %1) ").arg(e.number) + e.description,
                      expected);
        }
        qunsetenv("KORVA_PRINT_PDF");
        if (planted) {
            planted->writerDone();
            EXPECT_FALSE(planted->writerWaited());
            EXPECT_TRUE(planted->victimUntouched());
            // QFileInfo::exists() follows a link and is false when the target is missing;
            // isSymLink() still finds the link itself.
            const QFileInfo still(at);
            EXPECT_TRUE(still.exists() || still.isSymLink());
        }
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt, expected);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Impresión"));
        EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
        if (c.aside) EXPECT_EQ(fileBytes(pdf), earlier);
    }
}

// A print whose PDF finds no room (a full disk with nothing, 8 or 32 KiB
// left, or a file that may grow no further) says so as the report writer
// does, and the earlier PDF stays whole: the new one is written aside and
// takes its place only when it ends with its end mark. The consistency
// window's printer fails alike.
TEST(Viewer, APdfCutShortSaysTheDiskIsFullAndLeavesTheEarlierOneWhole) {
    const struct {
        const char* name;
        int leftKib;  // -1: no small disk, the file's size is limited
    } cases[] = {{"full disk", 0}, {"8 KiB left", 8}, {"32 KiB left", 32}, {"size limit", -1}};
    const QString diskFull = QStringLiteral("Error Técnico : ( 61) Disco lleno");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportFolder folder;
        noRange();
        std::unique_ptr<testsupport::SmallTmpfs> fs;
        // The PDF gets a folder of its own, so the small disk mounted there limits the PDF and not
        // r.prn, which lies outside it.
        QString pdfFolder = folder.file(QStringLiteral("pdf"));
        QDir().mkpath(pdfFolder);
        if (c.leftKib >= 0) {
            fs = std::make_unique<testsupport::SmallTmpfs>(1024, pdfFolder);
            // Leaves this case before the environment variable is set, so there is nothing to
            // undo.
            if (!fs->mounted()) continue;  // no tmpfs can be mounted here
        }
        const QString pdf = pdfFolder + QStringLiteral("/out.pdf");
        qputenv("KORVA_PRINT_PDF", pdf.toLocal8Bit());
        writeReport(folder, QStringLiteral("r.prn"), sheetsReport(3));
        testsupport::ScriptedMessages boxes;
        // Three sheets are printed while there is room. The bytes kept in whole are what the
        // failing print must leave in place.
        ASSERT_TRUE(MuestraReporte(QStringLiteral("r.prn"), QStringLiteral("xx")));
        const QByteArray whole = fileBytes(pdf);
        ASSERT_TRUE(whole.trimmed().endsWith("%%EOF"));
        // Forty sheets need far more room than three. The report is rewritten before the room is
        // taken away.
        writeReport(folder, QStringLiteral("r.prn"), sheetsReport(40));
        // Starts as true so that the check below fails unless the print itself returns false;
        // surfaceSaid likewise stays empty unless the surface throws.
        bool printed = true;
        QString surfaceSaid;
        // Both printing routes run under the same shortage: the viewer's first, then the surface
        // driven by hand. A failure of the first must not keep the second from being tried.
        auto print = [&] {
            printed = MuestraReporte(QStringLiteral("r.prn"), QStringLiteral("xx"));
            try {
                auto surface = reports::makePrinterSurface();
                // Writes 40 pages of 40 lines, 1600 texts in all. The first page needs no
                // newPage(), and the last line stands at 1000 + 270 x 39 = 11530.
                for (int page = 0; page < 40; ++page) {
                    if (page > 0) surface->newPage();
                    surface->setFont(QStringLiteral("Courier New"), false, 8);
                    for (int line = 0; line < 40; ++line)
                        surface->printText(400, 1000 + 270 * line,
                                           QStringLiteral("%1. mensaje %2").arg(line).arg(page));
                }
                // Stays inside the try block because the lack of room may show only when the
                // document is finished.
                surface->endDoc();
            } catch (const reports::PrintError& e) {
                surfaceSaid =
                    QStringLiteral("Error Técnico : ( %1) ").arg(e.number) + e.description;
            }
        };
        if (fs) {
            // The argument is in bytes, 8192 for the 8 KiB case. The disk is freed again before
            // the results are read.
            fs->fill(c.leftKib * 1024);
            print();
            fs->free();
        } else {
            // The limit lasts for this block, so files written after it are not bound by it.
            testsupport::WriteLimit limit(2048);
            print();
        }
        qunsetenv("KORVA_PRINT_PDF");
        EXPECT_FALSE(printed);
        EXPECT_EQ(fileBytes(pdf), whole);
        // A ".new" file left behind by the failed print would show up as a second name.
        EXPECT_EQ(QDir(pdfFolder).entryList(QDir::Files), QStringList{QStringLiteral("out.pdf")});
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt, diskFull);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Impresión"));
        EXPECT_EQ(surfaceSaid, diskFull);
    }
}

TEST(Viewer, AfterPrintingTheNextPageCountsFromTheFirst) {
    ReportFolder folder;
    testsupport::ScriptedMessages boxes;
    PdfOut pdf(folder);
    noRange();
    writeReport(folder, QStringLiteral("r.prn"), sheetsReport(3));
    FrmPreview viewer;
    viewer.sRut = QStringLiteral("r.prn");
    viewer.pDesencripta(viewer.sRut, QStringLiteral("PresPrevia"));
    viewer.pMostrar(0);
    // An argument of -1 moves one page on, so two calls lead from page 0 to page 2.
    viewer.pMostrar(-1);
    viewer.pMostrar(-1);
    ASSERT_EQ(viewer.iNroHoja, 2);
    viewer.action(QStringLiteral("Imprimir"))->trigger();
    // Printing sets the page counter back to the first page. The next page is therefore 1,
    // although page 2 was on view before.
    viewer.action(QStringLiteral("Pag Sgt"))->trigger();
    EXPECT_EQ(viewer.iNroHoja, 1);
    EXPECT_EQ(pdf.pages(), 3);
}

TEST(Viewer, AMalformedRecordStopsTheBuildingWithTheTechnicalMessage) {
    ReportFolder folder;
    testsupport::ScriptedMessages boxes;
    noRange();
    // "skipped line" is neither tag nor record and is passed over. "Si" stands where True or False
    // belongs and stops the building with error 13, so neither B nor the valid record C after it
    // appears.
    writeReport(folder, QStringLiteral("r.prn"),
                {QStringLiteral("<!nHojas!>2<!/nHojas!>"), QStringLiteral("pPos|1|1|A|True|8|0|"),
                 QStringLiteral("skipped line"), QStringLiteral("pNuevaHoja"),
                 QStringLiteral("pPos|1|1|B|Si|8|1|"), QStringLiteral("pPos|1|1|C|False|8|1|")});
    // The preview is modal and MuestraReporte would not return while it is open. The timer fires
    // inside the preview's event loop and closes it.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    MuestraReporte(QStringLiteral("r.prn"), QStringLiteral("Vprevia"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt,
              QStringLiteral(
                  "Error tecnico:  13\nNo coinciden los tipos\nIntente nuevamente por favor."));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Error"));
    FrmPreview viewer;
    // Builds the same file again in a viewer that can be inspected. The message count was checked
    // above, as this call may add to it.
    viewer.pDesencripta(QStringLiteral("r.prn"), QStringLiteral("PresPrevia"));
    EXPECT_EQ(pageTexts(viewer), QStringList{QStringLiteral("A")});
}

TEST(Viewer, OneFilePaintsOnPreviewAndPdfAlike) {
    ReportFolder folder;
    testsupport::ScriptedMessages boxes;
    PdfOut pdf(folder);
    noRange();
    writeReport(folder, QStringLiteral("r.prn"),
                {QStringLiteral("<!nHojas!>2<!/nHojas!>"),
                 QStringLiteral("pPos|300|8340|IGV COMPRAS    |True|9|0|"),
                 QStringLiteral("pPosVerti|200|2000|VERT|False|8|0|"), QStringLiteral("pNuevaHoja"),
                 QStringLiteral("pPos|10|175|  Segunda hoja  |False|8|1|")});
    FrmPreview viewer;
    viewer.pDesencripta(QStringLiteral("r.prn"), QStringLiteral("PresPrevia"));
    viewer.pMostrar(0);
    viewer.resize(800, 600);
    // The page's background without a colour tag has a grey value of about 233, far above the
    // limit of 100, so dark pixels come from drawn text.
    const QImage shot = viewer.page(0)->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);  // the texts are drawn
    ASSERT_TRUE(MuestraReporte(QStringLiteral("r.prn"), QStringLiteral("xx")));
    EXPECT_EQ(pdf.pages(), 2);
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("IGV COMPRAS")));
    // Text of the second sheet on page 1 would mean that the break was not carried into the PDF.
    EXPECT_FALSE(pdf.text(1).contains(QStringLiteral("Segunda")));
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("Segunda hoja")));
}
