// The change cascade: which rule each box runs, by period and answers,
// and the order in which a change travels (recorded traces).
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

class CascadeTest : public ModelTest {};

// Entries are parted by exactly one space: QString::split keeps empty parts, so a doubled space
// would add an empty entry and the comparison would fail.
QStringList split(const char* s) {
    return QString::fromLatin1(s).split(u' ');
}

// Only the formulas of a trace (box numbers left out).
QStringList formulas(const QStringList& trace) {
    QStringList out;
    // A box entry begins with its number and a formula with a letter, so the first character
    // decides; "Calcular312:porcentaje" counts as a formula too. at(0) needs a non-empty entry.
    for (const QString& e : trace)
        if (!e.at(0).isDigit()) out << e;
    return out;
}

TEST_F(CascadeTest, TypedSalesBaseTravelsDownToTheTotalDebt) {
    // 100 -> 101 -> 131 -> 140 -> 184 -> 188, depth first; then the rest
    // of the rule of box 100.
    EXPECT_EQ(traceOf(100, QStringLiteral("1000")),
              split("100 101 Calcular131 131 Calcular140 140 Calcular184 184 Calcular164 "
                    "Calcular165 Calcular188 188 activaigvjusto Calcular130 CalcularVenNaGra "
                    "CalcularVenNoGra CalcularExporta CalcularVenNaGra Calcular111 Calcular117"));
    EXPECT_EQ(t(101), QStringLiteral("180"));
    EXPECT_EQ(t(131), QStringLiteral("180"));
    EXPECT_EQ(t(188), QStringLiteral("180"));

    // Clearing the base clears its tax and everything below it.
    set(100, QString());
    EXPECT_EQ(t(101), QString());
    EXPECT_EQ(t(131), QString());
    EXPECT_EQ(t(184), QString());
    EXPECT_EQ(t(188), QString());
}

TEST_F(CascadeTest, WithholdingChainRecomputesTheUnappliedAmounts) {
    set(100, QStringLiteral("1000"));  // 184 = 180
    set(168, QStringLiteral("30"));
    set(171, QStringLiteral("20"));
    // 165 = 40 - (180 - 20 - 30) is negative: written, then floored to 0.
    EXPECT_EQ(traceOf(176, QStringLiteral("40")),
              split("176 Calcular165 165 165 Calcular188 188 activaigvjusto"));
    // 40 - 130 = -90 is the first of the two 165 entries in the trace, the 0 is the second.
    EXPECT_EQ(t(165), QStringLiteral("0"));
    EXPECT_EQ(t(188), QStringLiteral("90"));  // 180 - 40 - 30 - 20
}

TEST_F(CascadeTest, PaymentOnAccountChainTakesThePercentageOnATie) {
    period(QStringLiteral("201301"));
    model.answers.optRenta.choose(renta::General);
    set(315, QStringLiteral("1.50"));
    set(380, QStringLiteral("0.0150"));
    // Both ways give 1,500: 100000 x 1.50 % from box 315 and 100000 x 0.0150 from box 380. The
    // ":porcentaje" entry shows which one was taken. The repeated 304 and 324 entries are part of
    // the expected order, so a formula run once more or once less fails here.
    EXPECT_EQ(traceOf(301, QStringLiteral("100000")),
              split("301 Calcular312 Calcular312:porcentaje 312 Calcular304 304 Calcular324 324 "
                    "324 304 Calcular324 324 324 302 Calcular304 304 Calcular324 324 324 304 "
                    "Calcular324 324 324"));
    EXPECT_EQ(t(312), QStringLiteral("1,500"));
    EXPECT_EQ(t(302), QStringLiteral("1,500"));
    EXPECT_EQ(t(324), QStringLiteral("1,500"));
}

TEST_F(CascadeTest, IvapAndWithholdingChains) {
    EXPECT_EQ(traceOf(340, QStringLiteral("1000")),
              split("340 341 Calcular353 353 Calcular352 352 Calcular344 344"));
    EXPECT_EQ(t(344), QStringLiteral("40"));
    EXPECT_EQ(traceOf(321, QStringLiteral("200")), split("321 Calcular371 371 Calcular375 375"));
    EXPECT_EQ(t(375), QStringLiteral("200"));
}

