// The annexes of the printout: coefficients, independent workers, IGV
// withholdings and perceptions, discount and purchase boxes by rate,
// purchase settlements and the box 301 assistant.
#include <QHash>
#include <cmath>
#include <optional>

#include "core/base_datos.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen01.h"
#include "core/renta.h"
#include "core/runtime_error.h"
#include "platform/text.h"
#include "platform/utilitario.h"
#include "printout/printout.h"
#include "reports/imprep.h"
#include "reports/record_writer.h"
#include "reports/report_state.h"

namespace printout {

namespace {

namespace vb = platform::vb;

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

QString fillRight(const QString& text, int n) {
    return platform::goUtilitario()->RellenaDerecha(text, n, QLatin1Char(' '));
}

QString fillLeft(const QString& text, int n) {
    return platform::goUtilitario()->RellenaIzquierda(text, n, QLatin1Char(' '));
}

QString field(const platform::Recordset& rs, const char* name) {
    return core::asText(rs.value(QString::fromLatin1(name)));
}

// An amount of an annex row: its leading number; an empty text cannot be
// read and stops the printout, as the annexes trap nothing.
double amountOf(const QString& text) {
    if (platform::trimBlanks(text).isEmpty()) throw core::RunTimeError(13);
    return vb::Val(text);
}

// A null date gives an empty text. Date values go through toDateTime, and values of other types
// reach the formatter as text.
QString dateOf(const platform::Recordset& rs, const char* name) {
    const QVariant v = rs.value(QString::fromLatin1(name));
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate)
        return vb::FormatDate(v.toDateTime(), QStringLiteral("dd/mm/yyyy"));
    return vb::FormatDate(v.toString(), QStringLiteral("dd/mm/yyyy"));
}

// With gbEnviadas set, the annexes that use this begin 500 units lower. It is added to the
// headings only; the rows follow because their y starts from the headings.
int offset() {
    return gbEnviadas ? 500 : 0;
}

// Prints the row gathered in gsLinea and empties it. The column helpers append to gsLinea, so
// without the clear each row would begin with the text of the one before.
void line(int y, int x = 150) {
    ImprimePosicion(x, y, gsLinea, false, 8, giPagina);
    gsLinea.clear();
}

void text(int x, int y, const QString& t, bool bold = false, int size = 8) {
    ImprimePosicion(x, y, t, bold, size, giPagina);
}

void frame(int x1, int y1, int x2, int y2) {
    ImprimeCuadro(x1, y1, x2, y2, giPagina);
}

// Opens an annex sheet: the first of the report gets the header tag lines
// and sheet 0, any other a page break and the next sheet.
void openSheet(bool first, int sheets) {
    if (first) {
        headerTags(sheets);
        giPagina = 0;
    } else {
        ++giPagina;
        ImprimeSaltoHoja();
    }
}

// giPagina counts from 0 and the label from 1: sheet 0 gives (Pag.1), or (Pag. 1) with blank set.
// Build the label only after giPagina has moved to the new sheet.
QString pageLabel(bool blank) {
    return QStringLiteral("Contribuyente (Pag.") + (blank ? QStringLiteral(" ") : QString()) +
           QString::number(giPagina + 1) + QLatin1Char(')');
}

void annexHeader(const QString& label, bool splitFrame = true) {
    pageHeader(QStringLiteral("MXR ZELMORA "), label, giPagina, splitFrame);
}

// The column block of the voucher annexes (withholdings, perceptions and
// settlements) and the y below it.
int voucherBlock(bool firstSheet, const QString& title, const QString& heading1,
                 const QString& heading2, int ruleLength) {
    const int off = offset();
    const QString rule = QLatin1Char(' ') + QString(ruleLength, QLatin1Char('_'));
    // The first set serves the annex's opening sheet, the second its further sheets: rule, title,
    // rule, two heading lines, rule. The y returned is not yet a row, as callers add 175 before
    // printing. Without the offset an opening sheet returns 2700, so its first row stands at 2875;
    // on a further sheet it stands at 2975.
    const int ys[2][6] = {{1875, 2050, 2175, 2350, 2475, 2650},
                          {1925, 2100, 2275, 2450, 2575, 2750}};
    const int* y = ys[firstSheet ? 0 : 1];
    text(150, off + y[0], rule);
    text(150, off + y[1], title);
    text(150, off + y[2], rule);
    text(150, off + y[3], heading1);
    text(150, off + y[4], heading2);
    text(150, off + y[5], rule);
    gsLinea.clear();
    return off + (firstSheet ? 2700 : 2800);
}

// Closes an annex with a rule, the totals and a second rule: from y 3000 they stand at 3175, 3345
// and 3520. There is no test for a full sheet here. Callers test after each row, so y is at most
// their limit on entry and the block ends at most 520 below it.
void totalsLines(int& y, int ruleLength, int count, double total, int blanksBefore) {
    const QString rule = QLatin1Char(' ') + QString(ruleLength, QLatin1Char('_'));
    y += 175;
    text(150, y, rule);
    y += 170;
    gsLinea = fillLeft(QString::number(count), 5) + QStringLiteral(" Registros ") +
              blanks(blanksBefore) + QStringLiteral("Total: ");
    AgregaColumnaMonto(total, QStringLiteral("###,###,###,###,##0.00"), 16);
    line(y);
    y += 175;
    text(150, y, rule);
}

// Names the voucher a row belongs to. The queries sort by the same three fields, so comparing with
// the previous row's key is enough to see where a new voucher begins.
QString rowKey(const platform::Recordset& rs) {
    return platform::trimBlanks(field(rs, "num_doc_ret")) +
           platform::trimBlanks(field(rs, "num_serie_cr")) +
           platform::trimBlanks(field(rs, "num_cr"));
}

// Columns 1 to 5 of a voucher row (agent, series, number, date, amount),
// or their blanks on a further row of the same voucher.
void voucherColumns(const platform::Recordset& rs, bool shown, double& total) {
    // The blanks hold the place of the five columns, for example 2 + 4 = 6 for the series and 1 +
    // 8 = 9 for the number. Returning here also keeps the amount out of total: a voucher of 100.00
    // joined to three payment rows adds 100.00 once, not 300.00.
    if (!shown) {
        gsLinea += blanks(12) + blanks(6) + blanks(9) + blanks(11) + blanks(16);
        return;
    }
    gsLinea +=
        QLatin1Char(' ') + fillRight(vb::Format(field(rs, "num_doc_ret"), QStringLiteral("0#")), 8);
    gsLinea += blanks(2) + fillRight(platform::trimBlanks(field(rs, "num_serie_cr")), 4);
    gsLinea += QLatin1Char(' ') + fillRight(platform::trimBlanks(field(rs, "num_cr")), 8);
    gsLinea += QLatin1Char(' ') + dateOf(rs, "fec_emision_cr");
    const double amount = amountOf(field(rs, "mto_imp_cr"));
    AgregaColumnaMonto(amount, QStringLiteral("###,###,###,###,##0.00"), 15);
    total += amount;
}

// The names of the payment-voucher types met so far in the annex being
// written: the parameter table is read once for each type.
QHash<QString, QString> gTypeNames;

// Names are stored already padded to 10, ready to append as a column. The copy in key is taken
// before c goes to the lookup, so the entry stays under the trimmed code whatever the call does to
// c.
QString typeName(const QString& code) {
    QString c = platform::trimBlanks(code);
    const auto known = gTypeNames.constFind(c);
    if (known != gTypeNames.constEnd()) return *known;
    const QString key = c;
    return gTypeNames.insert(key, fillRight(ImpRep::DescripcionTipoDoc(c), 10)).value();
}

// Columns 6 to 10: the payment voucher.
void paymentColumns(const platform::Recordset& rs) {
    gsLinea += blanks(2) + typeName(field(rs, "tip_cp"));
    gsLinea += QLatin1Char(' ') + fillRight(platform::trimBlanks(field(rs, "num_serie_cp")), 4);
    gsLinea += blanks(2) + fillRight(platform::trimBlanks(field(rs, "num_cp")), 15);
    gsLinea += QLatin1Char(' ') + dateOf(rs, "fec_emision_cp");
    const double amount = amountOf(field(rs, "mto_imp_cp"));
    // Only positive amounts take the normal column. Zero and negative ones are printed without
    // sign in brackets, so -250.50 shows as 250.50 between brackets. This amount enters no total;
    // the annex total sums the voucher amounts of columns 1 to 5.
    if (amount > 0)
        AgregaColumnaMonto(amount, QStringLiteral("###,###,###,###,##0.00"), 15);
    else
        gsLinea += ImpRep::AlineaDerecha(
            vb::Format(std::abs(amount), QStringLiteral("(###,###,##0.#0)")), 16);
}

const QString kHeading1 = QStringLiteral(
    " RUC agente  Serie  Número    Fecha de      Importe del     Tipo   Serie  Número         "
    "Fecha de    Valor total");

// The voucher annexes' common run: withholdings and perceptions.
struct VoucherAnnex {
    QString title, heading2;
    int limit;  // a new sheet once y passes it
    // y is the position of the line printed last. count counts printed rows, further rows of a
    // voucher included, while total takes each voucher once.
    int y = 0, count = 0;
    double total = 0;
    // Key of the row printed last; empty at the start, so the first row with a key shows its
    // voucher columns.
    QString previous;

