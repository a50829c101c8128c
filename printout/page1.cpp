// Page 1 of the printout (sheet 0): the header, the sales of the IGV with
// the special sales sections, and the purchases.
#include "core/globals.h"
#include "printout/printout.h"
#include "reports/record_writer.h"

namespace printout {

namespace {

// Sheet numbers passed to the drawing calls start at 0, while giPagina starts at 1 for the same
// page.
constexpr int kSheet = 0;

// Only the exact text 1 counts as yes. An empty box, as left by BorraArray, counts as no.
bool yes(int box) {
    return casilla(box) == QLatin1String("1");
}

void text(int x, int y, const QString& t, bool bold = false, int size = 8) {
    ImprimePosicion(x, y, t, bold, size, kSheet);
}

// Takes two opposite corners, upper left and lower right, not a width and a height.
void frame(int x1, int y1, int x2, int y2) {
    ImprimeCuadro(x1, y1, x2, y2, kSheet);
}

// The heading block of a special sales section (rice, IEV, IVAP).
void specialHeading(const QString& title, const QString& heading, int headingX, const QString& base,
                    const QString& tax) {
    // Draws into the band between the end of the sales grid, y 6060, and the purchases heading at
    // 8340. The positions are fixed, so every special section lands in the same place; only the
    // heading's x varies, to centre texts of different length.
    text(300, 6810, title, true, 9);
    text(headingX, 6900, heading);
    frame(6550, 6870, 11000, 7410);
    text(7000, 7170, base);
    frame(6550, 7140, 8775, 7410);
    text(9000, 7180, tax);
    frame(8775, 7140, 11000, 7410);
}

void specialFrames() {
    // Frames one row of boxes, 7410 to 7690, under the column titles. The narrow frames at 6550
    // and 8775 hold the box numbers printed by baseBox and taxBox.
    frame(150, 7140, 11000, 7690);
    frame(6550, 7410, 6950, 7690);
    frame(8775, 7410, 9175, 7690);
    frame(150, 7140, 6550, 7410);
}

// A box of 0 means the row has no cell in that column. Without the tests boxAt would print 000 as
// a box number.
void row(const QString& label, int labelX, int y, int base, int tax) {
    text(labelX, y, label);
    if (base) baseBox(base, y, kSheet);
    if (tax) taxBox(tax, y, kSheet);
}

}  // namespace

void ImprimeVentas() {
    const QString& p = gsPeriodo;
    // 1. The tags that open the report, with its sheet count.
    const bool fifthSheet = gChoice.optImp == 2 && gChoice.ChkAnexo[0] &&
                            (yes(869) || yes(866) ||
                             (p >= QLatin1String("201208") && casilla(861) != QLatin1String("1")));
    // The fifth sheet depends on annex 0, printed together with the main pages under option 2. It
    // counts when box 869 or 866 is 1, or, from 201208 on, when box 861 is anything but 1, an
    // empty box included. Option 0 gives 4 whatever the boxes say. The rule must be kept in step
    // with what the annex prints, since the count is written before the pages.
    headerTags(fifthSheet ? 5 : 4);

    // 2. Frames of the sales grid.
    for (int r = 0; r <= 11; ++r) {
        // Rows are 270 high and touch each other: row 0 runs from 2820 to 3090, row 11 from 5790
        // to 6060.
        const int y0 = 2820 + 270 * r;
        const int y1 = 3090 + 270 * r;
        if (r <= 5) {
            // Rows 0 to 5 have both a base and a tax cell.
            frame(500, y0, 11000, y1);
            frame(6550, y0, 6950, y1);
            frame(8775, y0, 9175, y1);
        } else if (r <= 7) {
            // The two export rows have a base only, so they stop at 8775. They start at 2000 to
            // leave room on the left for their shared label.
            frame(2000, y0, 8775, y1);
            frame(6550, y0, 6950, y1);
        } else if (r <= 10) {
            // The untaxed sales rows also have a base only, but their label takes the full width
            // from 150.
            frame(150, y0, 8775, y1);
            frame(6550, y0, 6950, y1);
        } else {
            // The total row has a tax cell only.
            frame(150, y0, 11000, y1);
            frame(8775, y0, 9175, y1);
        }
    }
    // The frame of the rice producer's row, drawn here with the grid; its heading and amounts
    // follow in step 6, under the same condition.
    if (yes(865)) {
        frame(8775, 7410, 9175, 7680);
        frame(6550, 7410, 6950, 7680);
        frame(150, 7410, 11000, 7680);
    }

    // 3. The page header block.
    pageHeader(QStringLiteral("MXR Zelmora "), QStringLiteral("Contribuyente (Pag. 1)"), kSheet);

    // 4. Head of the sales section.
    text(300, 2340, QStringLiteral("IGV VENTAS    "), true, 9);
    text(7000, 2370, QStringLiteral("       IGV CUENTA PROPIA    "));
    frame(6550, 2345, 11000, 2615);
    text(7000, 2640, QStringLiteral("     BASE     "));
    frame(6550, 2610, 8775, 2820);
    text(9000, 2640, QStringLiteral("   TRIBUTO    "));
    frame(8775, 2610, 11000, 2820);
    // The upright label stands in a cell that spans rows 0 to 7, from 2820 to 4980. A change in
    // the number of those rows must reach this frame too.
    ImprimeVertical(250, 2640, QStringLiteral("   GRAVADAS"), true, 8, kSheet);
    frame(150, 2820, 500, 4980);

    // 5. Rows of the sales section.
    auto y = [](int r) { return 2880 + 270 * r; };
    // The wording changes twice: before 200308 the net sales include those assumed by the state,
    // from 200308 to 200401 the word Netas is dropped, and from 200402 on only Ventas Netas is
    // left. The boxes, 100 and 101, stay the same.
    const QString row0 = p < QLatin1String("200308")
                             ? QStringLiteral("Ventas Netas (Incluye asumidas por el estado) ")
                         : p <= QLatin1String("200401")
                             ? QStringLiteral("Ventas (Incluye asumidas por el estado) ")
                             : QStringLiteral("Ventas Netas");
    row(row0, 600, y(0), 100, 101);
    row(QStringLiteral("Descuentos Concedidos y/o devoluciones de Ventas"), 600, y(1), 102, 103);
    row(p < QLatin1String("200308") ? QStringLiteral("Ventas netas asumidas por el estado")
                                    : QStringLiteral("Ventas asumidas por el estado"),
        600, y(2), 124, 125);
    // The pair is 126 and 128: box 127 belongs to the shipped exports further down.
    row(QStringLiteral("Desc.Concedidos y/o Dev.Ventas(Vta. asumidas por estado)"), 600, y(3), 126,
        128);
    row(QStringLiteral("Ventas de bienes (ley 27037 inc. 11.1,12.1,12.3 y 12.4)"), 600, y(4), 160,
        161);
    row(QStringLiteral("Descuentos y devoluciones (ley 27037)"), 600, y(5), 162, 163);
    text(530, 4640, QStringLiteral(" Exportaciones"));
    row(QStringLiteral("Facturadas en el período"), 2050, y(6), 106, 0);
    row(QStringLiteral("Embarcadas en el período"), 2050, y(7), 127, 0);
    row(QStringLiteral("Ventas no Gravadas (Sin Considerar exportaciones)"), 250, y(8), 105, 0);
    row(QStringLiteral("Ventas no Gravadas (Sin efecto en ratio)"), 250, y(9), 109, 0);
    row(QStringLiteral("Otras ventas(inciso ii),numeral 6.2 - art. 6 del Reglamento"), 250, y(10),
        112, 0);
    row(QStringLiteral("Total"), 600, y(11), 0, 131);

    // 6. Rice producer.
    if (yes(865)) {
        // Calls no specialFrames, because the row's frames were drawn in step 2.
        specialHeading(QStringLiteral(" VENTAS DE IGV PRODUCTOR DE ARROZ    "),
                       QStringLiteral("      IGV PRODUCTOR DE ARROZ "), 7000,
                       QStringLiteral("     BASE     "), QStringLiteral("   TRIBUTO    "));
        row(QStringLiteral("GRAVADAS   Ventas Netas (Inc. asumidas por el estado) "), 250, 7440,
            180, 181);
    }
    // 7. The special sales tax.
    if (yes(873) && p >= QLatin1String("200011") && p <= QLatin1String("200104")) {
        specialFrames();
        specialHeading(QStringLiteral(" IMPUESTO ESPECIAL A LAS VENTAS"),
                       QStringLiteral("Impuesto Especial a las Ventas"), 7100,
                       QStringLiteral("    BASE     "), QStringLiteral("     TRIBUTO    "));
        row(QStringLiteral("Ventas gravadas"), 250, 7440, 190, 191);
        if (yes(875)) {
            // The withholdings add a second row, so the outer frame is drawn again down to 7960 to
            // enclose both. This row depends on box 875 and can only appear inside this section.
            frame(150, 7410, 11000, 7960);
            frame(6550, 7700, 6950, 7960);
            frame(8775, 7700, 9175, 7960);
            row(QStringLiteral("Retenciones Impuesto Especial a las Ventas"), 250, 7740, 192, 193);
        }
    }
    // 8. The tax on hulled rice.
    if (yes(867) && p >= QLatin1String("200404")) {
        specialFrames();
        specialHeading(QStringLiteral(" IMPUESTO A LA VENTA DE ARROZ PILADO"),
                       QStringLiteral("Impuesto a la Venta de Arroz Pilado"), 7100,
                       QStringLiteral("    BASE     "), QStringLiteral("     TRIBUTO    "));
        row(QStringLiteral("Ventas Gravadas"), 250, 7440, 340, 341);
    }
}

void ImprimeCompras() {
    // Decides whether the rice purchases get lines of their own, in rows 2 and 4. The frames in
    // the loop and the texts further down both depend on it and must agree.
    const bool rice = yes(868);
    auto top = [](int r) { return 8550 + 270 * r; };
    auto bottom = [](int r) { return 8820 + 270 * r; };
    // Frames rows from to to as one block, with number cells for base and tax. In this grid row 1
    // runs from 8820 to 9090, and texts sit 30 or more below the top of their row.
    auto cells = [&](int from, int to) {
        frame(3500, top(from), 11000, bottom(to));
        frame(6550, top(from), 6950, bottom(to));
        frame(8775, top(from), 9175, bottom(to));
    };
    // 1. The grid's frames, row by row.
    for (int r = 1; r <= 20; ++r) {
        if (r <= 4) {
            // With rice each of rows 1 to 4 has its own frame. Without it rows 1 and 2 are joined,
            // and so are 3 and 4; at r 2 and 4 nothing is drawn, as the call before already
            // covered them.
            if (rice)
                cells(r, r);
            else if (r == 1 || r == 3)
                cells(r, r + 1);
        } else if (r == 5) {
            // Rows 5 to 7 form one cell, 9900 to 10710, with no tax side. The passes for 6 and 7
            // match no branch, and the same goes for the second row of the joined pairs below.
            frame(6550, top(5), 6950, bottom(7));
            frame(3500, top(5), 8775, bottom(7));
        } else if (r == 8 || r == 10) {
            cells(r, r + 1);
        } else if (r == 12) {
            frame(6550, top(12), 6950, bottom(13));
            frame(3500, top(12), 8775, bottom(13));
        } else if (r == 14 || r == 15) {
            cells(r, r);
        } else if (r >= 16 && r <= 19) {
            // Totals and credits, rows 16 to 19, carry a tax box only and start at the left edge.
            frame(8775, top(r), 9175, bottom(r));
            frame(150, top(r), 11000, bottom(r));
        } else if (r == 20) {
            // The last row holds the coefficient, which uses the base column.
            frame(6550, top(20), 6950, bottom(20));
            frame(150, top(20), 8775, bottom(20));
        }
    }
    // 2. The heading.
    text(300, 8340, QStringLiteral("IGV COMPRAS    "), true, 9);
    text(7000, 8340, QStringLiteral("      IGV CUENTA PROPIA    "));
    frame(6550, 8340, 11000, 8615);
    text(7000, 8610, QStringLiteral("     BASE     "));
    frame(6550, 8610, 8775, 8820);
    text(9000, 8610, QStringLiteral("   TRIBUTO    "));
    frame(8775, 8610, 11000, 8820);

    // 4. The texts.
    const QString net = QStringLiteral("Compras Netas ");
    ImprimeVertical(250, 8850, QStringLiteral("NACIONALES"), true, 7, kSheet);
    // Spans rows 1 to 7, the domestic purchases; the frame for the imported ones, 10710 to 12330,
    // takes up rows 8 to 13.
    frame(150, 8820, 500, 10710);
    text(600, 8850, QStringLiteral("Destinada a ventas "));
    text(600, 9120, QStringLiteral("gravadas exclusivamente"));
    frame(500, 8820, 3500, 9360);
    row(net, 3550, 8850, 107, 108);
    // Falls in row 2, which has a frame of its own only when rice is set.
    if (rice) row(QStringLiteral("Comp.Neta arroz a Prod.Agrar."), 3550, 9120, 152, 153);
    text(600, 9390, QStringLiteral("Destinada a ventas gravadas"));
    text(600, 9660, QStringLiteral("      y no gravadas"));
    frame(500, 9360, 3500, 9900);
    row(net, 3550, 9390, 110, 111);
    if (rice) row(QStringLiteral("Comp.arroz a Prod. Agrarios"), 3550, 9660, 174, 175);
    frame(500, 9900, 3500, 10710);
    text(600, 9930, QStringLiteral("    Destinada a ventas "));
    text(600, 10200, QStringLiteral("no gravadas exclusivamente"));
    row(net, 3550, 9930, 113, 0);
    ImprimeVertical(250, 10740, QStringLiteral("IMPORTADA"), true, 7, kSheet);
    frame(150, 10710, 500, 12330);
    text(600, 10740, QStringLiteral(" Destinadas a ventas "));
    text(600, 11010, QStringLiteral("gravadas exclusivamente"));
    row(net, 3550, 10740, 114, 115);
    text(600, 11280, QStringLiteral("Destinadas a ventas "));
    text(600, 11550, QStringLiteral("Gravadas y no gravadas"));
    frame(500, 11250, 3500, 11790);
    row(net, 3550, 11280, 116, 117);
    text(600, 11820, QStringLiteral("  Destinadas a ventas "));
    text(600, 12110, QStringLiteral("no gravadas exclusivamente"));
    row(QStringLiteral("Compras Netas"), 3550, 11820, 119, 0);
    // Rows 14 and 15 have no upright label; the words NO and GRAVADAS are printed on two lines
    // beside them instead.
    frame(150, 12330, 3500, 12870);
    text(1600, 12380, QStringLiteral("Internas "));
    text(250, 12380, QStringLiteral("    NO "), true);
    frame(1500, 12330, 3500, 12870);
    row(QStringLiteral("Compras Netas"), 3550, 12380, 120, 0);
    text(1600, 12630, QStringLiteral("Importadas "));
    frame(1500, 12600, 3500, 12870);
    text(250, 12650, QStringLiteral(" GRAVADAS"), true);
    row(QStringLiteral("Compras Netas"), 3550, 12650, 122, 0);
    row(QStringLiteral("   TOTAL"), 1600, 12920, 0, 178);
    row(QStringLiteral("CREDITO FISCAL ESPECIAL"), 1600, 13190, 0, 172);
    // Up to 202002 the row shows box 169. From 202003 on blanks take the place of the label and
    // the box number and no amount is printed, while the row's frames, drawn in the loop, remain.
    if (gsPeriodo < QLatin1String("202003")) {
        row(QStringLiteral("OTROS CREDITOS"), 1600, 13460, 0, 169);
    } else {
        text(1600, 13460, QString(14, QLatin1Char(' ')));
        text(8825, 13460, QString(3, QLatin1Char(' ')));
    }
    row(QStringLiteral("OTROS CREDITOS IVAP"), 1600, 13730, 0, 182);
    // Calls boxAt directly because baseBox always uses the whole-number mask, which would show a
    // coefficient of 0.85 as 1. The positions are those of the base column.
    boxAt(173, 6600, 7050, 14000, kSheet, QStringLiteral("#0.###0;(#0.###0)"));
    text(1600, 14000, QStringLiteral(" Coeficiente "));
}

}  // namespace printout
