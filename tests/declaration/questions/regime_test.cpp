/*
 * Checks the choice of income-tax regime in optRenta: when it is refused, what a refusal puts
 * back, and how an accepted regime arranges boxes, tabs and questions. The period is set before
 * the regime, because the choice is judged by it. An accepted regime is remembered in
 * state.sRegimenAnterior, and many tests choose General first so that a refusal has a regime to
 * return to. Tables of cases cover the period limits, the note beside box 380 and box 172, while
 * single tests follow the workers question, the rectification rules and the box layouts.
 */
#include "platform/db.h"
#include "tests/declaration/questions/questions_fixture.h"

namespace declaration::testing {
namespace {

using platform::vbCritical;
using platform::vbDefaultButton2;
using platform::vbInformation;
using platform::vbYesNo;

// Adds nothing to the fixture; it names the suite and is the base of the parameterised classes
// below.
class RegimeTest : public QuestionsTest {};

TEST_F(RegimeTest, IncompletePeriodSelectsNothingAndFocusesThePeriod) {
    // A mask never written holds only its prompts.
    model.answers.optRenta.choose(renta::Mype);
    // A result of -1 means that no option is chosen.
    EXPECT_EQ(model.answers.optRenta.chosen(), -1);
    messages.clear();
    port.calls.clear();
    // The month is complete but the year still holds mask prompts, so the period counts as
    // missing. The entry is written directly instead of through at(), which would also set
    // gsPeriodo.
    model.controls.setText(QStringLiteral("MkePeriodo"), QStringLiteral("03/20__"));
    model.answers.optRenta.choose(renta::General);
    EXPECT_EQ(model.answers.optRenta.chosen(), -1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Falta ingresar el período"));
    EXPECT_EQ(messages.last().style, vbInformation);
    EXPECT_EQ(messages.last().title, model.caption);
    EXPECT_TRUE(port.calls.contains(QStringLiteral("focus MkePeriodo")));
    // A refused choice must not be flagged as a change of regime.
    EXPECT_FALSE(model.state.bCambioRegimen);
}

// One choice of regime in one period. The expected message decides the branch taken: an empty one
// means accepted, and then style and title are not looked at.
struct PeriodCase {
    const char* periodo;
    int before;  // regime accepted first, -1 none
    int clicked;
    int chosen;           // what stays chosen
    const char* message;  // "" for none
    int style;
    const char* title;  // nullptr: the form's caption
};

class RegimeByPeriod : public RegimeTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(RegimeByPeriod, RefusesOrAccepts) {
    const PeriodCase& p = GetParam();
    at(QLatin1String(p.periodo));
    if (p.before >= 0) model.answers.optRenta.choose(p.before);
    // Drops whatever the first regime may have raised, so that the count covers the clicked one
    // alone.
    messages.clear();
    model.answers.optRenta.choose(p.clicked);
    EXPECT_EQ(model.answers.optRenta.chosen(), p.chosen);
    if (*p.message == 0) {
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        // An accepted regime is remembered as its index in text form, for example "0" for General.
        EXPECT_EQ(model.state.sRegimenAnterior, QString::number(p.chosen));
        return;
    }
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QString::fromUtf8(p.message));
    EXPECT_EQ(messages.last().style, p.style);
    // An empty title is a value to compare, not a missing one: "" expects an empty title, and
    // nullptr alone stands for the caption.
    EXPECT_EQ(messages.last().title, p.title ? QString::fromUtf8(p.title) : model.caption);
}

// Shared by the refusals of Convenio and of the zone regimes.
const char* const kNotThisPeriod = "Para este período no se puede elegir este régimen";

// The cases sit on both sides of each limit: 201612 and 201701 for Mype, 201207 and 201208 for
// Convenio, 199812 and 199901 for the zone regimes. In the first zone case General is accepted,
// Amazonia is refused and General is chosen again.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegimeByPeriod,
    ::testing::Values(
        // MYPE only from 2017, refused with the program's default title.
        PeriodCase{"201612", -1, renta::Mype, -1, "El período tributario no es válido ", vbCritical,
                   ""},
        PeriodCase{"201701", -1, renta::Mype, renta::Mype, "", 0, nullptr},
        PeriodCase{"201207", -1, renta::Convenio, -1, kNotThisPeriod, vbInformation, nullptr},
        PeriodCase{"201208", -1, renta::Convenio, renta::Convenio, "", 0, nullptr},
        // A zone regime before 1999 goes back to the regime before it...
        PeriodCase{"199812", renta::General, renta::Amazonia, renta::General, kNotThisPeriod,
                   vbInformation, nullptr},
        // ...or, with none before, stays chosen without its effects.
        PeriodCase{"199812", -1, renta::Frontera, renta::Frontera, kNotThisPeriod, vbInformation,
                   nullptr},
        PeriodCase{"199901", -1, renta::Amazonia, renta::Amazonia, "", 0, nullptr}));

TEST_F(RegimeTest, MypeFrom2017ShowsTheIncomeLimitQuestion) {
    at(QStringLiteral("201701"));
    // The question belongs to Mype, so moving to General has to hide it again.
    model.answers.optRenta.choose(renta::Mype);
    EXPECT_TRUE(c("fraLimites").visible);
    model.answers.optRenta.choose(renta::General);
    EXPECT_FALSE(c("fraLimites").visible);
}

TEST_F(RegimeTest, RefusedZoneRegimeWithoutPreviousLeavesTheBoxesAlone) {
    at(QStringLiteral("199812"));
    set(160, QStringLiteral("500"));
    model.answers.optRenta.choose(renta::Amazonia);
    EXPECT_EQ(t(160), QStringLiteral("500"));
    // The option stays marked, so the empty sRegimenAnterior is what tells this state from an
    // accepted regime.
    EXPECT_TRUE(model.state.sRegimenAnterior.isEmpty());
}

TEST_F(RegimeTest, GeneralToZoneOutsideJanuaryRemindsAndStillApplies) {
    at(QStringLiteral("201403"));
    model.answers.optRenta.choose(renta::General);
    model.answers.optRenta.choose(renta::Amazonia);
    // The reminder only informs: the checks that follow find Amazonia chosen and its boxes and
    // location button open.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Recuerde que el cambio de Régimen General a Amazonía o Frontera se "
                             "debe realizar en el período tributario enero"));
    EXPECT_EQ(messages.last().style, vbInformation);
    EXPECT_EQ(model.answers.optRenta.chosen(), renta::Amazonia);
    EXPECT_TRUE(isOpen(160));
    EXPECT_TRUE(c("cmdUbicacion").enabled);
    EXPECT_EQ(c("lblUbigeo").background, Background::White);
    // The Ley 27360 answer is forced to "No" and locked.
    EXPECT_TRUE(model.answers.optDl885.is(No));
    EXPECT_FALSE(model.answers.optDl885.enabled(Si));

    messages.clear();
    // January is the month the reminder asks for, so the same kind of change passes in silence.
    // The count also covers the step back from Amazonia to General, which raises nothing either.
    at(QStringLiteral("201401"));
    model.answers.optRenta.choose(renta::General);
    model.answers.optRenta.choose(renta::Frontera);
    EXPECT_EQ(messages.count(), 0);
}

