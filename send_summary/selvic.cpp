/*
 * Prints the summary of one declaration twice, as a narrow text file and as a spool report, and
 * copies both under a name built from the command line's fields. Main checks the line, then
 * GeneraReportes reads the settings, opens the database, loads the payment form and the boxes into
 * members and runs the two writers. The writers share the line buffer, the counters and the open
 * file, so they must run one after the other, each resetting what it uses. Both take their tax
 * lines from one table of rows, so a row added there appears in both.
 */
#include "send_summary/selvic.h"

#include <QFile>
#include <QRandomGenerator>

#include "checker/command_line.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "core/renta.h"
#include "core/runtime_error.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/workgroup.h"
#include "reports/report_errors.h"

namespace send_summary {

using platform::trimBlanks;

namespace {

const QString kAmountMask = QStringLiteral("###,###,###,##0");
constexpr int kErrInvalidUseOfNull = 94;

// The literal blank stands where a positive number's sign would be, so 53 shows as " 53".
void technicalBox(int number, const QString& text) {
    platform::MsgBox(QStringLiteral("Error tecnico: ") + QLatin1Char(' ') +
                         QString::number(number) + QLatin1Char('\n') + text + QLatin1Char('\n') +
                         QStringLiteral("Intente nuevamente por favor."),
                     platform::vbCritical | platform::vbOKOnly, QStringLiteral("Mensaje"));
}

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// A box holds a number when the run time's IsNumeric accepts its text.
std::optional<double> number(const QString& text) {
    // No value is kept apart from zero: a box holding 0 is printed, a box without a number is not.
    if (!platform::vb::IsNumeric(text)) return std::nullopt;
    return platform::vb::CDbl(text);
}

// A text column that must not be Null.
QString required(const platform::Recordset& rs, const QString& column) {
    const QVariant v = rs.value(column);
    // A Null is refused here rather than printed as an empty name, bank or amount.
    if (v.isNull()) throw core::RunTimeError(kErrInvalidUseOfNull);
    return rs.text(column);
}

bool endsWithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'));
}

}  // namespace

// The source of random numbers is a member that can be replaced; this default yields values from 0
// up to but not including 1, the range GeneraReporteTexto counts on.
Module1::Module1() : random([] { return QRandomGenerator::global()->generateDouble(); }) {}
Module1::~Module1() {
    file_.close();
    // The global pointer is cleared only while it still points to this object's database, which is
    // about to be destroyed; a pointer set to another database since then is left alone.
    if (::goBaseDatos == goBaseDatos.get()) ::goBaseDatos = nullptr;
}

QString Module1::casilla(int box) const {
    // Both arrays are indexed by the box number itself, without an offset. Numbers in neither
    // range, such as 855, give an empty text, which the callers treat as a box not filled in.
    if (box >= 861 && box <= 999) return gaCasilla861[box];
    if (box >= 1 && box <= 850) return gaCasilla[box];
    return QString();
}

int Module1::Main(const QStringList& arguments) {
    // The padded document number holds blanks: the caller quotes the
    // command line as one argument; several would have lost them.
    if (arguments.size() > 1) {
        platform::MsgBox(QStringLiteral("La línea de comandos debe ser un solo argumento de 36 "
                                        "caracteres (entre comillas); se recibieron ") +
                             QString::number(arguments.size()) + QStringLiteral(" argumentos."),
                         platform::vbCritical | platform::vbOKOnly, QStringLiteral("Mensaje"));
        return kFailed;
    }
    // value(0) yields an empty line when there is no argument, where at(0) would be out of range.
    const QString line = arguments.value(0);
    const checker::CommandLine c = checker::CommandLine::parse(line);
    // The fields name the two copies.
    if (checker::unsafeFileName(c.formulario + c.periodo + c.semana + c.cod_nc +
                                QStringLiteral(".PRN"))) {
        platform::MsgBox(QStringLiteral("La línea de comandos contiene caracteres no permitidos en "
                                        "el nombre de un archivo (\"/\", \"\\\", \"..\" o "
                                        "caracteres de control)."),
                         platform::vbCritical | platform::vbOKOnly, QStringLiteral("Mensaje"));
        return kFailed;
    }
    try {
        // Each false return has already shown its own message, so nothing more is told here.
        if (!GeneraReportes(line)) return kFailed;
        reports::copyReportFile(
            gsArchivoRep, gsDirRpt + QStringLiteral("\\") + gsNombreEnvio + QStringLiteral(".PRN"));
        reports::copyReportFile(
            gsArchivoTxt, gsDirTmp + QStringLiteral("\\") + gsNombreEnvio + QStringLiteral(".txt"));
        // The drawn file goes last, once both copies exist, so a copy that throws leaves it in
        // place. A failed removal is raised as an error even though the copies are made.
        if (!QFile::remove(platform::nativePath(gsArchivoTxt)))
            throw reports::ReportError(reports::kErrPathFileAccess);
        return kDone;
    } catch (const platform::DbError& e) {
        // The error may have come in the middle of a report; the file is closed before the box,
        // which can stay open until somebody answers it.
        file_.close();
        technicalBox(e.number(), e.description());
        return kFailed;
    }
}

