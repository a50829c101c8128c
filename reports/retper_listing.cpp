// The withholdings and perceptions listing (report kind 5).
#include <cmath>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/renta.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "reports/dispatcher.h"
#include "reports/imprep.h"
#include "reports/listing_common.h"
#include "reports/listings.h"
#include "reports/record_writer.h"
#include "reports/report_state.h"

using namespace reports::detail;

namespace {

const QString kAmountFormat = QStringLiteral("###,###,###,###,##0.00");

// Any value other than "R" counts as perceptions, here and in retPerListingQuery, so the titles
// and the tables agree.
bool withholdings() {
    return gsTipoLista == QLatin1String("R");
}

QString rule() {
    return QLatin1Char(' ') + QString(117, QLatin1Char('_'));
}

// The period is held year first: "202403" gives "03/2024".
QString periodText() {
    return gsPeriodo.mid(4, 2) + QLatin1Char('/') + gsPeriodo.left(4);
}

// Writes a count and an amount between two rules. It builds its text in the shared gsLinea, so a
// detail row must be printed before the call; the buffer is left empty for the next row.
void countBlock(const QString& label, double rows, double total) {
    ImprimeLinea(rule());
    gsLinea = padLeft(QString::number(rows, 'f', 0), 5) + QStringLiteral(" Registros ") + label;
    AgregaColumnaMonto(total, kAmountFormat, 16);
    ImprimeLinea(gsLinea);
    gsLinea.clear();
    ImprimeLinea(rule());
}

}  // namespace

// Each run of the lambda writes the listing from its first header to its total. Header kind 3 is
// the number under which installListingReports registers CabeceraRetPer, so the writer finds the
// same header at a later page break; the first one is called directly here.
void ImprimeRetPer() {
    printCopies([] {
        giAncho = 104;
        gyTipoCabecera = 3;
        CabeceraRetPer(QString());
        DetalleRetPer();
    });
}

// Writes the page heading and resets the position and line count for the new page. The unnamed
// parameter is there only to fit the signature that registerPageHeader takes.
void CabeceraRetPer(const QString&) {
    const QDateTime now = platform::now();
    const QString fecha = platform::vb::FormatDate(now, QStringLiteral("dd/mm/yyyy"));
    const QString hora = platform::vb::FormatDate(now, QStringLiteral("hh:mm:ss"));
    const QString pagina = pageLabel();

    // The estimate is the rows plus 7 plus gdNumLineas, at 45 to a sheet. With 100 rows and
    // gdNumLineas 0, 107 / 45 is 2 in whole numbers, plus 1 makes 3 sheets; an exact multiple such
    // as 90 also gives 3.
    giNumRegistros = toInteger(listingRows().recordCount() + 7 + gdNumLineas);
    const int sheets = giNumRegistros / 45 + 1;
    giAncho = 112;
    giPosY = 0;
    offerListingTags(sheets);
    giLineas = 1;
    for (int i = 0; i < 3; ++i) ImprimeLinea(QString());

    QString line = reports::centredLine(QStringLiteral("MXR Zelmora"), 112, false);
    reports::midReplace(line, 1, QStringLiteral("KORVA"));
    line += QLatin1Char(' ');
    reports::midReplace(line, 112,
                        withholdings() ? QStringLiteral("IGV014") : QStringLiteral("IGV016"));
    ImprimeLinea(gsMargen + line);

    // Sheets count from 0 and pages from 1, hence giPagina - 1.
    ImprimeCuadro(6200, 1950, 6200, 2800, giPagina - 1);

    const QString title = (withholdings() ? QStringLiteral("REPORTE DE RETENCIONES - PERIODO ")
                                          : QStringLiteral("REPORTE DE PERCEPCIONES - PERIODO ")) +
                          periodText();
    line = reports::centredLine(title, 112, true);
    reports::midReplace(line, 1, fecha);
    // The start column moves with the length of the label, so that its last character falls on
    // column 117: a label of 10 characters starts at 108.
    reports::midReplace(line, 112 - static_cast<int>(pagina.size()) + 6, pagina);
    ImprimeLinea(gsMargen + line);
    ImprimeLinea(gsMargen + hora);
    ImprimeLinea(QString());
    ImprimeLinea(QString());
    ImprimeLinea(padRight(
        gsMargen + QStringLiteral("DECLARANTE   : ") + gsRuc + QStringLiteral("  ") + gsRazonSocial,
        105));
    ImprimeLinea(rule());
    if (withholdings())
        ImprimeLinea(blanks(15) + QStringLiteral("INFORMACIÓN DEL COMPROBANTE DE RETENCIÓN ") +
                     blanks(10) + QStringLiteral(" DOCUMENTO QUE DIO ORIGEN A LA RETENCIÓN"));
    else
        ImprimeLinea(blanks(12) + QStringLiteral("INFORMACIÓN DEL COMPROBANTE DE PERCEPCIÓN ") +
                     blanks(10) + QStringLiteral(" DOCUMENTO QUE DIO ORIGEN A LA PERCEPCIÓN"));
    ImprimeLinea(rule());
    ImprimeLinea(QStringLiteral(" ") +
                 QStringLiteral(" RUC agente  Serie  Número    Fecha de      Importe del        "
                                "Tipo  Serie   Número        Fecha de    Valor total"));
    ImprimeLinea(
        QStringLiteral(" ") +
        (withholdings()
             ? QStringLiteral(" de retención                  emisión      comprobante    "
                              "                                emisión      compr. pago ")
             : QStringLiteral(" de percepción                 emisión      comprobante    "
                              "                                emisión      compr. pago ")));
    ImprimeLinea(rule());
    // The heading is written with a width of 112 and the detail rows with 180. Both are set here
    // because this runs again at page breaks, so the 104 of ImprimeRetPer does not last beyond
    // this call.
    giAncho = 180;
}