// A refused special regime must not lose the typed income (301) or its
// payment (312): the refusals run before anything is emptied.
TEST_F(RegimeTest, RefusedSpecialRegimeKeepsTheIncomeAndItsPayment) {
    at(QStringLiteral("201403"));
    model.answers.optRenta.choose(renta::General);
    model.answers.optDl885.choose(No);
    // Box 380's window: 2,000 / 100,000.
    gdImpuestoDet = 2000;
    gdIngresoNeto = 100000;
    // 2,000 / 100,000 gives the coefficient 0.0200 in box 380, kept with four decimals; box 315
    // holds 1.50.
    model.coefficientWindowClosed();
    ASSERT_EQ(t(315), QStringLiteral("1.50"));
    ASSERT_EQ(t(380), QStringLiteral("0.0200"));
    set(301, QStringLiteral("100,000"));
    const QString payment = t(312);
    // Guards the comparison further down: if the payment were empty here, finding it unchanged
    // would prove nothing.
    ASSERT_FALSE(payment.isEmpty());

    workers = 2;
    // The reply is queued before the choice, because the question is asked while choose() is still
    // running.
    messages.answer(platform::vbNo);
    model.answers.optRenta.choose(renta::Especial);

    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Ya Existen trabajadores Registrados. Si cambia de regimén se borrará "
                             "esta información. ¿Esta seguro de cambiar de regimén?"));
    EXPECT_EQ(messages.last().style, vbYesNo | vbCritical | vbDefaultButton2);
    EXPECT_EQ(messages.last().title, model.caption);
    EXPECT_EQ(model.answers.optRenta.chosen(), renta::General);
    EXPECT_EQ(model.state.sRegimenAnterior, QStringLiteral("0"));
    EXPECT_EQ(t(301), QStringLiteral("100,000"));
    EXPECT_EQ(t(312), payment);
    // gyZona moves only with an accepted change: it is still 0 after the refusal and becomes 1
    // once the special regime goes through.
    EXPECT_EQ(gyZona, 0);

    // Confirmed, the change goes through and empties both.
    messages.answer(platform::vbYes);
    // The two workers are still registered, so the question comes up again and this time takes the
    // Yes.
    model.answers.optRenta.choose(renta::Especial);
    EXPECT_EQ(model.answers.optRenta.chosen(), renta::Especial);
    EXPECT_TRUE(t(301).isEmpty());
    EXPECT_TRUE(t(312).isEmpty());
    EXPECT_EQ(gyZona, 1);
}

