/*
 * Builds the lines of the report markup and writes them to the single report file of the engine.
 * The record and tag functions only return text; the Imprime functions pass such text to
 * reportFile(), which must have been opened by AbreArchivoReporte. Flowing lines and offered tag
 * lines also go through countLine, which breaks a full page and calls the header registered for
 * gyTipoCabecera. Positioned records, frames and plain tags skip that counting, so their callers
 * place the pages themselves. File failures leave as ReportError.
 */
#include "reports/record_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <map>

#include "core/globals.h"
#include "core/modgen00.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reports/report_errors.h"
#include "reports/report_state.h"

namespace reports {

namespace {

// These exact words are what parseMarkupLine accepts as a truth value, so they must not be
// translated.
QString truth(bool bold) {
    return bold ? QStringLiteral("True") : QStringLiteral("False");
}

// The map is created on first use, so a header can be registered whatever the order in which
// static objects are built.
std::map<int, PageHeader>& pageHeaders() {
    static std::map<int, PageHeader> headers;
    return headers;
}

std::function<void()>& importErrorHeader() {
    static std::function<void()> header;
    return header;
}

// Lines of a page of flowing lines for the listing's width.
int pageLength(int width) {
    if (width < 83) return 85;
    if (width < 150) return 83;
    return 64;
}

}  // namespace

QString reportErrorText(int number) {
    switch (number) {
        case kErrBadFileMode:
            return QStringLiteral("Modo de archivo incorrecto");
        case kErrFileNotFound:
            return QStringLiteral("No se ha encontrado el archivo");
        case kErrFileAlreadyOpen:
            return QStringLiteral("El archivo ya está abierto");
        case kErrDeviceIo:
            return QStringLiteral("Error de E/S de dispositivo");
        case kErrFileExists:
            return QStringLiteral("El archivo ya existe");
        case kErrDiskFull:
            return QStringLiteral("Disco lleno");
        case kErrPathFileAccess:
            return QStringLiteral("Error de acceso a la ruta o el archivo");
        case kErrPathNotFound:
            return QStringLiteral("No se ha encontrado la ruta de acceso");
        case kErrInvalidProperty:
            return QStringLiteral("Valor de la propiedad no válido");
        case 91:
            return QStringLiteral("Variable de objeto o bloque With no establecido");
        case kErrPrinter:
            return QStringLiteral("Error de impresora");
        case kErrPrintCancelled:
            return QStringLiteral("Impresión cancelada por el usuario");
        default:
            return platform::genericErrorText(number);
    }
}

// Characters are replaced one for one, so "A|B" becomes "A B" and the columns of a padded line
// keep their places.
QString recordText(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return out;
}

// For example, 10, 175, "A|B", true, 8, 0 gives "pPos|10|175|A B|True|8|0|". parseMarkupLine reads
// the fields by position, so a change of order must be made there too.
QString posRecord(int x, int y, const QString& text, bool bold, int size, int sheet) {
    return QStringLiteral("pPos|%1|%2|%3|%4|%5|%6|")
        .arg(x)
        .arg(y)
        .arg(recordText(text), truth(bold))
        .arg(size)
        .arg(sheet);
}

// The whole text is one record; paintItem puts its characters one under the other when it draws.
QString verticalRecord(int x, int y, const QString& text, bool bold, int size, int sheet) {
    return QStringLiteral("pPosVerti|%1|%2|%3|%4|%5|%6|")
        .arg(x)
        .arg(y)
        .arg(recordText(text), truth(bold))
        .arg(size)
        .arg(sheet);
}

// Coordinates are not checked here, but the reader raises an overflow for a field outside -32768
// to 32767.
QString frameRecord(int x1, int y1, int x2, int y2, int sheet) {
    return QStringLiteral("pCuadro|%1|%2|%3|%4|%5|").arg(x1).arg(y1).arg(x2).arg(y2).arg(sheet);
}

// The reader compares tag names with their case, so a name must match the one in parseMarkupLine
// exactly.
QString tagLine(const QString& name, const QString& value) {
    return QStringLiteral("<!") + name + QStringLiteral("!>") + recordText(value) +
           QStringLiteral("<!/") + name + QStringLiteral("!>");
}

QString fontTag() {
    return tagLine(QStringLiteral("font"), QStringLiteral("Courier New"));
}
QString sheetsTag(int sheets) {
    return tagLine(QStringLiteral("nHojas"), QString::number(sheets));
}
QString orientationTag(const QString& vh) {
    return tagLine(QStringLiteral("Orientacion"), vh);
}
// The colour must keep its closing "&", since the reader drops the last character of the value:
// "&H80000005&" is read as "&H80000005".
QString colourTag(const QString& colour) {
    return tagLine(QStringLiteral("Color"), colour);
}

// ---- ReportFile ----

namespace {

// A file that cannot be opened for output: the system's error as a number.
int openErrorNumber(int systemError) {
    return platform::isNoRoom(systemError) ? kErrDiskFull : kErrPathFileAccess;
}

// Writes the bytes straight to the file: a write that stops short of them
// is a full disk (61), as is any lack of room; other failures are 57.
void writeBytes(QFile& file, const QByteArray& bytes) {
    const int error = platform::writeFully(file.handle(), bytes.constData(), bytes.size());
    if (error != 0) throw ReportError(platform::isNoRoom(error) ? kErrDiskFull : kErrDeviceIo);
}

}  // namespace

ReportFile::ReportFile() = default;
ReportFile::~ReportFile() {
    close();
}

void ReportFile::open(const QString& given, bool newOnly) {
    // Opening twice is refused rather than closing the first file, whose later lines would
    // otherwise land in the new one.
    if (isOpen()) throw ReportError(kErrFileAlreadyOpen);
    // Callers join paths with "\" as the programs always did.
    const QString path = platform::nativePath(given);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) throw ReportError(kErrPathNotFound);
    // A link, a FIFO or anything else that is no regular file at the name
    // is refused, never followed or waited on.
    auto file = std::make_unique<QFile>();
    int error = 0;
    if (!platform::openResultFile(
            *file, path, newOnly ? platform::ResultMode::NewOnly : platform::ResultMode::Replace,
            &error)) {
        // Only a newOnly opening reports an existing file as such; other failures become disk full
        // or an access error.
        if (newOnly && error == EEXIST) throw ReportError(kErrFileExists);
        throw ReportError(openErrorNumber(error));
    }
    // The members change only after a successful opening, so a failed one leaves the object closed
    // with its former path.
    file_ = std::move(file);
    path_ = path;
}

