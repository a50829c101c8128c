// The rule groups of the whole-declaration validation: each case breaks a
// clean declaration and expects Validar's exact messages.
#include "tests/declaration/validation/validation_fixture.h"

namespace declaration::testing {
namespace {

// Declared ahead because a Setup takes the fixture by reference, and the fixture's runCases in
// turn takes a list of Case.
class RulesTest;
using Setup = std::function<void(RulesTest&)>;

// One way to break a clean declaration. The expected list is compared whole and in order, so an
// empty one means that the broken or borderline value must pass without a message.
struct Case {
    const char* name;
    Setup setup;
    QStringList expected;
};

// Gives the case functions access to the fixture. They receive it as a RulesTest& from outside the
// class, so what they need is made public or handed out by short accessors that return references,
// and their changes land in the fixture itself.
class RulesTest : public ValidationTest {
public:
    using ValidationTest::period;
    using ValidationTest::set;
    DeclarationModel& m() { return model; }
    Answers& a() { return model.answers; }
    FakeLists& l() { return lists; }
    ValidationLookups& lk() { return lookups; }

    // Takes each case from a fresh, clean declaration to its report. The resets come first,
    // clean() fills the empty state, the setup then breaks it, and the report is compared. With
    // another order a case would lose its change or inherit one from the case before.
    void runCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Cases write globals directly, such as gyZona and gbFrontera, so each one starts from
            // here and not from what the last one left. A case that needs another month than
            // 201802 sets it in its setup.
            resetGlobals(QStringLiteral("201802"));
            // A threshold of -1 would add a message of its own from 200101 on, so a positive one
            // is put in place.
            gsTopeRecibo = QStringLiteral("1500");
            // An existing declaration: the checks made on new ones, such as the regimes not
            // allowed in a period, do not add messages to cases set in old months.
            giModo = 2;
            model.reset();
            model.answers = Answers();
            model.controls.clear();
            model.FormaDePagoMXR = PaymentForm();
            lists = FakeLists();
            lookups.rows.clear();
            clean();
            // Runs after clean(), so that what it changes is what the report sees.
            c.setup(*this);
            EXPECT_EQ(report(), c.expected);
        }
    }
};

// Reads the literal as UTF-8, which the accented messages need to compare equal.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

