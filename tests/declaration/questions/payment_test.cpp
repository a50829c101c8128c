/*
 * Checks the answers that decide the payment on account: coefficient or percentage system,
 * special-regime activity, co-operative partner, suspension by resolution or question, plus the
 * supply numbers and the key filters of the resolution's fields. Answers placed with setValue(...,
 * true) are background; choose() runs the handler under test. Where a test calls
 * paymentAfterAction(), it does so after the choice or typing, since the payment rows are derived
 * from the state these leave. Figures and fields set aside by one answer must come back with the
 * opposite one, so several tests go there and back.
 */
#include "platform/db.h"
#include "tests/declaration/questions/questions_fixture.h"

namespace declaration::testing {
namespace {

class PaymentTest : public QuestionsTest {};

TEST_F(PaymentTest, SystemBEmptiesTheCoefficientAndOpensThePercentage) {
    at(QStringLiteral("201107"));
    model.answers.optRenta.setValue(renta::General, true);
    model.answers.optDl885.setValue(No, true);
    model.answers.Opt_A.setValue(1, true);
    // Box 380's window: 3,000 / 100,000.
    gdImpuestoDet = 3000;
    gdIngresoNeto = 100000;
    model.coefficientWindowClosed();
    EXPECT_EQ(t(380), QStringLiteral("0.0300"));
    // Only the coefficient in use goes to 0. The tax and the income are kept, so that the return
    // to system 1 can work the ratio out without opening the window again.
    model.answers.Opt_A.choose(2);
    EXPECT_TRUE(t(380).isEmpty());
    EXPECT_FALSE(box(380).enabled);
    EXPECT_TRUE(isOpen(315));
    // General, not under Ley 27360, before August 2012: 2 %.
    EXPECT_EQ(t(315), QStringLiteral("2.00"));
    // The figures given stay an input, set aside.
    EXPECT_EQ(gdCoefRenta, 0);
    EXPECT_EQ(gdImpuestoDet, 3000);
    EXPECT_EQ(gdIngresoNeto, 100000);

    // The coefficient system again: the window's figures count again.
    model.answers.Opt_A.choose(1);
    EXPECT_TRUE(t(315).isEmpty());
    EXPECT_FALSE(box(315).enabled);
    EXPECT_TRUE(box(380).enabled && !box(380).locked);
    EXPECT_EQ(box(380).background, Background::Cyan);
    // Worked out again from the kept figures: 3,000 / 100,000 = 0.0300.
    EXPECT_EQ(t(380), QStringLiteral("0.0300"));
    EXPECT_EQ(gdImpuestoDet, 3000);
}

TEST_F(PaymentTest, ActivityChoosesTheSpecialRegimeRate) {
    // The rates must be in the fake table before the choice looks them up. The end of the key
    // follows the answer: /1 is read for "Si" and /2 for "No".
    rates.rates[QStringLiteral("031101/805/1")] = QStringLiteral("0.01");
    rates.rates[QStringLiteral("031101/805/2")] = QStringLiteral("0.015");
    at(QStringLiteral("201210"));
    model.answers.optRenta.choose(renta::Especial);
    set(301, QStringLiteral("200000"));
    model.answers.optAct.choose(Si);
    EXPECT_EQ(gsTasaRer, QStringLiteral("0.01"));
    // 200,000 x 0.01 = 2,000, and with the "No" 200,000 x 0.015 = 3,000. The result is written
    // with a thousands comma although the income was given without one.
    EXPECT_EQ(t(312), QStringLiteral("2,000"));
    model.answers.optAct.choose(No);
    EXPECT_EQ(gsTasaRer, QStringLiteral("0.015"));
    EXPECT_EQ(t(312), QStringLiteral("3,000"));
    EXPECT_TRUE(c("Frame99").enabled);
}

TEST_F(PaymentTest, SupplyNumbersNoAsksBeforeDeleting) {
    at(QStringLiteral("201005"));
    model.answers.optSum.choose(Si);
    supplies = 3;
    // Given before the choice, because the confirmation is answered while choose() runs.
    messages.answer(platform::vbNo);
    model.answers.optSum.choose(No);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Ya ha registrado números de suministros. Si cambia se borrará esta "
                             "información. ¿Esta seguro?"));
    EXPECT_EQ(messages.last().style,
              platform::vbYesNo | platform::vbCritical | platform::vbDefaultButton2);
    EXPECT_EQ(messages.last().title, model.caption);
    // Refusing keeps the answer, the grid and the three numbers.
    EXPECT_TRUE(model.answers.optSum.is(Si));
    EXPECT_TRUE(c("dbgSum").enabled);
    EXPECT_EQ(supplies, 3);

