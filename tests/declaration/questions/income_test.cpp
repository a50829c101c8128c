/*
 * Makes choices on the income-tax questions and checks box 380, the stored coefficient
 * gdCoefRenta, and which frames and notes show. The form tests first build a state with setUp, or
 * with at() and set(), then make the choice under test with choose(), which runs the question's
 * handler; background answers go in with setValue(..., true), which does not. The tax and net
 * income reach the form through the globals gdImpuestoDet and gdIngresoNeto, and the period
 * decides which factor, if any, multiplies their ratio.
 */
#include "tests/declaration/questions/questions_fixture.h"

namespace declaration::testing {
namespace {

class IncomeTest : public QuestionsTest {
protected:
    // A regime with the Ley 27360 answer set without running its handler,
    // the coefficient's figures given through box 380's window (none when
    // both are 0), and a coefficient the user typed over them (none: null).
    void setUp(const char* periodo, int regime, int ley, double tax, double income,
               const char* typed380 = nullptr) {
        // The period comes first because the later steps depend on it: under a Ley 27360 "No" the
        // window's figures are taken x 0.9333 in 2015 and x 0.8 in 2017.
        at(QLatin1String(periodo));
        model.answers.optRenta.choose(regime);
        // A ley of -1 leaves the question as it stands, for the tests that answer it themselves.
        if (ley >= 0) model.answers.optDl885.setValue(ley, true);
        // One figure is enough to go through the window: 3,000 with no income still closes it and
        // gives "0.0000". With both 0 the globals are not written and keep what they held.
        if (tax != 0 || income != 0) {
            gdImpuestoDet = tax;
            gdIngresoNeto = income;
            model.coefficientWindowClosed();
        }
        // The pointer is tested, not the text, so a typed "0" counts as typed. This step follows
        // the window so that the typed text replaces the ratio the window wrote.
        if (typed380) {
            set(380, QLatin1String(typed380));
            // The flag marks the text as the user's own, and the rules then leave it: in August
            // 2015 "0" stays, where 1,250 / 100,000 x 0.9333 would write "0.0117".
            model.coefficientTyped = true;
        }
        // Messages raised by the set-up itself must not count in a test's messages.count().
        messages.clear();
    }
};

// Calls the two functions directly, with no form behind them. 0.03 x 0.9333 = 0.027999 becomes
// 0.0280, and 0.0125 x 1.0536 = 0.01317 becomes 0.0132. The results are texts, so trailing zeros
// are part of what is checked.
TEST(CoefficientAdjustment, PlainAndAdjustedRatiosInFourDecimals) {
    EXPECT_EQ(plainCoefficient(3000, 100000), QStringLiteral("0.0300"));
    EXPECT_EQ(adjustedCoefficient(3000, 100000, 0.9333), QStringLiteral("0.0280"));
    EXPECT_EQ(adjustedCoefficient(1250, 100000, 0.8), QStringLiteral("0.0100"));
    EXPECT_EQ(adjustedCoefficient(1250, 100000, 1.0536), QStringLiteral("0.0132"));
    // No net income: the ratio counts as 0.
    EXPECT_EQ(plainCoefficient(3000, 0), QStringLiteral("0.0000"));
    EXPECT_EQ(adjustedCoefficient(3000, 0, 0.9333), QStringLiteral("0.0000"));
    // A tie at the fourth decimal goes away from zero.
    EXPECT_EQ(plainCoefficient(1, 20000), QStringLiteral("0.0001"));
    // A ratio above 1 is not capped, and 123.456 is padded to four decimals.
    EXPECT_EQ(plainCoefficient(123456, 1000), QStringLiteral("123.4560"));
}

TEST_F(IncomeTest, ProfitAndLossAnswerAdjustsThe2015Coefficient) {
    setUp("201508", renta::General, No, 3000, 100000);
    model.answers.OptConv.choose(No);
    EXPECT_EQ(t(380), QStringLiteral("0.0280"));
    // The stored number is the rounded 0.028, not 0.03 x 0.9333 = 0.027999; EXPECT_DOUBLE_EQ is
    // tight enough to tell them apart.
    EXPECT_DOUBLE_EQ(gdCoefRenta, 0.028);
    // From August of 2013 on the suspension questions go and 380 waits.
    EXPECT_FALSE(c("frasuspen").visible);
    EXPECT_FALSE(c("fracoef").visible);
    EXPECT_EQ(c("Frame99").top, 3500);
    EXPECT_EQ(box(380).background, Background::Cyan);

    // Changing the answer starts again from the plain ratio, 3,000 / 100,000 = 0.0300, so the
    // factor of the earlier "No" does not linger.
    model.answers.OptConv.choose(Si);
    EXPECT_EQ(t(380), QStringLiteral("0.0300"));
    EXPECT_DOUBLE_EQ(gdCoefRenta, 0.03);
    EXPECT_FALSE(box(315).enabled);
    // "Si" in August offers the suspension question with "No" chosen.
    EXPECT_TRUE(c("frasuspen").visible);
    EXPECT_TRUE(model.answers.optSusPag.is(No));
}

// One row holds the state before OptConv is answered and the text box 380 must show afterwards.
// The tax is fixed at 1,250 in the test body, so only the net income varies the ratio.
struct ProfitCase {
    const char* periodo;
    int regime;
    int limit;  // income-limit answer, -1 none
    int answer;
    double income;
    const char* typed;  // box 380 typed over the window's coefficient, null none
    const char* after;
};

class ProfitAndLoss : public IncomeTest, public ::testing::WithParamInterface<ProfitCase> {};

TEST_P(ProfitAndLoss, RewritesBox380ByTheYearsRule) {
    const ProfitCase& p = GetParam();
    setUp(p.periodo, p.regime, No, 1250, p.income, p.typed);
    // Placed without running OptLimite's handler, so the text checked below comes from the window
    // and OptConv.
    if (p.limit >= 0) model.answers.OptLimite.setValue(p.limit, true);
    model.answers.OptConv.choose(p.answer);
    EXPECT_EQ(t(380), QLatin1String(p.after));
}

// The two "Si" rows of 2017 differ only in the month: February keeps 0.0125 x 0.8 = 0.0100, June
// goes back to 0.0125. With no income both answers must give "0.0000", so that no division by 0
// reaches the box.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfitAndLoss,
    ::testing::Values(
        // 1,250 / 100,000 = 0.0125. Early 2018 does not ask for the income
        // limit here: x 1.0536.
        ProfitCase{"201801", renta::General, -1, No, 100000, nullptr, "0.0132"},
        ProfitCase{"201702", renta::Mype, Si, No, 100000, nullptr, "0.0100"},
        // Before May the statement's "Si" keeps the factor: x 0.8.
        ProfitCase{"201702", renta::Mype, Si, Si, 100000, nullptr, "0.0100"},
        ProfitCase{"201706", renta::Mype, Si, Si, 100000, nullptr, "0.0125"},
        // A year without a rule: the plain ratio.
        ProfitCase{"201901", renta::General, -1, No, 100000, nullptr, "0.0125"},
        ProfitCase{"201901", renta::General, -1, Si, 100000, nullptr, "0.0125"},
        // No net income: the ratio is 0.
        ProfitCase{"201508", renta::General, -1, No, 0, nullptr, "0.0000"},
        ProfitCase{"201508", renta::General, -1, Si, 0, nullptr, "0.0000"},
        // A coefficient the user typed stands.
        ProfitCase{"201508", renta::General, -1, No, 100000, "0", "0"}));

// Checks the end of the range: the reminder comes once in July 2017 and not at all in August. No
// figures are given, so the reminder does not depend on a coefficient.
TEST_F(IncomeTest, ProfitAndLossReminderFromMayToJulySince2017) {
    setUp("201707", renta::General, No, 0, 0);
    model.answers.OptConv.choose(Si);
    // ASSERT stops the test here when there is no message, before last() is asked for one.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Recuerde que el coeficiente a utilizar no puede ser menor al "
                             "determinado en la declaración jurada anual del ejercicio anterior, "
                             "en aplicación del artículo 85° de la ley del impuesto a la renta."));
    EXPECT_EQ(messages.last().style, platform::vbInformation);
    EXPECT_EQ(messages.last().title, model.caption);

    // The second setUp also clears the July message, so the count of 0 below belongs to August
    // alone.
    setUp("201708", renta::General, No, 0, 0);
    model.answers.OptConv.choose(Si);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(IncomeTest, ProfitAndLossBefore2013LeavesTheSuspensionFrames) {
    setUp("201212", renta::General, No, 0, 0);
    // Shown by hand first, so that the check after the "No" can tell a frame left alone from one
    // that was hidden.
    model.controls.setVisible(QStringLiteral("frasuspen"), true);
    model.answers.OptConv.choose(No);
    EXPECT_TRUE(c("frasuspen").visible);
    // top is optional: no value means that nothing has placed the frame, where August 2015 puts it
    // at 3500.
    EXPECT_FALSE(c("Frame99").top.has_value());
}