bool Module1::GeneraReportes(const QString& commandLine) {
    // The order matters: the connection needs the paths read here, and the reads of the payment
    // form and the boxes need both the connection and the fields taken from the command line.
    LeeConfiguracion();
    if (!ConectaBaseDatos()) return false;
    gsDestino = QStringLiteral("ARCHIVO");
    const checker::CommandLine c = checker::CommandLine::parse(commandLine);
    gsRuc = c.doc_id_d;
    gsFormulario = c.formulario;
    gsPeriodo = c.periodo;
    gsSemana = c.semana;
    gsCodNc = c.cod_nc;
    // The same four fields, in the same order, that Main checked as a file name.
    gsNombreEnvio = gsFormulario + gsPeriodo + gsSemana + gsCodNc;
    LeeFormaPago();
    LeeCasillas();
    const auto readName = [this] {
        // The stored rows hold the number trimmed; the command line pads it.
        const auto rs = platform::Recordset::openSnapshot(
            *goBaseDatos,
            QStringLiteral("Select nombre from cont where doc_id_d=? and tip_doc_d=6"),
            {trimBlanks(gsRuc)});
        if (rs.eof()) {
            platform::MsgBox(QStringLiteral("No existe data para Generar Reporte de Envio!!!") +
                                 QStringLiteral("\r\n\n"),
                             platform::vbCritical | platform::vbOKOnly, QStringLiteral("Error"));
            return false;
        }
        // A row with a Null name is an error, unlike a missing row, which gets the message above.
        gsRazonSocial = required(rs, QStringLiteral("Nombre"));
        return true;
    };
    if (!readName()) return false;
    giAncho = 80;
    giTipoCabecera = 1;
    gsDestino = QStringLiteral("ARCHIVO");
    GeneraReporteTexto();
    // The name is read again for the second report. If the row has gone meanwhile, the run fails
    // with the text file written and nothing registered in the spool.
    if (!readName()) return false;
    giAncho = 80;
    giTipoCabecera = 1;
    gsDestino = QStringLiteral("ARCHIVO");
    GeneraReporteSpool();
    return true;
}

void Module1::LeeConfiguracion() {
    const QString ini = platform::halvexIniPath();
    const auto lee = [&](const char* key) {
        return trimBlanks(
            platform::readProfileString(QStringLiteral("Options"), QLatin1String(key), ini));
    };
    // The other paths are joined straight onto this one, so the setting must end with a separator:
    // "C:\Datos\" gives "C:\Datos\RPT". It must also be read first.
    gsDBPath = lee("DBPath");
    gsArchivoBase = gsDBPath + lee("DBName");
    gsSysUser = lee("SysUser");
    gsDirRpt = gsDBPath + QStringLiteral("RPT");
    gsDirTmp = gsDBPath + QStringLiteral("TMP");
}

