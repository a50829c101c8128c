// The independent-workers listings (report kind 4): the summary, one line
// per worker, and the detail, each worker with its fee receipts.

#include "core/base_datos.h"
#include "core/globals.h"
#include "core/renta.h"
#include "core/runtime_error.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "reports/listing_common.h"
#include "reports/listings.h"
#include "reports/record_writer.h"
#include "reports/report_state.h"

using namespace reports::detail;

namespace {

const QString kAmountFormat = QStringLiteral("###,###,###,###,##0.00");
// One leading digit fewer than kAmountFormat; the detail listing uses it for its withheld columns,
// which are 17 wide rather than 18.
const QString kWithheldFormat = QStringLiteral("##,###,###,###,##0.00");

QString underline(int n) {
    return QLatin1Char(' ') + QString(n, QLatin1Char('_'));
}

// The abbreviation of a document type code (entries 1 to 50).
QString tipoDoc(const QString& code) {
    // Val turns a code without leading digits into 0, which the range check refuses along with
    // anything above 50, so the array is read only at entries 1 to 50.
    const int index = toInteger(platform::vb::Val(code));
    if (index < 1 || index > 50) throw core::RunTimeError(core::kErrSubscript);
    return gaTipoDoc[index];
}

QString periodText() {
    // The period is held as yyyymm: "200412" prints as "12/2004".
    return gsPeriodo.mid(4, 2) + QLatin1Char('/') + gsPeriodo.left(4);
}

bool filtered() {
    // One filled filter is enough to make the closing note list the filters.
    return !gsFiltroPaterno.isEmpty() || !gsFiltroMaterno.isEmpty() || !gsFiltroNombre1.isEmpty() ||
           !gsFiltroRuc.isEmpty() || !gsFiltroNombre2.isEmpty() || !gsFiltroTipoDoc.isEmpty();
}

// The closing note of both listings; with `gap`, two empty lines follow a
// note without filters.
void notes(bool detailed, bool gap) {
    QString which;
    // Orders 6 and 9 narrow the wording to valid or invalid RUC numbers; with any other order the
    // note speaks of all workers.
    if (gyOrden == 6)
        which = QStringLiteral(" con número de RUC válido");
    else if (gyOrden == 9)
        which = QStringLiteral(" con número de RUC inválido");
    const QString base = QStringLiteral("   Nota: Incluye a todos los trabajadores") + which;
    if (!filtered()) {
        ImprimeLinea(base);
        if (gap) {
            ImprimeLinea(QString());
            ImprimeLinea(QString());
        }
        return;
    }
    ImprimeLinea(base + QStringLiteral(" que cumplen los siguientes filtros:"));
    // The number filter shares the line of the document type, so both print only when the type
    // code is numeric. tipoDoc still throws for a number outside 1 to 50.
    if (platform::vb::IsNumeric(gsFiltroTipoDoc)) {
        ImprimeLinea(QStringLiteral("   Tipo Doc: ") + AlineaDerecha(tipoDoc(gsFiltroTipoDoc), 10) +
                     (detailed ? QStringLiteral("                  Número:")
                               : QStringLiteral("                Número:")) +
                     AlineaDerecha(gsFiltroRuc, 11));
    }
    if (detailed) {
        ImprimeLinea(QStringLiteral("   Apellido Paterno: ") + AlineaDerecha(gsFiltroPaterno, 21) +
                     QStringLiteral("Apellido Materno: ") + AlineaDerecha(gsFiltroMaterno, 21));
        ImprimeLinea(QStringLiteral("   Nombres : ") + AlineaDerecha(gsFiltroNombre1, 21));
    } else {
        ImprimeLinea(QStringLiteral("   Ap. Pat: ") + AlineaDerecha(gsFiltroPaterno, 21) +
                     QStringLiteral(" Ap. Mat: ") + AlineaDerecha(gsFiltroMaterno, 21) +
                     QStringLiteral(" Nombres: ") + AlineaDerecha(gsFiltroNombre1, 21));
    }
}

// The header of both listings; W is giAncho.
void workersHeader(bool detailed) {
    const int w = giAncho;
    const QDateTime now = platform::now();
    const QString fecha = platform::vb::FormatDate(now, QStringLiteral("dd/mm/yyyy"));
    const QString hora = platform::vb::FormatDate(now, QStringLiteral("hh:mm:ss"));
    const QString pagina = pageLabel();
    int sheets = 0;
    if (!detailed) {
        giNumRegistros = listingRows().recordCount();
        // 63 is the count of worker lines between two sub-totals in DetalleResumenTrabajadores.
        // With 100 rows, 100 / 63 + 1 announces 2 sheets.
        sheets = giNumRegistros / 63 + 1;
    } else {
        // The count runs one query per worker and leaves the shared row cursor at the end.
        // Clearing the flag keeps later headers from repeating it; they reuse giNumRegistros.
        if (gbEstimarLineas) {
            CuentaLineasDetalle();
            gbEstimarLineas = false;
        }
        // giNumRegistros holds estimated printed lines here, not workers: 150 lines give 150 / 68
        // + 1 = 3 sheets.
        sheets = giNumRegistros / 68 + 1;
    }
    giPosY = 0;
    offerListingTags(sheets);
    giLineas = 1;
    for (int i = 0; i < 3; ++i) ImprimeLinea(QString());

    QString line = reports::centredLine(QStringLiteral("MXR Zelmora"), w, false);
    reports::midReplace(line, 1, QStringLiteral("KORVA"));
    line += QLatin1Char(' ');
    reports::midReplace(line, w, QStringLiteral("IGV012"));
    ImprimeLinea(gsMargen + line);

    line = reports::centredLine(
        (detailed ? QStringLiteral("REPORTE DETALLADO DE TRABAJADORES - PERIODO ")
                  : QStringLiteral("REPORTE RESUMIDO  DE  TRABAJADORES - PERIODO ")) +
            periodText(),
        w, true);
    reports::midReplace(line, 1, fecha);
    // The start is worked out so that the page label ends at column w + 5: with w = 104 and a
    // label of 10 characters it covers columns 100 to 109.
    reports::midReplace(line, w + 5 - static_cast<int>(pagina.size()) + 1, pagina);
    ImprimeLinea(gsMargen + line);

    line = reports::centredLine(QStringLiteral("ORDENADO POR - ") + gsOrdenadoPor, w, true);
    reports::midReplace(line, 1, hora);
    ImprimeLinea(gsMargen + line);
    ImprimeLinea(QString());
    ImprimeLinea(QString());

    // The line is padded first so that the currency label, 20 characters long, falls inside it:
    // columns 97 to 116 of 120 in the detail, 85 to 104 of 105 in the summary.
    line = padRight(
        gsMargen + QStringLiteral("INFORMANTE   : ") + gsRuc + QStringLiteral("  ") + gsRazonSocial,
        detailed ? 120 : 105);
    reports::midReplace(line, detailed ? 97 : 85, QStringLiteral("MONEDA: NUEVOS SOLES"));
    ImprimeLinea(line);
    const int ruleWidth = detailed ? 119 : 113;
    ImprimeLinea(underline(ruleWidth));
    if (detailed) {
        ImprimeLinea(
            QStringLiteral(" Serie  Número de   Fecha de             Rentas    %  de       "
                           "Retenciones       Retenciones    Nro.ord.Form. Suspen."));
        ImprimeLinea(
            QStringLiteral(" ") +
            QStringLiteral("        Recibo     Emisión                4ta      4ta            "
                           "4ta               IES            de Retenciones    "));
    } else {
        ImprimeLinea(
            QStringLiteral(" Nro.  Doc.             Nombres                   Domic.  Cant.    "
                           "      Rentas      Retenciones      Retenciones"));
        ImprimeLinea(
            QStringLiteral(" Reg.                                                     Recibos   "
                           "       4ta             4ta              IES"));
    }
    ImprimeLinea(underline(ruleWidth));
}

// Sums over the whole listing so far. They are not reset after a sub-total, so each sub-total is a
// running total from the first worker.
struct SummaryTotals {
    double recibos = 0, renta = 0, retRta = 0, retFon = 0;
};

void summaryBlock(const SummaryTotals& t, bool last) {
    const int width = last ? 113 : 117;
    ImprimeLinea(underline(width));
    // Both labels are 14 characters long, which keeps the amounts of sub-totals and totals in the
    // same columns. AgregaColumnaMonto works on the shared gsLinea, so a caller must have printed
    // its own line before coming here.
    gsLinea = QString(39, QLatin1Char(' ')) +
              (last ? QStringLiteral("      Totales:") : QStringLiteral("  Sub-Totales:"));
    AgregaColumnaMonto(t.recibos, QStringLiteral("##,##0"), 8);
    AgregaColumnaMonto(t.renta, kAmountFormat, 16);
    AgregaColumnaMonto(t.retRta, kAmountFormat, 16);
    AgregaColumnaMonto(t.retFon, kAmountFormat, 16);
    ImprimeLinea(gsLinea);
    gsLinea.clear();
    ImprimeLinea(underline(width));
    notes(false, !last);
}

// Used twice in the detail listing: one set starts anew for each worker, the other runs through
// all of them.
struct DetailSums {
    double rec = 0, rta = 0, ies = 0;
};

// Builds its line in the shared gsLinea and leaves it empty, so any receipt line must be printed
// before the call.
void detailBlock(const QString& label, const DetailSums& s) {
    ImprimeLinea(underline(119));
    gsLinea = QString(15, QLatin1Char(' ')) + label;
    AgregaColumnaMonto(s.rec, kAmountFormat, 18);
    gsLinea += QString(6, QLatin1Char(' '));
    AgregaColumnaMonto(s.rta, kWithheldFormat, 17);
    AgregaColumnaMonto(s.ies, kWithheldFormat, 17);
    ImprimeLinea(gsLinea);
    gsLinea.clear();
    ImprimeLinea(underline(119));
}

// The receipts of a worker row of the listing.
platform::Recordset receiptsOf(const platform::Recordset& rs, bool board) {
    // `board` splits the receipts by tip_retencion, so a worker with both kinds sees each kind
    // under the matching listing row; a Null there meets neither condition. The values are bound
    // by position and must keep the order of the question marks.
    return core::snapshot(
        QStringLiteral("Select * from F985RDDET WHERE tip_doc_d=6 and doc_id_d=? and periodo=? "
                       "and formulario=? and ") +
            (board ? QStringLiteral("tip_retencion='D'") : QStringLiteral("tip_retencion<>'D'")) +
            QStringLiteral(" and num_doc_ret = ? and tip_doc_ret=? order by tip_doc_ret"),
        {gsRuc, gsPeriodo, gsFormulario, text(rs, QStringLiteral("num_doc_ret")),
         platform::vb::Val(text(rs, QStringLiteral("tip_doc_ret")))});
}

}  // namespace