TEST_F(RulesTest, IgvRules) {
    // The limits in the text are those the case stores in the state: 1,000 in box 124 gives 1,000
    // * 1.05 = 1,050 and 1,000 * 0.95 = 950.
    const QString tope =
        s("La casilla 125 no puede ser mayor a la (casilla 124) *1.05 =1,050 ni "
          "menor a la (casilla 124) *0.95 =950");
    // Most cases come in pairs on both sides of a limit, either an amount or a month. When a case
    // fills extra boxes, they keep other rules from adding their own messages.
    runCases({
        {"box 100 not needed when exempt from 200701",
         [](RulesTest& t) {
             t.set(100, "");
             t.a().optExonerado.choose(Si);
         },
         {}},
        {"box 100 needed before 200701",
         [](RulesTest& t) {
             // The same empty box and the same exemption as the case above; the month alone makes
             // box 100 required.
             t.period("200612");
             t.set(100, "");
             t.a().optExonerado.choose(Si);
         },
         {s("Ingrese la Casilla 100")}},
        {"124 without 125",
         [](RulesTest& t) { t.set(124, "1,000"); },
         {s("Ingrese la Casilla 125")}},
        {"125 outside its bounds",
         [](RulesTest& t) {
             t.set(101, "10,000");
             t.set(124, "1,000");
             t.set(125, "5,000");
             FormState& st = t.m().state;
             // The factors appear in the message. The case below leaves them unset and still
             // passes, so the comparison itself goes by the two stored limits.
             st.dFactorMax125 = 1.05;
             st.dFactorMin125 = 0.95;
             st.dTopeMax125 = 1050;
             st.dTopeMin125 = 950;
         },
         {tope}},
        {"125 within its bounds",
         [](RulesTest& t) {
             t.set(101, "10,000");
             t.set(124, "1,000");
             // Parentheses mark a negative amount. This one passes limits of 950 to 1,050, so its
             // sign is not held against it.
             t.set(125, "(1,000)");
             t.m().state.dTopeMax125 = 1050;
             t.m().state.dTopeMin125 = 950;
         },
         {}},
        {"128 over 125 in 200312",
         [](RulesTest& t) {
             // Together with the next case: 900 in box 128 against 700 in box 125 is reported for
             // 200312 and accepted for 200402.
             t.period("200312");
             t.set(101, "10,000");
             t.set(125, "700");
             t.set(128, "900");
         },
         {s("La Casilla 128 no puede ser mayor que la Casilla 125")}},
        {"128 over 125 after 200401",
         [](RulesTest& t) {
             t.period("200402");
             t.set(101, "10,000");
             t.set(125, "700");
             t.set(128, "900");
         },
         {}},
        {"rule 11 with 125 at 950",
         [](RulesTest& t) {
             // Boxes 101 and 103 add up to 1,100 here and in the next case. With box 128 at 0, a
             // 125 of 950 is reported and one of 900 is not, so the limit lies between the two.
             t.set(101, "1,000");
             t.set(103, "100");
             t.set(125, "950");
             t.set(128, "0");
         },
         {s("La suma de las Casillas 101 y 103 no puede ser mayor que la suma de las Casillas "
            "125 y 128")}},
        {"rule 11 with 125 at 900",
         [](RulesTest& t) {
             t.set(101, "1,000");
             t.set(103, "100");
             t.set(125, "900");
             t.set(128, "0");
         },
         {}},
        {"negative debt paid with 0",
         [](RulesTest& t) {
             // A negative debt leaves nothing to pay: 0 is accepted, and the next case shows that
             // a payment of 1 is already an excess.
             t.set(188, "(500)");
             t.set(189, "0");
         },
         {}},
        {"negative debt paid with 1",
         [](RulesTest& t) {
             t.set(188, "(500)");
             t.set(189, "1");
         },
         {s("El importe a pagar de IGV Cta Propia tiene un exceso")}},
        {"rice IGV paid over its debt",
         [](RulesTest& t) {
             // One unit over the debt of 100 is enough for the message.
             t.set(196, "100");
             t.set(195, "101");
         },
         {s("El importe a pagar de IGV - Productor agrario de arroz tiene un exceso")}},
        {"vouchers of amount 0",
         [](RulesTest& t) {
             // Both questions are answered Si and their boxes filled, so what remains to report is
             // the zero amount of the vouchers, the withholding before the perception.
             t.a().optClientes.choose(Si);
             t.a().optProveedor.choose(Si);
             t.set(179, "10");
             t.set(171, "10");
             t.l().zeroR = t.l().zeroP = true;
         },
         {s("El importe del comprobante de retención debe ser mayor o igual a 0.01"),
          s("El importe del comprobante de percepción debe ser mayor o igual a 0.01")}},
        {"special credit empty, 211210 before 200505",
         [](RulesTest& t) {
             // The location 211210 counts from May 2005, and January 2005 comes before it.
             t.period("200501");
             t.a().optRenta.choose(renta::Amazonia);
             t.m().location = {QStringLiteral("211210"), QStringLiteral("LORETO-MAYNAS-BELEN")};
         },
         {s("El UBIGEO: 211210-LORETO-MAYNAS-BELEN ingresado es vigente a partir de Mayo de "
            "2005.")}},
        {"special credit over 25% in zone 1",
         [](RulesTest& t) {
             // In zone 1 the credit may reach 25% of box 161: 1,000 * 0.25 = 250, so 300 is too
             // much. Box 131 less box 178 is 400 here, which keeps the rule on that difference
             // quiet.
             t.a().optRenta.choose(renta::Amazonia);
             t.m().location = {QStringLiteral("160101"), QStringLiteral("LORETO")};
             gyZona = 1;
             t.set(172, "300");
             t.set(131, "1,000");
             t.set(178, "600");
             t.set(161, "1,000");
         },
         {s("Credito fiscal especial 172 no puede ser mayor al 25% de la casilla 161 para "
            "contribuyentes de la zona 1")}},
        {"special credit at its 25% limit",
         [](RulesTest& t) {
             t.a().optRenta.choose(renta::Amazonia);
             t.m().location = {QStringLiteral("160101"), QStringLiteral("LORETO")};
             gyZona = 1;
             // Exactly the limit of 250, which is still accepted.
             t.set(172, "250");
             t.set(131, "1,000");
             t.set(178, "600");
             t.set(161, "1,000");
         },
         {}},
        {"special credit over 131 - 178",
         [](RulesTest& t) {
             t.a().optRenta.choose(renta::Amazonia);
             t.m().location = {QStringLiteral("160101"), QStringLiteral("LORETO")};
             // Boxes 131 and 178 are equal, so their difference is 0 and no credit is accepted.
             t.set(172, "300");
             t.set(131, "600");
             t.set(178, "600");
         },
         {s("La casilla 172 debería ser cero porque la diferencia entre las casillas 131 y 178 "
            "es menor o igual a cero")}},
        {"special credit in a frontier zone is not checked",
         [](RulesTest& t) {
             t.a().optRenta.choose(renta::Amazonia);
             t.m().location = {QStringLiteral("160101"), QStringLiteral("LORETO")};
             // With this flag on, the credit and the location are not checked, although box 172 is
             // left empty.
             gbFrontera = true;
         },
         {}},
        {"assistant detail missing from 200308",
         [](RulesTest& t) {
             t.set(102, "500");
             // The row names box 102 first and its detail boxes last. Box 102 has an amount and no
             // detail was entered, which is reported from 200308 on; the next case repeats it for
             // 200307 without a message.
             t.lk().rows = {AssistantRow{102, 100, 101, {201, 202}}};
         },
         {s("Ingrese el detalle de la Casilla 102")}},
        {"assistant detail not asked before 200308",
         [](RulesTest& t) {
             t.period("200307");
             t.set(102, "500");
             t.lk().rows = {AssistantRow{102, 100, 101, {201, 202}}};
         },
         {}},
        {"IVAP",
         [](RulesTest& t) {
             t.a().optIvap.choose(Si);
             // One IVAP box is filled, and the two still missing are asked for in order.
             t.set(344, "100");
         },
         {s("Ingrese la Casilla 340"), s("Ingrese la Casilla 345")}},
        {"IEV",
         [](RulesTest& t) {
             t.a().optIev.choose(Si);
             t.a().optLiq.choose(Si);
             // A debt of 10 against a payment of 20. The excess is reported after the two missing
             // boxes.
             t.set(384, "10");
             t.set(385, "20");
         },
         {s("Ingrese la Casilla 190"), s("Ingrese la Casilla 192"),
          s("El importe a pagar de IEV tiene un exceso")}},
        {"box 385 by the period box, not gsPeriodo",
         [](RulesTest& t) {
             t.a().optIev.choose(Si);
             t.set(190, "1");
             // The two periods are made to disagree: the box says 10/2000 while gsPeriodo keeps
             // 201802. The absence of a message for box 385 follows from the box.
             t.m().controls.setText(QStringLiteral("MkePeriodo"), QStringLiteral("10/2000"));
         },
         {}},
    });
}