TEST_F(IncomeTest, Ley27360NoShowsTheFactorAndAdjustsBox380) {
    // Above the income limit the coefficient is the window's.
    model.answers.OptLimite.setValue(Si, true);
    // The Ley 27360 question is left out of the set-up because its own handler is what the choices
    // below run.
    setUp("201703", renta::Mype, -1, 1250, 100000);
    model.answers.optDl885.choose(No);
    EXPECT_TRUE(c("Frame15").visible);
    // This handler writes its own wording to Label46; the income limit's "Si" puts a different,
    // longer text in the same label. On failure the whole caption is printed.
    EXPECT_TRUE(c("Label46").caption.endsWith(QStringLiteral("con el factor de 0.8")))
        << c("Label46").caption.toStdString();
    EXPECT_EQ(t(380), QStringLiteral("0.0100"));
    EXPECT_DOUBLE_EQ(gdCoefRenta, 0.01);

    // The "Si" undoes both effects of the "No": the note goes, and 1,250 / 100,000 stands without
    // the 0.8.
    model.answers.optDl885.choose(Si);
    EXPECT_FALSE(c("Frame15").visible);
    EXPECT_EQ(t(380), QStringLiteral("0.0125"));
}

// The note of early 2018 waits for the income limit; the coefficient, as
// box 380's window gives it, does not: 0.0125 x 1.0536.
TEST_F(IncomeTest, Ley27360NoInEarly2018ShowsItsNoteOnlyWithTheIncomeLimit) {
    setUp("201801", renta::General, -1, 1250, 100000);
    model.answers.optDl885.choose(No);
    EXPECT_FALSE(c("Frame15").visible);
    EXPECT_EQ(t(380), QStringLiteral("0.0132"));
}