    // Runs after a row, so a sheet ends with the first row that passes limit. giPagina goes up
    // first because the label, header and headings all print with it. With limit 10000 and no
    // offset, the first sheet runs from 2700 to 10050 and holds 42 rows; with the offset of 500 it
    // holds 39.
    void newSheetIfFull() {
        if (y <= limit) return;
        ++giPagina;
        ImprimeSaltoHoja();
        annexHeader(pageLabel(true));
        y = voucherBlock(false, title, kHeading1, heading2, 117);
    }
    void writeRow() {
        ++count;
        y += 175;
        line(y);
    }
};

}  // namespace

// ---- Coefficients ---------------------------------------------------------------------

void ImprimeAnexoCoeficientes() {
    // Both stay empty when the period has no row, and are printed only in the income block at the
    // end. The inner scope ends this recordset before the next query opens.
    QString det, net;
    {
        auto rs = gbEnviadas ? core::snapshot(QStringLiteral("SELECT * FROM HCOEF_RTA WHERE "
                                                             "DOC_ID_D=? AND FORMULARIO=? AND "
                                                             "PERIODO=? AND TIP_DOC_D=6 AND "
                                                             "Correl=?"),
                                              {gsRuc, gsFormulario, gsPeriodo, gsCorrel})
                             : core::snapshot(QStringLiteral("SELECT * FROM COEF_RTA WHERE "
                                                             "DOC_ID_D=? AND FORMULARIO=? AND "
                                                             "PERIODO=? AND TIP_DOC_D=6"),
                                              {gsRuc, gsFormulario, gsPeriodo});
        if (!rs.eof()) {
            det = field(rs, "mto_det");
            net = field(rs, "mto_net");
        }
    }
    // With optImp 1 this annex opens the report itself. Otherwise it is always page 5: giPagina is
    // set to 4, not raised, and must stay in step with the page number written in the header label
    // below.
    const bool first = gChoice.optImp == 1;
    if (first) {
        headerTags(1);
        giPagina = 0;
    } else {
        ImprimeSaltoHoja();
        giPagina = 4;
    }
    annexHeader(QStringLiteral("Contribuyente (Pag. ") +
                (first ? QStringLiteral("1") : QStringLiteral("5")) + QLatin1Char(')'));
    text(300, 2040, QStringLiteral("COEFICIENTE    "), true, 9);

    const bool igv = casilla(866) == QLatin1String("1");
    if (igv) {
        auto rs = gbEnviadas ? core::snapshot(QStringLiteral("SELECT * FROM HCOEF WHERE DOC_ID_D=? "
                                                             "AND FORMULARIO=? AND PERIODO=? AND "
                                                             "TIP_DOC_D=6 AND Correl=? ORDER BY "
                                                             "per_dec_mto DESC"),
                                              {gsRuc, gsFormulario, gsPeriodo, gsCorrel})
                             : core::snapshot(QStringLiteral("SELECT * FROM COEF WHERE DOC_ID_D=? "
                                                             "AND FORMULARIO=? AND PERIODO=? AND "
                                                             "TIP_DOC_D=6 ORDER BY per_dec_mto "
                                                             "DESC"),
                                              {gsRuc, gsFormulario, gsPeriodo});
        // The frames share the top 2280 and the right edge 11000, so laying them over each other
        // draws the grid: four left edges make the column lines, fourteen bottoms the row lines. i
        // = 0 gives just the top line, i = 1 the heading row down to 2550 and i = 13 the last
        // month, ending at 5790.
        for (int i = 0; i <= 13; ++i) {
            const int y2 = 2280 + 270 * i;
            frame(500, 2280, 11000, y2);
            frame(8000, 2280, 11000, y2);
            frame(5000, 2280, 11000, y2);
            frame(2000, 2280, 11000, y2);
        }
        text(530, 2310, QStringLiteral("   Período"));
        text(2030, 2310, QStringLiteral(" Ventas nacionales gravadas"));
        text(5030, 2310, QStringLiteral("       Exportaciones       "));
        text(8030, 2310, QStringLiteral("     Ventas no Gravadas    "));
        if (!rs.eof()) {
            // Walks back twelve months from the declared one while filling the rows from the
            // bottom up, in step with the descending query. For period 201403, row 12 at y 5550 is
            // 03-2014, row 10 is 01-2014, row 9 is 12-2013 and row 1 is 04-2013.
            int month = gsPeriodo.mid(4, 2).toInt();
            int year = gsPeriodo.left(4).toInt();
            for (int n = 12; n >= 1; --n) {
                const int y = 2310 + 270 * n;
                const QString mm = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
                const QString yyyy = QString::number(year);
                text(900, y, mm + QLatin1Char('-') + yyyy);
                // The recordset moves on only when its period equals this row's month. A month
                // without data keeps its label with empty cells, and the waiting record is tried
                // again on the row above.
                if (!rs.eof() && field(rs, "per_dec_mto") == yyyy + mm) {
                    const struct {
                        const char* column;
                        int x;
                    } cells[] = {
                        {"mto_ven_nac", 2050}, {"mto_exporta", 5050}, {"mto_ven_nogra", 8050}};
                    for (const auto& c : cells) {
                        const QVariant v = rs.value(QString::fromLatin1(c.column));
                        // A null amount leaves its cell empty instead of showing a zero.
                        if (!v.isNull()) text(c.x, y, ImpRep::AlineaDerecha(core::asText(v), 18));
                    }
                    rs.moveNext();
                }
                if (--month == 0) {
                    month = 12;
                    --year;
                }
            }
        }
        text(900, 6090, QStringLiteral(" Coeficiente: "));
        frame(500, 6060, 11000, 6330);
        frame(8000, 6060, 11000, 6330);
        text(8000, 6090, ImpRep::AlineaDerecha(casilla(173), 18));
    }

    // Periods are yyyymm texts, so comparing them as text follows the calendar. Box 869 equal to 1
    // is enough in any period; without it the block appears from 201208 on, unless box 861 is 1.
    const bool income =
        casilla(869) == QLatin1String("1") ||
        (casilla(861) != QLatin1String("1") && gsPeriodo >= QLatin1String("201208"));
    if (income) {
        // Below the IGV table the whole block moves down by 4560: the title from 2310 to 6870, the
        // frames from 2850 to 7410, the texts from 2880 to 7440. Change the three together, or the
        // texts leave their frames.
        const int top = igv ? 7410 : 2850;
        text(300, igv ? 6870 : 2310, QStringLiteral("COEFICIENTE SISTEMA A "), true, 9);
        for (int r = 0; r < 3; ++r) {
            frame(500, top + 270 * r, 3000, top + 270 * (r + 1));
            frame(3000, top + 270 * r, 8000, top + 270 * (r + 1));
        }
        const int lx = igv ? 550 : 500;
        const int vx = igv ? 3030 : 3100;
        const int y0 = igv ? 7440 : 2880;
        text(lx, y0, QStringLiteral(" Impuesto determinado: "));
        text(vx, y0, ImpRep::AlineaDerecha(det, 18));
        text(lx, y0 + 270,
             igv ? QStringLiteral(" Ingresos Netos ") : QStringLiteral(" Ingresos Netos :"));
        text(vx, y0 + 270, ImpRep::AlineaDerecha(net, 18));
        text(lx, y0 + 540, QStringLiteral(" Coeficiente: "));
        text(vx, y0 + 540, ImpRep::AlineaDerecha(casilla(380), 18));
    }
}