    messages.answer(platform::vbYes);
    // Unlike the voucher lists, whose entries wait for the save, a confirmed "No" deletes the
    // numbers at once through BorraSuministros.
    model.answers.optSum.choose(No);
    EXPECT_TRUE(model.answers.optSum.is(No));
    EXPECT_TRUE(calls.contains(QStringLiteral("BorraSuministros")));
    EXPECT_EQ(model.controls.text(QStringLiteral("lblNumSum")), QStringLiteral("0 Suministros"));
    for (const char* ctl : {"fraSum", "cmdSum(0)", "cmdSum(1)", "dbgSum"})
        EXPECT_FALSE(c(ctl).enabled) << ctl;

    // With no numbers, or while loading, nothing is asked.
    messages.clear();
    model.answers.optSum.choose(No);
    // Numbers exist again, so it is loading that keeps the second "No" silent.
    supplies = 2;
    loading(true);
    model.answers.optSum.choose(No);
    EXPECT_EQ(messages.count(), 0);
}

// A supply count that cannot be read is shown and keeps the list, as a No
// to the confirmation would.
TEST_F(PaymentTest, UnreadableSupplyCountIsShownAndKeepsTheAnswerSi) {
    at(QStringLiteral("201005"));
    model.answers.optSum.choose(Si);
    // Replaced after the "Si", so that the failure falls on the "No" alone. The return type is
    // needed because the body only throws.
    model.hooks.NumSuministros = []() -> QString {
        throw platform::DbError(3008, QStringLiteral("TMPF985SUMINI"));
    };
    messages.clear();
    EXPECT_NO_THROW(model.answers.optSum.choose(No));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("Error al Ejecutar Sentencia SQL"));
    EXPECT_TRUE(model.answers.optSum.is(Si));
    // A count that could not be read must not pass for 0 or for a confirmation: nothing is
    // deleted.
    EXPECT_FALSE(calls.contains(QStringLiteral("BorraSuministros")));
    EXPECT_TRUE(c("dbgSum").enabled);
}

TEST_F(PaymentTest, CooperativePartnerForcesAndReleasesTheSpecialRegime) {
    at(QStringLiteral("201405"));
    set(301, QStringLiteral("9,000"));
    // The "Si" chooses the special regime itself and shuts the regime's frame, so that the user
    // cannot pick another. The income typed before is dropped.
    model.answers.optCopAgra.choose(Si);
    EXPECT_TRUE(model.answers.optRenta.is(renta::Especial));
    EXPECT_FALSE(c("Frame19").enabled);
    EXPECT_TRUE(t(301).isEmpty());
    EXPECT_EQ(box(301).background, Background::Cyan);

    set(301, QStringLiteral("9,000"));
    // The "No" takes back the regime that the "Si" had forced, leaving none chosen, and empties
    // the income a second time; that is why box 301 was filled again.
    model.answers.optCopAgra.choose(No);
    EXPECT_EQ(model.answers.optRenta.chosen(), -1);
    EXPECT_TRUE(c("Frame19").enabled);
    EXPECT_TRUE(t(301).isEmpty());
    EXPECT_EQ(box(301).background, Background::White);
    EXPECT_TRUE(calls.contains(QStringLiteral("BorraCasAsi301")));
}

