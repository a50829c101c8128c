// The income-tax payment on account: box 312 by coefficient or
// percentage, the percentage table of box 315, the income limits and the
// MYPE regime's payment.
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

// The base constructor resets the globals and the model before this one chooses the General
// regime; tests of another regime choose it again themselves.
class PaymentTest : public ModelTest {
protected:
    PaymentTest() { model.answers.optRenta.choose(renta::General); }
};

TEST_F(PaymentTest, FromAugust2012TheLargerOfPercentageAndCoefficient) {
    period(QStringLiteral("201301"));
    model.setTracing(true);
    // Both ways give the same payment: 1.50 % of 100,000 is 1,500, and 0.0150 x 100,000 is 1,500.
    // Only the trace can tell which one was taken.
    declare("1.50", "0.0150", "100000");
    EXPECT_EQ(t(312), QStringLiteral("1,500"));  // a tie goes to the percentage
    EXPECT_TRUE(model.trace().contains(QStringLiteral("Calcular312:porcentaje")));
    EXPECT_FALSE(model.trace().contains(QStringLiteral("Calcular312:coeficiente")));

    model.reset();
    model.trace().clear();
    declare("1.50", "0.0200", "100000");
    EXPECT_EQ(t(312), QStringLiteral("2,000"));
    // The coefficient now gives 0.0200 x 100,000 = 2,000 against 1,500. The last entry is the one
    // compared, because declare writes three boxes and earlier writes may leave entries of their
    // own.
    EXPECT_EQ(model.trace().filter(QStringLiteral("Calcular312:")).last(),
              QStringLiteral("Calcular312:coeficiente"));
}

TEST_F(PaymentTest, TwoFlagsOfOnePeriodRangeKeepTheLaterRule) {
    period(QStringLiteral("201305"));
    // With the question unanswered, April alone would give 1,500 and July alone 1,000, as the
    // cases of IncomeStatementQuestionByPeriod show. The 1,000 below therefore means that July's
    // rule has the last word.
    gbEstGanAbril = gbEstGanJulio = true;  // no answer: April gives R, July the coefficient
    declare("1.50", "0.0100", "100000");
    EXPECT_EQ(t(312), QStringLiteral("1,000"));
    model.reset();
    gbEstGanAbril = gbEstGanJulio = false;
    gbEstGanMarzo = gbEstGanJunio = true;
    period(QStringLiteral("201209"));
    // The answer "No" with the June flag leads to the percentage, 1,500, and the March flag set
    // beside it does not change that.
    model.answers.OptConv.choose(No);
    declare("1.50", "0.0100", "100000");
    EXPECT_EQ(t(312), QStringLiteral("1,500"));
}

TEST_F(PaymentTest, EmptyBoxesFromAugust2012) {
    period(QStringLiteral("201301"));
    set(312, QStringLiteral("99"));
    // Called directly, so that the old 99 is seen to be removed: with no input at all the payment
    // is empty, not zero.
    model.Calcular312();
    EXPECT_EQ(t(312), QString());  // 301, 315 and 380 all empty

    set(301, QStringLiteral("1000"));  // only the net income
    // Once there is a net income, the empty percentage and coefficient count as zero and are
    // written out as such, and the payment becomes 0 instead of empty.
    EXPECT_EQ(t(315), QStringLiteral("0"));
    // As the coefficient shows, and as its row opens.
    EXPECT_EQ(t(380), QStringLiteral("0.0000"));
    EXPECT_EQ(t(312), QStringLiteral("0"));
}

TEST_F(PaymentTest, IncomeStatementQuestionByPeriod) {
    // 1.50 % gives 1,500 and the coefficient 0.0100 gives 1,000.
    struct Case {
        const char* period;
        // The flag to raise for the case; null leaves all four down, and then the larger of the
        // two results applies.
        bool* flag;
        int answer;  // -1 unanswered
        const char* box312;
    } cases[] = {
        {"201301", nullptr, -1, "1,500"},        {"201305", &gbEstGanAbril, -1, "1,500"},
        {"201305", &gbEstGanAbril, Si, "1,000"}, {"201308", &gbEstGanJulio, -1, "1,000"},
        {"201308", &gbEstGanJulio, No, "1,500"}, {"201209", &gbEstGanJunio, Si, "1,000"},
        {"201209", &gbEstGanJunio, No, "1,500"}, {"201212", nullptr, -1, "1,500"},
    };
    // An answer can pick the smaller amount: "Si" with the April flag gives 1,000, although the
    // percentage would give 1,500. Unanswered, April's flag leaves 1,500 but July's gives 1,000.
    for (const Case& c : cases) {
        model.reset();
        period(QLatin1String(c.period));
        // The flags are globals shared by all the cases, so one left up by the previous case would
        // decide this one.
        gbEstGanMarzo = gbEstGanJunio = gbEstGanAbril = gbEstGanJulio = false;
        if (c.flag) *c.flag = true;
        model.answers.OptConv.clear();
        if (c.answer >= 0) model.answers.OptConv.choose(c.answer);
        declare("1.50", "0.0100", "100000");
        EXPECT_EQ(t(312), QLatin1String(c.box312)) << c.period << " answer " << c.answer;
    }
}