bool ReportFile::isOpen() const {
    return file_ && file_->isOpen();
}

void ReportFile::writeLine(const QString& line) {
    if (!isOpen()) throw ReportError(kErrBadFileMode);
    QByteArray bytes = platform::toCp1252(line);
    bytes.append("\r\n", 2);
    // The line reaches the system here, so that what was written before a
    // failure stays in the file.
    writeBytes(*file_, bytes);
}

// May be called repeatedly, and the destructor relies on that. path_ is kept, so path() still
// names the last file opened.
void ReportFile::close() {
    if (file_) {
        file_->close();
        file_.reset();
    }
}

void copyReportFile(const QString& from, const QString& to) {
    QFile source;
    if (!platform::openInputFile(source, platform::nativePath(from)))
        throw ReportError(kErrPathFileAccess);
    // The source is read in full before the target is opened for replacement, so a source that
    // cannot be opened leaves the target untouched.
    const QByteArray bytes = source.readAll();
    QFile target;
    int error = 0;
    if (!platform::openResultFile(target, platform::nativePath(to), platform::ResultMode::Replace,
                                  &error))
        throw ReportError(openErrorNumber(error));
    writeBytes(target, bytes);
}

ReportFile& reportFile() {
    static ReportFile file;
    return file;
}

// The number is 1 while no report file is open, otherwise one above giNumArchivo.
int FreeFile() {
    return reportFile().isOpen() ? giNumArchivo + 1 : 1;
}