// ---- Independent workers -----------------------------------------------------------------

void ImprimeAnexoTrabajadores() {
    const int off = offset();
    // From 200412 on mto_ies is not read at all, so an empty value there cannot stop the printout
    // through amountOf.
    const bool ies = gsPeriodo < QLatin1String("200412");
    const QString rule = QLatin1Char(' ') + QString(119, QLatin1Char('_'));
    int y = 0;
    // Leaves y on the last rule, as write adds 175 before it prints. It has to run after each page
    // break, or the rows would go on from the old position.
    auto headings = [&] {
        text(300, 1750 + off,
             QStringLiteral(" Serie  Número de   Fecha de             Rentas    %  de       "
                            "Retenciones       Retenciones    Nro.ord.Form. Suspen."));
        text(300, 1875 + off,
             QStringLiteral(
                 "         Recibo     Emisión                4ta      4ta            4ta  "
                 "             IES            de Retenciones    "));
        text(300, 2050 + off, rule);
        y = 2050 + off;
    };
    auto newSheet = [&] {
        ++giPagina;
        ImprimeSaltoHoja();
        annexHeader(pageLabel(true));
        headings();
    };
    auto write = [&] {
        y += 175;
        line(y, 300);
    };

    openSheet(gChoice.optImp == 1 && !gChoice.ChkAnexo[0], 1);
    annexHeader(pageLabel(false));
    // workers below is a reference into goRsReporte, so this shared recordset must not be replaced
    // before the loop ends. The rowid at the end of the sort keeps rows with equal surname and
    // kind in a steady order.
    goRsReporte = std::make_unique<platform::Recordset>(
        gbEnviadas ? core::snapshot(QStringLiteral("select * from HF985RDCAB where doc_id_d = ? "
                                                   "and periodo= ? and correl= ? Order by "
                                                   "[apellido_p] asc, [tip_retencion] asc, rowid"),
                                    {gsRuc, gsPeriodo, gsCorrel})
                   : core::snapshot(QStringLiteral("select * from F985RDCAB where doc_id_d = ? "
                                                   "and periodo= ? Order by [apellido_p] asc, "
                                                   "[tip_retencion] asc, rowid"),
                                    {gsRuc, gsPeriodo}));
    headings();

    int number = 0;
    double totIncome = 0, totRta = 0, totIes = 0;
    platform::Recordset& workers = *goRsReporte;
    const QString receiptTable =
        gbEnviadas ? QStringLiteral("HF985RDDET") : QStringLiteral("F985RDDET");
    // Unset means not read yet; set but empty means that the declaration holds no such kind. The
    // difference keeps the query from running again for every worker of kind R.
    std::optional<QVariantList> otherKinds;
    for (; !workers.eof(); workers.moveNext()) {
        ++number;
        double subIncome = 0, subRta = 0, subIes = 0;
        // A worker line never begins at the foot of a sheet.
        if (y >= 12000) newSheet();
        const QString kind = field(workers, "tip_retencion");
        const QString tipDoc = field(workers, "tip_doc_ret");
        const int code = static_cast<int>(vb::Val(tipDoc));
        // code indexes gaTipoDoc below, so an empty text or a number outside 1 to 50 stops the
        // printout here. A text without a leading number reads as 0 and is stopped as well.
        if (platform::trimBlanks(tipDoc).isEmpty() || code < 1 || code > 50)
            throw core::RunTimeError(9);
        const QString names = platform::trimBlanks(field(workers, "Apellido_p")) +
                              QLatin1Char(' ') +
                              platform::trimBlanks(field(workers, "Apellido_m")) +
                              QLatin1Char(' ') + platform::trimBlanks(field(workers, "Nombre_1")) +
                              QLatin1Char(' ') + platform::trimBlanks(field(workers, "nombre_2"));
        const bool domiciled = vb::Val(field(workers, "ind_domicilio")) == 1;
        const QString domicile =
            domiciled ? QStringLiteral("DOMICILIADO") : QStringLiteral("NO DOMICILIADO");
        // The name is padded and then cut to 34 characters, so that a long one does not push the
        // domicile text aside. Only kind D shows the domicile; other kinds get blanks of the same
        // length.
        gsLinea = QStringLiteral("  ") + QString::number(number) + QStringLiteral(") ") +
                  fillRight(gaTipoDoc[code], 10) + fillRight(field(workers, "num_doc_ret"), 11) +
                  QLatin1Char(' ') + fillRight(names, 34).left(34) + blanks(10) +
                  (kind == QLatin1String("D") ? domicile : blanks(domicile.size()));
        write();

        // Receipts of any kind but "D" are those of the kinds other than "D"
        // that the declaration holds, read once: each worker's receipts are
        // then found through the table's key.
        const bool other = kind == QLatin1String("R");
        if (other && !otherKinds) {
            otherKinds.emplace();
            auto kinds = core::snapshot(
                QStringLiteral("Select distinct tip_retencion from ") + receiptTable +
                    QStringLiteral(" WHERE tip_doc_d=6 and doc_id_d=? and periodo=? and "
                                   "formulario=? and tip_retencion<>'D'") +
                    (gbEnviadas ? QStringLiteral(" and correl=?") : QString()),
                gbEnviadas ? QVariantList{gsRuc, gsPeriodo, gsFormulario, gsCorrel}
                           : QVariantList{gsRuc, gsPeriodo, gsFormulario});
            for (; !kinds.eof(); kinds.moveNext()) otherKinds->append(kinds.value(0));
        }
        // The default test serves every kind other than R. The text carries a blank at both ends
        // because it is joined between two uses of the word and.
        QString kindTest = QStringLiteral(" tip_retencion='D' ");
        QVariantList params = {gsRuc, gsPeriodo, gsFormulario};
        if (other) {
            QStringList marks;
            for (const QVariant& k : *otherKinds) {
                marks << QStringLiteral("?");
                params << k;
            }
            kindTest = QStringLiteral(" tip_retencion IN (") + marks.join(QLatin1Char(',')) +
                       QStringLiteral(") ");
        }
        // Values must follow the order of the question marks: three for the declaration, one for
        // each kind, then document number and type, then gsCorrel. With two kinds and gbEnviadas
        // set that makes 3 + 2 + 2 + 1 = 8 values.
        params << field(workers, "num_doc_ret") << code;
        if (gbEnviadas) params << gsCorrel;
        auto fees = core::snapshot(
            QStringLiteral("Select * from ") + receiptTable +
                QStringLiteral(" WHERE tip_doc_d=6 and doc_id_d=? and periodo=? and formulario=? "
                               "and") +
                kindTest + QStringLiteral("and num_doc_ret = ? and tip_doc_ret= ?") +
                (gbEnviadas ? QStringLiteral(" and correl=?") : QString()) +
                QStringLiteral(" order by tip_doc_ret, rowid"),
            params);
        for (; !fees.eof(); fees.moveNext()) {
            // Only kind R prints the receipt's series, number and date; other kinds show a fixed
            // word in that place.
            if (kind == QLatin1String("R")) {
                gsLinea = QStringLiteral("  ") + fillRight(field(fees, "num_ser"), 4) + blanks(3) +
                          fillRight(field(fees, "num_rec"), 8) + blanks(3) +
                          dateOf(fees, "fec_emi") + QLatin1Char(' ');
            } else {
                gsLinea = QStringLiteral("            DIETAS            ");
            }
            const double income = amountOf(field(fees, "mto_rec"));
            AgregaColumnaMonto(income, QStringLiteral("###,###,###,###,##0.00"), 18);
            subIncome += income;
            totIncome += income;
            // The rate is read with Val and not amountOf, so an empty por_rta counts as 0, while
            // an empty mto_rec or mto_rta stops the printout. Kinds without a rate get blanks to
            // hold the column.
            if (kind == QLatin1String("R"))
                AgregaColumnaMonto(vb::Val(field(fees, "por_rta")), QStringLiteral("##0.00"), 5);
            else
                gsLinea += blanks(6);
            const double rta = amountOf(field(fees, "mto_rta"));
            AgregaColumnaMonto(rta, QStringLiteral("##,###,###,###,##0.00"), 17);
            subRta += rta;
            totRta += rta;
            if (ies) {
                const double i = amountOf(field(fees, "mto_ies"));
                AgregaColumnaMonto(i, QStringLiteral("##,###,###,###,##0.00"), 17);
                subIes += i;
                totIes += i;
            }
            const QString form = field(fees, "num_for");
            if (!form.isEmpty()) gsLinea += blanks(3) + fillRight(form, 8);
            write();
            // Without the offset the headings end at 2050 and the 57th line lands on 12025; with
            // it they end at 2550 and the 54th lands exactly on 12000, which already counts as
            // full. After a receipt y is therefore below 12000, and the three sub-total lines,
            // which have no test of their own, end below 12525.
            if (y >= 12000) newSheet();
        }
        gsLinea = rule;
        write();
        gsLinea = QStringLiteral("    Sub-Totales:") + blanks(15);
        AgregaColumnaMonto(subIncome, QStringLiteral("###,###,###,###,##0.00"), 18);
        gsLinea += blanks(6);
        AgregaColumnaMonto(subRta, QStringLiteral("##,###,###,###,##0.00"), 17);
        if (ies) AgregaColumnaMonto(subIes, QStringLiteral("##,###,###,###,##0.00"), 17);
        write();
        gsLinea = rule;
        write();
    }
    // Printed even when there are no workers, with all totals 0. These sums grew receipt by
    // receipt along with the sub-totals, so no second pass is needed.
    gsLinea = rule;
    write();
    gsLinea = QStringLiteral("        Totales:") + blanks(15);
    AgregaColumnaMonto(totIncome, QStringLiteral("###,###,###,###,##0.00"), 18);
    gsLinea += blanks(6);
    AgregaColumnaMonto(totRta, QStringLiteral("##,###,###,###,##0"), 17);
    if (ies) AgregaColumnaMonto(totIes, QStringLiteral("##,###,###,###,##0"), 17);
    write();
    gsLinea = rule;
    write();
}

