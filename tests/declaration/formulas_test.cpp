// The box formulas of the sales taxes, the income tax and withholdings,
// the month-12 figures and the total to pay; amounts shown in whole units
// round half away from zero.
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

// Adds nothing to the fixture. The tests write boxes with set, read the shown text back with t,
// and call a Calcular method themselves when something other than a box, such as the coefficient,
// has changed.
class FormulasTest : public ModelTest {};

TEST_F(FormulasTest, IgvOfSalesAndTheDebt) {
    set(103, QStringLiteral("50"));
    // A negative amount is shown in parentheses, without a minus sign.
    EXPECT_EQ(t(131), QStringLiteral("(50)"));  // -50, no floor
    set(103, QString());
    // Clearing the last filled operand must give an empty result, not "0"; the form tells a blank
    // box from a computed zero.
    EXPECT_EQ(t(131), QString());  // all operands empty

    set(101, QStringLiteral("100"));
    set(145, QStringLiteral("300"));
    // The 300 of box 145 does not touch box 140. It comes off one step later, in box 184: 100 -
    // 300 = -200, which box 188 then raises to 0.
    EXPECT_EQ(t(140), QStringLiteral("100"));
    EXPECT_EQ(t(184), QStringLiteral("(200)"));  // a balance in favour
    EXPECT_EQ(t(188), QStringLiteral("0"));      // floored
}

// Taxes of a base box and the purchase formulas: the product is shown in
// whole units, halves rounded away from zero.
TEST_F(FormulasTest, TaxesRoundHalfAwayFromZero) {
    // One row writes value into the base box under the given period and expects shown in the
    // target box. Values carry thousands separators, so the parsing of typed amounts is covered as
    // well.
    struct Case {
        const char* period;
        int base;
        const char* value;
        int target;
        const char* shown;
    } cases[] = {
        {"201802", 100, "25", 101, "5"},                       // 4.5 (18 %)
        {"201802", 100, "1,000,000,001", 101, "180,000,000"},  // 180,000,000.18
        {"201802", 160, "1,003", 161, "181"},                  // 180.54
        {"201802", 340, "2,137", 341, "85"},                   // 85.48 (IVAP 4 %)
        {"201802", 190, "1,007", 191, "81"},                   // 80.56 (IEV 8 %)
        {"201802", 192, "1,006", 193, "80"},                   // 80.48
        {"201802", 180, "1,113", 181, "45"},                   // 44.52 (rice 4 %)
        {"201802", 152, "1,112", 153, "44"},                   // 44.48
        {"200307", 107, "25", 108, "5"},                       // larger rate, before 200308
        {"200307", 114, "1,003", 115, "181"},
        {"200307", 110, "50", 111, "5"},  // 0.5 x 50 x 18 % = 4.5
        {"200307", 116, "50", 117, "5"},  // "#,###,###,##0" too
        {"201802", 174, "25", 175, "1"},  // 0.5 x 25 x 4 % = 0.5
    };
    for (const Case& c : cases) {
        // Each row starts from an empty model, so a base box filled by an earlier row cannot add
        // to this one.
        model.reset();
        period(QLatin1String(c.period));
        // Must be in place before the base box is written, because that write already runs the
        // formula and no Calcular call follows. It matters to the rows whose tax is shared by the
        // coefficient, such as box 110: 0.5 x 50 x 18 % = 4.5.
        gsCoefIgv = QStringLiteral("0.5");
        set(c.base, QLatin1String(c.value));
        EXPECT_EQ(t(c.target), QLatin1String(c.shown)) << c.period << " box " << c.base;
    }
}

TEST_F(FormulasTest, PerceptionsAndWithholdingsNotApplied) {
    // 184 = 100
    set(101, QStringLiteral("100"));
    // The figures below are all measured against this 100, so the test stops here if it is not
    // reached.
    ASSERT_EQ(t(184), QStringLiteral("100"));
    set(168, QStringLiteral("30"));
    set(171, QStringLiteral("20"));
    // Box 164 is the part of boxes 168 and 171 that exceeds the debt in box 184: 30 + 20 stays
    // below 100, so nothing is left over.
    EXPECT_EQ(t(164), QStringLiteral("0"));  // 50 - 100 floored
    set(171, QStringLiteral("40"));
    set(168, QStringLiteral("10"));
    set(176, QStringLiteral("30"));
    set(179, QStringLiteral("40"));
    // Boxes 171 and 168 use up the debt first, leaving 100 - 40 - 10 = 50. Boxes 176 and 179 add
    // up to 70, and the 20 that does not fit goes to box 165.
    EXPECT_EQ(t(165), QStringLiteral("20"));  // 70 - (100 - 40 - 10)
    set(171, QStringLiteral("90"));
    // Now 90 + 10 already covers the 100, so no debt remains to absorb boxes 176 and 179 and their
    // whole 70 is left over.
    EXPECT_EQ(t(165), QStringLiteral("70"));  // 171 + 168 >= 184

    model.reset();
    set(168, QStringLiteral("30"));
    set(171, QStringLiteral("20"));
    EXPECT_EQ(t(164), QStringLiteral("50"));  // 184 = 0: nothing subtracted
}

