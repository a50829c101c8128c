/*
 * Checks how the answers to the IGV questions open, close, show and empty the boxes and frames of
 * the form. A test first sets the period, because the same answer works on different boxes from
 * one month to the next, then chooses an answer and looks at the boxes, the controls and the order
 * in which handlers ran. Answers that only prepare a situation are put in place with setValue. The
 * parameterized tests take periods on both sides of a change in the rules. The last tests replace
 * the location window with a function that leaves its result in globals.
 */
#include "tests/declaration/questions/questions_fixture.h"

namespace declaration::testing {
namespace {

class IgvQuestionsTest : public QuestionsTest {};

TEST_F(IgvQuestionsTest, InitialAnswersAreSetWithoutRunningHandlers) {
    // A model of its own, so that the answers seen are those given by installing the handlers and
    // not by the fixture.
    DeclarationModel fresh;
    installQuestionHandlers(fresh);
    for (auto* q :
         {&fresh.answers.optArroz, &fresh.answers.optAdqArroz, &fresh.answers.optGra,
          &fresh.answers.optIev, &fresh.answers.optLiq, &fresh.answers.optIvap,
          &fresh.answers.optClientes, &fresh.answers.optProveedor, &fresh.answers.OptRectifica})
        EXPECT_TRUE(q->is(No));
    // The settlements question is answered "No" but neither option can be chosen, while optTercera
    // is disabled with no answer at all.
    EXPECT_FALSE(fresh.answers.optLiq.enabled(No));
    EXPECT_FALSE(fresh.answers.optLiq.enabled(Si));
    EXPECT_FALSE(fresh.answers.optTercera.answered());
    EXPECT_FALSE(fresh.answers.optTercera.enabled(No));
    // Nothing ran: every box keeps its open look.
    for (int n : {180, 190, 192, 340, 179, 171})
        EXPECT_TRUE(fresh.box(n).enabled && !fresh.box(n).locked) << n;
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(IgvQuestionsTest, RiceProducerOpensTheBoxOfThePeriodsSection) {
    at(QStringLiteral("200010"));
    model.answers.optArroz.choose(Si);
    EXPECT_TRUE(isOpen(180));
    EXPECT_TRUE(c("frmArroz").visible);
    // The frame used from 200011 on has not been touched, so the model holds no entry for it.
    EXPECT_FALSE(model.controls.contains(QStringLiteral("fraVentasArroz")));
    EXPECT_TRUE(isOpen(195));
    EXPECT_TRUE(box(196).enabled && box(196).locked);

    model.answers.optArroz.choose(No);
    EXPECT_FALSE(c("frmArroz").visible);
    EXPECT_TRUE(isClosed(195));

    // Removes what the first period left behind, so that box 180 being closed and the other frame
    // being visible can be put down to the second period.
    model.controls.clear();
    model.Descasilla(180);
    at(QStringLiteral("200011"));
    model.answers.optArroz.choose(Si);
    EXPECT_TRUE(isOpen(190));
    EXPECT_TRUE(c("fraVentasArroz").visible && c("fraVentasArroz").enabled);
    EXPECT_TRUE(isClosed(180));
}

TEST_F(IgvQuestionsTest, RiceProducerInARectificationWithoutIgvLeavesItsDebtBoxes) {
    at(QStringLiteral("200010"));
    model.answers.OptRectifica.setValue(Si, true);
    // Closed beforehand: a rectification without the IGV concept must not open it, and an open box
    // would hide the difference.
    model.Descasilla(195);
    model.answers.optArroz.choose(Si);
    EXPECT_TRUE(isClosed(195));
    model.answers.chkConcepto.setEnabled(0, true);
    model.answers.chkConcepto.onClick = nullptr;  // the tick alone
    model.answers.chkConcepto.setTicked(0, true);
    // Choosing the "Si" already chosen runs the handler again, and this time the ticked concept
    // lets box 195 open.
    model.answers.optArroz.choose(Si);
    EXPECT_TRUE(isOpen(195));
}

TEST_F(IgvQuestionsTest, RiceAnswersWithoutARateGoBackToNo) {
    gsTasaIev.clear();  // no rice producers' IGV in force
    at(QStringLiteral("200105"));
    for (OptionGroup* q : {&model.answers.optArroz, &model.answers.optAdqArroz}) {
        // Counts start again for each question, so that each one is seen to give exactly one
        // message.
        messages.clear();
        const QStringList seen = visits([q] { q->choose(Si); });
        EXPECT_TRUE(q->is(No));
        EXPECT_EQ(seen.size(), 2);  // the "Si" and the "No" it chose
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  QStringLiteral("Para este período no existe IGV - Productor agrario de arroz."));
        EXPECT_EQ(messages.last().style, platform::vbInformation);
        EXPECT_EQ(messages.last().title, model.caption);
    }
    EXPECT_FALSE(box(152).visible);
    EXPECT_FALSE(c("lblNum(92)").visible);
}

struct NonTaxedCase {
    const char* periodo;
    int answer;
    bool open105And109;
    // Compared only when the answer is "Si"; the rows with "No" carry a value that is not looked
    // at.
    Background background110;
};

class NonTaxedSales : public IgvQuestionsTest,
                      public ::testing::WithParamInterface<NonTaxedCase> {};

TEST_P(NonTaxedSales, ArrangeTheirBoxes) {
    const NonTaxedCase& p = GetParam();
    at(QLatin1String(p.periodo));
    model.answers.optGra.choose(p.answer);
    EXPECT_EQ(isOpen(105), p.open105And109);
    EXPECT_EQ(isOpen(109), p.open105And109);
    if (p.answer == Si) {
        EXPECT_TRUE(box(110).enabled);
        EXPECT_EQ(box(110).background, p.background110);
        EXPECT_EQ(box(116).background, p.background110);
        EXPECT_EQ(box(173).background, Background::Cyan);
    } else {
        EXPECT_TRUE(isClosed(110));
        EXPECT_TRUE(isClosed(173));
    }
}

// Boxes 105 and 109 are closed by "No" in 200612 but open in 200701. With "Si", boxes 110 and 116
// are white in 200307 and cyan in 200308, while box 173 is cyan in both.
INSTANTIATE_TEST_SUITE_P(Cases, NonTaxedSales,
                         ::testing::Values(NonTaxedCase{"200612", No, false, Background::White},
                                           NonTaxedCase{"200701", No, true, Background::White},
                                           NonTaxedCase{"200307", Si, true, Background::White},
                                           NonTaxedCase{"200308", Si, true, Background::Cyan}));

TEST_F(IgvQuestionsTest, NonTaxedSalesNoDiscardsTheProportion) {
    at(QStringLiteral("200801"));
    gaCoeficientes[3][1] = QStringLiteral("500");
    model.answers.optGra.choose(Si);
    set(173, QStringLiteral("0.5000"));
    // The "No" has to undo what was entered under "Si": box 173 loses its 0.5000 and the
    // coefficient window is no longer loaded.
    model.answers.optGra.choose(No);
    EXPECT_TRUE(calls.contains(QStringLiteral("BorraCasCoef")));
    EXPECT_TRUE(t(173).isEmpty());
    EXPECT_FALSE(model.FrmCoeficiente.isLoaded());
}

struct IvapCase {
    const char* periodo;
    bool salesShown;
    bool open340;
    bool open351;
};

class Ivap : public IgvQuestionsTest, public ::testing::WithParamInterface<IvapCase> {};

TEST_P(Ivap, SiOpensTheSalesAndDebtBoxesOfThePeriod) {
    const IvapCase& p = GetParam();
    at(QLatin1String(p.periodo));
    // Both boxes are closed first, so that an open one afterwards is the work of the answer.
    model.Descasilla(340);
    model.Descasilla(351);
    model.answers.optIvap.choose(Si);
    EXPECT_EQ(c("fraIvapVentas").visible, p.salesShown);
    EXPECT_EQ(isOpen(340), p.open340);
    EXPECT_EQ(isOpen(351), p.open351);
    EXPECT_TRUE(isOpen(342));
    EXPECT_TRUE(box(344).enabled && box(344).locked);
}

// Three months in a row, each with more open: 200403 has neither the sales frame nor box 340,
// 200404 has both, and 200405 adds box 351. Box 342 opens in all three.
INSTANTIATE_TEST_SUITE_P(Cases, Ivap,
                         ::testing::Values(IvapCase{"200403", false, false, false},
                                           IvapCase{"200404", true, true, false},
                                           IvapCase{"200405", true, true, true}));

TEST_F(IgvQuestionsTest, IvapNoWhileRectifyingWithoutIvapKeepsItsDebtBoxesClosed) {
    at(QStringLiteral("200501"));
    model.answers.optIvap.choose(Si);
    // Set only after the "Si", which was given outside a rectification; the "No" then meets a
    // rectification without the IVAP concept.
    model.answers.OptRectifica.setValue(Si, true);
    model.answers.optIvap.choose(No);
    for (int n : {342, 347, 343, 345, 182}) EXPECT_TRUE(isClosed(n)) << n;
    EXPECT_FALSE(c("fraIvapVentas").enabled);
}

TEST_F(IgvQuestionsTest, IevSiResetsTheSettlementsAnswer) {
    at(QStringLiteral("200012"));
    // Both options start disabled, so they are enabled before the "Si" that the IEV answer is to
    // take back.
    model.answers.optLiq.setAllEnabled(true);
    model.answers.optLiq.choose(Si);
    EXPECT_TRUE(box(192).visible);
    const QStringList seen = visits([this] { model.answers.optIev.choose(Si); });
    EXPECT_EQ(seen, (QStringList{"optIev(1)", "optLiq(0)", "OrdenaDeuda"}));
    EXPECT_TRUE(model.answers.optLiq.is(No));
    EXPECT_TRUE(model.answers.optLiq.enabled(Si));
    EXPECT_FALSE(box(192).visible);
    EXPECT_FALSE(box(193).visible);
    EXPECT_FALSE(c("lblCompras(13)").visible);
    EXPECT_TRUE(isOpen(190));
    EXPECT_TRUE(c("fraImpArroz").visible);

    model.answers.optIev.choose(No);
    EXPECT_TRUE(isClosed(190));
    EXPECT_FALSE(c("fraImpArroz").visible);
    // Without IEV the settlements question is closed again, whereas the "Si" above had left it
    // open for a new answer.
    EXPECT_FALSE(model.answers.optLiq.enabled(No));
}

TEST_F(IgvQuestionsTest, IevInARectificationWithoutTheIevConceptChangesNothing) {
    at(QStringLiteral("200012"));
    model.answers.OptRectifica.setValue(Si, true);
    const QStringList seen = visits([this] { model.answers.optIev.choose(Si); });
    // Not even optIev(1) is recorded, and no frame gets an entry: the answer has no effect at all.
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(model.controls.names().filter(QStringLiteral("fra")).isEmpty());
}

struct LocationCase {
    const char* code;
    const char* periodo;
    bool frontier;
    bool open172;
};

class Location : public IgvQuestionsTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(Location, ChosenLocationDecidesBox172) {
    const LocationCase& p = GetParam();
    at(QLatin1String(p.periodo));
    model.location.lblUbigeo = QStringLiteral("150101");
    port.zoneLabel = QStringLiteral(" 1");
    // Plays the part of the window: it leaves the chosen code, description, frontier flag and zone
    // in the globals, from which the click handler updates the form. The text for lblZona travels
    // apart, as the return value of showModal.
    port.onModal = [&p](ModalWindow w) {
        ASSERT_EQ(w, ModalWindow::FrmUBIGEO);
        EXPECT_EQ(gsUbigeo, QStringLiteral("150101"));  // the code shown is handed over
        gsUbigeo = QLatin1String(p.code);
        gsDesUbigeo = QStringLiteral("DISTRITO");
        gbFrontera = p.frontier;
        gyZona = 1;
    };
    cmdUbicacion_Click(model);
    EXPECT_EQ(model.location.lblUbigeo, QLatin1String(p.code));
    EXPECT_EQ(model.location.DesUbigeo, QStringLiteral("DISTRITO"));
    EXPECT_EQ(model.controls.text(QStringLiteral("lblZona")), QStringLiteral(" 1"));
    EXPECT_TRUE(c("Label40").enabled);
    EXPECT_EQ(isOpen(172), p.open172);
}

// Box 172 depends on code and month together: 211210 is closed in 200504 and open in 200505, and
// 050408 and 170101 are open only in their later period. 150101 stays closed even with the
// frontier flag set.
INSTANTIATE_TEST_SUITE_P(Cases, Location,
                         ::testing::Values(LocationCase{"050408", "201012", false, false},
                                           LocationCase{"050408", "201107", false, true},
                                           LocationCase{"211210", "200504", false, false},
                                           LocationCase{"211210", "200505", false, true},
                                           LocationCase{"150101", "201506", true, false},
                                           LocationCase{"170101", "200707", false, false},
                                           LocationCase{"170101", "201107", false, true}));

TEST_F(IgvQuestionsTest, LocationWindowClosedWithoutAChoiceKeepsTheLabels) {
    at(QStringLiteral("200801"));
    model.location.lblUbigeo = QStringLiteral("170101");
    model.location.DesUbigeo = QStringLiteral("TAMBOPATA");
    // Cancelled: the window only described the code handed to it.
    port.onModal = [](ModalWindow) { gsDesUbigeo = QStringLiteral("TAMBOPATA"); };
    cmdUbicacion_Click(model);
    EXPECT_EQ(model.location.lblUbigeo, QStringLiteral("170101"));
    EXPECT_EQ(model.location.DesUbigeo, QStringLiteral("TAMBOPATA"));
    // Without a new code the label is not touched, so no entry for it appears.
    EXPECT_FALSE(model.controls.contains(QStringLiteral("Label40")));
    EXPECT_TRUE(isClosed(172));  // the rules ran on the code kept
}

}  // namespace
}  // namespace declaration::testing