// ---- IGV withholdings and perceptions ----------------------------------------------------

void ImprimeAnexoRetenciones() {
    // Names are kept for one annex only, so each run reads the parameter table afresh.
    gTypeNames.clear();
    const auto& chk = gChoice.ChkAnexo;
    // optImp 2 or either of the first two annexes means that sheets came before, so this one
    // starts with a page break instead of the report's header tags. The later annexes use the same
    // rule with longer lists.
    const bool preceded = gChoice.optImp == 2 || chk[0] || chk[1];
    openSheet(!preceded, 1);
    annexHeader(pageLabel(false));
    QVariantList params{gsRuc, gsPeriodo};
    if (gbEnviadas) params << gsCorrel;
    const QString prefix = gbEnviadas ? QStringLiteral("H") : QString();
    // The join gives one row for each payment voucher and repeats the withholding voucher's fields
    // on every one of them; a voucher without detail rows does not appear. Sorting by b.rowid last
    // keeps the order within a voucher steady.
    auto rs = core::snapshot(
        QStringLiteral("select a.num_doc_ret,a.num_serie_cr,a.num_cr,a.fec_emision_cr, "
                       "a.mto_imp_cr, b.tip_cp,b.num_serie_cp,b.num_cp,fec_emision_cp,b.mto_imp_cp "
                       "from ") +
            prefix + QStringLiteral("F985RETCAB a, ") + prefix +
            QStringLiteral(
                "F985RETDET b WHERE a.Tip_Doc_d = 6 AND a.Doc_id_d = ? AND a.Periodo= ?") +
            (gbEnviadas ? QStringLiteral(" and a.correl= ?") : QString()) +
            QStringLiteral(" AND a.Tip_retencion='R' and a.Tip_doc_ret=6 AND b.Tip_Doc_d = 6 AND "
                           "b.Doc_id_d = a.Doc_id_d AND b.Periodo= a.Periodo") +
            (gbEnviadas ? QStringLiteral(" AND b.Correl = a.Correl") : QString()) +
            QStringLiteral(" AND b.tip_retencion = a.Tip_Retencion AND b.tip_Doc_Ret = "
                           "a.Tip_Doc_Ret AND b.num_doc_ret = a.num_doc_ret AND b.num_serie_cr= "
                           "a.num_serie_cr AND b.num_cr =a.num_cr Order by a.num_doc_ret, "
                           "a.num_serie_cr, a.num_cr asc, b.rowid"),
        params);
    VoucherAnnex annex{
        QStringLiteral("               INFORMACIÓN DEL COMPROBANTE DE RETENCIÓN           "
                       " DOCUMENTO QUE DIO ORIGEN A LA RETENCIÓN"),
        QStringLiteral(" de Retenc.                    emisión      comprobante                "
                       "                   emisión   Comprobante Pago"),
        10000,
        0,
        0,
        0,
        {}};
    annex.y = voucherBlock(true, annex.title, kHeading1, annex.heading2, 117);
    // The order of the steps matters: both column helpers append to gsLinea, and writeRow prints
    // and empties it. previous outlives a page break, so a voucher that runs on to a new sheet
    // neither repeats its first five columns there nor adds its amount again.
    for (; !rs.eof(); rs.moveNext()) {
        const QString key = rowKey(rs);
        voucherColumns(rs, key != annex.previous, annex.total);
        paymentColumns(rs);
        annex.writeRow();
        annex.previous = key;
        annex.newSheetIfFull();
    }
    totalsLines(annex.y, 117, annex.count, annex.total, 14);
}