TEST_F(PaymentTest, BeforeAugust2012BySystem) {
    period(QStringLiteral("201107"));
    model.answers.Opt_A.choose(1);  // "Sistema A - Coeficiente"
    set(380, QStringLiteral("0.02"));
    set(312, QStringLiteral("5"));
    model.Calcular312();
    EXPECT_EQ(t(312), QString());  // 305 and 301 empty
    set(305, QStringLiteral("10"));
    // One of boxes 305 and 301 is enough for a result, so the payment is now 0 and no longer
    // empty.
    model.Calcular312();
    EXPECT_EQ(t(312), QStringLiteral("0"));

    struct Case {
        const char* period;
        int zone;
        const char* box312;
    } cases[] = {
        {"199912", 1, "700"}, {"199912", 2, "400"}, {"199912", 3, "2,000"}, {"200003", 1, "2,000"}};
    // In 199912 zones 1 and 2 pay 0.70 % and 0.40 % of 100,000, that is 700 and 400, whatever the
    // coefficient. Zone 3, and zone 1 in 200003, pay by the coefficient: 0.02 x 100,000 = 2,000.
    for (const Case& c : cases) {
        model.reset();
        period(QLatin1String(c.period));
        gyZona = c.zone;
        set(380, QStringLiteral("0.02"));
        set(301, QStringLiteral("100000"));
        EXPECT_EQ(t(312), QLatin1String(c.box312)) << c.period << " zone " << c.zone;
    }

    // System B: the percentage with two decimals (1.505 -> 1.51, half away).
    model.reset();
    period(QStringLiteral("201107"));
    model.answers.Opt_A.choose(2);
    set(315, QStringLiteral("1.505"));
    set(301, QStringLiteral("100000"));
    // The percentage is rounded before it is applied: 1.51 % of 100,000 is 1,510, while the
    // unrounded 1.505 % would give 1,505.
    EXPECT_EQ(t(312), QStringLiteral("1,510"));
}

TEST_F(PaymentTest, SpecialRegimeEmptiesPercentageAndCoefficient) {
    period(QStringLiteral("201301"));
    model.answers.optRenta.choose(renta::Especial);
    set(301, QStringLiteral("1000"));
    set(312, QStringLiteral("77"));    // as the box 301 assistant writes it
    set(315, QStringLiteral("1.50"));  // its rule runs Calcular312
    // The rule started by writing box 315 empties that same box again, so the 1.50 does not
    // survive its own entry. Box 312 is left alone, because in this regime its amount comes from
    // elsewhere.
    EXPECT_EQ(t(315), QString());
    EXPECT_EQ(t(380), QString());
    EXPECT_EQ(t(312), QStringLiteral("77"));
}

TEST_F(PaymentTest, OverflowOfBox312IsRefused) {
    period(QStringLiteral("201301"));
    set(305, QStringLiteral("5"));
    // Box 305 and this global get values beforehand so that the refusal can be seen to clear them
    // too.
    gdCoefRenta = 0.5;
    // 1.50 % of this income is 1,500,000,000,000, which takes seventeen characters with its
    // commas, two more than 999,999,999,999.
    declare("1.50", "0.0100", "100000000000000");
    // Emptying the boxes after the refusal must not bring up a second message.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral(
                  "El valor de la casilla 312 excede el limite permitido. Verifique Coeficiente"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    EXPECT_EQ(messages.last().title, model.caption);
    EXPECT_EQ(t(312), QString());
    EXPECT_EQ(t(301), QString());
    EXPECT_EQ(t(305), QString());
    EXPECT_EQ(gdCoefRenta, 0);
    EXPECT_EQ(model.frmcoef1.TxtCoef().text, QStringLiteral("0"));
    EXPECT_EQ(model.frmcoef1.Txtnetos().text, QStringLiteral("0"));
}

TEST_F(PaymentTest, NegativeResultWritesZeroAndTheLargestAmountFits) {
    period(QStringLiteral("201301"));
    // Both results are below zero, -1,500 and -1,000, so the larger of them is still negative and
    // is replaced by 0.
    declare("-1.50", "-0.0100", "100000");
    EXPECT_EQ(t(312), QStringLiteral("0"));

    model.reset();
    declare("100", "0", "999999999999");  // 999,999,999,999: fifteen characters
    EXPECT_EQ(t(312), QStringLiteral("999,999,999,999"));
    // An amount of exactly fifteen characters is still accepted, without a message.
    EXPECT_EQ(messages.count(), 0);
}