void ImprimeTrabajadores() {
    // The width and the header type are set before the header is printed, because workersHeader
    // centres its titles on giAncho. Any answer but Yes gives the summary.
    printCopies([] {
        const int answer =
            platform::MsgBox(QStringLiteral("¿Desea incluir detalles de Recibo por Honorarios?"),
                             platform::vbQuestion | platform::vbYesNo, QStringLiteral("Confirmar"));
        if (answer == platform::vbYes) {
            giAncho = 110;
            gyTipoCabecera = 1;
            CabeceraDetalleTrabajadores(QString());
            DetalleTrabajadores();
        } else {
            giAncho = 104;
            gyTipoCabecera = 2;
            CabeceraResumenTrabajadores(QString());
            DetalleResumenTrabajadores();
        }
    });
}

void CabeceraResumenTrabajadores(const QString&) {
    workersHeader(false);
}

void CabeceraDetalleTrabajadores(const QString&) {
    workersHeader(true);
}

void DetalleResumenTrabajadores() {
    // The rows are shared with the header, which may have moved them, so the listing goes back to
    // the first one itself.
    platform::Recordset& rs = listingRows();
    gsLinea.clear();
    rs.moveFirst();
    int block = 1;
    int ordinal = 0;
    SummaryTotals totals;
    QString previousType, previousNumber;
    bool first = true;
    while (!rs.eof()) {
        const QString retencion = text(rs, QStringLiteral("Tip_Retencion"));
        gsLinea = QLatin1Char(' ') + padRight(tipoDoc(text(rs, QStringLiteral("tip_doc_ret"))), 10);
        gsLinea += QLatin1Char(' ') +
                   padRight(platform::trimBlanks(text(rs, QStringLiteral("num_doc_ret"))), 12);
        for (const char* name : {"Apellido_p", "Apellido_m", "Nombre_1", "nombre_2"})
            gsLinea += QLatin1Char(' ') + platform::trimBlanks(text(rs, QLatin1String(name)));
        // The type and number fields with their blanks take 24 columns, which leaves 20 for the
        // names. The exact width of 44 matters below, where a repeated worker's line is cut at
        // that column.
        gsLinea = gsLinea.left(44).leftJustified(44);
        // Only rows of type "D" say whether the person is domiciled; the others keep the column
        // blank.
        QString mark = QStringLiteral("  ");
        if (retencion == QLatin1String("D"))
            mark = amount(rs, QStringLiteral("ind_domicilio")) == 1 ? QStringLiteral("SI")
                                                                    : QStringLiteral("NO");
        gsLinea += padLeft(mark, 6);
        if (retencion == QLatin1String("R")) {
            QString count = platform::trimBlanks(text(rs, QStringLiteral("ctd_recib")));
            if (platform::vb::Format(count, QStringLiteral("####0")).size() >= 4)
                count = count.left(4);
            gsLinea += QStringLiteral("   ") +
                       platform::vb::Format(count, QStringLiteral("####0")).rightJustified(4);
            totals.recibos += amount(rs, QStringLiteral("ctd_recib"));
        } else {
            // Seven characters, the same as the three blanks and four digits of a receipt count,
            // so the amounts stay aligned. These rows add nothing to the receipt total.
            gsLinea += QStringLiteral("      -");
        }
        const double renta = amount(rs, QStringLiteral("mto_renta"));
        const double retRta = amount(rs, QStringLiteral("mto_ret_rta"));
        const double retFon = amount(rs, QStringLiteral("mto_ret_fon"));
        AgregaColumnaMonto(renta, kAmountFormat, 16);
        AgregaColumnaMonto(retRta, kAmountFormat, 16);
        AgregaColumnaMonto(retFon, kAmountFormat, 16);
        totals.renta += renta;
        totals.retRta += retRta;
        totals.retFon += retFon;

        const QString type = platform::trimBlanks(text(rs, QStringLiteral("tip_doc_ret")));
        const QString number = platform::trimBlanks(text(rs, QStringLiteral("num_doc_ret")));
        // Only neighbouring rows are compared, so a worker is numbered once as long as the query
        // delivers rows of the same document together.
        if (first || type != previousType || number != previousNumber) {
            ++ordinal;
            gsLinea = padLeft(QString::number(ordinal), 5) + gsLinea;
        } else {
            // A further row of the same worker takes no number and hides type, document and names:
            // 49 blanks replace the 5 columns of the ordinal and the 44 cut off, and the rest
            // stays in its columns.
            gsLinea = QString(49, QLatin1Char(' ')) + gsLinea.mid(44);
        }
        first = false;
        ImprimeLinea(gsLinea);
        gsLinea.clear();
        rs.moveNext();
        previousType = type;
        previousNumber = number;
        ++block;
        // The counter starts at 1 and rises after each row, so a sub-total follows every 63rd row.
        if (block == 64) {
            summaryBlock(totals, false);
            block = 1;
        }
    }
    // Printed whatever the last block held: a listing of exactly 63 rows ends with a sub-total
    // followed directly by the totals.
    summaryBlock(totals, true);
}

