// Pages 2 (income-tax payments, sheet 1) and 4 (identification answers,
// sheet 3) of the printout.
#include "core/globals.h"
#include "core/modgen00.h"
#include "platform/text.h"
#include "printout/printout.h"
#include "reports/imprep.h"
#include "reports/record_writer.h"

namespace printout {

namespace {

// Draws two separate sheets at fixed coordinates, reading stored boxes through casilla and
// choosing wording and layout from gsPeriodo, a year-and-month text that sorts by date. On the
// payments sheet a running offset lowers the later sections when an optional block has been
// printed. On the identification sheet questions get row numbers that depend on the period, while
// the size of the grid is chosen separately, so the two must be changed together. Both functions
// start the sheet and write its header before drawing, and both need the box arrays filled first.
const QString kA = QStringLiteral("###,###,###,##0;(###,###,###,##0)");
// The part after the semicolon is the pattern for negatives. kB keeps two decimals, for the area
// and the percentage; kD keeps four, for the coefficient.
const QString kB = QStringLiteral("###,###,##0.#0;(###,###,##0.#0)");
const QString kC = QStringLiteral("###,###,##0;(###,###,##0)");
const QString kD = QStringLiteral("###,###,##0.###0;(###,###,##0.###0)");

// Only an exact "1" reads as SI; an empty box or any other value reads as NO.
QString answer(int box) {
    return casilla(box) == QLatin1String("1") ? QStringLiteral("SI") : QStringLiteral("NO");
}

// Binds one sheet number to the drawing calls, so a page needn't repeat it for each item.
// startSheet, pageHeader and boxAt don't go through it and must be given the same number.
struct Sheet {
    int sheet;
    void text(int x, int y, const QString& t, bool bold = false, int size = 8) const {
        ImprimePosicion(x, y, t, bold, size, sheet);
    }
    void frame(int x1, int y1, int x2, int y2) const { ImprimeCuadro(x1, y1, x2, y2, sheet); }
    void amount(int box, int x, int y, const QString& mask) const {
        text(x, y, amountText(casilla(box), mask));
    }
};

}  // namespace

// ---- Page 2 --------------------------------------------------------------------------

void ImprimeRenta() {
    const Sheet s{1};
    const QString& p = gsPeriodo;
    startSheet(1);
    pageHeader(QStringLiteral("MXR ZELMORA"), QStringLiteral("Contribuyente (Pag. 2)"), 1);

    // The distance by which the rest of the page is lowered. It ends at 0, 4590 or 1890: the two
    // blocks that raise it belong to periods up to 200612 and from 201301, so they never add up.
    int a = 0;
    // 3. The special regime's questions and supply numbers.
    if (p >= QLatin1String("200401") && p <= QLatin1String("200612") &&
        casilla(861) == QLatin1String("1")) {
        s.frame(100, 2820, 11000, 6600);
        s.frame(100, 3090, 11000, 3360);
        s.frame(100, 3360, 11000, 3630);
        s.frame(100, 3630, 11000, 3900);
        s.text(300, 2820,
               QStringLiteral("¿Realiza exclusivamente actividades de comercio y/o industria?"));
        s.text(8000, 2820, answer(878));
        s.text(300, 3090,
               QStringLiteral("Área total de la(s) Unidade(s) de Explotación en metros cuadrados"));
        s.amount(516, 7000, 3090, kB);
        s.text(300, 3360, QStringLiteral("¿Tiene Ud. número de Suministro o Medidor?"));
        s.text(8000, 3360, answer(879));
        s.text(300, 3630, QStringLiteral("Cantidad de suministros:"));
        s.amount(512, 6600, 3630, kC);
        s.text(300, 3900, QStringLiteral("Suministros:"));
        const QStringList numbers = CargaSuministros();
        static const int xs[] = {1600, 3400, 5200, 7000, 8800};
        int y = 3900;
        // column runs from 0 to 4. The loop starts at 1 because element 0 is empty. Number 6 goes
        // to x 1600, y 4170; after number 60, the end of the twelfth row, y becomes 7140 and the
        // loop stops, so later numbers are not printed.
        int column = 0;
        // Five to a row; the list stops after the row at y 6870.
        for (int i = 1; i < numbers.size(); ++i) {
            s.text(xs[column], y, numbers[i]);
            if (++column == 5) {
                column = 0;
                y += 270;
                if (y > 6870) break;
            }
        }
        // Puts the payments title at 4590 + 2280 = 6870, below the block's frame, which ends at
        // 6600.
        a = 4590;
    }

    // 4. Payments on account.
    s.text(300, a + 2280, QStringLiteral("PAGOS A CUENTA DE RENTA    "), true, 9);
    s.frame(1500, a + 2820, 11000, a + 4170);
    if (casilla(861) == QLatin1String("1"))
        s.text(3500, a + 2850,
               QStringLiteral(" Impuesto a la renta 3ra categoría - Régimen Especial "), true);
    else
        s.text(3800, a + 2850, QStringLiteral(" Impuesto a la renta 3ra categoría "), true);
    // From 201208 the system names and their tick squares give way to the wording of article 85;
    // boxes 380 and 315 keep their places.
    const bool checkBoxes = p < QLatin1String("201208");
    if (checkBoxes) {
        s.frame(1500, a + 3090, 3360, a + 3630);
        s.frame(2805, a + 3120, 3145, a + 3330);
        s.text(3390, a + 3120, QStringLiteral(" Sistema A - Coeficiente"));
    } else {
        s.text(3390, a + 3120, QStringLiteral(" Coeficiente - Art. 85° inc. a)"));
    }
    s.frame(8775, a + 3090, 9175, a + 3360);
    s.text(8825, a + 3120, QStringLiteral("380"));
    s.amount(380, 9275, a + 3120, kD);
    s.frame(8775, a + 3090, 11000, a + 3360);
    // "1" marks the upper row, the coefficient; any other non-empty value marks the lower one, the
    // percentage.
    if (!casilla(869).isEmpty())
        s.text(2935, casilla(869) == QLatin1String("1") ? a + 3120 : a + 3390, QStringLiteral("X"));
    if (checkBoxes) {
        s.frame(2805, a + 3390, 3145, a + 3600);
        s.text(3390, a + 3390, QStringLiteral(" Sistema B"));
    } else {
        s.text(3390, a + 3390, QStringLiteral(" Porcentaje - Art. 85° inc. b)"));
    }
    s.text(8825, a + 3390, QStringLiteral("315"));
    s.amount(315, 9275, a + 3390, kB);
    s.frame(8775, a + 3360, 9175, a + 3630);
    s.frame(8775, a + 3360, 11000, a + 3630);
    s.frame(1500, a + 3630, 3360, a + 4170);
    s.frame(6550, a + 3900, 6950, a + 4170);
    s.frame(8775, a + 3900, 9175, a + 4170);
    s.text(8825, a + 3930, QStringLiteral("312"));
    s.amount(312, 9275, a + 3930, kA);
    s.frame(6550, a + 3900, 11000, a + 4170);
    s.frame(8775, a + 3630, 11000, a + 3900);
    s.frame(6550, a + 3630, 11000, a + 3900);
    s.text(7000, a + 3660, QStringLiteral("     BASE"));
    s.text(8855, a + 3660, QStringLiteral("      TRIBUTO "));
    // Top and bottom are equal, so this frame has no height and only rules the section's lower
    // edge.
    s.frame(1500, a + 4170, 11000, a + 4170);
    s.text(1550, a + 3900, QStringLiteral(" Ingreso Neto"));
    s.text(6600, a + 3930, QStringLiteral("301"));
    s.amount(301, 7050, a + 3930, kA);

    // 5. Suspension of the payments on account (February to July, from 2013).
    const QString mm = p.right(2);
    if (p >= QLatin1String("201301") && mm > QLatin1String("01") && mm < QLatin1String("08")) {
        s.text(300, a + 5280, QStringLiteral("SUSPENSION DE PAGOS A CUENTA "), true, 9);
        s.text(300, a + 5550,
               QStringLiteral("¿Cuenta con una Resolución aprobada y notificada de suspensión "
                              "de pagos"));
        s.text(300, a + 5820, QStringLiteral("a cuenta de Renta?"));
        // Box 361 has no label here because the second line of its question, written just above,
        // is already at the same height, 5820.
        const struct {
            int top;
            const char* label;
            int box;
        } rows[] = {
            {5820, nullptr, 361},
            {6090, "Número de RI.", 362},
            {6360, "Fecha de Notificación", 363},
            {6630, "Coeficiente con el cual la KORVA le aprobó la solicitud de suspensión de pagos",
             364},
        };
        for (const auto& r : rows) {
            const int top = a + r.top;
            if (r.label) s.text(300, top, QString::fromUtf8(r.label));
            s.frame(8775, top, 11000, top + 270);
            s.frame(8775, top, 9175, top + 270);
            s.text(8825, top + 30, QString::number(r.box));
            // Box 361 is a yes or no flag; the other three are printed as stored, without an
            // amount mask.
            const QString value = r.box == 361 ? answer(361) : casilla(r.box);
            s.text(9275, top + 30, ImpRep::AlineaDerecha(value, 15));
        }
        // Seven rows of 270: the next title moves from 5280 to 7170, clear of the last suspension
        // cell, which ends at 6630 + 270 = 6900.
        a += 1890;
    }

    // 6. Withholdings on independent workers.
    s.text(300, a + 5280, QStringLiteral("RETENCIONES DE TRABAJADORES INDEPENDIENTES  "), true, 9);
    s.text(8775, a + 6090, QStringLiteral("    MONTO IES"));
    s.frame(8775, a + 6060, 11000, a + 6330);
    s.text(6550, a + 6090, QStringLiteral("    MONTO DE 4TA."));
    s.frame(6550, a + 6060, 8775, a + 6330);
    s.text(4375, a + 6090, QStringLiteral("    MONTO DE RECIBOS "));
    s.frame(4325, a + 6060, 6550, a + 6330);
    s.frame(1500, a + 6330, 4325, a + 6600);
    s.frame(4325, a + 6330, 4725, a + 6600);
    s.frame(4725, a + 6330, 6550, a + 6600);
    s.frame(6550, a + 6330, 6950, a + 6600);
    s.frame(6550, a + 6330, 11000, a + 6600);
    s.frame(8775, a + 6330, 9175, a + 6600);
    s.frame(8775, a + 6330, 11000, a + 6600);
    s.text(1550, a + 6360, QStringLiteral(" TOTAL"));
    // The literal 1 must agree with the sheet held in s. Numbers are set 50 inside their cell and
    // amounts 100 past the divider: 4375 and 4825 against frames at 4325 and 4725.
    boxAt(320, 4375, 4825, a + 6360, 1, kA);
    boxAt(321, 6600, 7050, a + 6360, 1, kA);
    boxAt(540, 8825, 9275, a + 6360, 1, kA);
    s.frame(1500, a + 6600, 6550, a + 6870);
    s.frame(4325, a + 6600, 4725, a + 6870);
    s.frame(6550, a + 6600, 6950, a + 6870);
    s.frame(6550, a + 6600, 8775, a + 6870);
    s.frame(8775, a + 6600, 9175, a + 6870);
    s.frame(8775, a + 6600, 11000, a + 6870);
    s.text(1550, a + 6630, QStringLiteral(" Otras Retenciones indep."));
    boxAt(547, 4375, 4825, a + 6630, 1, kA);
    boxAt(322, 6600, 7050, a + 6630, 1, kA);
    boxAt(541, 8825, 9275, a + 6630, 1, kA);
}

// ---- Page 4 --------------------------------------------------------------------------

void ImprimeIdentificacion() {
    const Sheet s{3};
    const QString& p = gsPeriodo;
    const bool from2013 = p >= QLatin1String("201301");
    startSheet(3);
    pageHeader(QStringLiteral("MXR ZELMORA "), QStringLiteral("Contribuyente (Pag. 4)"), 3);

    // Text sits 30 below the top of its grid cell, 2820 + 270 * r, so a question and its cell
    // share one row number.
    auto rowY = [](int r) { return 2850 + 270 * r; };
    auto answerAt = [&](int r, const QString& text) {
        s.text(9550, rowY(r), ImpRep::AlineaDerecha(text, 7));
    };
    const QString rect = casilla(871);
    const bool rectifies = !platform::trimBlanks(rect).isEmpty() && rect != QLatin1String("0");
    // From 2013 the rectified concepts and the rows after them step below
    // the cooperative question of row 12, in one more grid row.
    const int shift = from2013 && rectifies ? 1 : 0;

    // 3. The grid.
    int c = p <= QLatin1String("200104")   ? 12
            : p <= QLatin1String("200205") ? 9
            : p < QLatin1String("200602")  ? 11
            : p <= QLatin1String("201212") ? 13
                                           : 14 + shift;
    // c is the last row index, so c + 1 rows are covered. It has to reach the last closing
    // question, row a + 4 below: 9 + 4 = 13 for 200701, and 10 + 4 = 14 for 201301, or 15 when
    // concepts are listed.
    for (int i = 0; i <= c; ++i) {
        // From 2013 the law question takes two lines, so rows 1 and 2 become one cell from 3090 to
        // 3630; both passes draw the same frames.
        if (from2013 && (i == 1 || i == 2)) {
            s.frame(150, 3090, 9500, 3630);
            s.frame(9500, 3090, 11000, 3630);
        } else {
            s.frame(150, 2820 + 270 * i, 9500, 3090 + 270 * i);
            s.frame(9500, 2820 + 270 * i, 11000, 3090 + 270 * i);
        }
    }
    s.text(300, 2310, QStringLiteral("IDENTIFICACION "), true, 9);

    // 4. Fixed questions.
    s.text(300, rowY(0), QStringLiteral("¿Régimen de Renta al que pertenece?"));
    const QString regime = casilla(861);
    // Values other than 0, 1, 2, 3 and 5 come out as CONVENIO.
    const QString regimeText = regime == QLatin1String("5")   ? QStringLiteral("    RMT     ")
                               : regime == QLatin1String("0") ? QStringLiteral("   GENERAL  ")
                               : regime == QLatin1String("1") ? QStringLiteral("ESPECIAL    ")
                               : regime == QLatin1String("2") ? QStringLiteral("AMAZONIA")
                               : regime == QLatin1String("3") ? QStringLiteral("FRONTERA")
                                                              : QStringLiteral("CONVENIO");
    s.text(9550, 2850, ImpRep::AlineaDerecha(regimeText, 11));
    if (!from2013) {
        s.text(300, 3120, QStringLiteral("¿Se ha acogido a la Ley 27360?"));
        s.text(9550, 3120, ImpRep::AlineaDerecha(answer(862), 7));
    } else {
        s.text(300, 3120,
               QStringLiteral("¿Se ha acogido a la Ley N° 27360 (Sector Agrario) y/o a la Ley N° "
                              "27460 (Acuicultura)"));
        s.text(300, 3390, QStringLiteral("y/o Ley N° 29972 (Cooperativas Agrarias).?"));
        // The height lies between the question's two lines, at 3120 and 3390. The answer is in box
        // 847 here, but in box 862 before 2013.
        s.text(9550, 3170, ImpRep::AlineaDerecha(answer(847), 7));
    }
    const int m = from2013 ? 1 : 0;  // rows after the law question move one down
    s.text(300, rowY(2 + m), QStringLiteral(" Ubigeo            "));
    const QString ubigeo = casilla(864);
    if (!ubigeo.isEmpty()) {
        s.text(3000, rowY(2 + m), ubigeo);
        s.text(6000, rowY(2 + m), ImpRep::AlineaDerecha(DescUbigeo(ubigeo), 4));
    }
    s.text(300, rowY(3 + m), QStringLiteral(" Zona            "));
    const QString zona = platform::trimBlanks(casilla(874));
    // A blank or "0" zone leaves only the label on the row.
    if (!zona.isEmpty() && zona != QLatin1String("0")) answerAt(3 + m, casilla(874));
    s.text(300, rowY(4 + m),
           p <= QLatin1String("200104")
               ? QStringLiteral("¿Ha realizado ventas no gravadas con IGV o gravadas con IEV en "
                                "los últimos 12 meses?")
               : QStringLiteral("¿Ha realizado ventas no gravadas con IGV en los últimos 12 "
                                "meses?"));
    answerAt(4 + m, answer(866));

    // 5. Questions by period.
    const int b = from2013 ? 6 : 5;
    // When the condition is false the row stays empty and nothing moves up, since the callers give
    // fixed row numbers.
    auto question = [&](bool when, int row, const QString& text, int box) {
        if (!when) return;
        s.text(300, rowY(row), text);
        answerAt(row, answer(box));
    };
    question(p < QLatin1String("200011"), b, QStringLiteral("¿Es Productor Agrario de Arroz? "),
             865);
    question(p < QLatin1String("200011"), b + 1,
             QStringLiteral("¿Ha efectuado compras a productores arroceros durante el período?"),
             868);
    const bool iev = p >= QLatin1String("200011") && p <= QLatin1String("200104");
    question(iev, b,
             QStringLiteral("¿Ha realizado ventas gravadas o retenciones del IEV en el mes? "),
             873);
    question(iev, b + 1,
             QStringLiteral("¿Ha emitido Liquidaciones de Compra para la adquisición gravadas "
                            "con el IEV?"),
             875);
    question(p > QLatin1String("200209"), b,
             QStringLiteral("¿Sus proveedores designados agentes de percepción le han efectuado "
                            "percepciones del IGV? "),
             877);
    question(p > QLatin1String("200205"), b + 1,
             QStringLiteral("¿Sus clientes designados agentes de retención le han efectuado "
                            "retenciones del IGV? "),
             876);
    // Box 868 answers a different question here than before 200011, and one row lower.
    question(p >= QLatin1String("200011") && p < QLatin1String("200101"), b + 2,
             QStringLiteral("¿Tiene Facturas Pendientes de Registro por Compras de Arroz?"), 868);
    question(p > QLatin1String("200404"), b + 2,
             QStringLiteral("¿Esta afecto al Impuesto a la venta del Arroz Pilado (IVAP)?"), 867);
    question(p >= QLatin1String("200602"), b + 3,
             QStringLiteral("¿Ha recibido Liq. compra por ventas y le han retenido por Imp. a la "
                            "renta de 3ra. Cat.?"),
             890);
    question(p >= QLatin1String("200701"), b + 4,
             QStringLiteral("¿Está exonerado del Impuesto a la Renta y del Impuesto General a las "
                            "Ventas?"),
             880);
    // This is row 12. Row 11 is left for the question on rectifying, which falls on a + 1.
    question(from2013, b + 6, QStringLiteral("¿Declaración como socio coop. Agraria?"), 609);

    // 6. Closing questions.
    int a = 7;
    // Later tests overwrite earlier ones, so they must stay in date order. a is the row before the
    // first closing question: 200612 passes four of them and ends at 8, the row of box 890, so the
    // closing questions start at 9.
    if (p >= QLatin1String("200105")) a = 4;
    if (p > QLatin1String("200205")) a = 6;
    if (p >= QLatin1String("200405")) a = 7;
    if (p >= QLatin1String("200602")) a = 8;
    if (p >= QLatin1String("200701")) a = 9;
    if (from2013) a = 10;
    s.text(300, rowY(a + 1),
           QStringLiteral("¿La presente declaración rectifíca o sustituye a otra?"));
    answerAt(a + 1, rect == QLatin1String("0") ? QStringLiteral("NO") : QStringLiteral("SI"));
    // Added only now, so the question on rectifying stays on row 11. With a shift the concepts go
    // to row 13, under the cooperative question on 12, and the last two questions to 14 and 15.
    a += shift;
    if (rectifies) {
        s.text(300, rowY(a + 2), QStringLiteral("Conceptos que rectifica "));
        // Each character is a flag for one concept. The table sets the print order, not the
        // position in the text: "11001" gives IGV-IVAP-RENTA.
        QString list = rect.mid(0, 1) == QLatin1String("1") ? QStringLiteral("IGV") : QString();
        const struct {
            int position;
            const char* name;
        } concepts[] = {{4, "IEV"}, {5, "IVAP"}, {2, "RENTA"}, {3, "RETENCIONES DE 4TA"}};
        // Positions count from 1, hence the minus one. Reading past the end of a short text gives
        // an empty string, so a missing flag counts as not set.
        for (const auto& k : concepts)
            if (rect.mid(k.position - 1, 1) == QLatin1String("1"))
                list += QLatin1Char('-') + QLatin1String(k.name);
        s.text(4000, rowY(a + 2), list);
        s.frame(150, 2550, 11000, 5520);
    }
    s.text(300, rowY(a + 3), QStringLiteral("¿Posee Convenios de Estabilidad?"));
    // This box isn't read through answer, because any value but blank or "0" counts as SI, not
    // just "1".
    const QString convenio = platform::trimBlanks(casilla(898));
    answerAt(a + 3, !convenio.isEmpty() && convenio != QLatin1String("0") ? QStringLiteral("SI")
                                                                          : QStringLiteral("NO"));
    s.text(300, rowY(a + 4), QStringLiteral("Tasa IGV - Débito  (%)  : "));
    // The rate is printed as stored, without a mask; when it is blank the label stands alone.
    if (!platform::trimBlanks(casilla(40)).isEmpty()) answerAt(a + 4, casilla(40));
}

}  // namespace printout