// Each row gives the percentage Casilla315 writes for a period, regime, law answer, zone and
// suspension. Many rows come in pairs, 201207 and 201208, because the percentages change between
// those two months: the General regime goes from 2.00 to 1.50, or from 1.00 to 0.80 with the law
// answered "Si".
TEST_F(PaymentTest, PercentageTable) {
    struct Case {
        const char* period;
        int regime;
        int ley;  // optDl885, -1 unanswered
        int zone;
        int suspension;
        // "kept" means that Casilla315 must leave the box as it found it.
        const char* box315;
    } cases[] = {
        {"201207", renta::General, No, 0, No, "2.00"},
        {"201208", renta::General, No, 0, No, "1.50"},
        {"201207", renta::General, Si, 0, No, "1.00"},
        {"201208", renta::General, Si, 0, No, "0.80"},
        {"201207", renta::Amazonia, -1, 1, No, "0.70"},
        {"201208", renta::Amazonia, -1, 2, No, "0.30"},
        {"201207", renta::Frontera, -1, 2, No, "0.40"},
        {"201208", renta::Frontera, -1, 2, No, "0.50"},
        {"201207", renta::Convenio, No, 0, No, "kept"},
        {"201208", renta::Convenio, No, 0, No, "2.00"},
        {"201208", renta::Convenio, Si, 0, No, "0.80"},
        {"201303", renta::General, No, 0, Si, "0"},
        {"201301", renta::General, No, 0, Si, "1.50"},
        {"201308", renta::General, No, 0, Si, "1.50"},
    };
    for (const Case& c : cases) {
        model.reset();
        // The table of these regimes is applied only to a loaded form, so the flag is set again
        // after each reset.
        model.state.bFormCargado = true;
        period(QLatin1String(c.period));
        gyZona = c.zone;
        model.answers.optRenta.choose(c.regime);
        model.answers.optDl885.clear();
        if (c.ley >= 0) model.answers.optDl885.choose(c.ley);
        model.answers.OptResSusRenta.choose(c.suspension);
        set(315, QStringLiteral("9.99"));
        // The box holds 9.99, a value no row expects, so a right percentage can only come from
        // this call. The call comes last because the result depends on the answers and globals set
        // above.
        model.Casilla315();
        const QString expected = QLatin1String(c.box315) == QLatin1String("kept")
                                     ? QStringLiteral("9.99")
                                     : QLatin1String(c.box315);
        EXPECT_EQ(t(315), expected) << c.period << " regime " << c.regime << " ley " << c.ley;
    }
}

// The suspension brings the percentage to 0 in February and July 2014 but not in January or
// August, where the General regime keeps its 1.50. The rows with "No" add zones that
// PercentageTable leaves out.
TEST_F(PaymentTest, SuspensionMonthsAndZones) {
    struct Case {
        const char* period;
        int regime;
        int zone;
        int suspension;
        const char* box315;
    } cases[] = {
        {"201402", renta::General, 0, Si, "0"},     {"201407", renta::General, 0, Si, "0"},
        {"201408", renta::General, 0, Si, "1.50"},  {"201401", renta::General, 0, Si, "1.50"},
        {"201302", renta::Frontera, 1, Si, "0"},    {"201208", renta::Amazonia, 1, No, "0.50"},
        {"201207", renta::Frontera, 1, No, "0.70"}, {"201207", renta::Amazonia, 3, No, "0.40"},
        {"201402", renta::Convenio, 0, Si, "0"},
    };
    for (const Case& c : cases) {
        model.reset();
        model.state.bFormCargado = true;
        period(QLatin1String(c.period));
        gyZona = c.zone;
        model.answers.optRenta.choose(c.regime);
        model.answers.optDl885.choose(No);
        model.answers.OptResSusRenta.choose(c.suspension);
        model.Casilla315();
        EXPECT_EQ(t(315), QLatin1String(c.box315)) << c.period << " regime " << c.regime;
    }
    // The MYPE value needs Ley No and income above the limit.
    model.reset();
    model.answers.optRenta.choose(renta::Mype);
    // The law answered "Si" is enough to leave the box empty, even with income above the limit.
    model.answers.optDl885.choose(Si);
    model.answers.OptLimite.choose(Si);
    model.Casilla315();
    EXPECT_EQ(t(315), QString());
}