// Prints one line for each row of the recordset, with a running sub-total after every 45 rows and
// the total at the end. It goes back to the first row itself, so another copy can read the same
// recordset again.
void DetalleRetPer() {
    platform::Recordset& rs = listingRows();
    gsLinea.clear();
    rs.moveFirst();
    QString previousKey;
    int block = 1;
    double rows = 0;
    double total = 0;
    while (!rs.eof()) {
        // The certificate key: the first three columns, by position.
        const QString key = platform::trimBlanks(rs.value(0).toString()) +
                            platform::trimBlanks(rs.value(1).toString()) +
                            platform::trimBlanks(rs.value(2).toString());
        // Certificate data is printed only where the key changes, which needs the rows of one
        // certificate to stand together, as the order in retPerListingQuery puts them. previousKey
        // is kept across sub-totals, so a certificate that goes on after one is not printed again.
        if (key != previousKey) {
            gsLinea += QStringLiteral("  ") +
                       padRight(platform::vb::Format(text(rs, QStringLiteral("num_doc_ret")),
                                                     QStringLiteral("0#")),
                                8);
            gsLinea += QStringLiteral("  ") +
                       padRight(platform::trimBlanks(text(rs, QStringLiteral("num_serie_cr"))), 4);
            gsLinea += QStringLiteral("  ") +
                       padRight(platform::trimBlanks(text(rs, QStringLiteral("num_cr"))), 8);
            gsLinea += QStringLiteral("  ") +
                       platform::vb::FormatDate(text(rs, QStringLiteral("fec_emision_cr")),
                                                QStringLiteral("dd/mm/yyyy"));
            const double certificate = amount(rs, QStringLiteral("mto_imp_cr"));
            AgregaColumnaMonto(certificate, kAmountFormat, 15);
            // The join repeats the certificate amount on each of its documents, so it is added
            // once per certificate: 50.00 with three documents adds 50.00 to total, but 3 to rows.
            total += certificate;
        } else {
            // These blanks stand in for the certificate columns, which keeps the document columns
            // in place.
            gsLinea += blanks(57);
        }
        QString tipo = platform::trimBlanks(text(rs, QStringLiteral("tip_cp")));
        gsLinea += QStringLiteral("  ") + padRight(ImpRep::DescripcionTipoDoc(tipo), 10);
        gsLinea += QLatin1Char(' ') +
                   padRight(platform::trimBlanks(text(rs, QStringLiteral("num_serie_cp"))), 4);
        gsLinea += QStringLiteral("  ") +
                   padRight(platform::trimBlanks(text(rs, QStringLiteral("num_cp"))), 15);
        gsLinea +=
            QLatin1Char(' ') + platform::vb::FormatDate(text(rs, QStringLiteral("fec_emision_cp")),
                                                        QStringLiteral("dd/mm/yyyy"));
        const double voucher = amount(rs, QStringLiteral("mto_imp_cp"));
        // Zero and negative amounts are shown without sign in brackets: -12.5 becomes (12.50).
        if (voucher > 0)
            AgregaColumnaMonto(voucher, kAmountFormat, 15);
        else
            gsLinea += ImpRep::AlineaDerecha(
                platform::vb::Format(std::fabs(voucher), QStringLiteral("(###,###,##0.#0)")), 16);
        rows += 1;
        ImprimeLinea(gsLinea);
        gsLinea.clear();
        rs.moveNext();
        previousKey = key;
        ++block;
        // block starts at 1 and grows after each row, so it reaches 46 after 45 rows. Only block
        // starts again; rows and total run on, so the second sub-total shows 90 rows.
        if (block == 46) {
            countBlock(blanks(13) + QStringLiteral("Sub-Total: "), rows, total);
            block = 1;
        }
    }
    countBlock(blanks(17) + QStringLiteral("Total: "), rows, total);
    // With gdNumLineas 0 this holds from 38 rows after the last sub-total, where block is 39 and
    // the sum 46. The line count must be raised before the blank line below, which is the last
    // line written here.
    if (gdNumLineas + 7 + block > 45) giLineas = 64;
    ImprimeLinea(QString());
}