// Box 301 emptied, by the co-operative partner's "No" under another regime
// or by its typing: from August 2012 its chain keeps box 312, and the
// payment follows the one derivation instead: no income, no payment rows.
// Before, the chain itself gives the percentage of nothing.
TEST_F(PaymentTest, AnIncomeEmptiedTakesThePaymentRowsWithIt) {
    // left is the text expected in the four payment boxes once the income is gone: empty in 2013
    // and 2016, "0" in June 2011.
    const struct {
        const char* periodo;
        bool copAgra;
        const char* left;  // the payment rows after
    } cases[] = {
        {"201607", true, ""}, {"201607", false, ""}, {"201301", true, ""}, {"201106", false, "0"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.periodo) + (k.copAgra ? " co-operative No" : " typed"));
        // The cases share one fixture, so each starts from a fresh model; otherwise the regime and
        // income of the one before would carry over.
        model.reset();
        at(QLatin1String(k.periodo));
        model.answers.optRenta.choose(renta::General);
        model.answers.optDl885.choose(No);
        // A comparison of texts, which works as one of dates because the periods are six digits,
        // year first. Only the 201106 case takes this branch and chooses the percentage system.
        if (k.periodo < QLatin1String("201208")) model.answers.Opt_A.choose(2);
        model.typeText(301, QStringLiteral("50000"));
        model.paymentAfterAction();
        // The four boxes must hold something first, or finding them empty at the end would prove
        // nothing.
        for (int n : {302, 304, 312, 324}) ASSERT_FALSE(t(n).isEmpty()) << n;
        if (k.copAgra) {
            // Stored under the General regime by another writer.
            loading(true);
            model.answers.optCopAgra.choose(Si);
            loading(false);
            model.answers.optCopAgra.choose(No);
        } else {
            model.typeText(301, QString());
        }
        // Derives the payment rows from the emptied income, just as the call above derived them
        // from the 50,000.
        model.paymentAfterAction();
        EXPECT_TRUE(t(301).isEmpty());
        for (int n : {302, 304, 312, 324}) EXPECT_EQ(t(n), QLatin1String(k.left)) << n;
        // The co-operative "No" releases only a special regime; a General one stays chosen.
        EXPECT_TRUE(model.answers.optRenta.is(renta::General));
    }
}

TEST_F(PaymentTest, CooperativeAnswerRestoredWhileLoadingDoesNothing) {
    at(QStringLiteral("201405"));
    // With loading on, the "Si" is only stored: it neither forces the special regime nor shuts its
    // frame, since the regime is restored as an answer of its own.
    loading(true);
    model.answers.optCopAgra.choose(Si);
    EXPECT_EQ(model.answers.optRenta.chosen(), -1);
    EXPECT_TRUE(c("Frame19").enabled);
}

// acts tells whether the resolution's "Si" has any effect in the period, and touchesProfitAndLoss
// whether it also clears OptConv and shuts its frame.
struct ResolutionCase {
    const char* periodo;
    bool acts;
    bool touchesProfitAndLoss;
};

class Resolution : public PaymentTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(Resolution, SiSuspendsThePaymentOnAccount) {
    const ResolutionCase& p = GetParam();
    at(QLatin1String(p.periodo));
    model.answers.optRenta.choose(renta::General);
    model.answers.optDl885.setValue(No, true);
    // Answered beforehand, so that the check further down can tell whether the resolution cleared
    // it.
    model.answers.OptConv.setValue(Si, true);
    set(380, QStringLiteral("0.0150"));
    set(315, QStringLiteral("1.50"));
    gdCoefRenta = 0.015;
    model.answers.OptResSusRenta.choose(Si);
    if (!p.acts) {
        EXPECT_EQ(t(380), QStringLiteral("0.0150"));
        EXPECT_EQ(t(315), QStringLiteral("1.50"));
        // A control that nothing has written to is not in the store at all, so its absence shows
        // that the handler did not reach the resolution's fields.
        EXPECT_FALSE(model.controls.contains(QStringLiteral("txtNumeroRI")));
        // What follows holds only for the periods in which the answer acts.
        return;
    }
    // The two zeros are written differently: four decimals in the coefficient's box, a bare "0" in
    // the percentage's.
    EXPECT_EQ(t(380), QStringLiteral("0.0000"));
    EXPECT_EQ(t(315), QStringLiteral("0"));
    EXPECT_FALSE(box(380).enabled);
    EXPECT_EQ(gdCoefRenta, 0);
    for (const char* f : {"txtNumeroRI", "mkefecnot", "txtcoefsus"}) {
        EXPECT_TRUE(c(f).enabled) << f;
        EXPECT_EQ(c(f).background, Background::White) << f;
    }
    EXPECT_EQ(model.answers.OptConv.answered(), !p.touchesProfitAndLoss);
    EXPECT_EQ(c("frmEstGanPer").enabled, !p.touchesProfitAndLoss);

    // "No" empties and locks the resolution's fields again.
    model.controls.setText(QStringLiteral("txtNumeroRI"), QStringLiteral("123"));
    model.controls.setText(QStringLiteral("mkefecnot"), QStringLiteral("01/02/2014"));
    model.answers.OptResSusRenta.choose(No);
    EXPECT_TRUE(c("txtNumeroRI").text.isEmpty());
    // The date field goes back to its empty mask, not to an empty text as the number does.
    EXPECT_EQ(c("mkefecnot").text, QStringLiteral("__/__/____"));
    EXPECT_FALSE(c("txtcoefsus").enabled);
    EXPECT_TRUE(box(380).enabled);
    EXPECT_EQ(t(315), QStringLiteral("1.50"));
}