TEST_F(PaymentTest, PercentageOfTheMypeRegimeAboveTheLimit) {
    model.answers.optRenta.choose(renta::Mype);
    model.answers.optDl885.choose(No);
    model.answers.OptLimite.choose(Si);
    model.state.bFormCargado = false;  // also during the load
    model.Casilla315();
    EXPECT_EQ(t(315), QStringLiteral("1.50"));
    // The period is the fixture's 201802, a February, so the suspension applies here as well and
    // 1.50 becomes 0.
    model.answers.OptResSusRenta.choose(Si);
    model.Casilla315();
    EXPECT_EQ(t(315), QStringLiteral("0"));

    // During the load the table of the other regimes is not applied.
    model.reset();
    model.answers.optRenta.choose(renta::General);
    model.answers.optDl885.choose(No);
    model.Casilla315();
    EXPECT_EQ(t(315), QString());
}

TEST_F(PaymentTest, IncomeLimitIn300And1700TaxUnits) {
    set(301, QStringLiteral("99999999"));
    // This income is above both limits of the cases below, yet without a tax unit there is nothing
    // to measure it against and the result is 0.
    EXPECT_EQ(model.MontoLimite(), 0);  // no tax unit before the first tab change
    gsUit = QStringLiteral("3700");
    struct Case {
        const char* income;
        int result;
    } cases[] = {{"1110000", 0}, {"1110001", 1}, {"6290000", 1}, {"6290001", 2}};
    for (const Case& c : cases) {
        set(301, QLatin1String(c.income));
        EXPECT_EQ(model.MontoLimite(), c.result) << c.income;
    }
}

// The tax unit is set in the constructor body, after the base class has cleared it through
// resetGlobals; these tests need it for the income limits.
class MypeTest : public ModelTest {
protected:
    MypeTest() {
        model.answers.optRenta.choose(renta::Mype);
        gsUit = QStringLiteral("4000");  // 300 units: 1,200,000; 1700 units: 6,800,000
    }
};

TEST_F(MypeTest, BeforeTheRegimeTookEffectBox302CopiesBox312) {
    period(QStringLiteral("201612"));
    set(312, QStringLiteral("50"));
    set(301, QStringLiteral("1000"));
    // Writing the income does not recompute box 312 in this period: the 50 entered by hand stays
    // and is copied to box 302.
    EXPECT_EQ(t(312), QStringLiteral("50"));
    EXPECT_EQ(t(302), QStringLiteral("50"));
}

TEST_F(MypeTest, MypeRateOrZeroAfterTheIncomeStatement) {
    for (const char* p : {"201708", "201707"}) {
        model.reset();
        period(QLatin1String(p));
        model.answers.OptConv.choose(Si);
        model.answers.OptLimite.choose(No);
        set(380, QStringLiteral("0.5"));
        set(301, QStringLiteral("1000"));
        // With the income statement answered "Si", August 2017 pays 0, while July still pays the
        // MYPE rate, 1 % of 1,000 = 10. The 0.5 in box 380 would have given 500, so it plays no
        // part.
        EXPECT_EQ(t(312), QLatin1String(QLatin1String(p) == QLatin1String("201708") ? "0" : "10"))
            << p;
        EXPECT_EQ(t(302), t(312));
        EXPECT_EQ(t(380), QString());  // closed
        EXPECT_FALSE(model.box(380).enabled);
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(MypeTest, AboveThreeHundredTaxUnitsAsksToChangeTheMethod) {
    period(QStringLiteral("201802"));
    model.answers.OptLimite.choose(No);
    int clicked = -1;
    // Installed after the "No" above, so it records only the choice the model makes itself.
    model.answers.OptLimite.onClick = [&](int i) { clicked = i; };
    set(301, QStringLiteral("1300000"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Ingresos superan el límite para el cálculo del pago a cuenta, "
                             "deberá cambiar de método de determinación"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    EXPECT_EQ(messages.last().title, QString());  // these two boxes carry no title
    EXPECT_TRUE(model.box(380).enabled);
    EXPECT_FALSE(model.box(380).locked);
    EXPECT_EQ(model.box(380).background, Background::Cyan);
    EXPECT_TRUE(model.answers.OptLimite.is(Si));
    EXPECT_EQ(clicked, Si);  // its click handler ran
    // The income is accepted despite the message, and the payment is 1 % of it.
    EXPECT_EQ(t(312), QStringLiteral("13,000"));
}

TEST_F(MypeTest, AboveSeventeenHundredTaxUnitsEmptiesTheIncome) {
    period(QStringLiteral("201802"));
    model.answers.OptLimite.choose(No);
    set(301, QStringLiteral("7000000"));
    // Above the upper limit only this message appears, not the one for 300 units as well, and the
    // income is refused together with the two boxes that depend on it.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Ingresos superan el límite establecido para el RMT, deberá "
                             "presentar su declaración en el Régimen General"));
    EXPECT_EQ(t(301), QString());
    EXPECT_EQ(t(312), QString());
    EXPECT_EQ(t(302), QString());
}

}  // namespace
}  // namespace declaration::testing