TEST_F(CascadeTest, HigherRateOfBox107OnlyBefore200308) {
    period(QStringLiteral("200307"));
    gsTasaMayor = QStringLiteral("0.18");
    set(107, QStringLiteral("1,000"));
    EXPECT_EQ(t(108), QStringLiteral("180"));
    EXPECT_EQ(t(178), QStringLiteral("180"));

    model.reset();
    // With 108 filled before 107, a rule of 107 that still wrote it would show as a changed 55.
    period(QStringLiteral("200308"));
    set(108, QStringLiteral("55"));
    set(107, QStringLiteral("1,000"));
    EXPECT_EQ(t(108), QStringLiteral("55"));  // the assistant writes it from 200308
}

// The months stand on either side of a change: box 168 gains Calcular164 and Calcular165 in
// 200707, and 189 gains activaigvjusto in 201702. Box 105 runs the same formulas in both its
// months, while 106 runs Calcular111 and Calcular117 in 200308 but not in 200707.
TEST_F(CascadeTest, RulesByPeriod) {
    struct Case {
        const char* period;
        int box;
        const char* formulas;
    } cases[] = {
        {"200707", 106, "CalcularExporta Calcular130"},
        {"200308", 106, "CalcularExporta Calcular130 Calcular111 Calcular117"},
        {"200707", 105, "Calcular130 CalcularVenNoGra Calcular111 Calcular117"},
        {"200308", 105, "Calcular130 CalcularVenNoGra Calcular111 Calcular117"},
        {"200706", 168, "Calcular188"},
        {"200707", 168, "Calcular164 Calcular165 Calcular188"},
        {"201701", 189, "CalcularImporteTotal"},
        {"201702", 189, "CalcularImporteTotal activaigvjusto"},
    };
    for (const Case& c : cases) {
        // The reset lets the text "5" count as a change again; a box given the text it already has
        // runs nothing.
        model.reset();
        period(QString::fromLatin1(c.period));
        model.FrmCoeficiente.ensureLoaded();  // its load is not part of the trace
        EXPECT_EQ(formulas(traceOf(c.box, QStringLiteral("5"))), split(c.formulas))
            << c.period << " box " << c.box;
    }
}

TEST_F(CascadeTest, IncomeRegimeDecidesTheRuleOfBox301) {
    period(QStringLiteral("201802"));
    model.answers.optRenta.choose(renta::Especial);
    model.answers.optCopAgra.choose(No);
    EXPECT_EQ(formulas(traceOf(301, QStringLiteral("1000"))).first(),
              QStringLiteral("Calcular331"));
    EXPECT_FALSE(formulas(model.trace()).contains(QStringLiteral("Calcular312")));
    EXPECT_EQ(t(312), QStringLiteral("15"));  // 1.5 % of 1000
    EXPECT_EQ(t(302), QStringLiteral("15"));

    model.reset();
    model.answers.optRenta.choose(renta::General);
    set(315, QStringLiteral("1.50"));
    EXPECT_EQ(formulas(traceOf(301, QStringLiteral("1000"))).first(),
              QStringLiteral("Calcular312"));
    // Both regimes give 15 here, this time with the 1.50 % typed in box 315, so the amount alone
    // would not tell the two rules apart; the formula names do.
    EXPECT_EQ(t(312), QStringLiteral("15"));
    EXPECT_EQ(t(302), t(312));
}

TEST_F(CascadeTest, Box180CopiesItsTaxIntoTheDebtSection) {
    set(180, QStringLiteral("1000"));
    EXPECT_EQ(t(181), QStringLiteral("40"));  // rice producers' IGV, 4 %
    EXPECT_EQ(t(1810), QStringLiteral("40"));
    EXPECT_EQ(t(196), QStringLiteral("40"));
}