bool Module1::ConectaBaseDatos() {
    const QString ini = platform::halvexIniPath();
    try {
        gsSystemDB = gsDBPath + QStringLiteral("\\") + QStringLiteral("Halvex.MDW");
        platform::writeProfileString(QStringLiteral("Options"), QStringLiteral("SystemDB"),
                                     gsSystemDB, ini);
        // The account comes from the settings, never from the program.
        const platform::Account cuenta = platform::accountFromSettings(ini);
        // Without this check an empty path would go on as "\Halvex.MDW", at the root of the drive.
        if (gsDBPath.isEmpty()) throw core::RunTimeError(core::kErrInvalidCall);
        // The database is opened with this path, which gets a backslash only when the setting
        // lacks one, and not with the text stored above as SystemDB.
        gsWorkgroup = endsWithSeparator(gsDBPath) ? gsDBPath + QStringLiteral("Halvex.MDW")
                                                  : gsDBPath + QStringLiteral("\\Halvex.MDW");
        goBaseDatos = platform::Database::open(platform::nativePath(gsArchivoBase),
                                               platform::nativePath(gsWorkgroup), cuenta.user,
                                               cuenta.password);
        ::goBaseDatos = goBaseDatos.get();
        return true;
    } catch (const platform::DbError& e) {
        technicalBox(e.number(), e.description());
        return false;
    }
}

void Module1::LeeFormaPago() {
    const auto rs = platform::Recordset::openSnapshot(
        *goBaseDatos,
        QStringLiteral("SELECT * FROM CAB WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND "
                       "FORMULARIO=?"),
        {trimBlanks(gsRuc), gsPeriodo, gsFormulario});
    // No row leaves the payment members as they were.
    if (rs.eof()) return;
    gsNroCheque = trimBlanks(rs.text(QStringLiteral("nrocheque")));
    // No cheque number means payment in cash. Otherwise the bank code must be present, since a
    // Null one throws.
    if (gsNroCheque.isEmpty()) {
        gbEfectivo = true;
        return;
    }
    gbEfectivo = false;
    gsNombreBanco = NombreBanco(required(rs, QStringLiteral("bcolibrad")));
}

void Module1::LeeCasillas() {
    auto rs = platform::Recordset::openSnapshot(
        *goBaseDatos,
        QStringLiteral("SELECT CASILLA, I_VALOR FROM DET WHERE DOC_ID_D=? AND PERIODO=? AND "
                       "FORMULARIO=?"),
        {trimBlanks(gsRuc), gsPeriodo, gsFormulario});
    for (; !rs.eof(); rs.moveNext()) {
        // nearbyint rounds halves to the even number by default, so "12.5" becomes 12 and "13.5"
        // becomes 14. A text without leading digits becomes 0 and ends in the subscript error
        // below.
        const double n = std::nearbyint(platform::vb::Val(rs.text(QStringLiteral("CASILLA"))));
        // These boxes are passed over before their value is read, so a Null in them does no harm.
        if (n == 721 || n == 722 || n == 790) continue;
        const QString value = required(rs, QStringLiteral("I_VALOR"));
        // The ranges match those of casilla, but a stored number outside them, such as 855, stops
        // the run instead of reading as empty. If a box comes twice, the later row wins.
        if (n >= 861 && n <= 999)
            gaCasilla861[static_cast<int>(n)] = value;
        else if (n >= 1 && n <= 850)
            gaCasilla[static_cast<int>(n)] = value;
        else
            throw core::RunTimeError(core::kErrSubscript);
    }
}

// ---- The summaries ----

void Module1::GeneraReporteTexto() {
    // A new file only: two runs at once never share one.
    for (;;) {
        // Always eight digits: 0 gives 10000000, 0.5 gives 55000000, and values just below 1 reach
        // 99999999.
        const int drawn = static_cast<int>(random() * 90000000) + 10000000;
        gsArchivoTxt = gsDirTmp + QStringLiteral("\\") + QString::number(drawn);
        try {
            gsLinea.clear();
            file_.open(platform::nativePath(gsArchivoTxt), true);
            break;
        } catch (const platform::DbError& e) {
            // Only a name already taken leads to another draw; any other failure, such as a
            // missing folder, would repeat for ever and is passed on.
            if (e.number() != reports::kErrFileExists) throw;
        }
    }
    giHoja = 1;
    giLineas = 0;
    ImprimeCabeceraTexto();
    ImprimeTributosTexto();
    file_.close();
}

void Module1::GeneraReporteSpool() {
    gsLinea.clear();
    // The row and its file land together: a file that cannot be written
    // takes its row back.
    platform::Transaction tx(*goBaseDatos);
    // The registration supplies the file's name, so it has to come before the file is opened.
    const QString name =
        RegistraSpool(*goBaseDatos, gsSysUser, QStringLiteral("IGV011"), 6, trimBlanks(gsRuc));
    gsArchivoRep = gsDirRpt + QStringLiteral("\\") + name;
    file_.open(platform::nativePath(gsArchivoRep));
    // The text report has used the same counters, so they start again here.
    giHoja = 1;
    giLineas = 0;
    ImprimeCabeceraSpool();
    ImprimeTributosSpool();
    file_.close();
    tx.commit();
}