TEST_F(RulesTest, LabelOfSalesIsRenamedWhenRule9Runs) {
    period("200312");
    set(125, "700");
    // The result is not looked at: the caption changes as a side effect of the run, whatever the
    // run finds.
    validar();
    EXPECT_EQ(model.controls.get(QStringLiteral("lblCompras(1)")).caption,
              QStringLiteral("Ventas Netas  (incluye las asumidas por el estado)"));
}

// A debt of 1,000 with 400 paid leaves 600 open, and the question about deferring it has no
// answer. The message is shown in a box even in report mode, and it blocks saving until the
// question is answered.
TEST_F(RulesTest, DeferralIsShownInBothModesAndItsRecordKeepsTheLineFeed) {
    period("201702");
    set(188, "1,000");
    set(189, "400");
    const QString text = QString::fromUtf8(
        "Señor Contribuyente, debe seleccionar obligatoriamente una opción 'SI' prorroga o 'NO' el "
        "pago del IGV, para continuar con su DDJJ.\nSi usted considera que cumple con los "
        "requisitos establecidos señale 'SI'. La KORVA evaluará la información y de corresponder "
        "procederá con la emisión de la Orden de Pago.");
    // A single entry: the line feed inside the text must not split it into two messages.
    EXPECT_EQ(report(), QStringList{text});
    ASSERT_GE(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, text);
    EXPECT_EQ(messages.last().style, platform::vbCritical | platform::vbOKOnly);
    EXPECT_EQ(messages.last().title, QStringLiteral("Zelmora"));

    // Emptied so that the next check sees the box raised by grabar() and not the one from the
    // report.
    messages.clear();
    EXPECT_FALSE(grabar());
    EXPECT_EQ(messages.last().prompt, text);

    // A No is an answer too, and it is enough for the declaration to be saved.
    model.answers.optIgvJusto.choose(No);
    EXPECT_TRUE(grabar());
}