TEST_F(RegimeTest, RefusedSpecialRegimeWithNoRegimeBeforeSelectsNothing) {
    at(QStringLiteral("201403"));
    set(301, QStringLiteral("5,000"));
    workers = 1;
    model.answers.optRenta.choose(renta::Especial);
    EXPECT_EQ(messages.count(), 1);
    // With no earlier regime to go back to, the choice is cleared. This differs from a zone regime
    // refused before 1999, which stays marked.
    EXPECT_EQ(model.answers.optRenta.chosen(), -1);
    EXPECT_EQ(t(301), QStringLiteral("5,000"));
}

// A workers count that cannot be read is shown as a failed statement and
// refuses the change, as a No to its question would: the form stays open
// and the fee receipts are not put at risk unasked.
TEST_F(RegimeTest, UnreadableWorkersCountIsShownAndKeepsThePreviousRegime) {
    at(QStringLiteral("201403"));
    model.answers.optRenta.choose(renta::General);
    set(301, QStringLiteral("100,000"));
    // Replaces the fixture's hook, so the workers member plays no part in this test.
    model.hooks.workerCount = []() -> int {
        throw platform::DbError(3008, QStringLiteral("TMPF985RDCAB"));
    };
    messages.clear();
    // The handler has to catch the database error itself; it must not reach the caller of
    // choose().
    EXPECT_NO_THROW(model.answers.optRenta.choose(renta::Especial));
    // A count of one also shows that the workers question does not follow the error.
    ASSERT_EQ(messages.count(), 1);
    // The prompt joins the error's number, 3008, and its text, separated by a line break.
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Error Número : 3008\nTMPF985RDCAB"));
    EXPECT_EQ(messages.last().style, vbCritical);
    EXPECT_EQ(messages.last().title, QStringLiteral("Error al Ejecutar Sentencia SQL"));
    EXPECT_EQ(model.answers.optRenta.chosen(), renta::General);
    EXPECT_EQ(t(301), QStringLiteral("100,000"));
}