void ImprimeAnexoPercepciones() {
    gTypeNames.clear();
    const auto& chk = gChoice.ChkAnexo;
    const bool preceded = gChoice.optImp == 2 || chk[0] || chk[1] || chk[2];
    openSheet(!preceded, 1);
    annexHeader(pageLabel(false));
    const QString prefix = gbEnviadas ? QStringLiteral("H") : QString();
    QVariantList params{gsRuc, gsPeriodo, gsFormulario};
    if (gbEnviadas) params << gsCorrel;
    auto vouchers = core::snapshot(
        QStringLiteral("select a.num_doc_ret,a.num_serie_cr,a.num_cr,a.fec_emision_cr, "
                       "a.mto_imp_cr, b.tip_cp,b.num_serie_cp,b.num_cp,fec_emision_cp,b.mto_imp_cp "
                       "from ") +
            prefix + QStringLiteral("F985PERCAB a, ") + prefix +
            QStringLiteral("F985PERDET b WHERE a.tip_doc_d = 6 AND a.doc_id_d = ? and a.periodo= "
                           "? AND a.Formulario = ?") +
            (gbEnviadas ? QStringLiteral(" AND a.correl= ?") : QString()) +
            QStringLiteral(" and a.tip_retencion='P' and a.tip_doc_ret=6 AND b.Tip_Doc_d = "
                           "a.Tip_Doc_D AND b.doc_id_d = a.Doc_ID_D AND b.periodo= a.Periodo") +
            (gbEnviadas ? QStringLiteral(" and b.correl= a.correl") : QString()) +
            QStringLiteral(" AND b.tip_doc_ret= a.tip_doc_ret AND b.num_doc_ret=a.num_doc_ret "
                           "AND b.num_serie_cr=a.num_serie_cr AND b.num_cr=a.num_cr Order by "
                           "a.num_doc_ret,a.num_serie_cr, a.num_cr asc, b.rowid"),
        params);
    // The sales query does not test formulario, so it needs its own list. With params,
    // gsFormulario would be bound where gsCorrel belongs.
    QVariantList saleParams{gsRuc, gsPeriodo};
    if (gbEnviadas) saleParams << gsCorrel;
    auto sales = core::snapshot(
        QStringLiteral("select a.num_doc_ret,a.num_serie_cr,a.num_cr,a.fec_emision_cr,tip_cp, "
                       "a.mto_imp_cr from ") +
            prefix +
            QStringLiteral("F985PEVEIN a where a.doc_id_d = ? and a.periodo= ? and "
                           "a.tip_retencion='P' and a.tip_doc_ret=6") +
            (gbEnviadas ? QStringLiteral(" and a.correl= ?") : QString()) +
            QStringLiteral(" Order by a.num_doc_ret,a.num_serie_cr, a.num_cr asc, a.rowid"),
        saleParams);
    VoucherAnnex annex{
        QStringLiteral("             INFORMACIÓN DEL COMPROBANTE DE PERCEPCIÓN           "
                       " DOCUMENTO QUE DIO ORIGEN A LA PERCEPCIÓN"),
        QStringLiteral(" de Percep.                    emisión      comprobante                "
                       "                   emisión   Comprobante Pago"),
        11000,
        0,
        0,
        0,
        {}};
    annex.y = voucherBlock(true, annex.title, kHeading1, annex.heading2, 117);
    for (; !vouchers.eof(); vouchers.moveNext()) {
        const QString key = rowKey(vouchers);
        voucherColumns(vouchers, key != annex.previous, annex.total);
        paymentColumns(vouchers);
        annex.writeRow();
        annex.previous = key;
        annex.newSheetIfFull();
    }
    // The sales are a list of their own: without this clear, a first sale with the same key as the
    // last voucher would lose its columns and its amount.
    annex.previous.clear();
    for (; !sales.eof(); sales.moveNext()) {
        const QString key = rowKey(sales);
        voucherColumns(sales, key != annex.previous, annex.total);
        // The sales query selects only the type of the payment voucher, so paymentColumns cannot
        // serve these rows. Their rows and amounts go on in the same count and total, and the
        // closing lines cover both lists.
        gsLinea += blanks(2) + typeName(field(sales, "tip_cp"));
        annex.writeRow();
        annex.previous = key;
        annex.newSheetIfFull();
    }
    totalsLines(annex.y, 117, annex.count, annex.total, 14);
}

