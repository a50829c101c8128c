// The printout driver, the declaration's box values and the writing that
// every page shares: the header tag lines, the page header block and the
// boxes with their amounts.
#include <QVariant>

#include "core/base_datos.h"
#include "core/globals.h"
#include "platform/text.h"
#include "printout/printout.h"
#include "reports/dispatcher.h"
#include "reports/imprep.h"
#include "reports/record_writer.h"
#include "reports/report_state.h"

namespace printout {

namespace {

// Whole numbers with thousands separators; the part after the semicolon serves negatives, so -1500
// shows as (1,500).
const QString kAmountMask = QStringLiteral("###,###,###,##0;(###,###,###,##0)");

// Tells whether the main pages of the current copy have been written. ImprimeDeclaracion clears it
// for each copy.
bool started = false;

}  // namespace

// Returns a reference, so a caller can change the flag as well as read it.
bool& reportStarted() {
    return started;
}

// The text argument is ignored: the declaration to print is taken from the globals that
// printChosen fills.
void installPrintoutReport() {
    reports::registerReport(2, [](const QString&) { ImprimeDeclaracion(); });
}

QString casilla(int box) {
    // The boxes live in two arrays with a gap between them. A number in neither range, such as 0
    // or 855, gives an empty string, so callers need no range check of their own.
    if (box >= 1 && box <= 850) return gaCasillaImp[box];
    if (box >= 861 && box <= 999) return gaCasillaImp861[box];
    return {};
}

// These lines open the report, and the sheet count is among them, so the caller must know the
// total before any page is drawn. ImprimeVentas works it out.
void headerTags(int sheets) {
    ImprimeLineaEtiqueta(reports::fontTag());
    ImprimeLineaEtiqueta(reports::sheetsTag(sheets));
    ImprimeLineaEtiqueta(reports::orientationTag(QStringLiteral("V")));
    ImprimeLineaEtiqueta(reports::colourTag(reports::kPreviewColour));
}

void startSheet(int sheet) {
    // The page number is set before the break is written. The colour tag is then repeated, because
    // headerTags writes it only at the opening of the report.
    giPagina = sheet;
    ImprimeSaltoHoja();
    ImprimeLineaEtiqueta(reports::colourTag(reports::kPreviewColour));
}

// Draws the block that spans x 150 to 11000 and y 300 to 1640, plus a band down to 1910 when there
// is an order number. Text and frames are placed independently, so moving a frame means moving its
// texts too.
void pageHeader(const QString& title, const QString& pageLabel, int sheet, bool splitFrame) {
    ImprimePosicion(300, 350, QStringLiteral("KORVA"), true, 16, sheet);
    ImprimePosicion(300, 750, QStringLiteral("DECLARACION"), false, 8, sheet);
    ImprimePosicion(550, 1100, QStringLiteral("PAGO"), false, 8, sheet);
    ImprimePosicion(550, 1330, QStringLiteral("985"), true, 12, sheet);
    ImprimeCuadro(150, 300, 1700, 1640, sheet);
    ImprimePosicion(3750, 400, title, true, 9, sheet);
    // The positions in mid count from 0 here, unlike those in the chooser's SQL: 202003 gives
    // 03-2020.
    ImprimePosicion(
        4300, 850,
        QStringLiteral("Período ") + gsPeriodo.mid(4, 2) + QLatin1Char('-') + gsPeriodo.left(4),
        false, 7, sheet);
    ImprimeCuadro(1700, 300, 8500, 1100, sheet);
    ImprimePosicion(1750, 1170, QStringLiteral("RUC"), false, 8, sheet);
    ImprimePosicion(3500, 1170, gsRuc, true, 8, sheet);
    ImprimeCuadro(1700, 1100, 3400, 1370, sheet);
    ImprimeCuadro(3400, 1100, 8500, 1370, sheet);
    ImprimePosicion(1750, 1450, QStringLiteral("RAZON SOCIAL"), false, 8, sheet);
    ImprimePosicion(3500, 1450, gsRazonSocial, true, 8, sheet);
    ImprimeCuadro(1700, 1370, 3400, 1640, sheet);
    ImprimeCuadro(3400, 1370, 8500, 1640, sheet);
    ImprimePosicion(9000, 400, QStringLiteral("Copia para el"), false, 8, sheet);
    ImprimePosicion(8600, 700, pageLabel, false, 8, sheet);
    ImprimeCuadro(8500, 300, 11000, 1100, sheet);
    ImprimeCuadro(8500, 1100, 11000, 1640, sheet);
    // The order number alone decides whether both bottom boxes appear. A control number without an
    // order number is not printed.
    if (!platform::trimBlanks(gsNroOrden).isEmpty()) {
        ImprimeCuadro(150, 1640, 2650, 1910, sheet);
        ImprimePosicion(300, 1720, QStringLiteral("NRO. CONTROL: "), false, 8, sheet);
        ImprimePosicion(1800, 1720, ImpRep::AlineaDerecha(gsControl, 8), true, 8, sheet);
        ImprimeCuadro(8500, 1640, 11000, 1910, sheet);
        ImprimePosicion(8700, 1720, QStringLiteral("NRO. ORDEN: "), false, 8, sheet);
        ImprimePosicion(10000, 1720, ImpRep::AlineaDerecha(gsNroOrden, 8), true, 8, sheet);
    }
    // Splits the lower right box in two by framing its upper half, 1100 to 1370.
    if (splitFrame) ImprimeCuadro(8500, 1100, 11000, 1370, sheet);
}

// A negative amount gets one more place for its closing parenthesis, which keeps the digits in
// line: 1,500 ends at place 15, and (1,500) ends its last digit at 15 and the parenthesis at 16.
// Text that does not convert to a number is given the width of 15.
QString amountText(const QString& stored, const QString& mask) {
    const QString text = platform::vb::Format(stored, mask);
    const auto value = platform::vb::CDbl(stored);
    return ImpRep::AlineaDerecha(text, value && *value < 0 ? 16 : 15);
}

// Prints the box number with at least three digits, 7 as 007, and then its amount. The value comes
// from casilla, so the boxes must have been loaded beforehand.
void boxAt(int box, int numberX, int amountX, int y, int sheet, const QString& mask) {
    ImprimePosicion(numberX, y, QStringLiteral("%1").arg(box, 3, 10, QLatin1Char('0')), false, 8,
                    sheet);
    ImprimePosicion(amountX, y, amountText(casilla(box), mask), false, 8, sheet);
}

// The x positions match the frames of the base column: the number falls in the narrow cell 6550 to
// 6950, the amount in the rest up to 8775.
void baseBox(int box, int y, int sheet) {
    boxAt(box, 6600, 7050, y, sheet, kAmountMask);
}

// Same layout for the tax column, with the number cell at 8775 to 9175 and the amount up to 11000.
void taxBox(int box, int y, int sheet) {
    boxAt(box, 8825, 9275, y, sheet, kAmountMask);
}

// ---- Box values ------------------------------------------------------------------

void BorraArray() {
    // Emptying both arrays keeps a box missing from the next declaration from showing the amount
    // of the previous one.
    gaCasillaImp.fill(QString());
    gaCasillaImp861.fill(QString());
}

// Loads the boxes and then the payment fields of one declaration. The second query takes its
// period from gsPeriodo and not from the parameter, so the two must agree before the call;
// printChosen sets both from the same row.
void CargarCasillas(const QString& periodo) {
    BorraArray();
    {
        // Sent copies are also told apart by Correl, so gsCorrel matters only when gbEnviadas is
        // set. The inner block ends this recordset before the next one is opened.
        auto rs = gbEnviadas
                      ? core::snapshot(QStringLiteral("SELECT CASILLA, I_VALOR FROM HDET WHERE "
                                                      "DOC_ID_D=? AND PERIODO=? AND Correl=? AND "
                                                      "FORMULARIO=?"),
                                       {gsRuc, periodo, gsCorrel, gsFormulario})
                      : core::snapshot(QStringLiteral("SELECT CASILLA, I_VALOR FROM DET WHERE "
                                                      "DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?"),
                                       {gsRuc, periodo, gsFormulario});
        for (; !rs.eof(); rs.moveNext()) {
            // The box number is stored as text; one without leading digits becomes 0 and is
            // dropped by the range tests below.
            const int n = static_cast<int>(
                platform::vb::Val(core::asText(rs.value(QStringLiteral("CASILLA")))));
            // These two are skipped even when the table has them, so they stay empty in the
            // arrays.
            if (n == 721 || n == 722) continue;
            // Boxes without an entry (851 to 860, outside 1 to 999) are left out.
            const QString value = core::asText(rs.value(QStringLiteral("I_VALOR")));
            if (n >= 1 && n <= 850)
                gaCasillaImp[n] = value;
            else if (n >= 861 && n <= 999)
                gaCasillaImp861[n] = value;
        }
    }
    // Cleared first because a declaration without a header row skips the assignments below and
    // would keep the previous payment data.
    gsBanco.clear();
    gsCheque.clear();
    gsNroCheque.clear();
    gsEfectivo.clear();
    auto rs = gbEnviadas
                  ? core::snapshot(QStringLiteral("SELECT * FROM HCAB WHERE DOC_ID_D=? AND "
                                                  "TIP_DOC_D=6 AND PERIODO=? AND correl=? AND "
                                                  "FORMULARIO=?"),
                                   {gsRuc, gsPeriodo, gsCorrel, gsFormulario})
                  : core::snapshot(QStringLiteral("SELECT * FROM CAB WHERE DOC_ID_D=? AND "
                                                  "TIP_DOC_D=6 AND PERIODO=? AND FORMULARIO=?"),
                                   {gsRuc, gsPeriodo, gsFormulario});
    if (!rs.eof()) {
        gsBanco = core::asText(rs.value(QStringLiteral("bcolibrad")));
        gsCheque = core::asText(rs.value(QStringLiteral("cheque")));
        gsNroCheque = core::asText(rs.value(QStringLiteral("nrocheque")));
        gsEfectivo = core::asText(rs.value(QStringLiteral("efectivo")));
    }
}

QStringList CargaSuministros() {
    // The list opens with an empty entry, so the supply numbers start at index 1. With no rows the
    // list still has one element, and the count of supplies is its size less one.
    QStringList list{QString()};
    auto rs = gbEnviadas
                  ? core::snapshot(QStringLiteral("SELECT * FROM hf985sumini where tip_doc_d=6 "
                                                  "and doc_id_d =? and periodo=? and "
                                                  "formulario=? and Correl=? order by rowid"),
                                   {gsRuc, gsPeriodo, gsFormulario, gsCorrel})
                  : core::snapshot(QStringLiteral("SELECT * FROM f985sumini where tip_doc_d=6 "
                                                  "and doc_id_d =? and periodo=? and "
                                                  "formulario=? order by rowid"),
                                   {gsRuc, gsPeriodo, gsFormulario});
    for (; !rs.eof(); rs.moveNext()) list << core::asText(rs.value(QStringLiteral("num_sum")));
    return list;
}

// ---- The driver --------------------------------------------------------------------

void ImprimeDeclaracion() {
    // One file holds all the copies: it is opened before the loop and closed after it. With
    // giCopias at 0 it gets no pages.
    reports::AbreArchivoReporte();
    gsLinea.clear();
    giPagina = 0;
    for (int copy = 1; copy <= giCopias; ++copy) {
        // Line count, page number, margin and flag start afresh, so that each copy is numbered
        // from page 1.
        giLineas = 0;
        giPagina = 1;
        gsMargen = QString(15, QLatin1Char(' '));
        started = false;
        // Options 0 and 2 print the main pages; any other goes straight to the annexes with the
        // flag still false. ImprimeVentas must come first, because it writes the opening tags.
        if (gChoice.optImp == 0 || gChoice.optImp == 2) {
            ImprimeVentas();
            ImprimeCompras();
            ImprimeRenta();
            ImprimeDeterminacionDeuda();
            ImprimeIdentificacion();
            started = true;
        }
        // Periods compare as text: YYYYMM text order is time order.
        const QString& p = gsPeriodo;
        const auto& chk = gChoice.ChkAnexo;
        if (chk[0]) ImprimeAnexoCoeficientes();
        if (chk[1]) ImprimeAnexoTrabajadores();
        // A ticked annex is passed over without a message when the period is too early: 200205
        // prints no retentions annex, 200206 does.
        if (chk[2] && p >= QLatin1String("200206")) ImprimeAnexoRetenciones();
        if (chk[3] && p >= QLatin1String("200210")) ImprimeAnexoPercepciones();
        if (chk[4] && p >= QLatin1String("200308")) {
            ImprimeAnexoDescuentos();
            ImprimeAnexoDescuentosCompras();
        }
        if (chk[5] && p >= QLatin1String("200308")) ImprimeAnexoLiquidaciones();
        if (chk[6]) ImprimeAnexoSocioAgrario();
    }
    reports::CierraArchivoReporte();
}

}  // namespace printout