void Module1::paging(bool spool) {
    ++giLineas;
    // Widths below 83 get 80 lines a sheet, wider ones 44. Called after a line is written, so with
    // width 80 the break follows the line that brings the count to 80, and counting restarts at 0.
    if (giLineas < (giAncho < 83 ? 80 : 44)) return;
    giLineas = 0;
    ++giHoja;
    file_.writeLine(spool ? reports::kPageBreak : QString(QChar(15)));
}

void Module1::ImprimeLineaTexto(const QString& line) {
    file_.writeLine(checker::textFileLine(line));
    paging(false);
}

void Module1::ImprimeLineaSpool(const QString& line) {
    const QString y = SumaLinea(giLineaY, 175);
    // Sheets count from 0 in the record and from 1 in giHoja. The record is written before paging,
    // so the line that fills a sheet still carries that sheet's number.
    file_.writeLine(reports::posRecord(10, y.toInt(), line, false, 8, giHoja - 1));
    paging(true);
}

void Module1::ImprimeEtiquetaSpool(const QString& tag) {
    // Tags belong to the first sheet only. Each counts as a line, which the header undoes by
    // restarting giLineas after the last of them.
    if (giHoja > 1) return;
    file_.writeLine(tag);
    paging(true);
}

namespace {

// "RECTIFICATORIA : " and the rectified concepts and box 005, or "NO ".
QString rectification(const QString& label, const QString& box871, const QString& box005) {
    // An empty box or a lone "0" means that nothing is rectified, and box 005 is then left out.
    if (trimBlanks(box871).isEmpty() || box871 == QLatin1String("0"))
        return label + QStringLiteral("NO ");
    QStringList concepts;
    // Box 871 holds one flag per position, and the concepts print in this order, not by position:
    // "11010" gives "IGV-IEV-RENTA". A position past the end of the text counts as not set.
    const std::pair<int, const char*> order[] = {
        {1, "IGV"}, {4, "IEV"}, {5, "IVAP"}, {2, "RENTA"}, {3, "RET. 4TA"}};
    for (const auto& [position, name] : order)
        if (box871.mid(position - 1, 1) == QLatin1String("1")) concepts << QLatin1String(name);
    return label + concepts.join(QLatin1Char('-')) + QLatin1Char(' ') + box005;
}

QString periodText(const QString& periodo) {
    // "200412" becomes "12/2004".
    return periodo.right(2) + QLatin1Char('/') + periodo.left(4);
}

}  // namespace

void Module1::ImprimeCabeceraTexto() {
    giLineas = 1;
    ImprimeLineaTexto(QStringLiteral("DOCUMENTO      : ") + gsRuc);
    // The name and the bank are cut at 20 characters to keep this version narrow; the spool
    // version prints them whole.
    ImprimeLineaTexto(QStringLiteral("RAZON SOCIAL   : ") + gsRazonSocial.left(20));
    ImprimeLineaTexto(QStringLiteral("FORMULARIO     : ") + gsFormulario +
                      QStringLiteral("-MXR Zelmora"));
    ImprimeLineaTexto(QStringLiteral("PERIODO        : ") + periodText(gsPeriodo));
    ImprimeLineaTexto(rectification(QStringLiteral("RECTIFICATORIA : "), casilla(871), casilla(5)));
    ImprimeLineaTexto(QStringLiteral("FORMA DE PAGO  : ") +
                      (gbEfectivo ? QStringLiteral("EFECTIVO") : QStringLiteral("CHEQUE")));
    if (!gbEfectivo) {
        ImprimeLineaTexto(QStringLiteral("NUMERO CHEQUE  : ") + gsNroCheque);
        ImprimeLineaTexto(QStringLiteral("BANCO          : ") + gsNombreBanco.left(20));
    }
    ImprimeLineaTexto(QString());
}