TEST_F(FormulasTest, TotalDebtByPeriod) {
    // The two periods stand on either side of a change: up to 200205 only box 185 is deducted, 200
    // - 50 = 150; from 200206 box 176 is too, 200 - 50 - 70 = 80.
    struct Case {
        const char* period;
        const char* total;
    } cases[] = {{"200205", "150"}, {"200206", "80"}};
    for (const Case& c : cases) {
        model.reset();
        period(QString::fromLatin1(c.period));
        set(101, QStringLiteral("200"));  // 184 = 200
        set(185, QStringLiteral("50"));
        set(176, QStringLiteral("70"));
        EXPECT_EQ(t(188), QLatin1String(c.total)) << c.period;
    }
}

TEST_F(FormulasTest, PurchasesSharedBetweenTaxedAndNonTaxedSales) {
    period(QStringLiteral("200305"));
    set(110, QStringLiteral("1000"));
    // Writing box 110 and calling Calcular111 treat a missing coefficient differently: the write
    // gives 0, while the direct call below leaves the box empty when the coefficient is not a
    // number.
    EXPECT_EQ(t(111), QStringLiteral("0"));  // rule of box 110: no coefficient counts 0
    gsCoefIgv = QStringLiteral("abc");
    // Assigning the coefficient recalculates nothing by itself, so the formula has to be called.
    model.Calcular111();
    EXPECT_EQ(t(111), QString());  // the formula wants a numeric coefficient

    period(QStringLiteral("200308"));
    gsCoefIgv = QStringLiteral("0.5");
    model.Calcular111();
    // From 200308 the tax no longer comes from the 1000 written to box 110 but from the
    // assistant's sub-boxes. With none filled the sum is 0, and the box shows "0" rather than
    // blank.
    EXPECT_EQ(t(111), QStringLiteral("0"));  // no tax sub-box of the assistant
    gaCasAsisIgv[411] = QStringLiteral("1,000");
    gaCasAsisIgv[417] = QStringLiteral("301");
    // SumaTri adds the sub-boxes belonging to the given tax box, reading "1,000" with its
    // separator: 1,000 + 301 = 1301.
    EXPECT_EQ(model.SumaTri(111), 1301);
    model.Calcular111();
    EXPECT_EQ(t(111), QStringLiteral("651"));  // 650.5 shown in whole units, half away
    // The filled sub-boxes belong to box 111, so asking for box 110 finds nothing to add.
    EXPECT_EQ(model.SumaTri(110), 0);
}

TEST_F(FormulasTest, PurchasesByTheCoefficientRoundOnlyWhenShown) {
    // Before 200308: rate x (coefficient x base); the plain product is
    // written, the display format rounds it half away from zero.
    period(QStringLiteral("200307"));
    gsCoefIgv = QStringLiteral("0.8523");
    set(110, QStringLiteral("1,000"));
    model.Calcular111();
    // 1,000 x 0.8523 = 852.3, and 18 % of that is 153.414.
    EXPECT_EQ(t(111), QStringLiteral("153"));  // 153.414
    gsCoefIgv = QStringLiteral("0.5");
    set(116, QStringLiteral("50"));
    model.Calcular117();
    EXPECT_EQ(t(117), QStringLiteral("5"));    // 4.5
    EXPECT_EQ(t(178), QStringLiteral("158"));  // 153 + 5: the shown whole units are added

    // From 200308 the assistant's tax sub-boxes, times the coefficient.
    period(QStringLiteral("200308"));
    gaCasAsisIgv[431] = QStringLiteral("3");
    gaCasAsisIgv[433] = QStringLiteral(" ");
    gaCasAsisIgv[437] = QStringLiteral("8");
    model.Calcular117();
    // The blank sub-box counts as 0 and does not spoil the sum: 3 + 0 + 8 = 11.
    EXPECT_EQ(t(117), QStringLiteral("6"));  // 0.5 x 11 = 5.5
}

