/*
 * Prints the error listing of an import into the report file, once per copy.
 * ImprimeErroresTransferencia opens the file, resets the page state and then runs the header and
 * the detail for each copy. The header takes its texts from the kind of import in gyTipoErrores.
 * The detail reads either the descriptor that a living ListedErrFile names or the .err file on
 * disk. Margin, page and line counters are shared globals, so they have to be set before the first
 * line goes out.
 */
#include "imports/error_listing.h"

#include <QFile>
#include <cmath>

#include "core/globals.h"
#include "imports/import_run.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reports/dispatcher.h"
#include "reports/listings.h"
#include "reports/record_writer.h"
#include "reports/report_errors.h"
#include "reports/report_state.h"

namespace {

// The titles and headings are UTF-8 literals and are read with fromUtf8 where they are used; the
// code is plain ASCII.
struct Texts {
    const char* code;
    const char* title;
    const char* headings;
};

const Texts& texts() {
    static const Texts kinds[] = {
        {"IGV015", "REPORTE DE ERRORES DE TRANSFERENCIA RETENCIONES - PERIODO ",
         "RUC SUJETO SERIE NÚMERO   DESCRIPCIÓN DEL ERROR  "},
        {"IGV017", "REPORTE DE ERRORES DE TRANSFERENCIA PERCEPCIONES - PERIODO ",
         "RUC SUJETO SERIE NÚMERO   DESCRIPCIÓN DEL ERROR  "},
        {"IGV013", "REPORTE DE ERRORES DE TRANSFERENCIA - PERIODO ",
         "RUC        RECIBO        DESCRIPCION DEL ERROR  "},
        {"IGV018", "REPORTE DE ERRORES DE TRANSFERENCIA - PERIODO ",
         "RUC SUJETO SERIE NÚMERO           DESCRIPCIÓN DEL ERROR  "},
    };
    // Kinds 0 to 3 pick their own row; another value falls back to row 2, so the index stays
    // inside the table.
    const int k = gyTipoErrores >= 0 && gyTipoErrores <= 3 ? gyTipoErrores : 2;
    return kinds[k];
}

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

QString rule() {
    return blanks(15) + QString(91, QLatin1Char('_'));
}

}  // namespace

void ImprimeErroresTransferencia(const QString& name) {
    giNumArchivo = reports::FreeFile();
    gsLinea.clear();
    reports::AbreArchivoReporte();
    giPagina = 0;
    gyTipoCabecera = 0;
    for (int copy = 1; copy <= giCopias; ++copy) {
        // Each copy starts again at page 1, and the copies follow one another in the one file
        // opened above.
        giLineas = 0;
        giPagina = 1;
        gsMargen = blanks(15);
        CabeceraErrores();
        DetalleErrores(name);
    }
    reports::CierraArchivoReporte();
}