// ---- Discount and purchase boxes by rate --------------------------------------------------

namespace {

// Draws the empty grids first and then writes the boxes over them. lastGridBlock is the index of
// the last block, one less than the number of boxes. A block has five rows, four rates and the
// total, and blocks begin ten rows apart: r = 0 to 4 starts at y 2820, r = 10 to 14 at y 5520.
void rateBoxes(const QList<int>& boxes, int lastGridBlock) {
    for (int block = 0; block <= lastGridBlock; ++block)
        for (int r = block * 10; r <= block * 10 + 4; ++r) {
            const int y1 = 2820 + 270 * r;
            frame(500, y1, 7000, y1 + 270);
            frame(2550, y1, 2950, y1 + 270);
            frame(4775, y1, 5175, y1 + 270);
        }
    annexHeader(pageLabel(false));
    ListaTasasIgv(QStringLiteral("010101"));
    static const QMap<int, QString> titles = {
        {102, QStringLiteral("Casilla 102: Descuentos concedidos y/o devoluciones de ventas ")},
        {126, QStringLiteral("Casilla 126: Descuentos concedidos y/o devoluciones de ventas (de "
                             "ventas asumidas por el estado)")},
        {162, QStringLiteral("Casilla 162: Descuentos concedidos y/o devoluciones de ventas (Ley "
                             "27037 incisos 11.1,12.1, 12.3 y 12.4)")},
        {107, QStringLiteral("Casilla 107: Compras Netas Nacionales, destinadas a ventas gravadas "
                             "exclusivamente")},
        {110, QStringLiteral("Casilla 110: Compras Netas Nacionales, destinadas a ventas gravadas "
                             "y no gravadas")},
        {114, QStringLiteral("Casilla 114: Compras Importadas, destinadas a ventas gravadas")},
        {116, QStringLiteral("Casilla 116: Compras Importadas, destinadas a ventas gravadas y no "
                             "gravadas: Compras netas\"")},
    };
    int d = 0;
    for (int box : boxes) {
        text(300, d + 2070, titles.value(box), true, 9);
        // These two boxes cover purchases for taxed and untaxed sales together, so the coefficient
        // from box 173 is shown with them, between the title and the column heads.
        if (box == 110 || box == 116)
            text(300, d + 2340, QStringLiteral("Coeficiente: ") + casilla(173), true, 9);
        text(800, d + 2640, QStringLiteral("     TASA     "));
        text(3000, d + 2640, QStringLiteral("     BASE     "));
        text(5000, d + 2640, QStringLiteral("   TRIBUTO    "));
        frame(500, d + 2610, 2550, d + 2820);
        frame(2550, d + 2610, 4775, d + 2820);
        frame(4775, d + 2610, 7000, d + 2820);
        // The parameter text is a run of three-digit box numbers: the total base, the total tax,
        // then a base box and a tax box for each rate.
        const QString list = LeeParam(
            QStringLiteral("881"), QStringLiteral("%1").arg(box, 3, 10, QLatin1Char('0')), 130, 1);
        // A missing row leaves no rest to cut (a part of negative length).
        if (list.size() < 6) throw core::RunTimeError(5);
        const QString rest = list.mid(6);
        // A rest of 24 characters makes 8 sub-boxes and so four rate rows. The loop below takes
        // them in pairs and leaves an odd last one out.
        const int subBoxes = static_cast<int>(std::lround(rest.size() / 3.0));
        int y = d + 2880;
        for (int k = 1; 2 * k <= subBoxes; ++k) {
            // Rates sit at the odd positions of gaTasaImp, so rows 1 to 4 read entries 1, 3, 5 and
            // 7. A list too short for the row stops the printout.
            const int position = 2 * k - 1;
            if (position >= static_cast<int>(gaTasaImp.size())) throw core::RunTimeError(9);
            text(600, y, gaTasaImp[position]);
            // Each row takes six characters of rest: for k = 2 the base box starts at 6 and the
            // tax box at 9.
            const int base = rest.mid(6 * (k - 1), 3).toInt();
            const int tax = rest.mid(6 * (k - 1) + 3, 3).toInt();
            boxAt(base, 2600, 3050, y, giPagina);
            boxAt(tax, 4825, 5275, y, giPagina);
            y += 270;
        }
        text(600, y, QStringLiteral("TOTAL"));
        // Both totals come from the first six characters of list. A box whose value is not numeric
        // shows its number without an amount.
        const struct {
            int box, numberX, amountX;
        } totals[] = {{list.left(3).toInt(), 2600, 3050}, {list.mid(3, 3).toInt(), 4825, 5275}};
        for (const auto& t : totals) {
            text(t.numberX, y, QStringLiteral("%1").arg(t.box, 3, 10, QLatin1Char('0')));
            const QString value = casilla(t.box);
            if (vb::IsNumeric(value))
                text(t.amountX, y,
                     ImpRep::AlineaDerecha(
                         vb::Format(std::abs(vb::CDbl(value).value_or(0)),
                                    QStringLiteral("###,###,###,##0;(###,###,###,##0)")),
                         15));
        }
        // With four rates TOTAL stands at d + 3960, so d grows by 3960 + 810 - 2070 = 2700,
        // exactly the ten rows of 270 between two grid blocks. Any other number of rates would put
        // the following boxes off their grids.
        d = y + 810 - 2070;
    }
}

}  // namespace