TEST_F(FormulasTest, RiceAndIevRatesLandOnTheirOwnBoxes) {
    // gsTasaIev holds the rice producers' IGV (010103, 4 %) and
    // gsTasaIgvArroz the IEV (010105, 8 %).
    set(152, QStringLiteral("1000"));
    EXPECT_EQ(t(153), QStringLiteral("40"));
    set(180, QStringLiteral("1000"));
    EXPECT_EQ(t(181), QStringLiteral("40"));
    set(190, QStringLiteral("1000"));
    EXPECT_EQ(t(191), QStringLiteral("80"));
    set(192, QStringLiteral("500"));
    EXPECT_EQ(t(193), QStringLiteral("40"));
    // The 80 of box 191 plus a single 40, not the 200 that all four taxes above would give. Box
    // 384 shows the same figure.
    EXPECT_EQ(t(194), QStringLiteral("120"));
    EXPECT_EQ(t(384), QStringLiteral("120"));
    gsCoefIgv = QStringLiteral("0.5");
    set(174, QStringLiteral("1000"));
    EXPECT_EQ(t(175), QStringLiteral("20"));  // 0.5 x 1000 x 4 %
}

TEST_F(FormulasTest, Ivap) {
    set(340, QStringLiteral("1000"));
    EXPECT_EQ(t(341), QStringLiteral("40"));
    // With no other box filled, the 40 of box 341 passes unchanged through boxes 353, 352 and 344.
    EXPECT_EQ(t(353), QStringLiteral("40"));
    EXPECT_EQ(t(352), QStringLiteral("40"));
    EXPECT_EQ(t(344), QStringLiteral("40"));

    model.reset();
    set(304, QStringLiteral("10"));
    model.Calcular344();
    // A filled box 304 is enough to make the result a number instead of a blank, but its 10 does
    // not enter the amount.
    EXPECT_EQ(t(344), QStringLiteral("0"));  // box 304 is in the emptiness test only
}

TEST_F(FormulasTest, SalesBaseForBox301) {
    set(100, QStringLiteral("2,000"));
    set(102, QStringLiteral("500"));
    // 2,000 - 500, kept as plain digits without the thousands separator that shown boxes carry.
    EXPECT_EQ(model.state.sCasilla130, QStringLiteral("1500"));
    set(100, QString());
    set(102, QString());
    EXPECT_EQ(model.state.sCasilla130, QString());
}

TEST_F(FormulasTest, IncomeTaxDebt) {
    // The rows take both sides of both limits. Outside 200305 to 200410 box 304 is 100 - 300 =
    // -200; inside that range the 30 of box 318 is deducted too, giving -230.
    struct Case {
        const char* period;
        const char* box304;
    } cases[] = {
        {"200304", "(200)"}, {"200305", "(230)"}, {"200410", "(230)"}, {"200411", "(200)"}};
    for (const Case& c : cases) {
        model.reset();
        period(QString::fromLatin1(c.period));
        set(318, QStringLiteral("30"));
        set(303, QStringLiteral("300"));
        set(312, QStringLiteral("100"));
        EXPECT_EQ(t(304), QLatin1String(c.box304)) << c.period;  // no floor
    }

    for (const char* p : {"202002", "202003"}) {
        model.reset();
        period(QString::fromLatin1(p));
        set(312, QStringLiteral("100"));
        set(306, QStringLiteral("30"));
        set(336, QStringLiteral("60"));
        // Only one of the two credits counts: box 306 up to 202002, 100 - 30 = 70, and box 336
        // from 202003, 100 - 60 = 40. Deducting both would give 10.
        EXPECT_EQ(t(324), QLatin1String(QLatin1String(p) == QLatin1String("202002") ? "70" : "40"));
        set(336, QStringLiteral("160"));
        set(306, QStringLiteral("160"));
        // Both credits are raised to 160 so that whichever one the period uses exceeds the 100.
        EXPECT_EQ(t(324), QStringLiteral("0"));  // floored
    }
}