void Module1::ImprimeCabeceraSpool() {
    const QString margin = blanks(10);
    giLineaY = 0;
    ImprimeEtiquetaSpool(reports::fontTag());
    ImprimeEtiquetaSpool(reports::sheetsTag(1));
    // gsLinea was emptied by GeneraReporteSpool, so this puts an empty text record between the
    // tags.
    ImprimeLineaSpool(gsLinea);
    ImprimeEtiquetaSpool(reports::orientationTag(QStringLiteral("V")));
    ImprimeEtiquetaSpool(reports::colourTag(reports::kWindowColour));
    giLineas = 1;
    for (int i = 0; i < 4; ++i) ImprimeLineaSpool(QString());
    const QDateTime now = platform::now();
    // The fixed "01/01" and the single sheet announced above hold because the report has at most
    // 33 lines after the count restarts at 1, well short of the 80 that start a new sheet.
    ImprimeLineaSpool(margin + platform::vb::FormatDate(now, QStringLiteral("dd/mm/yyyy")) +
                      blanks(56) + QStringLiteral("Pag. 01/01"));
    ImprimeLineaSpool(margin + platform::vb::FormatDate(now, QStringLiteral("hh:mm:ss")));
    ImprimeLineaSpool(QString());
    ImprimeLineaSpool(blanks(16) + QStringLiteral("Resumen de declaración generada - 985"));
    ImprimeLineaSpool(QString());
    ImprimeLineaSpool(margin + QStringLiteral("DOCUMENTO        : ") + gsRuc);
    ImprimeLineaSpool(margin + QStringLiteral("RAZON SOCIAL     : ") + gsRazonSocial);
    ImprimeLineaSpool(margin + QStringLiteral("FORMULARIO       : ") + gsFormulario +
                      QStringLiteral("-MXR Zelmora"));
    ImprimeLineaSpool(margin + QStringLiteral("PERIODO          : ") + periodText(gsPeriodo));
    ImprimeLineaSpool(
        margin + rectification(QStringLiteral("RECTIFICATORIA   : "), casilla(871), casilla(5)));
    ImprimeLineaSpool(margin + QStringLiteral("FORMA DE PAGO    : ") +
                      (gbEfectivo ? QStringLiteral("EFECTIVO") : QStringLiteral("CHEQUE")));
    if (!gbEfectivo) {
        ImprimeLineaSpool(margin + QStringLiteral("NUMERO DE CHEQUE : ") + gsNroCheque);
        ImprimeLineaSpool(margin + QStringLiteral("BANCO            : ") + gsNombreBanco);
    }
    ImprimeLineaSpool(QString());
    ImprimeLineaSpool(QString());
}

namespace {

// One line of the tax table: a label for each report and the numbers of the boxes with the
// resulting and the paid amount. Spool labels are 15 characters long and text labels 13; a new
// label must keep its length or the amounts after it shift.
struct TaxRow {
    QString spoolLabel, textLabel;
    int result, paid;
    bool keepColumn;  // a missing result keeps its column blank
};

}  // namespace

// The rows of the tax table that this declaration shows.
static QList<TaxRow> taxRows(const Module1& m) {
    QList<TaxRow> rows;
    rows << TaxRow{"IGV CTA Propia ", "IGV CTA Prop.", 188, 189, false};
    // Periods compare as yyyymm text. This row ends where the next one begins, at 200011, so a
    // declaration never shows both.
    if (m.casilla(865) == QLatin1String("1") && m.gsPeriodo < QLatin1String("200011"))
        rows << TaxRow{"IGV Agrario    ", "IGV Agrario  ", 196, 195, false};
    if (m.casilla(873) == QLatin1String("1") && m.gsPeriodo >= QLatin1String("200011"))
        rows << TaxRow{"Imp. Especial  ", "Imp. Especial", 384, 385, false};
    if (m.casilla(867) == QLatin1String("1") && m.gsPeriodo >= QLatin1String("200404"))
        rows << TaxRow{"Vtas.Arr.Pilado", "Vt.Arr.Pilado", 344, 345, false};
    // The regime changes only the label; boxes 324 and 307 are used in every case. Any value but
    // "1" or "5", a missing one included, gives the general third-category label.
    const QString regime = m.casilla(861);
    if (regime == QLatin1String("1"))
        rows << TaxRow{"Reg Especial   ", "Reg Especial ", 324, 307, false};
    else if (regime == QLatin1String("5"))
        rows << TaxRow{"Rta.Reg.RMT    ", "Rta.Reg.RMT  ", 324, 307, false};
    else
        rows << TaxRow{"Renta 3ra      ", "Renta de 3ra ", 324, 307, false};
    rows << TaxRow{"Ret 4ta Categ. ", "Ret 4ta Categ", 375, 379, true};
    rows << TaxRow{"IES-Ret Indepe.", "IES-Ret Indep", 546, 551, true};
    return rows;
}