namespace reports {

// DetalleRetPer reads the first three columns by position as its key, so they must stay first and
// in this order. The values are bound in the order of the question marks: RUC, period, type.
SqlQuery retPerListingQuery(const QString& tipoLista, const QString& ruc, const QString& periodo) {
    const bool retenciones = tipoLista == QLatin1String("R");
    return SqlQuery{
        QStringLiteral(
            "select a.num_doc_ret,a.num_serie_cr,a.num_cr,a.fec_emision_cr,"
            " a.mto_imp_cr, b.tip_cp,b.num_serie_cp,b.num_cp,fec_emision_cp,mto_imp_cp") +
            (retenciones ? QStringLiteral(" from F985RETCAB a, F985RETDET b ")
                         : QStringLiteral(" from F985PERCAB a, F985PERDET b ")) +
            QStringLiteral(" where a.doc_id_d = ? and a.periodo= ? and a.tip_retencion=?"
                           " and a.tip_doc_ret=6  and a.num_doc_ret=b.num_doc_ret "
                           " and a.num_serie_cr=b.num_serie_cr and a.num_cr=b.num_cr "
                           " Order by b.num_doc_ret,a.num_serie_cr, a.num_cr asc "),
        {ruc, periodo, retenciones ? tipoLista : QStringLiteral("P")}};
}

// Must run before the dispatcher is asked for kinds 4 or 5. The header numbers are those that a
// listing puts in gyTipoCabecera.
void installListingReports() {
    registerReport(5, [](const QString&) { ImprimeRetPer(); });
    registerReport(4, [](const QString&) { ImprimeTrabajadores(); });
    registerPageHeader(1, CabeceraDetalleTrabajadores);
    registerPageHeader(2, CabeceraResumenTrabajadores);
    registerPageHeader(3, CabeceraRetPer);
}

}  // namespace reports