void ImprimeAnexoDescuentos() {
    const auto& chk = gChoice.ChkAnexo;
    openSheet(gChoice.optImp == 1 && !chk[0] && !chk[1] && !chk[2] && !chk[3], 2);
    rateBoxes({102, 126, 162}, 2);
}

void ImprimeAnexoDescuentosCompras() {
    // Passing false without a test means that this annex needs a sheet before it: it begins with a
    // page break and never writes the report's header tags.
    openSheet(false, 2);
    rateBoxes({107, 110, 114, 116}, 3);
}

// ---- Purchase settlements --------------------------------------------------------------

void ImprimeAnexoLiquidaciones() {
    const auto& chk = gChoice.ChkAnexo;
    const bool preceded = gChoice.optImp == 2 || chk[0] || chk[1] || chk[2] || chk[3] || chk[4];
    openSheet(!preceded, 1);
    annexHeader(pageLabel(false));
    QVariantList params{gsRuc, gsPeriodo};
    if (gbEnviadas) params << gsCorrel;
    auto rs = core::snapshot(
        QStringLiteral("select a.num_doc_ret,a.num_serie_cr,a.num_cr,a.fec_emision_cr, "
                       "a.mto_imp_cr from ") +
            (gbEnviadas ? QStringLiteral("HF985RETLIQ") : QStringLiteral("F985RETLIQ")) +
            QStringLiteral(" a where a.doc_id_d = ? and a.periodo= ? and a.tip_retencion='R'") +
            (gbEnviadas ? QStringLiteral(" and a.correl= ?") : QString()) +
            QStringLiteral(" Order by a.num_doc_ret,a.num_serie_cr, a.num_cr asc, a.rowid"),
        params);
    const QString title = QStringLiteral("INFORMACIÓN DE LA LIQUIDACIÓN DE COMPRA");
    const QString heading1 = QStringLiteral(
        " RUC agente           Serie              Número                     "
        "Fecha de               Importe ");
    const QString heading2 = QStringLiteral(
        " de Retenc.                                                         Retención");
    // The rule length 102 is used again for the further sheets and for the totals; keep the three
    // equal.
    int y = voucherBlock(true, blanks(30) + title, heading1, heading2, 102);
    int count = 0;
    double total = 0;
    QString previous;
    for (; !rs.eof(); rs.moveNext()) {
        const QString key = rowKey(rs);
        if (key != previous) {
            gsLinea = QLatin1Char(' ') +
                      fillRight(vb::Format(field(rs, "num_doc_ret"), QStringLiteral("0#")), 8);
            gsLinea += blanks(10) + fillRight(platform::trimBlanks(field(rs, "num_serie_cr")), 4);
            gsLinea += blanks(14) + fillRight(platform::trimBlanks(field(rs, "num_cr")), 15);
            gsLinea += blanks(12) + dateOf(rs, "fec_emision_cr");
            const double amount = amountOf(platform::trimBlanks(field(rs, "mto_imp_cr")));
            AgregaColumnaMonto(amount, QStringLiteral("###,###,###,###,##0.00"), 20);
            total += amount;
        } else {
            // A further row of the same voucher still takes a line: it is blank, is counted and
            // moves y, but its amount is not added again.
            gsLinea = blanks(12) + blanks(14) + blanks(22) + blanks(22) + blanks(29);
        }
        ++count;
        y += 175;
        line(y);
        previous = key;
        // Tested after the row is printed, so the totals below start at 10000 or less. When the
        // last row fills a sheet, they stand alone under new headings.
        if (y > 10000) {
            ++giPagina;
            ImprimeSaltoHoja();
            annexHeader(pageLabel(true));
            y = voucherBlock(false, blanks(15) + title, heading1, heading2, 102);
        }
    }
    totalsLines(y, 102, count, total, 58);
}