TEST_F(FormulasTest, FourthCategoryAndIes) {
    set(321, QStringLiteral("10"));
    EXPECT_EQ(t(371), QStringLiteral("10"));
    set(322, QStringLiteral("5"));
    set(372, QStringLiteral("20"));
    // The 20 of box 372 is larger than what it is set against, and box 375 stops at 0 instead of
    // going negative.
    EXPECT_EQ(t(375), QStringLiteral("0"));
    set(321, QString());
    set(322, QString());
    // Box 372 still holds 20 here, so it does not keep box 371 from going blank.
    EXPECT_EQ(t(371), QString());
    set(540, QStringLiteral("7"));
    set(545, QStringLiteral("3"));
    // Box 545 leaves box 542 alone and joins only in box 546: 7 + 3 = 10.
    EXPECT_EQ(t(542), QStringLiteral("7"));
    EXPECT_EQ(t(546), QStringLiteral("10"));
}

TEST_F(FormulasTest, SpecialRegimePayment) {
    // Chosen once, before the loop, and not again after model.reset(), so the rows rely on the
    // reset keeping the answers. That is also why optCopAgra is cleared by hand in each row.
    model.answers.optRenta.choose(renta::Especial);
    // 1.5 % of 1000 is 15. Up to 201212 it is written whatever the cooperative answer; from 201301
    // only a No lets the formula write it, and with Si or no answer the 77 already in box 312
    // stays.
    struct Case {
        const char* period;
        int coop;  // -1 unanswered
        const char* box312;
    } cases[] = {
        {"201212", Si, "15"}, {"201301", No, "15"}, {"201301", Si, "77"}, {"201301", -1, "77"}};
    for (const Case& c : cases) {
        model.reset();
        period(QString::fromLatin1(c.period));
        model.answers.optCopAgra.clear();
        if (c.coop >= 0) model.answers.optCopAgra.choose(c.coop);
        set(312, QStringLiteral("77"));  // as the assistant of box 301 writes it
        set(301, QStringLiteral("1000"));
        EXPECT_EQ(t(312), QLatin1String(c.box312)) << c.period << " " << c.coop;
        EXPECT_EQ(t(302), QLatin1String(c.box312));
    }
    set(301, QString());
    // The last row left the question unanswered, where a filled box 301 does not overwrite box
    // 312. Emptying box 301 clears it all the same, and box 302 with it.
    EXPECT_EQ(t(312), QString());
    EXPECT_EQ(t(302), QString());
}

TEST_F(FormulasTest, IncomeTaxPaymentsRoundHalfAwayFromZero) {
    // Special regime, 1.5 %.
    model.answers.optRenta.choose(renta::Especial);
    model.answers.optCopAgra.choose(No);
    set(301, QStringLiteral("1,100"));
    EXPECT_EQ(t(312), QStringLiteral("17"));  // 16.5
    // Box 302 takes the rounded 17 of box 312.
    EXPECT_EQ(t(302), QStringLiteral("17"));
    set(301, QStringLiteral("1,033"));
    EXPECT_EQ(t(312), QStringLiteral("15"));  // 15.495

    // MYPE regime from 201701, 1 %.
    model.reset();
    model.answers.optRenta.choose(renta::Mype);
    // The 1 % rate is expected with this answer at No. No period is set here, so the test depends
    // on the one in force after the reset.
    model.answers.OptLimite.choose(No);
    set(301, QStringLiteral("150"));
    EXPECT_EQ(t(312), QStringLiteral("2"));  // 1.5
    EXPECT_EQ(t(302), QStringLiteral("2"));
}

TEST_F(FormulasTest, MonthTwelveOfTheIgvProportion) {
    // Before 200308 the month-12 cell takes box 100 alone, 1,000; from 200308 box 102 is deducted,
    // 1,000 - 300 = 700.
    struct Case {
        const char* period;
        const char* venNac;
    } cases[] = {{"200307", "1,000"}, {"200308", "700"}};
    for (const Case& c : cases) {
        model.reset();
        // The coefficient table is unloaded in addition to the model reset, so that the cell read
        // below comes from this row's boxes.
        model.FrmCoeficiente.unload();
        period(QString::fromLatin1(c.period));
        set(100, QStringLiteral("1,000"));
        set(102, QStringLiteral("300"));
        EXPECT_EQ(model.FrmCoeficiente.cell(12, CoeficienteIgv::VenNac), QLatin1String(c.venNac));
    }
    set(102, QString());
    set(100, QStringLiteral("100"));
    set(162, QStringLiteral("500"));
    // Still in 200308, the last row's period: 100 - 500 = -400, and the cell is floored at 0.
    EXPECT_EQ(model.FrmCoeficiente.cell(12, CoeficienteIgv::VenNac), QStringLiteral("0"));
    set(106, QStringLiteral("300"));
    set(190, QStringLiteral("20"));
    EXPECT_EQ(model.FrmCoeficiente.cell(12, CoeficienteIgv::Exporta), QStringLiteral("300"));
    EXPECT_EQ(model.FrmCoeficiente.cell(12, CoeficienteIgv::VenNoGra), QStringLiteral("20"));
}