// June 2014 acts and clears OptConv, March 2014 acts but leaves it, and January 2013 and September
// 2014 do nothing.
INSTANTIATE_TEST_SUITE_P(Cases, Resolution,
                         ::testing::Values(ResolutionCase{"201406", true, true},
                                           ResolutionCase{"201403", true, false},
                                           ResolutionCase{"201409", false, false},
                                           ResolutionCase{"201301", false, false}));

// MYPE in June 2017: the limit's "No" closes the resolution's frame and
// sets its answer and fields aside (unanswered and empty, so that no Grabar
// stores them), and its "Si" opens the frame with them again. An answer
// given meanwhile stands.
TEST_F(PaymentTest, TheResolutionSetAsideByItsFrameComesBackWithIt) {
    at(QStringLiteral("201706"));
    // One user action: the choice, then the derivation of the payment from it. Choosing without
    // the second call would leave the payment behind the answers.
    auto act = [this](OptionGroup& g, int v) {
        g.choose(v);
        model.paymentAfterAction();
    };
    // Reads the three fields anew at each call, so the lists compared below are those of that
    // moment.
    auto fields = [this] {
        return QStringList{model.controls.text(QStringLiteral("txtNumeroRI")),
                           model.controls.text(QStringLiteral("mkefecnot")),
                           model.controls.text(QStringLiteral("txtcoefsus"))};
    };
    const QStringList typed = {"0012345", "15/05/2017", "0.0050"};
    act(model.answers.optRenta, renta::Mype);
    act(model.answers.optDl885, No);
    // The limit's "Si" must come before the resolution, because it opens the frame in which the
    // resolution is answered.
    act(model.answers.OptLimite, Si);
    act(model.answers.OptResSusRenta, Si);
    model.controls.setText(QStringLiteral("txtNumeroRI"), typed[0]);
    model.controls.setText(QStringLiteral("mkefecnot"), typed[1]);
    model.controls.setText(QStringLiteral("txtcoefsus"), typed[2]);
    // Closing the frame leaves the answer and fields blank on the form while the model keeps them
    // aside; the payment goes to the limit's own 1.0.
    act(model.answers.OptLimite, No);
    EXPECT_FALSE(model.answers.OptResSusRenta.answered());
    EXPECT_EQ(fields(), (QStringList{"", "__/__/____", ""}));
    EXPECT_EQ(t(315), QStringLiteral("1.0"));
    act(model.answers.OptLimite, Si);
    EXPECT_TRUE(model.answers.OptResSusRenta.is(Si));
    EXPECT_EQ(fields(), typed);
    // With the "Si" back, the payment is suspended again without the resolution being answered a
    // second time.
    EXPECT_EQ(t(315), QStringLiteral("0"));
    EXPECT_EQ(t(380), QStringLiteral("0.0000"));

    // Set aside again, then answered "No" once the frame is open: the "No"
    // stands, and nothing comes back after it.
    act(model.answers.OptLimite, No);
    act(model.answers.OptLimite, Si);
    // This "No" replaces what was set aside, so the next close and reopen bring back the "No" with
    // empty fields, not the earlier "Si" and its texts.
    act(model.answers.OptResSusRenta, No);
    act(model.answers.OptLimite, No);
    act(model.answers.OptLimite, Si);
    EXPECT_TRUE(model.answers.OptResSusRenta.is(No));
    EXPECT_EQ(fields(), (QStringList{"", "__/__/____", ""}));
}