// The counterpart of the refused tick in the rectification tests: there the regime comes first and
// the concept is refused, here the concept is ticked first and the regime is refused.
TEST_F(RegimeTest, SpecialRegimeRefusedWhileRectifyingFourthCategory) {
    at(QStringLiteral("200712"));
    model.answers.optRenta.choose(renta::General);
    model.answers.OptRectifica.choose(Si);
    model.answers.chkConcepto.setTicked(2, true);
    // The refusal depends on this tick, so the test stops here if it did not hold.
    ASSERT_TRUE(model.answers.chkConcepto.ticked(2));
    messages.clear();
    model.answers.optRenta.choose(renta::Especial);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("No se puede rectificar retenciones de cuarta e IES si pertenece al "
                             "Régimen especial"));
    EXPECT_EQ(messages.last().style, vbInformation);
    EXPECT_EQ(model.answers.optRenta.chosen(), renta::General);
}

TEST_F(RegimeTest, SpecialAndGeneralArrangeTheirBoxesAndQuestions) {
    // From this month box 336 takes over from box 306 under General, while the special regime
    // closes both.
    at(QStringLiteral("202003"));
    model.answers.optRenta.choose(renta::Especial);
    EXPECT_TRUE(isClosed(380));
    EXPECT_TRUE(isClosed(315));
    EXPECT_TRUE(isClosed(306));
    EXPECT_TRUE(isClosed(336));
    EXPECT_TRUE(isClosed(372));
    EXPECT_TRUE(isOpen(303));
    EXPECT_TRUE(box(302).enabled);
    EXPECT_EQ(box(371).background, Background::ButtonFace);
    EXPECT_FALSE(tabEnabled(3));
    EXPECT_FALSE(tabEnabled(4));
    // Under the special regime the settlements question loses its answer and cannot be answered
    // No.
    EXPECT_FALSE(model.answers.optTercera.answered());
    EXPECT_FALSE(model.answers.optTercera.enabled(No));
    EXPECT_EQ(c("lblNum(133)").caption,
              QStringLiteral("Impuesto a la Renta - 3ra categoría regimen especial"));
    EXPECT_TRUE(c("fraSum1").visible);

    model.answers.optRenta.choose(renta::General);
    // Enabled yet locked: the box is active but does not take typing.
    EXPECT_TRUE(box(302).enabled && box(302).locked);
    EXPECT_TRUE(isOpen(372));
    EXPECT_TRUE(isClosed(306));
    EXPECT_TRUE(box(336).enabled);
    // isOpen() accepts a white background only, so this cyan box is checked property by property.
    EXPECT_EQ(box(336).background, Background::Cyan);
    // Settlements and exemption get their "No" from 200706, and run it.
    EXPECT_TRUE(model.answers.optTercera.is(No));
    EXPECT_TRUE(model.answers.optTercera.enabled(Si));
    EXPECT_TRUE(model.answers.optExonerado.is(No));
    EXPECT_FALSE(c("fraSum1").visible);
    EXPECT_TRUE(calls.contains(QStringLiteral("BorroRer")));
    EXPECT_TRUE(calls.contains(QStringLiteral("DesDeuda(2)")));
    EXPECT_EQ(c("lblNum(133)").caption, QStringLiteral("Impuesto a la Renta - 3ra categoría"));
    EXPECT_FALSE(model.answers.optDl885.answered());  // General before 2021
}

// Boxes 306 and 336 change places between two neighbouring months: in 202002 box 306 is open and
// 336 closed, in 202003 the other way round. The second half uses Convenio, so the swap is not
// tied to General.
TEST_F(RegimeTest, OtherCreditsBoxFollowsThe2020Change) {
    at(QStringLiteral("202002"));
    model.answers.optRenta.choose(renta::General);
    EXPECT_TRUE(isOpen(306));
    EXPECT_TRUE(isClosed(336));
    at(QStringLiteral("202003"));
    model.answers.optRenta.choose(renta::Convenio);
    EXPECT_TRUE(isClosed(306));
    EXPECT_TRUE(box(336).enabled && !box(336).locked);
    EXPECT_EQ(box(336).background, Background::Cyan);
}