// One row for the Ley 27360 "No" in 2015: the profit-and-loss answer already given, the income and
// any typed text, then the expected box 380. The tax is fixed at 3,000 in the test body.
struct LeyCase {
    const char* periodo;
    int profit;  // OptConv, -1 none
    double income;
    const char* typed;  // box 380 typed over the window's coefficient, null none
    const char* after;
};

class Ley27360No : public IncomeTest, public ::testing::WithParamInterface<LeyCase> {};

TEST_P(Ley27360No, In2015) {
    const LeyCase& p = GetParam();
    setUp(p.periodo, renta::General, -1, 3000, p.income, p.typed);
    // Placed silently, so that the Ley 27360 handler has to take the earlier answer into account
    // by itself.
    if (p.profit >= 0) model.answers.OptConv.setValue(p.profit, true);
    model.answers.optDl885.choose(No);
    // The note shows in every row, also where box 380 keeps the plain ratio or the user's own
    // text.
    EXPECT_TRUE(c("Frame15").visible);
    EXPECT_EQ(t(380), QLatin1String(p.after));
}

// The first two rows differ only in the month: with "Si" in OptConv, April keeps the factor and
// July drops it. The third shows that in July a "No" keeps it.
INSTANTIATE_TEST_SUITE_P(Cases, Ley27360No,
                         // 3,000 / 100,000 = 0.0300; x 0.9333 = 0.0280.
                         ::testing::Values(LeyCase{"201504", Si, 100000, nullptr, "0.0280"},
                                           LeyCase{"201507", Si, 100000, nullptr, "0.0300"},
                                           LeyCase{"201507", No, 100000, nullptr, "0.0280"},
                                           // Unanswered: the factor, as box
                                           // 380's window applies it.
                                           LeyCase{"201507", -1, 100000, nullptr, "0.0280"},
                                           // No net income: the ratio is 0.
                                           LeyCase{"201507", Si, 0, nullptr, "0.0000"},
                                           LeyCase{"201507", No, 0, nullptr, "0.0000"},
                                           // A box the user emptied stays so; the
                                           // note still shows.
                                           LeyCase{"201508", No, 100000, "", ""}));