// ---- The box 301 assistant -----------------------------------------------------------

void ImprimeAnexoSocioAgrario() {
    const auto& chk = gChoice.ChkAnexo;
    const QString& p = gsPeriodo;
    // Annexes 2 to 5 count as printed before only from certain periods on. With optImp 1 and only
    // chk[2] set, period 200205 makes this the report's first sheet, while 200206 gives it a page
    // break.
    const bool before = chk[0] || chk[1] || (chk[2] && p >= QLatin1String("200206")) ||
                        (chk[3] && p >= QLatin1String("200210")) ||
                        (chk[4] && p >= QLatin1String("200308")) ||
                        (chk[5] && p >= QLatin1String("200308"));
    openSheet(gChoice.optImp == 1 && !before, 2);
    static const char* labels[] = {"1.5% Regimen Especial", "1.5% Socio Coop.Agrario", "Total",
                                   "1.5% Regimen Especial", "1.5% Socio Coop.Agrario", "Total"};
    // Runs parallel to labels: row r joins the label and the box at the same index. The first
    // three rows take the odd boxes and the last three the even ones, so sorting this list would
    // break the pairs.
    static const int boxes[] = {601, 603, 605, 602, 604, 606};
    for (int r = 0; r < 6; ++r) {
        const int y = 2820 + 270 * r;
        text(300, y, QString::fromLatin1(labels[r]));
        frame(3550, y, 6000, y + 270);
        frame(3550, y, 3950, y + 270);
    }
    annexHeader(pageLabel(false), false);
    text(300, 2070, QStringLiteral("Casilla 301: Asistente Casilla 301 - Socio Agrario "), true, 9);
    // Each box is printed 60 below the top of its frame, 2880 against 2820, with the same step of
    // 270; change both loops together.
    for (int r = 0; r < 6; ++r) boxAt(boxes[r], 3600, 4050, 2880 + 270 * r, giPagina);
}

}  // namespace printout