// FaltanCasillas returns one message, for the first filled box without detail, or an empty string
// when none is left. The test satisfies one box after another and watches the answer move on.
TEST_F(RulesTest, FaltanCasillasTakesBoxesInOrderAndSkipsWhatIsNotOnTheForm) {
    lookups.rows = {
        AssistantRow{126, 0, 0, {300}},
        AssistantRow{999, 0, 0, {}},  // not a box of the form
        AssistantRow{102, 0, 0, {201}},
    };
    set(102, "5");
    set(126, "5");
    // Box 102 is named first although its row was given last, so the order of the rows does not
    // decide. The row for 999 is passed over.
    EXPECT_EQ(validation->FaltanCasillas(), QStringLiteral("Ingrese el detalle de la Casilla 102"));
    // One filled detail box is enough for box 102, and the answer moves on to 126.
    gaCasAsisIgv[201] = QStringLiteral("5");
    EXPECT_EQ(validation->FaltanCasillas(), QStringLiteral("Ingrese el detalle de la Casilla 126"));
    gaCasAsisIgv[300] = QStringLiteral("  ");  // blanks only: no detail
    EXPECT_EQ(validation->FaltanCasillas(), QStringLiteral("Ingrese el detalle de la Casilla 126"));
    // A zero counts as detail, unlike the blanks above.
    gaCasAsisIgv[300] = QStringLiteral("0");
    EXPECT_EQ(validation->FaltanCasillas(), QString());
}