TEST_F(IncomeTest, Ley27360SiGivesThePlainCoefficient) {
    setUp("201508", renta::General, No, 3000, 100000);
    // The factor is already in before any question is chosen: closing the window applies it, given
    // the silent "No".
    EXPECT_EQ(t(380), QStringLiteral("0.0280"));
    model.answers.optDl885.choose(Si);
    EXPECT_EQ(t(380), QStringLiteral("0.0300"));
    // The same "Si" with no income: the ratio must come out as 0, and gdCoefRenta with it, rather
    // than keep the 0.03 from above.
    setUp("201508", renta::General, -1, 3000, 0);
    model.answers.optDl885.choose(Si);
    EXPECT_EQ(t(380), QStringLiteral("0.0000"));
    EXPECT_DOUBLE_EQ(gdCoefRenta, 0);
}

// writes tells whether the answer must put "0" in boxes 189 and 307; otherwise both keep the
// amounts set beforehand.
struct ExemptionCase {
    const char* periodo;
    int answer;
    bool writes;
};

class Exemption : public IncomeTest, public ::testing::WithParamInterface<ExemptionCase> {};

TEST_P(Exemption, ZeroesTheAmountsToPayFrom2007) {
    at(QLatin1String(GetParam().periodo));
    set(189, QStringLiteral("700"));
    set(307, QStringLiteral("300"));
    model.answers.optExonerado.choose(GetParam().answer);
    const bool w = GetParam().writes;
    EXPECT_EQ(t(189), w ? QStringLiteral("0") : QStringLiteral("700"));
    EXPECT_EQ(t(307), w ? QStringLiteral("0") : QStringLiteral("300"));
}

// The first two rows stand on either side of the limit, December 2006 and January 2007; the third
// shows that a "No" leaves the amounts even when the rule is in force.
INSTANTIATE_TEST_SUITE_P(Cases, Exemption,
                         ::testing::Values(ExemptionCase{"200612", Si, false},
                                           ExemptionCase{"200701", Si, true},
                                           ExemptionCase{"200701", No, false}));

// ---- Income limit ---------------------------------------------------------------------

TEST_F(IncomeTest, IncomeLimitSiOpensTheCoefficientAndPlacesThe2017Note) {
    setUp("201705", renta::Mype, No, 0, 0, "0.0150");
    model.answers.OptLimite.choose(Si);
    // The percentage follows from the typed coefficient: 0.0150 x 100 = 1.50, while box 380 keeps
    // its text.
    EXPECT_EQ(t(315), QStringLiteral("1.50"));
    EXPECT_EQ(t(380), QStringLiteral("0.0150"));
    EXPECT_TRUE(box(380).enabled && !box(380).locked);
    EXPECT_EQ(box(380).background, Background::Cyan);
    const ControlState& note = c("Frame15");
    EXPECT_TRUE(note.visible && note.enabled);
    EXPECT_EQ(note.left, 6000);
    EXPECT_EQ(note.top, 2800);
    EXPECT_EQ(note.width, 3300);
    EXPECT_EQ(note.height, 1320);
    // The caption is compared whole, including the space at its end.
    EXPECT_EQ(c("Label46").caption,
              QStringLiteral("Para los períodos del ejercicio 2017 y enero y febrero del 2018, "
                             "esta casilla se encuentra ajustada con el factor 0.80000, según lo "
                             "establecido en la primera Disposición Complementaria Transitoria "
                             "del D.S. 403-2016-EF "));
    EXPECT_EQ(c("fraLimites").left, 200);
    EXPECT_EQ(c("fraLimites").top, 4200);
    EXPECT_EQ(c("Frame99").left, 3500);
    EXPECT_TRUE(c("frmEstGanPer").enabled);
}