void DetalleTrabajadores() {
    platform::Recordset& rs = listingRows();
    gsLinea.clear();
    rs.moveFirst();
    // The counter starts at 6, so the first inner sub-total comes after 58 receipts and later ones
    // after 63. It counts receipts only and runs on from one worker to the next.
    int block = 6;
    int ordinal = 0;
    DetailSums totals;
    // Periods are yyyymm text of equal length, so comparing them as text follows time: "200411"
    // still shows the IES column, "200412" no longer does.
    const bool withIes = gsPeriodo < QLatin1String("200412");
    while (!rs.eof()) {
        ++ordinal;
        DetailSums worker;
        // `board` covers every type but "R" and chooses the receipts and their layout; `dietas` is
        // exactly "D" and only adds the domicile to the heading.
        const bool board = text(rs, QStringLiteral("Tip_Retencion")) != QLatin1String("R");
        const bool dietas = text(rs, QStringLiteral("Tip_Retencion")) == QLatin1String("D");
        QString name;
        for (const char* column : {"Apellido_p", "Apellido_m", "Nombre_1", "nombre_2"}) {
            // string_view compares the characters; comparing the bare pointers would depend on how
            // the literals are stored. The first name part gets no blank before it.
            if (column != std::string_view("Apellido_p")) name += QLatin1Char(' ');
            name += platform::trimBlanks(text(rs, QLatin1String(column)));
        }
        QString line = QStringLiteral("  ") + QString::number(ordinal) + QStringLiteral(") ") +
                       padRight(tipoDoc(text(rs, QStringLiteral("tip_doc_ret"))), 10) +
                       padRight(text(rs, QStringLiteral("num_doc_ret")), 11) + QLatin1Char(' ') +
                       padRight(name, 34).left(34) + QString(10, QLatin1Char(' '));
        if (dietas)
            line += amount(rs, QStringLiteral("ind_domicilio")) == 1
                        ? QStringLiteral("DOMICILIADO")
                        : QStringLiteral("NO DOMICILIADO");
        ImprimeLinea(line);
        ImprimeLinea(QString());

        platform::Recordset receipts = receiptsOf(rs, board);
        while (!receipts.eof()) {
            if (!board) {
                gsLinea =
                    QStringLiteral("  ") + padRight(text(receipts, QStringLiteral("num_ser")), 4) +
                    QStringLiteral("   ") + padRight(text(receipts, QStringLiteral("num_rec")), 8) +
                    QStringLiteral("   ") +
                    platform::vb::FormatDate(text(receipts, QStringLiteral("fec_emi")),
                                             QStringLiteral("dd/mm/yyyy")) +
                    QLatin1Char(' ');
            } else {
                gsLinea = QStringLiteral("            DIETAS            ");
            }
            const double rec = amount(receipts, QStringLiteral("mto_rec"));
            AgregaColumnaMonto(rec, kAmountFormat, 18);
            if (!board)
                AgregaColumnaMonto(amount(receipts, QStringLiteral("por_rta")),
                                   QStringLiteral("##0.00"), 5);
            else
                gsLinea += QString(6, QLatin1Char(' '));
            const double rta = amount(receipts, QStringLiteral("mto_rta"));
            AgregaColumnaMonto(rta, kWithheldFormat, 17);
            double ies = 0;
            // From 200412 on the amount is not read, so it adds 0 to the sums; the total lines
            // print their IES column all the same.
            if (withIes) {
                ies = amount(receipts, QStringLiteral("mto_ies"));
                AgregaColumnaMonto(ies, kWithheldFormat, 17);
            }
            // A receipt without a form number simply ends its line after the amounts.
            if (!receipts.value(QStringLiteral("num_for")).isNull())
                gsLinea +=
                    QStringLiteral("   ") + padRight(text(receipts, QStringLiteral("num_for")), 8);
            ImprimeLinea(gsLinea);
            gsLinea.clear();
            worker.rec += rec;
            worker.rta += rta;
            worker.ies += ies;
            totals.rec += rec;
            totals.rta += rta;
            totals.ies += ies;
            ++block;
            if (block == 64) {
                // Shows this worker's sums so far. They are not reset, so the block that closes
                // the worker still covers all of its receipts.
                detailBlock(QStringLiteral("  Sub-Totales:"), worker);
                block = 1;
            }
            receipts.moveNext();
        }
        // A worker without receipts gets this block too, with zero sums.
        detailBlock(QStringLiteral("    Sub-Totales:"), worker);
        rs.moveNext();
    }
    detailBlock(QStringLiteral("        Totales:"), totals);
    notes(true, false);
}