TEST_F(RulesTest, IncomeTaxRules) {
    // Also expected when box 516 is empty, after the message that asks for the area: an empty area
    // counts as less than 1. Of the filled values, 0.50 is reported and 1.00 passes.
    const QString area = s("El área de la(s) unidade(s) de Explotación debe ser mayor o igual a 1");
    // The activity and supply questions are answered No, so that a case built on this one reports
    // on the area or on the single answer it changes afterwards.
    const auto especial = [](RulesTest& t, const char* p) {
        t.period(p);
        t.a().optRenta.choose(renta::Especial);
        t.a().optAct.choose(No);
        t.a().optSum.choose(No);
    };
    // Sets a resolution in month 05 of 2013 with the three texts given. The accepted set is a
    // number of 13 characters, the date 22/03/2013 and the coefficient 0.0050. The cases then move
    // one of them just past its limit: 12 characters, the day before, or 0.0051.
    const auto resolucion = [](RulesTest& t, const char* numero, const char* fecha,
                               const char* coef) {
        t.period("201305");
        t.a().OptResSusRenta.choose(Si);
        t.m().controls.setText(QStringLiteral("txtNumeroRI"), QLatin1String(numero));
        t.m().controls.setText(QStringLiteral("mkefecnot"), QLatin1String(fecha));
        t.m().controls.setText(QStringLiteral("txtcoefsus"), QLatin1String(coef));
    };
    // Some setups capture the helpers above by reference, which works because the cases run before
    // this call returns.
    runCases({
        {"315 under Sistema B before 201208",
         [](RulesTest& t) {
             // A missing box 315 is reported for 201207; the next case is one month later and asks
             // for nothing.
             t.period("201207");
             t.a().Opt_A.choose(2);
         },
         {s("Ingrese la Casilla 315")}},
        {"315 under Sistema B from 201208",
         [](RulesTest& t) {
             t.period("201208");
             t.a().Opt_A.choose(2);
         },
         {}},
        {"area 0.50", [&](RulesTest& t) { especial(t, "200501"), t.set(516, "0.50"); }, {area}},
        {"area 1", [&](RulesTest& t) { especial(t, "200501"), t.set(516, "1.00"); }, {}},
        {"area 12", [&](RulesTest& t) { especial(t, "200501"), t.set(516, "12.00"); }, {}},
        {"area empty",
         [&](RulesTest& t) { especial(t, "200501"); },
         {s("Debe ingresar el área de la(s) unidade(s) de Explotación en metros cuadrados"), area}},
        {"supply numbers answered Si without any",
         [&](RulesTest& t) {
             especial(t, "200501");
             t.set(516, "5.00");
             // The area is filled in, so the missing supply number is the one thing left to
             // report.
             t.a().optSum.choose(Si);
         },
         {s("Debe ingresar por lo menos un número de suministro o medidor")}},
        {"activity only from 200701 to 200809",
         [&](RulesTest& t) {
             // Box 516 is empty and the supply question cleared as well, yet the activity is
             // reported alone: for this month neither the area nor the supplies are asked for.
             especial(t, "200801");
             t.a().optAct.clear();
             t.a().optSum.clear();
         },
         {s("Indique si realiza exclusivamente actividades de comercio y/o industria")}},
        {"307 over 324 in General",
         [](RulesTest& t) {
             // The payment of 1,000 exceeds the debt of 800. The same amounts in the next case
             // give a message with another name for the tax, because the regime is Especial.
             t.set(307, "1,000");
             t.set(324, "800");
         },
         {s("El importe a pagar de Renta 3ra tiene un exceso ")}},
        {"307 over 324 in Especial",
         [](RulesTest& t) {
             t.a().optRenta.choose(renta::Especial);
             t.set(307, "1,000");
             t.set(324, "800");
         },
         {s("El importe a pagar de RER tiene un exceso ")}},
        {"income statement in month 05 without resolution",
         [](RulesTest& t) {
             t.period("201305");
             // With No as the answer the income statement is asked for. With Si, as in the next
             // case, the resolution's data are asked for in its place.
             t.a().OptResSusRenta.choose(No);
         },
         {s("Falta seleccionar la respuesta de Estado de Ganancias y Pérdidas")}},
        {"income statement in month 05 with a resolution: its data instead",
         [&](RulesTest& t) { resolucion(t, "", "", ""); },
         {s("El ingreso de los datos de la RI, Fecha de Notificación y coeficiente con el cual "
            "la KORVA le aprobó la solicitud de suspensión de pagos son obligatorios"),
          s("Deberá aceptar el ingreso de un coeficiente que va desde 0.0001 hasta 0.0050"),
          s("Número de Resolución incompleto"),
          s("La fecha de la RI no puede ser anterior al 22/03/2013 ni mayor a la fecha del "
            "sistema")}},
        {"resolution complete",
         [&](RulesTest& t) { resolucion(t, "0230050012345", "22/03/2013", "0.0050"); },
         {}},
        {"notification on 21/03/2013",
         [&](RulesTest& t) { resolucion(t, "0230050012345", "21/03/2013", "0.0050"); },
         {s("La fecha de la RI no puede ser anterior al 22/03/2013 ni mayor a la fecha del "
            "sistema")}},
        {"notification after today",
         [&](RulesTest& t) { resolucion(t, "0230050012345", "16/06/2026", "0.0050"); },
         {s("La fecha de la RI no puede ser anterior al 22/03/2013 ni mayor a la fecha del "
            "sistema")}},
        {"coefficient 0.0051",
         [&](RulesTest& t) { resolucion(t, "0230050012345", "22/03/2013", "0.0051"); },
         {s("Deberá aceptar el ingreso de un coeficiente que va desde 0.0001 hasta 0.0050")}},
        {"resolution number of 12 characters",
         [&](RulesTest& t) { resolucion(t, "023005001234", "22/03/2013", "0.0050"); },
         {s("Número de Resolución incompleto")}},
        {"MYPE 201701 without the limit answer",
         [](RulesTest& t) {
             t.period("201701");
             // Under this regime the answer about the yearly income limit is required for 201701.
             t.a().optRenta.choose(renta::Mype);
         },
         {s("Debe indicar su Límite de Ingresos Anuales ")}},
        {"third-category withholdings",
         [](RulesTest& t) { t.a().optTercera.choose(Si); },
         {s("Ingrese las retenciones de tercera del período")}},
    });
}