void Module1::ImprimeTributosTexto() {
    ImprimeLineaTexto(QStringLiteral("TRIBUTO        IMP.RESULT.   MONTO PAGO"));
    for (const TaxRow& row : taxRows(*this)) {
        gsLinea = row.textLabel;
        // A row prints when at least one of its two boxes holds a number, zero included. With
        // neither, the whole row is dropped, even one that keeps its column.
        bool any = false;
        if (const auto v = number(casilla(row.result))) {
            AgregaColumnaMonto(gsLinea, *v, kAmountMask, 12);
            any = true;
        } else if (row.keepColumn) {
            // Fills the place of the missing result so that the paid amount still stands under its
            // own heading.
            gsLinea += blanks(13);
        }
        if (const auto v = number(casilla(row.paid))) {
            AgregaColumnaMonto(gsLinea, *v, kAmountMask, 12);
            any = true;
        }
        if (any) ImprimeLineaTexto(gsLinea);
        gsLinea.clear();
    }
    ImprimeLineaTexto(QString());
    gsLinea = QStringLiteral("TOTAL:") + blanks(19);
    // Without a number in box 870 the line shows only its label.
    if (const auto v = number(casilla(870))) AgregaColumnaMonto(gsLinea, *v, kAmountMask, 13);
    ImprimeLineaTexto(gsLinea);
    gsLinea.clear();
    ImprimeLineaTexto(QString());
    ImprimeLineaTexto(QStringLiteral("NC ") + gsCodNc + blanks(2) +
                      QStringLiteral("Fec.Generación: ") +
                      platform::vb::FormatDate(platform::now(), QStringLiteral("dd/mm/yyyy")));
}

void Module1::ImprimeTributosSpool() {
    const QString margin = blanks(10);
    ImprimeLineaSpool(margin + QStringLiteral("TRIBUTO            IMP.RESULT.     MONTO PAGO"));
    // The same rows and rules as in the text version, with amounts 14 wide instead of 12, so the
    // blank filler grows from 13 to 15.
    for (const TaxRow& row : taxRows(*this)) {
        gsLinea = margin + row.spoolLabel;
        bool any = false;
        if (const auto v = number(casilla(row.result))) {
            AgregaColumnaMonto(gsLinea, *v, kAmountMask, 14);
            any = true;
        } else if (row.keepColumn) {
            gsLinea += blanks(15);
        }
        if (const auto v = number(casilla(row.paid))) {
            AgregaColumnaMonto(gsLinea, *v, kAmountMask, 14);
            any = true;
        }
        if (any) ImprimeLineaSpool(gsLinea);
        // The buffer is emptied even when the row was dropped; the label must not linger in the
        // shared line.
        gsLinea.clear();
    }
    ImprimeLineaSpool(QString());
    gsLinea = margin + QStringLiteral("TOTAL:") + blanks(24);
    if (const auto v = number(casilla(870))) AgregaColumnaMonto(gsLinea, *v, kAmountMask, 14);
    ImprimeLineaSpool(gsLinea);
    gsLinea.clear();
    ImprimeLineaSpool(QString());
    ImprimeLineaSpool(margin + QStringLiteral("NC ") + gsCodNc + blanks(8) +
                      QStringLiteral("Fec.Generación: ") +
                      platform::vb::FormatDate(platform::now(), QStringLiteral("dd/mm/yyyy")));
    for (int i = 0; i < 3; ++i) ImprimeLineaSpool(QString());
}

int runSelvic(const QStringList& arguments) {
    // Nobody is asked whether to wait for another program: a bounded
    // wait, then the database's error as it always was.
    platform::BoundedDatabaseWait wait;
    // Declared after the wait and therefore destroyed before it, so the bounded wait still holds
    // while the program object closes its file and database.
    Module1 program;
    return program.Main(arguments);
}

}  // namespace send_summary