void AbreArchivoReporte() {
    // The number is taken before opening, because FreeFile counts one further once the file is
    // open. It is stored only if the opening succeeds.
    const int number = FreeFile();
    reportFile().open(gsArchivoRep);
    giNumArchivo = number;
}

void CierraArchivoReporte() {
    reportFile().close();
    giNumArchivo = 0;
}

// ---- Page headers ----

void registerPageHeader(int kind, PageHeader header) {
    pageHeaders()[kind] = std::move(header);
}

void registerImportErrorHeader(std::function<void()> header) {
    importErrorHeader() = std::move(header);
}

void callPageHeader() {
    // Kinds 1 to 3 without a registered header print nothing; they do not fall back to the import
    // error header.
    if (gyTipoCabecera >= 1 && gyTipoCabecera <= 3) {
        const auto it = pageHeaders().find(gyTipoCabecera);
        if (it != pageHeaders().end() && it->second) it->second(QString());
        return;
    }
    if (importErrorHeader()) importErrorHeader()();
}

}  // namespace reports

using reports::reportFile;

namespace {

// Steps 3 to 5 of the line writer: count the line and break a full page.
void countLine() {
    ++giLineas;
    if (giLineas < reports::pageLength(giAncho)) return;
    // The count is cleared before the header is called, so that lines the header prints through
    // ImprimeLinea count towards the new page and do not break it again at once. At width 80 the
    // 85th line leads here: giLineas becomes 0, the page number rises, then come the break and the
    // header.
    giLineas = 0;
    ++giPagina;
    reportFile().writeLine(reports::kPageBreak);
    reports::callPageHeader();
}

}  // namespace

void ImprimeLinea(const QString& text) {
    const QString y = SumaLinea(giPosY, 175);
    // Page 1 is sheet 0, hence giPagina - 1. The record is written before it is counted, so the
    // line that fills a page still belongs to that page, and a line that fails to be written is
    // not counted.
    reportFile().writeLine(QStringLiteral("pPos|10|") + y + QLatin1Char('|') +
                           reports::recordText(text) + QStringLiteral("|False|8|") +
                           QString::number(giPagina - 1) + QLatin1Char('|'));
    countLine();
}

void ImprimeLineaEtiqueta(const QString& tag) {
    // The test uses the page at the moment of the call, so if one tag line fills page 1, the
    // following ones are dropped.
    if (giPagina > 1) return;
    reportFile().writeLine(tag);
    countLine();
}

void ImprimePosicion(int x, int y, const QString& text, int bold, int size, int sheet) {
    reportFile().writeLine(reports::posRecord(x, y, text, bold == -1, size, sheet));
}

// Without this overload a bool true would be converted to 1, which the int form writes as "False";
// it is therefore passed on as -1.
void ImprimePosicion(int x, int y, const QString& text, bool bold, int size, int sheet) {
    ImprimePosicion(x, y, text, bold ? -1 : 0, size, sheet);
}

void ImprimeVertical(int x, int y, const QString& text, int bold, int size, int sheet) {
    reportFile().writeLine(reports::verticalRecord(x, y, text, bold == -1, size, sheet));
}

// Turns true into -1 for the same reason as in ImprimePosicion.
void ImprimeVertical(int x, int y, const QString& text, bool bold, int size, int sheet) {
    ImprimeVertical(x, y, text, bold ? -1 : 0, size, sheet);
}

void ImprimeCuadro(int x1, int y1, int x2, int y2, int sheet) {
    reportFile().writeLine(reports::frameRecord(x1, y1, x2, y2, sheet));
}

// Leaves giLineas and giPagina alone and calls no page header, unlike the break made by countLine.
void ImprimeSaltoHoja() {
    reportFile().writeLine(reports::kPageBreak);
}

// The tag is not passed through recordText here, so it should come from tagLine or one of the
// functions built on it.
void ImprimeEtiqueta(const QString& tag) {
    reportFile().writeLine(tag);
}