TEST_F(RulesTest, FourthCategoryAndPaymentRules) {
    // The double and trailing blanks belong to the message; the comparison is exact, so they have
    // to stay.
    const QString cuarta = s("El importe a pagar de 4ta categoría  tiene un exceso ");
    // The lists are fakes, so a case turns a flag or fills a text to stand for what the receipts
    // would contain.
    runCases({
        {"receipt after the period, General",
         [](RulesTest& t) { t.l().receiptsInPeriod = false; },
         {s("La fecha de emisión de uno o más recibos no es válida")}},
        {"receipt after the period, Especial",
         [](RulesTest& t) {
             t.a().optRenta.choose(renta::Especial);
             // The same late receipt as above passes under Especial.
             t.l().receiptsInPeriod = false;
         },
         {}},
        {"IES rate of a receipt",
         [](RulesTest& t) { t.l().tasaAnt = QStringLiteral("10203040 Recibo: 0001-77"); },
         {s("Verifique el porcentaje de IES del trabajador con RUC: 10203040 Recibo: 0001-77")}},
        {"379 paid without 375", [](RulesTest& t) { t.set(379, "100"); }, {cuarta}},
        {"375 negative paid with 0",
         [](RulesTest& t) {
             // A negative amount in box 375 is content with a payment of 0, while a positive one
             // with box 379 empty is reported in the case below.
             t.set(375, "(50)");
             t.set(379, "0");
         },
         {}},
        {"375 without 379", [](RulesTest& t) { t.set(375, "50"); }, {s("Ingrese la Casilla 379")}},
        {"542 and 546 without 551 before 200412",
         [](RulesTest& t) {
             // Boxes 542 and 546 call for box 551 up to 200411; the next case has the same amounts
             // in 200412 and passes.
             t.period("200411");
             t.set(542, "10");
             t.set(546, "10");
         },
         {s("Ingrese la Casilla 551")}},
        {"542 and 546 without 551 from 200412",
         [](RulesTest& t) {
             t.period("200412");
             t.set(542, "10");
             t.set(546, "10");
         },
         {}},
        {"551 over 546",
         [](RulesTest& t) {
             t.set(546, "10");
             t.set(551, "11");
         },
         {s("El importe a pagar de IES tiene un exceso")}},
        {"cheque with bank XX, no number and amount 0",
         [](RulesTest& t) {
             // The values are the amount, the form of payment, the bank and the cheque number. The
             // blanks around XX are ignored and it counts as no bank, so three things are reported
             // at once.
             t.m().FormaDePagoMXR = {QStringLiteral("0"), QStringLiteral("C"),
                                     QStringLiteral(" XX "), QStringLiteral("  ")};
         },
         {s("Ingrese el banco"), s("Ingrese el Número del cheque"),
          s("No puede girar un cheque con monto cero")}},
        {"cheque number 000",
         [](RulesTest& t) {
             // The number is present, so it is not reported as missing, but its value is zero.
             t.m().FormaDePagoMXR = {QStringLiteral("10"), QStringLiteral("C"),
                                     QStringLiteral("01"), QStringLiteral("000")};
         },
         {s("Número del cheque no puede ser cero")}},
        {"no payment form",
         [](RulesTest& t) {
             // Without a form of payment that alone is reported; the XX in the bank is not looked
             // at, because no cheque was chosen.
             t.m().FormaDePagoMXR = {QString(), QString(), QStringLiteral("XX"), QString()};
         },
         {s("Ingrese la Forma de pago")}},
        {"rectifying the fourth category from 200801",
         [](RulesTest& t) {
             t.a().OptRectifica.choose(Si);
             // Concept 2 is the fourth category, which is refused here because the month is
             // 201802.
             t.a().chkConcepto.setTicked(2, true);
         },
         {s("No puede rectificar retenciones de 4ta para este período")}},
        {"320 alone from 200801", [](RulesTest& t) { t.set(320, "5"); }, {}},
        {"320 and 547 before 200801",
         [](RulesTest& t) {
             t.period("200712");
             t.set(320, "5");
             t.set(547, "5");
         },
         {}},
    });
}