TEST_F(PaymentTest, SuspensionSiAsksTheCoefficientQuestionAnsweredNo) {
    at(QStringLiteral("201408"));
    model.answers.optRenta.setValue(renta::General, true);
    model.answers.optDl885.setValue(No, true);
    // Shut by hand, so that finding it enabled below shows the question opened it.
    model.setEnabled(380, false);
    const QStringList seen = visits([this] { model.answers.optSusPag.choose(Si); });
    // Only the first two visits are compared: the suspension's own handler, then the coefficient
    // question it answers. Later visits are left open.
    EXPECT_EQ(seen.mid(0, 2), (QStringList{"optSusPag(1)", "optcoef(0)"}));
    EXPECT_TRUE(c("fracoef").visible && c("fracoef").enabled);
    EXPECT_EQ(c("Frame99").top, 4000);
    EXPECT_TRUE(model.answers.optcoef.is(No));
    EXPECT_TRUE(box(380).enabled);
    EXPECT_EQ(box(380).background, Background::Cyan);

    set(301, QStringLiteral("10,000"));
    // This "Si" sets the coefficient, the percentage and the payment to zero although there is an
    // income of 10,000; box 301 stays open, so the income can still be changed.
    model.answers.optcoef.choose(Si);
    EXPECT_EQ(t(380), QStringLiteral("0.0000"));
    EXPECT_EQ(t(312), QStringLiteral("0"));
    EXPECT_EQ(t(315), QStringLiteral("0"));
    EXPECT_FALSE(box(380).enabled);
    EXPECT_TRUE(isOpen(301));

    model.answers.optSusPag.choose(No);
    EXPECT_FALSE(c("fracoef").visible);
}

struct KeyCase {
    bool coefficient;  // txtcoefsus, else txtNumeroRI
    int key;
    bool kept;
};

class ResolutionKeys : public PaymentTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ResolutionKeys, TakeDigitsAndThePointWhereAllowed) {
    // A copy, because the handler writes to the key it is given: 0 means the key was refused.
    int key = GetParam().key;
    if (GetParam().coefficient)
        txtcoefsus_KeyPress(model, key);
    else
        txtNumeroRI_KeyPress(model, key);
    EXPECT_EQ(key != 0, GetParam().kept);
    EXPECT_TRUE(model.state.bModificado);  // every key press counts
}

// The point passes only in the coefficient's field. Key 8 is the backspace, which both fields must
// let through for corrections.
INSTANTIATE_TEST_SUITE_P(Cases, ResolutionKeys,
                         ::testing::Values(KeyCase{true, '7', true}, KeyCase{true, '.', true},
                                           KeyCase{true, 8, true}, KeyCase{true, 'a', false},
                                           KeyCase{false, '7', true}, KeyCase{false, '.', false},
                                           KeyCase{false, 'X', false}, KeyCase{false, 8, true}));

TEST_F(PaymentTest, ResolutionFieldsEmptyTheClipboardOnPasteKeysAndRightClick) {
    txtcoefsus_KeyDown(model, 45, 1);   // Shift+Insert
    txtNumeroRI_KeyDown(model, 93, 0);  // context-menu key
    txtNumeroRI_KeyDown(model, 45, 0);  // Insert alone
    txtcoefsus_MouseDown(model, 1);
    txtNumeroRI_MouseDown(model, 2);
    // Three of the five events clear it: Shift+Insert, the context-menu key and mouse button 2.
    // Insert without Shift and button 1 do not.
    EXPECT_EQ(port.calls.count(QStringLiteral("clipboard cleared")), 3);
}

TEST_F(PaymentTest, OwnAccountSalesBoxesCloseWithTheirValuesAndReopen) {
    at(QStringLiteral("201711"));
    set(100, QStringLiteral("1,000"));
    // Closing keeps the amount: the box is disabled and locked but still holds 1,000.
    DesCuenta(model);
    EXPECT_EQ(t(100), QStringLiteral("1,000"));
    EXPECT_FALSE(box(100).enabled);
    EXPECT_TRUE(box(100).locked);
    EXPECT_FALSE(box(101).enabled);

    model.answers.optRenta.setValue(renta::Amazonia, true);
    // Reopening goes by the regime and the period in force, so both must be set before the call.
    HabCuenta(model);
    EXPECT_TRUE(isOpen(100));
    EXPECT_EQ(box(162).background, Background::Cyan);
    EXPECT_EQ(box(127).background, Background::Cyan);
    // Box 101 comes back enabled but still locked, so it shows its value without taking typing.
    EXPECT_TRUE(box(101).enabled && box(101).locked);

    at(QStringLiteral("200612"));
    // Amazonía from the step above must go first, or its rule would open box 160 here too.
    model.answers.optRenta.clear();
    model.answers.optGra.setValue(No, true);
    model.Descasilla(160);
    HabCuenta(model);
    EXPECT_TRUE(isClosed(105));
    EXPECT_TRUE(isClosed(109));
    EXPECT_TRUE(isClosed(160));  // only Amazonía opens it
}

}  // namespace
}  // namespace declaration::testing