void CabeceraErrores() {
    giAncho = 82;
    const QDateTime now = platform::now();
    const QString fecha = now.toString(QStringLiteral("dd/MM/yyyy"));
    const QString hora = now.toString(QStringLiteral("HH:mm:ss"));
    const QString pagina = QStringLiteral("Pag:") + QString::number(giPagina);
    // Turns the number of errors into the number of sheets for the tag below: 100 errors give
    // floor(1.45) + 1 = 2.
    gdNumErrores = std::floor(gdNumErrores / 69) + 1;
    giPosY = 0;
    ImprimeLineaEtiqueta(reports::fontTag());
    ImprimeLineaEtiqueta(reports::sheetsTag(static_cast<int>(gdNumErrores)));
    ImprimeLineaEtiqueta(reports::orientationTag(QStringLiteral("V")));
    ImprimeLineaEtiqueta(reports::colourTag(reports::kWindowColour));
    giLineas = 1;
    for (int i = 0; i < 3; ++i) ImprimeLinea(QString());

    QString title = reports::centredLine(QStringLiteral("MXR Zelmora"), 82, false);
    reports::midReplace(title, 1, QStringLiteral("KORVA"));
    title = gsMargen + title + blanks(5);
    reports::midReplace(title, 101, QLatin1String(texts().code));
    ImprimeLinea(title);

    // yyyymm is turned round for print: 201003 becomes 03/2010.
    const QString periodo = gsPeriodo.mid(4, 2) + QLatin1Char('/') + gsPeriodo.left(4);
    QString period = reports::centredLine(QString::fromUtf8(texts().title) + periodo, 82, false);
    reports::midReplace(period, 1, fecha);
    period += blanks(4);
    // The start column depends on the length of the text: Pag:1 has 5 characters and starts at 86,
    // Pag:10 has 6 and starts at 85.
    reports::midReplace(period, 82 - static_cast<int>(pagina.size()) + 9, pagina);
    ImprimeLinea(gsMargen + period);

    QString time = reports::centredLine(QString(), 82, false);
    reports::midReplace(time, 1, hora);
    ImprimeLinea(gsMargen + time);

    ImprimeLinea(QString());
    ImprimeLinea(QString());
    // leftJustified fills up to 110 characters but cuts nothing, so a longer name keeps its full
    // length.
    ImprimeLinea((gsMargen + QStringLiteral("CONTRIBUYENTE:  ") + gsRuc + QStringLiteral("  ") +
                  gsRazonSocial)
                     .leftJustified(110));
    ImprimeLinea(rule());
    ImprimeLinea(blanks(20) + QString::fromUtf8(texts().headings));
    ImprimeLinea(rule());
}

void DetalleErrores(const QString& name) {
    imports::LineReader reader;
    QFile own;
    const int fd = imports::ListedErrFile::forName(name);
    if (fd >= 0) {
        // DontCloseHandle leaves the descriptor open for its owner when this QFile goes away. The
        // seek is needed because a second copy finds the position at the end, where the first one
        // stopped reading.
        if (!own.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !own.seek(0))
            throw reports::ReportError(reports::kErrFileNotFound);
        reader.open(&own);
    } else if (!reader.open(platform::nativePath(gsDirRpt + name + QStringLiteral(".err")))) {
        throw reports::ReportError(reports::kErrFileNotFound);
    }
    int count = 0;
    int onPage = 1;
    QByteArray raw;
    while (reader.next(raw)) {
        ++count;
        ImprimeLinea(blanks(20) + platform::fromCp1252(raw));
        // onPage starts at 1, so it reaches 70 after 69 error lines. The sub-total is a running
        // one: the second prints 138, not 69.
        if (++onPage == 70) {
            onPage = 1;
            ImprimeLinea(rule());
            ImprimeLinea(blanks(20) + QStringLiteral("Sub-Total de Errores:  ") +
                         QString::number(count));
            ImprimeLinea(rule());
        }
    }
    reader.close();
    ImprimeLinea(rule());
    ImprimeLinea(blanks(20) + QStringLiteral("Total de Errores:      ") + QString::number(count));
    ImprimeLinea(rule());
}

namespace imports {

namespace {
// Head of the chain of living entries, newest first, linked through before_.
const ListedErrFile* gListed = nullptr;
}  // namespace

ListedErrFile::ListedErrFile(const QString& name, int fd) : name_(name), fd_(fd), before_(gListed) {
    gListed = this;
}

ListedErrFile::~ListedErrFile() {
    // Entries have to die in the reverse order of their making, as scoped objects do, or the head
    // would point at a dead one.
    gListed = before_;
}

int ListedErrFile::forName(const QString& name) {
    // Goes from newest to oldest, so an inner entry hides an outer one of the same name.
    for (const ListedErrFile* l = gListed; l; l = l->before_)
        if (l->name_ == name) return l->fd_;
    return -1;
}

void registerImportReports() {
    reports::registerReport(3, [](const QString& name) { ImprimeErroresTransferencia(name); });
    reports::registerImportErrorHeader([] { CabeceraErrores(); });
}

}  // namespace imports