TEST_F(CascadeTest, SalesOfARectifyingDeclaration) {
    struct Case {
        bool igvTicked;
        int box;
        bool rectified;
    } cases[] = {{true, 162, true}, {true, 100, true}, {true, 105, false}, {false, 162, false}};
    // The cases that expect false come after ones that set the flag, so they hold only if reset
    // clears it.
    for (const Case& c : cases) {
        model.reset();
        model.answers.OptRectifica.choose(Si);
        model.answers.chkConcepto.setTicked(0, c.igvTicked);
        set(c.box, QStringLiteral("10"));
        EXPECT_EQ(model.state.bVentasRectificadas, c.rectified) << c.box;
    }
}

TEST_F(CascadeTest, LoadingASavedDeclarationOnlyMarksItModified) {
    // Mode 2 together with bCargando stops the handler once it has noted the box and marked the
    // change, so no formula writes to another box.
    giModo = 2;
    model.state.bCargando = true;
    EXPECT_EQ(traceOf(100, QStringLiteral("1000")), split("100"));
    EXPECT_EQ(t(101), QString());
    EXPECT_TRUE(model.state.bModificado);

    giModo = 1;  // a new declaration recomputes on each change
    set(100, QStringLiteral("2000"));
    // 2000 x 18 % = 360. bCargando is still true, so the mode alone turns the formulas back on;
    // the amount differs from 1000 because the same text would run nothing.
    EXPECT_EQ(t(101), QStringLiteral("360"));
}

TEST_F(CascadeTest, CoefficientRefreshFollowsTheNonTaxedSalesQuestion) {
    set(173, QStringLiteral("0.5000"));
    // The two texts are written differently, "0.5" and "0.5000", so a refresh would show in the
    // global even if the value came out the same.
    gsCoefIgv = QStringLiteral("0.5");
    model.answers.optGra.choose(No);
    set(100, QStringLiteral("1000"));
    EXPECT_EQ(t(173), QStringLiteral("0.5000"));
    EXPECT_EQ(gsCoefIgv, QStringLiteral("0.5"));

    model.answers.optGra.choose(Si);
    set(105, QStringLiteral("250"));  // 1000 taxed, 250 not taxed
    EXPECT_EQ(t(173), QStringLiteral("0.8000"));
    EXPECT_EQ(gsCoefIgv, QStringLiteral("0.8000"));
}

TEST_F(CascadeTest, RefreshedCoefficientReachesThePurchasesAtOnce) {
    model.answers.optGra.choose(Si);
    set(100, QStringLiteral("1000"));
    ASSERT_EQ(t(173), QStringLiteral("1.0000"));
    set(174, QStringLiteral("1000"));
    EXPECT_EQ(t(175), QStringLiteral("40"));  // 1.0 x 1000 x 4 %
    set(190, QStringLiteral("250"));          // IEV sales are not taxed with IGV
    EXPECT_EQ(t(173), QStringLiteral("0.8000"));
    // 0.8 x 1000 x 4 % = 32; a 40 here would mean that 175 was computed before the coefficient was
    // refreshed.
    EXPECT_EQ(t(175), QStringLiteral("32"));  // the new coefficient, not the previous one
}

TEST_F(CascadeTest, Box173RewritesItselfAndRecomputesThePurchases) {
    period(QStringLiteral("200305"));
    gsCoefIgv = QStringLiteral("0.5");
    set(110, QStringLiteral("1000"));
    EXPECT_EQ(t(111), QStringLiteral("90"));  // 0.5 x 1000 x 18 %
    set(173, QStringLiteral("-0.5"));
    // The sign is dropped and the text rewritten with four decimals, so the purchases keep a
    // positive coefficient.
    EXPECT_EQ(t(173), QStringLiteral("0.5000"));
    EXPECT_EQ(t(111), QStringLiteral("90"));
}

TEST_F(CascadeTest, AMissingRateGivesNoTax) {
    gsTasaIvap.clear();
    set(340, QStringLiteral("1000"));
    // Without a rate the tax box stays empty rather than showing "0"; with the 4 % of the chain
    // above it would be 40.
    EXPECT_EQ(t(341), QString());
}

}  // namespace
}  // namespace declaration::testing
