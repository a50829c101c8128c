// Page 3 of the printout (sheet 2): the determination of the debt by tax
// concept, the total to pay and the means of payment.
#include "core/globals.h"
#include "core/modgen00.h"
#include "printout/printout.h"
#include "reports/imprep.h"
#include "reports/record_writer.h"

namespace printout {

namespace {

// Draws its page at fixed coordinates: the ruled grid first, then labels and box amounts over it.
// The period gsPeriodo, compared as year-and-month text, decides which rows exist, and D and P,
// derived from it, place the rows that move. Grid and text are positioned by separate code, so a
// row added or moved in one has to be matched in the other. The box arrays and payment values must
// be loaded before the function runs.
constexpr int kSheet = 2;

void text(int x, int y, const QString& t, bool bold = false, int size = 8) {
    ImprimePosicion(x, y, t, bold, size, kSheet);
}

void frame(int x1, int y1, int x2, int y2) {
    ImprimeCuadro(x1, y1, x2, y2, kSheet);
}

void baseRow(const QString& label, int box, int y) {
    text(550, y, label);
    baseBox(box, y, kSheet);
}

}  // namespace

void ImprimeDeterminacionDeuda() {
    const QString& p = gsPeriodo;
    const bool late = p >= QLatin1String("200707");
    // From 200707 two more rows (boxes 164 and 165) enter the IGV section, so the sections after
    // it drop by two rows of 270.
    const int D = late ? 540 : 0;
    // k is the number of row steps from box 184 down to PAGOS PREVIOS: one, then five with the
    // perception and withholding rows, then six with the exporter's compensation.
    const int k = p <= QLatin1String("200205") ? 1 : p < QLatin1String("200404") ? 5 : 6;
    // Height of PAGOS PREVIOS; the three rows after it hang from it. Period 200112 gives 3390 + 0
    // + 270 = 3660, and 200801 gives 3390 + 540 + 1620 = 5550.
    const int P = 3390 + D + 270 * k;
    const bool rice = casilla(865) == QLatin1String("1");

    // 1. and 2. The sheet and its header.
    startSheet(kSheet);
    pageHeader(QStringLiteral("MXR Zelmora "), QStringLiteral("Contribuyente (Pag. 3)"), kSheet);

    // 3. The grid, group by group.
    auto top = [](int r) { return 2820 + 270 * r; };
    // The bottom of row r is the top of row r + 1, so neighbours share an edge: row 0 runs from
    // 2820 to 3090.
    auto bottom = [](int r) { return 3090 + 270 * r; };
    if (p <= QLatin1String("200205")) {
        const bool wide = rice || p >= QLatin1String("200011");
        for (int r = 0; r <= 6; ++r) {
            if (!wide) {
                frame(6550, top(r), 6950, bottom(r));
                frame(500, top(r), 6550, bottom(r));
                frame(500, top(r), 8775, bottom(r));
            } else {
                frame(500, top(r), 11000, bottom(r));
                frame(6550, top(r), 6950, bottom(r));
                // Rows 1 and 2 have no box in the tax column, whose boxes sit at 2880 and then
                // from 3660, so they get no number cell there.
                if (r == 1 || r == 2)
                    frame(500, top(r), 8775, bottom(r));
                else
                    frame(8775, top(r), 9175, bottom(r));
            }
        }
    } else if (p < QLatin1String("200404")) {
        for (int r = 0; r <= 10; ++r) {
            frame(6550, top(r), 6950, bottom(r));
            frame(500, top(r), 6550, bottom(r));
            frame(500, top(r), 8775, bottom(r));
        }
    } else {
        for (int r = 0; r <= 11; ++r) {
            frame(6550, top(r), 6950, bottom(r));
            frame(500, top(r), 6550, bottom(r));
            frame(500, top(r), 8775, bottom(r));
            frame(8775, top(r), 9175, bottom(r));
            frame(9175, top(r), 11000, bottom(r));
        }
        // The added rows carry the grid to row 13, whose top at 6330 takes IMPORTE A PAGAR at P +
        // 810 = 6360.
        if (late)
            for (int r = 11; r <= 13; ++r) {
                frame(6550, top(r), 6950, bottom(r));
                frame(8775, top(r), 9175, bottom(r));
                frame(500, top(r), 11000, bottom(r));
            }
    }
    // In these periods a twelfth income-tax row is printed, box 318 or 328. The dates must match
    // the shown conditions in the renta table below, or the grid and the rows differ in number.
    const bool extraRenta = (p > QLatin1String("200303") && p < QLatin1String("200411")) ||
                            p >= QLatin1String("200503");
    // Row 14 starts at 2820 + 270 * 14 = 6600, just above the first income-tax line at 6630. Rows
    // 14 to 24 hold eleven lines; 14 to 25 and 16 to 27 hold twelve.
    const int rentaFrom = late ? 16 : 14;
    const int rentaTo = late ? 27 : (extraRenta ? 25 : 24);
    for (int r = rentaFrom; r <= rentaTo; ++r) {
        frame(6550, top(r), 6950, bottom(r));
        frame(500, top(r), 8775, bottom(r));
    }
    // Six rows are framed but five are written: the one at D + 10950 stays blank.
    for (int r = late ? 30 : 28; r <= (late ? 35 : 33); ++r) {
        frame(6550, top(r), 6950, bottom(r));
        frame(8775, top(r), 9175, bottom(r));
        frame(500, top(r), 11000, bottom(r));
    }

    // 4. The IGV section.
    text(300, 2040, QStringLiteral("DETERMINACION DE LA DEUDA   "), true, 9);
    text(300, 2310, QStringLiteral("IGV   "), true, 9);
    text(7000, 2610, QStringLiteral("IGV Cta. Propia"));
    frame(6550, 2550, 8775, 2820);
    baseRow(QStringLiteral(" IMPUESTO RESULTANTE O SALDO A FAVOR "), 140, 2880);
    baseRow(QStringLiteral(" SALDO A FAVOR DEL PERIODO ANTERIOR "), 145, 3150);
    baseRow(QStringLiteral(" TRIBUTO A PAGAR O SALDO A FAVOR "), 184, 3390);
    // From 200206 to 200209 the places at 3660 and 3930 stay blank, because k already counts these
    // two rows.
    if (p > QLatin1String("200209")) {
        baseRow(QStringLiteral(" PERCEPCIONES DECLARADAS EN EL PERIODO"), 171, 3660);
        baseRow(QStringLiteral(" PERCEPCIONES DECLARADAS EN PERIODOS ANTERIORES "), 168, 3930);
    }
    if (late) baseRow(QStringLiteral(" SALDO DE PERCEPCIONES NO APLICADAS"), 164, 4200);
    if (p > QLatin1String("200205")) {
        // D / 2 is one row, the room taken by box 164 above. The second added row, box 165, comes
        // after this pair.
        baseRow(QStringLiteral(" RETENCIONES DECLARADAS EN EL PERIODO"), 179, 4200 + D / 2);
        baseRow(QStringLiteral(" RETENCIONES DECLARADAS EN PERIODOS ANTERIORES "), 176,
                4470 + D / 2);
    }
    if (late) baseRow(QStringLiteral(" SALDO DE RETENCIONES NO APLICADAS"), 165, 5010);
    baseRow(QStringLiteral(" PAGOS PREVIOS "), 185, P);
    baseRow(QStringLiteral(" INTERES MORATORIO "), 187, P + 270);
    baseRow(QStringLiteral(" TOTAL DEUDA TRIBUTARIA "), 188, P + 540);
    baseRow(QStringLiteral(" IMPORTE A PAGAR  "), 189, P + 810);

    // 5. The tax column: rice producers, IEV, IVAP.
    if (rice) {
        text(9000, D + 2610, QStringLiteral(" IGV Prod. de arroz"));
        frame(8775, D + 2550, 11000, D + 2820);
        // The last four heights, 3660 to 4470, equal P to P + 810 when k is 1, which keeps them
        // level with the base column.
        const int boxes[][2] = {{181, 2880}, {199, 3660}, {197, 3930}, {196, 4200}, {195, 4470}};
        for (const auto& b : boxes) taxBox(b[0], D + b[1], kSheet);
    }
    if (p >= QLatin1String("200011") && p < QLatin1String("200105")) {
        text(8800, D + 2610, QStringLiteral("Imp. Espec. Ventas "));
        frame(8775, D + 2550, 11000, D + 2820);
        const int boxes[][2] = {{194, 2880}, {381, 3660}, {383, 3930}, {384, 4200}, {385, 4470}};
        for (const auto& b : boxes) taxBox(b[0], D + b[1], kSheet);
    }
    if (p >= QLatin1String("200404")) {
        text(8800, 2610, QStringLiteral("Imp.Vtas.Arroz Pilado"));
        frame(8775, 2550, 11000, 2820);
        taxBox(353, 2880, kSheet);
        taxBox(351, 3120, kSheet);
        taxBox(352, 3390, kSheet);
        // This is the sixth step counted by k, one row above P: 4740 against 5010, or 5280 against
        // 5550 from 200707.
        text(550, D + 4740, QStringLiteral(" COMPENSACION SALDO A FAVOR DEL EXPORTADOR "));
        taxBox(347, D + 4740, kSheet);
        taxBox(342, P, kSheet);
        taxBox(343, P + 270, kSheet);
        taxBox(344, P + 540, kSheet);
        taxBox(345, P + 810, kSheet);
    }

    // 6. Income tax.
    text(300, D + 6090, QStringLiteral("RENTA "), true, 9);
    text(7000, D + 6360, QStringLiteral(" Renta"));
    frame(6550, D + 6360, 8775, D + 6600);
    struct RentaRow {
        const char* label;
        int box;
        bool shown;
    };
    // Table order is print order. Box 336 replaces 306 from 202003, and 318 and 328 never appear
    // together.
    const RentaRow renta[] = {
        {" IMPUESTO RESULTANTE O SALDO A FAVOR ", 302, true},
        {" CREDITO POR ANTICIPO DE RENTA (LEY N° 27804) ", 318,
         p > QLatin1String("200303") && p < QLatin1String("200411")},
        {" SALDO A FAVOR DEL PERIODO ANTERIOR ", 303, true},
        {" TRIBUTO A PAGAR O SALDO A FAVOR", 304, true},
        {" RETENCIONES", 326, true},
        {" RETENCIONES DE PERIODOS ANTERIORES", 327, true},
        {" COMPENSACION SALDO A FAVOR DEL EXPORTADOR ", 305, true},
        {" IMP.TEMPORAL ACTIVOS NETOS (LEY N° 28424) ", 328, p >= QLatin1String("200503")},
        {" OTROS CREDITOS PERMITIDOS POR LEY", 306, p < QLatin1String("202003")},
        {" PAGOS A CUENTA EN EXCESO PRESENTE EJERCICIO", 336, p >= QLatin1String("202003")},
        {" PAGOS PREVIOS ", 317, true},
        {" INTERES MORATORIO ", 319, true},
        {" TOTAL DEUDA TRIBUTARIA ", 324, true},
        {" IMPORTE A PAGAR", 307, true},
    };
    // y moves on only for a printed row, so hidden rows leave no gap: box 303 is at 6900 in
    // 200301, but at 7170 in 200312, when box 318 comes before it.
    int y = D + 6630;
    for (const auto& r : renta) {
        if (!r.shown) continue;
        baseRow(QString::fromUtf8(r.label), r.box, y);
        y += 270;
    }

    // 7. Fourth category and IES.
    text(300, D + 10140, QStringLiteral("4TA CATEGORIA "), true, 9);
    text(7000, D + 10140, QStringLiteral(" 4ta Categoria  "));
    frame(6550, D + 10110, 8775, D + 10380);
    text(9000, D + 10140, QStringLiteral("     IES      "));
    frame(8775, D + 10110, 11000, D + 10380);
    const struct {
        const char* label;
        int base, tax, y;
    } cuarta[] = {
        {" TRIBUTO A PAGAR O SALDO A FAVOR ", 371, 542, 10410},
        {" PAGOS PREVIOS ", 372, 543, 10680},
        {" INTERES MORATORIO ", 374, 545, 11220},
        {" TOTAL DEUDA TRIBUTARIA ", 375, 546, 11490},
        {" IMPORTE A PAGAR  ", 379, 551, 11760},
    };
    for (const auto& r : cuarta) {
        baseRow(QString::fromLatin1(r.label), r.base, D + r.y);
        taxBox(r.tax, D + r.y, kSheet);
    }

    // 8. The total and the means of payment.
    text(550, D + 12300, QStringLiteral(" IMPORTE TOTAL A PAGAR:"));
    text(3000, D + 12300, amountText(casilla(870)));
    // E prints the cash amount on one line, C the bank and the cheque number on two; other values
    // print neither.
    const QString means = casilla(872);
    if (means == QLatin1String("E")) {
        text(550, D + 12570, QStringLiteral(" EFECTIVO"));
        text(3000, D + 12570, amountText(gsEfectivo));
    } else if (means == QLatin1String("C")) {
        text(550, D + 12570, QStringLiteral(" BANCO                :"));
        text(3000, D + 12570, ImpRep::AlineaDerecha(NombreBanco(gsBanco), 14));
        text(550, D + 12840, QStringLiteral(" NRO. DE CHEQUE       :"));
        text(3000, D + 12840, ImpRep::AlineaDerecha(gsNroCheque, 14));
    }
}

}  // namespace printout