void CuentaLineasDetalle() {
    platform::Recordset& rs = listingRows();
    int rows = rs.recordCount();
    if (rows > 0) {
        // Visiting the last row makes the count complete, in the manner of DAO recordsets, whose
        // RecordCount covers only the rows reached so far. With no rows there is nothing to visit.
        rs.moveLast();
        rs.moveFirst();
        rows = rs.recordCount();
    }
    double counted = 0;
    // Leaves the shared cursor past the last row; DetalleTrabajadores moves back to the first
    // before printing.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const auto count = core::snapshot(
            QStringLiteral("Select Count( * ) As nCont1 from F985RDDET WHERE tip_doc_d=6 and "
                           "doc_id_d=? and periodo=? and formulario=? and num_doc_ret = ? and "
                           "tip_doc_ret=?"),
            {gsRuc, gsPeriodo, gsFormulario, text(rs, QStringLiteral("num_doc_ret")),
             platform::vb::Val(text(rs, QStringLiteral("tip_doc_ret")))});
        counted += amount(count, QStringLiteral("nCont1"));
    }
    // Each worker takes five fixed lines: the heading, an empty line and the three of its
    // sub-total block. Each receipt adds one, so 10 workers with 100 receipts give 50 + 100 = 150.
    // Multiplying in double keeps the product from overflowing an int before it is converted.
    const int workers = toInteger(5.0 * rows);
    giNumRegistros = toInteger(workers + counted);
}