TEST_F(IncomeTest, IncomeLimitSiWithoutTheNoteOutside2017) {
    setUp("201803", renta::Mype, No, 0, 0);
    model.answers.OptLimite.choose(Si);
    EXPECT_FALSE(c("Frame15").visible);
    // February 2018 is one of the months the note names, but here Ley 27360 is answered "Si", and
    // the note stays away.
    setUp("201802", renta::Mype, Si, 0, 0);
    model.answers.OptLimite.choose(Si);
    EXPECT_FALSE(c("Frame15").visible);
}

TEST_F(IncomeTest, IncomeLimitNoClosesTheCoefficientAndAsksTheProfitAndLossNo) {
    setUp("201909", renta::Mype, No, 0, 0, "0.0150");
    // The list of visits shows that OptConv's option was run; is(No) alone would also hold for an
    // answer placed silently.
    const QStringList seen = visits([this] { model.answers.OptLimite.choose(No); });
    EXPECT_TRUE(isClosed(380));
    // The limit's "No" writes its own percentage, "1.0", and not the 1.50 that the typed 0.0150
    // would give.
    EXPECT_EQ(t(315), QStringLiteral("1.0"));
    EXPECT_TRUE(model.answers.OptConv.is(No));
    EXPECT_TRUE(seen.contains(QStringLiteral("OptConv(0)")));
    EXPECT_EQ(c("fraLimites").top, 4200);
    EXPECT_FALSE(c("Frame15").visible);
    EXPECT_TRUE(c("Frame99").enabled);
}

// The same "No" acts by month in 2019. March answers the resolution question "No" and moves
// fraLimites, June clears OptConv and shuts its frame, and January only shuts frames without
// placing fraLimites.
TEST_F(IncomeTest, IncomeLimitNoByMonth) {
    setUp("201903", renta::Mype, No, 0, 0);
    model.answers.OptLimite.choose(No);
    EXPECT_TRUE(model.answers.OptResSusRenta.is(No));
    EXPECT_FALSE(c("fracoef").enabled);
    EXPECT_FALSE(c("Label6").enabled);
    EXPECT_EQ(c("fraLimites").top, 3000);

    setUp("201906", renta::Mype, No, 0, 0);
    // An answer must be there first, or the check that it was cleared would prove nothing.
    model.answers.OptConv.setValue(Si, true);
    model.answers.OptLimite.choose(No);
    EXPECT_FALSE(model.answers.OptConv.answered());
    EXPECT_FALSE(c("frmEstGanPer").enabled);

    // Drops the control states left by March and June; otherwise fraLimites would still have its
    // top of 3000 and the last check would fail.
    model.controls.clear();
    setUp("201901", renta::Mype, No, 0, 0);
    model.answers.OptLimite.choose(No);
    EXPECT_FALSE(c("frmResolucion").enabled);
    EXPECT_FALSE(c("frmNuevasCasillas").enabled);
    EXPECT_FALSE(c("fraLimites").top.has_value());
}

TEST_F(IncomeTest, IncomeLimitRestoredWhileLoadingKeepsTheProfitAndLossAnswer) {
    setUp("201908", renta::Mype, No, 0, 0);
    model.answers.OptConv.setValue(Si, true);
    // While stored answers are being restored, one answer must not wipe another that is already
    // back.
    loading(true);
    model.answers.OptLimite.choose(Si);
    EXPECT_TRUE(model.answers.OptConv.is(Si));
    loading(false);
    // The same choice with loading off does clear OptConv, which shows that the flag was what kept
    // the answer above.
    model.answers.OptLimite.choose(Si);
    EXPECT_FALSE(model.answers.OptConv.answered());
}

}  // namespace
}  // namespace declaration::testing