// A receipt that needs checking has a side effect besides its message: the listed boxes are
// emptied, both when reporting and when saving.
TEST_F(RulesTest, ReceiptToCheckEmptiesTheDebtBoxesInBothModes) {
    period("200501");
    lists.grillaAnt = QStringLiteral("10203040 Recibo: 0001-77");
    const int boxes[] = {145, 185, 187, 189, 381, 383, 385, 303, 305, 306, 307, 317,
                         319, 311, 372, 374, 379, 199, 197, 195, 543, 545, 551};
    // A function of its own because the first run empties the boxes, and the second has to start
    // with them full again.
    const auto fill = [&] {
        for (int b : boxes) set(b, "1");
    };
    fill();
    set(375, "5");
    const QStringList found = report();
    ASSERT_FALSE(found.isEmpty());
    // Only the first message is fixed here: other rules run on the emptied boxes and may add
    // theirs.
    EXPECT_EQ(found.first(),
              s("Verifique las retenciones del trabajador con RUC: 10203040 Recibo: 0001-77"));
    // The box number is added to the output, so a failure tells which box kept its value.
    for (int b : boxes) EXPECT_EQ(model.text(b), QString()) << b;

    fill();
    // Saving must be refused and must empty the refilled boxes as the report did.
    EXPECT_FALSE(grabar());
    for (int b : boxes) EXPECT_EQ(model.text(b), QString()) << b;
}

// Calls Blanqueo directly, with no rule around it, and checks which boxes it empties for the
// ticked concepts and the month.
TEST_F(RulesTest, BlanqueoClearsTheListsOfTheTickedConcepts) {
    const auto filled = [&](std::initializer_list<int> boxes) {
        for (int b : boxes) set(b, "1");
    };
    // An empty ticked list means that the declaration is not a rectification. The numbers in
    // ticked are positions in chkConcepto: 0 IGV, 1 Renta, 3 IEV, 4 IVAP. The kept boxes must
    // still hold their 1 afterwards.
    struct Row {
        const char* name;
        const char* periodo;
        std::vector<int> ticked;
        std::vector<int> cleared;
        std::vector<int> kept;
    };
    // Boxes 306 and 336 change places at 202003: before it 306 is emptied and 336 kept, from it on
    // the reverse. Ticking IVAP alone empties none of the boxes checked.
    const Row rows[] = {
        {"not rectifying before 202003", "202002", {}, {145, 306, 551}, {336}},
        {"not rectifying from 202003", "202003", {}, {145, 336, 551}, {306}},
        {"only IVAP", "202003", {4}, {}, {145, 336, 306, 372, 381}},
        {"IGV and IEV", "201802", {0, 3}, {145, 189, 381, 385}, {303, 372}},
        {"Renta from 202003", "202003", {1}, {303, 336, 311}, {306, 145}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new group, because setTicked adds ticks and those of the row before would remain.
        model.answers.chkConcepto = CheckGroup();
        model.answers.OptRectifica.choose(r.ticked.empty() ? No : Si);
        for (int i : r.ticked) model.answers.chkConcepto.setTicked(i, true);
        period(r.periodo);
        // Refills the boxes that the rows check, since the row before emptied some of them.
        filled({145, 189, 303, 306, 311, 336, 372, 381, 385, 551});
        validation->Blanqueo();
        for (int b : r.cleared) EXPECT_EQ(model.text(b), QString()) << b;
        for (int b : r.kept) EXPECT_EQ(model.text(b), QStringLiteral("1")) << b;
    }
}

}  // namespace
}  // namespace declaration::testing