// One combination of period and Ley 27360 answer, with the note expected beside box 380.
struct NoteCase {
    const char* periodo;
    int ley;  // -1 unanswered
    bool shown;
    const char* caption;  // nullptr: the design text stays
};

class NoteOnBox380 : public RegimeTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(NoteOnBox380, General) {
    const NoteCase& p = GetParam();
    // Read before a regime is chosen, so that it still holds the design text the later comparison
    // needs.
    const QString design = c("Label46").caption;
    at(QLatin1String(p.periodo));
    // Answered before the regime, because choosing General is what decides whether the note shows.
    if (p.ley >= 0) model.answers.optDl885.setValue(p.ley, true);
    model.answers.optRenta.choose(renta::General);
    EXPECT_EQ(c("Frame15").visible, p.shown);
    EXPECT_EQ(c("Frame15").enabled, p.shown);
    // The position is expected in the hidden cases as well as in the shown ones.
    EXPECT_EQ(c("Frame15").top, 2760);
    EXPECT_EQ(c("Label46").caption, p.caption ? QString::fromUtf8(p.caption) : design);
}

// The note needs an explicit No: both Si and a missing answer hide it. In 201706 a No also brings
// the 2017 text with the factor, while a Si hides the note and leaves the design text alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteOnBox380,
    ::testing::Values(NoteCase{"201508", No, true, nullptr},
                      NoteCase{"201706", No, true,
                               "Para los periodos del ejercicio 2017, la casilla 380 se encuentra "
                               "ajustada con el factor de 1.0536"},
                      NoteCase{"201706", Si, false, nullptr},
                      NoteCase{"201508", -1, false, nullptr}));

// A location code and a period, with whether box 172 is open for entry once Amazonia is chosen.
struct ExcludedCase {
    const char* code;
    const char* periodo;
    bool open172;
};

class Box172 : public RegimeTest, public ::testing::WithParamInterface<ExcludedCase> {};

TEST_P(Box172, AmazoniaByTheLocationShown) {
    const ExcludedCase& p = GetParam();
    at(QLatin1String(p.periodo));
    // Set before the regime, because the choice uses the code shown and then empties it.
    model.location.lblUbigeo = QLatin1String(p.code);
    model.answers.optRenta.choose(renta::Amazonia);
    EXPECT_EQ(isOpen(172), p.open172);
    // The location must be chosen again.
    EXPECT_TRUE(model.location.lblUbigeo.isEmpty());
}

// The same code can change with the period: 211210 is closed in 200504 and open in 200505, and
// 050408 is closed in 201012 and open in 201107. Within one period the code decides: in 200801,
// 150101 opens the box and 170101 does not.
INSTANTIATE_TEST_SUITE_P(Cases, Box172,
                         ::testing::Values(ExcludedCase{"211210", "200504", false},
                                           ExcludedCase{"211210", "200505", true},
                                           ExcludedCase{"050408", "201012", false},
                                           ExcludedCase{"050408", "201107", true},
                                           ExcludedCase{"150101", "200801", true},
                                           ExcludedCase{"170101", "200801", false}));

TEST_F(RegimeTest, RectifyingDeclarationDisablesTheTabsOfConceptsNotTicked) {
    at(QStringLiteral("200712"));
    model.answers.OptRectifica.choose(Si);
    model.answers.chkConcepto.setTicked(1, true);
    // In an ordinary 202003 declaration, choosing General opens box 372. It is closed beforehand
    // here, so finding it closed at the end shows that the regime left it alone.
    model.Descasilla(372);
    model.answers.optRenta.choose(renta::General);
    // Only concept 1 is ticked, so the regime may enable the income-tax tab but not those of IGV
    // and fourth category.
    EXPECT_TRUE(tabEnabled(2));
    EXPECT_FALSE(tabEnabled(1));
    EXPECT_FALSE(tabEnabled(3));
    // Only the income-tax debt boxes are opened.
    EXPECT_TRUE(isOpen(303));
    EXPECT_TRUE(isClosed(372));
}

}  // namespace
}  // namespace declaration::testing