TEST_F(FormulasTest, TotalToPay) {
    // No box has been written yet, so nothing has triggered the total and it is calculated by
    // hand. The later checks rely on the box writes alone.
    model.CalcularImporteTotal();
    EXPECT_EQ(model.FormaDePagoMXR.Monto, QString());  // all empty: not "0"
    set(189, QStringLiteral("1234"));
    EXPECT_EQ(model.FormaDePagoMXR.Monto, QStringLiteral("1,234"));
    set(307, QStringLiteral("-2000"));
    // 1,234 - 2,000 = -766: the total has no floor, and an amount entered with a minus sign is
    // shown in parentheses.
    EXPECT_EQ(model.FormaDePagoMXR.Monto, QStringLiteral("(766)"));
    set(189, QString());
    set(307, QString());
    EXPECT_EQ(model.FormaDePagoMXR.Monto, QString());
}

TEST_F(FormulasTest, IgvDeferralQuestionOpensAndClosesWithBoxes188And189) {
    period(QStringLiteral("201702"));
    set(101, QStringLiteral("1000"));  // 188 = 1,000
    ASSERT_EQ(t(188), QStringLiteral("1,000"));
    auto& q = model.answers.optIgvJusto;
    set(189, QStringLiteral("400"));
    // 400 paid is less than the 1,000 owed, so part of the debt is left to defer and the question
    // opens.
    EXPECT_TRUE(model.frmIgvJusto.frameEnabled);
    EXPECT_TRUE(q.enabled(Si));
    q.choose(Si);

    set(189, QStringLiteral("1,000"));  // paid in full: closed, answer cleared
    // Closing turns off the frame, the label and both options, and drops the Si chosen above so
    // that no answer outlives its question.
    EXPECT_FALSE(model.frmIgvJusto.frameEnabled);
    EXPECT_FALSE(model.frmIgvJusto.labelEnabled);
    EXPECT_FALSE(q.enabled(No));
    EXPECT_FALSE(q.enabled(Si));
    EXPECT_FALSE(q.answered());

    set(189, QString());  // not numeric: nothing changes
    EXPECT_FALSE(model.frmIgvJusto.frameEnabled);

    set(189, QStringLiteral("10"));  // open again; the answer stays as it was
    EXPECT_TRUE(model.frmIgvJusto.frameEnabled);

    // Box 188 grows: Calcular188 reopens or closes it too.
    set(189, QStringLiteral("2000"));
    EXPECT_FALSE(model.frmIgvJusto.frameEnabled);
    set(101, QStringLiteral("5000"));
    // Only the sales tax changed: box 188 rises to 5,000, above the 2,000 paid, and the question
    // reopens without a new write to box 189.
    EXPECT_TRUE(model.frmIgvJusto.frameEnabled);

    // 0 paid against a balance in favour: nothing changes.
    model.frmIgvJusto.frameEnabled = false;
    set(101, QString());
    set(145, QStringLiteral("100"));  // 188 floors to 0
    set(189, QStringLiteral("0"));
    EXPECT_FALSE(model.frmIgvJusto.frameEnabled);  // 0 >= 0: closed

    // Before 201702 the question is never touched.
    model.reset();
    period(QStringLiteral("201701"));
    // Forced closed first, so that an opening would be noticed: 400 paid against 1,000 opens the
    // question from 201702 on.
    model.frmIgvJusto.frameEnabled = false;
    set(101, QStringLiteral("1000"));
    set(189, QStringLiteral("400"));
    EXPECT_FALSE(model.frmIgvJusto.frameEnabled);
}

TEST_F(FormulasTest, ZeroPaidAgainstANegativeDebtChangesNothing) {
    set(188, QStringLiteral("(50)"));
    // Forced open so that a closing would show. A plain comparison, 0 >= -50, would count the debt
    // as paid and close the question.
    model.frmIgvJusto.frameEnabled = true;
    set(189, QStringLiteral("0"));
    model.activaigvjusto();
    EXPECT_TRUE(model.frmIgvJusto.frameEnabled);
}

}  // namespace
}  // namespace declaration::testing
