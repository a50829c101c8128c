// Second look at working in a box, leaving it, the agreement rates, the
// payment on account, the excluded locations and the amount-paid warnings:
// the key table row by row, the order in which a refusal reports and
// empties, and the boundaries of the period and percentage rules.
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kDelete = 46;

// Records, with each box shown, what box 315 held at that moment.
class WatchingMessages : public testsupport::ScriptedMessages {
public:
    std::function<QString()> watch;
    QStringList seen;
    int show(const QString& prompt, int style, const QString& title) override {
        if (watch) seen << watch();
        return ScriptedMessages::show(prompt, style, title);
    }
};

class ReviewTest : public ModelTest {
protected:
    int press(int box, int key) {
        model.txtvalor_KeyPress(box, key);
        return key;
    }
    int down(int box, int key, int shift = 0) {
        model.txtvalor_KeyDown(box, key, shift);
        return key;
    }
    void leave(int box, const QString& text) {
        set(box, text);
        model.txtvalor_LostFocus(box);
    }
    int nextFieldMoves() const { return port.calls.count(QStringLiteral("focus NextField")); }
};

// ---- Keys ---------------------------------------------------------------------

TEST_F(ReviewTest, EnterMovesOnOnceWhereTheRowLetsItAndNowhereElse) {
    struct Case {
        const char* period;
        int box;
        int moves;  // NextField requests after Enter
        bool modal;
    } cases[] = {
        {"201802", 100, 1, false}, {"201802", 174, 1, false},  // box 173 holds a value
        {"201802", 125, 1, false},  // box 124 holds a value: no row matches
        {"200307", 110, 1, false},  // before 200308 Enter moves on
        {"200307", 116, 1, false}, {"200307", 114, 0, false},  // the row matched: nothing here
        {"201802", 173, 0, true},  {"201802", 301, 0, false},
        {"201207", 380, 0, false},  // system B before 201208: swallowed, nothing opens
        {"201208", 380, 0, true},  {"201710", 127, 1, false},
        {"201802", 516, 1, false},
    };
    for (const Case& c : cases) {
        model.reset();
        port.calls.clear();
        period(QLatin1String(c.period));
        set(173, QStringLiteral("0.5000"));
        set(124, QStringLiteral("100"));
        EXPECT_EQ(press(c.box, kEnter), 0) << c.box;
        EXPECT_EQ(nextFieldMoves(), c.moves) << c.box << " " << c.period;
        EXPECT_EQ(port.calls.filter(QStringLiteral("modal")).size(), c.modal ? 1 : 0) << c.box;
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ReviewTest, CoefficientAssistantOfBox380BeforeAugust2012OnlyForSystemA) {
    period(QStringLiteral("201207"));
    model.answers.Opt_A.choose(2);
    EXPECT_EQ(press(380, '4'), 0);
    EXPECT_TRUE(port.calls.isEmpty());
    model.answers.Opt_A.choose(1);
    port.onModal = [](ModalWindow) { gdCoefRenta = 0.02; };
    EXPECT_EQ(press(380, '4'), 0);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("modal frmcoef1")});
    EXPECT_EQ(t(380), QStringLiteral("0.02"));  // written as a plain number
    EXPECT_EQ(press(380, 'x'), 0);              // no row for a letter: swallowed
    EXPECT_EQ(port.calls.size(), 1);
}

TEST_F(ReviewTest, PercentageKeysEndTheHandlerOnlyWhenTyped) {
    // A digit goes in and the handler ends before marking the declaration.
    EXPECT_EQ(press(315, '5'), '5');
    EXPECT_FALSE(model.state.bModificado);
    EXPECT_EQ(press(315, kBackspace), kBackspace);
    EXPECT_FALSE(model.state.bModificado);
    // A refused key is swallowed and the last step still runs.
    EXPECT_EQ(press(315, '-'), 0);
    EXPECT_TRUE(model.state.bModificado);
    // The area drops letters at the last step.
    EXPECT_EQ(press(516, 'x'), 0);
    EXPECT_EQ(press(516, '.'), '.');

    // Enter: 100 itself passes, an empty box moves on without a check.
    for (const char* text : {"100", "", "99.99"}) {
        port.calls.clear();
        set(315, QLatin1String(text));
        EXPECT_EQ(press(315, kEnter), 0) << text;
        EXPECT_EQ(t(315), QLatin1String(text));
        EXPECT_EQ(nextFieldMoves(), 1) << text;
    }
    EXPECT_EQ(messages.count(), 0);

    // Four decimals are more than the check allows.
    set(315, QStringLiteral("1.2345"));
    EXPECT_EQ(press(315, kEnter), 0);
    EXPECT_EQ(t(315), QString());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Registre como máximo 3 enteros y 2 decimales"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
}

// Only the steps of the decimal boxes end the handler early; a row of the
// prerequisites and assistants still lets the last steps run, so the
// declaration counts as modified.
TEST_F(ReviewTest, PrerequisiteAndAssistantRowsMarkTheDeclarationModified) {
    struct Case {
        const char* period;
        int box;
        int key;
        bool box173;
        bool box124;
    } cases[] = {
        {"201802", 125, '5', true, false},   {"201802", 174, '5', false, true},
        {"201802", 110, 'a', false, true},   {"201802", 110, 'a', true, true},
        {"201802", 173, '5', true, true},    {"201207", 380, '5', true, true},
        {"201802", 102, kEnter, true, true}, {"201802", 336, '5', true, true},
        {"201802", 127, '5', true, true},    {"200308", 107, '5', true, true},
    };
    for (const Case& c : cases) {
        model.reset();
        period(QLatin1String(c.period));
        if (c.box173) set(173, QStringLiteral("0.5000"));
        if (c.box124) set(124, QStringLiteral("100"));
        model.state.bModificado = false;
        port.calls.clear();
        EXPECT_EQ(press(c.box, c.key), 0) << c.box;
        EXPECT_TRUE(model.state.bModificado) << c.box << " " << c.period;
        EXPECT_EQ(nextFieldMoves(), 0) << c.box;
    }
    // A locked box and a digit typed into the percentage end it at once.
    model.state.bModificado = false;
    model.setLocked(131, true);
    press(131, '5');
    press(315, '5');
    EXPECT_FALSE(model.state.bModificado);
}

TEST_F(ReviewTest, DeleteByBoxAndPeriod) {
    struct Case {
        const char* period;
        int box;
        bool swallowed;
    } cases[] = {
        {"200001", 127, true},  {"200001", 126, true},  {"200001", 162, true},
        {"200307", 107, false}, {"200307", 114, false}, {"200307", 116, false},
        {"200308", 107, true},  {"200308", 114, true},  {"200308", 116, true},
        {"200308", 100, false}, {"200308", 174, false},
    };
    for (const Case& c : cases) {
        period(QLatin1String(c.period));
        EXPECT_EQ(down(c.box, kDelete), c.swallowed ? 0 : kDelete) << c.box << " " << c.period;
    }
    EXPECT_TRUE(port.calls.isEmpty());

    // Delete in box 380 opens its assistant whatever the period.
    period(QStringLiteral("200001"));
    port.onModal = [](ModalWindow) { gdCoefRenta = 0.0375; };
    EXPECT_EQ(down(380, kDelete), 0);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("modal frmcoef1")});
    EXPECT_EQ(t(380), QStringLiteral("0.0375"));
}

TEST_F(ReviewTest, ClipboardOnlyForShiftInsertAloneAndTheMenuKey) {
    down(100, 45, 0);  // Insert alone
    down(100, 45, 3);  // Shift+Ctrl+Insert
    model.txtvalor_MouseDown(100, 1);
    EXPECT_TRUE(port.calls.isEmpty());
    EXPECT_EQ(down(100, 45, 1), 45);  // the key goes on
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("clipboard cleared")});
}

// ---- Focus -----------------------------------------------------------------------

TEST_F(ReviewTest, ValueShownForEditingOfSignedAndCreditBoxes) {
    struct Case {
        int box;
        const char* shown;
        const char* edited;
    } cases[] = {
        {124, "(500)", "500"},    {336, "(1,250)", "1250"},
        {106, "-50", "(50)"},     {127, "0", "0"},
        {162, "-7", "(7)"},       {307, "1,234", "1234"},
        {326, "(500)", "(500)"},  // its change rule puts the parentheses back
        {180, "12,345", "12345"}, {173, "-0.25", "0.2500"},
        {380, "1.5", "1.5000"},   {516, "1,234.5", "1234.50"},
        {315, "abc", "abc"},      {100, "1,234.5", "1235"},  // whole units, half away from zero
    };
    for (const Case& c : cases) {
        model.reset();
        model.state.bFormCargado = true;
        set(c.box, QLatin1String(c.shown));
        model.txtvalor_GotFocus(c.box);
        EXPECT_EQ(t(c.box), QLatin1String(c.edited)) << c.box << " " << c.shown;
    }
}

// ---- Leaving ----------------------------------------------------------------------

TEST_F(ReviewTest, LeavingDisabledBoxes) {
    struct Case {
        int box;
        const char* text;
        const char* shown;
        int width;
    } cases[] = {
        {100, "-1000", "(1,000)", 14}, {127, "1250", "1,250", 18},
        {380, "0.25", "0.25", 14},  // never rewritten
        {102, "500", "(500)", 17},  // 102, 126, 162 and 173 take their own rule
        {173, "0.25", "0.2500", 17},   {100, "", "", 14},
    };
    for (const Case& c : cases) {
        model.reset();
        model.state.bFormCargado = true;
        set(c.box, QLatin1String(c.text));
        model.setEnabled(c.box, false);
        model.txtvalor_LostFocus(c.box);
        EXPECT_EQ(t(c.box), QLatin1String(c.shown)) << c.box;
        EXPECT_EQ(model.box(c.box).maxLength, c.width) << c.box;
    }
    // A disabled box 110 gets no reminder of the coefficient.
    model.FrmCoeficiente.unload();
    model.setEnabled(110, false);
    model.txtvalor_LostFocus(110);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ReviewTest, LeavingFormatsByRow) {
    struct Case {
        int box;
        const char* typed;
        const char* shown;
        int width;
    } cases[] = {
        {100, "-1500", "1,500", 17},  // the absolute value
        {190, "2500", "2,500", 17},
        {128, "-30", "-30", 17},
        {163, "0", "0", 17},
        {182, "-40", "(40)", 17},
        {145, "0", "0", 17},
        {543, "12", "(12)", 17},
        {551, "1000", "1,000", 17},
        {380, "", "", 17},
        {516, "12", "12.00", 14},
        {1810, "7000", "7,000", 15},
        {174, "900", "900", 15},
        {307, "-5", "-5", 17},
        // Half away from zero.
        {100, "1500.5", "1,501", 17},
        {315, "1.005", "1.01", 17},
        {380, "0.01235", "0.0124", 17},
        {173, "0.01235", "0.0124", 17},
    };
    gaCoeficientes[1][1] = QStringLiteral("1");
    model.FrmCoeficiente.setCell(1, CoeficienteIgv::VenNac, QStringLiteral("1"));
    for (const Case& c : cases) {
        model.reset();
        model.state.bFormCargado = true;
        leave(c.box, QLatin1String(c.typed));
        EXPECT_EQ(t(c.box), QLatin1String(c.shown)) << c.box << " " << c.typed;
        EXPECT_EQ(model.box(c.box).maxLength, c.width) << c.box;
    }
}

TEST_F(ReviewTest, PercentageLeftOutOfRangeIsEmptiedBeforeTheMessage) {
    WatchingMessages watching;
    watching.watch = [this] { return t(315); };
    model.answers.optRenta.choose(renta::General);
    for (const char* text : {"-5", "100.01"}) {
        watching.clear();
        watching.seen.clear();
        leave(315, QLatin1String(text));
        ASSERT_EQ(watching.count(), 1) << text;
        EXPECT_EQ(watching.last().prompt,
                  QStringLiteral("El porcentaje debe ser mayor a 0 y menor o igual a 100"));
        EXPECT_EQ(watching.last().icon(), platform::vbCritical);
        EXPECT_EQ(watching.last().title, model.caption);
        EXPECT_EQ(watching.seen, QStringList{QString()}) << text;
        EXPECT_EQ(t(315), QString());
    }
    leave(315, QStringLiteral("100"));
    EXPECT_EQ(t(315), QStringLiteral("100.00"));
    watching.clear();
    leave(315, QString());  // not numeric: left as it is, no check
    EXPECT_EQ(watching.count(), 0);

    // On Enter the message comes first and the box is cleared after it.
    watching.seen.clear();
    set(315, QStringLiteral("101"));
    press(315, kEnter);
    EXPECT_EQ(watching.seen, QStringList{QStringLiteral("101")});
    EXPECT_EQ(t(315), QString());
}

TEST_F(ReviewTest, LatestBox125NoticeWins) {
    model.state.dFactorMax125 = 1.1;
    model.state.dFactorMin125 = 0.9;
    leave(124, QStringLiteral("2000"));
    EXPECT_EQ(model.state.dTopeMax125, 2200);
    EXPECT_EQ(model.state.dTopeMin125, 1800);
    leave(125, QStringLiteral("5000"));
    leave(124, QStringLiteral("1000"));
    leave(125, QStringLiteral("1200"));
    EXPECT_EQ(model.state.sAviso,
              QStringLiteral("La casilla 125 no puede ser mayor a la (casilla 124) *1.1 =1,100  "
                             "ni menor a la (casilla 124) *0.9 = 900"));
    EXPECT_EQ(messages.count(), 0);
    model.txtvalor_GotFocus(126);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, model.caption);
    model.txtvalor_GotFocus(127);
    EXPECT_EQ(messages.count(), 1);  // once
}

TEST_F(ReviewTest, NetIncomeAgainstTheIgvSalesNeedsANetBase) {
    // Box 105 alone: the net sales base is no number, so no notice.
    set(105, QStringLiteral("600"));
    leave(301, QStringLiteral("1"));
    EXPECT_FALSE(model.state.bAvisoGrabar);
    EXPECT_EQ(t(301), QStringLiteral("1"));
    EXPECT_EQ(model.box(301).maxLength, 15);
    // A base of 0 counts: 0 + 600 is above 599, not above 600.
    set(100, QStringLiteral("0"));
    leave(301, QStringLiteral("599"));
    EXPECT_TRUE(model.state.bAvisoGrabar);
    EXPECT_EQ(port.calls.last(), QStringLiteral("focus CmdGrabar"));
    model.state.bAvisoGrabar = false;
    leave(301, QStringLiteral("600"));
    EXPECT_FALSE(model.state.bAvisoGrabar);
}

// ---- Agreement rates ----------------------------------------------------------------

class ReviewAgreementTest : public ReviewTest {
protected:
    ReviewAgreementTest() {
        model.state.bConvenio = true;
        model.state.agreementTabEnabled = true;
    }
};

TEST_F(ReviewAgreementTest, OnlyTheRateEqualToTheGeneralOneIsLocked) {
    lookups.agreement = QStringLiteral("17.00   18.00");
    model.VerificarConvenio();
    EXPECT_TRUE(model.TxtTasaVen.enabled);
    EXPECT_EQ(model.TxtTasaVen.background, Background::White);
    EXPECT_FALSE(model.txtTasaCom.enabled);
    EXPECT_EQ(model.txtTasaCom.background, Background::ButtonFace);
}

TEST_F(ReviewAgreementTest, LeavingTheSalesRate) {
    set(100, QStringLiteral("1000"));
    // Three integer digits: refused by the amount check, nothing recomputed.
    model.setTasaVenText(QStringLiteral("100"));
    port.calls.clear();
    model.TxtTasaVen_LostFocus();
    EXPECT_EQ(model.TxtTasaVen.text, QStringLiteral("100.00"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Registre como máximo 2 enteros y 2 decimales"));
    EXPECT_EQ(messages.last().title, QStringLiteral("Validación"));
    EXPECT_TRUE(port.calls.isEmpty());
    EXPECT_EQ(t(101), QStringLiteral("180"));

    // Without the agreement tab in use an empty rate says nothing.
    model.state.agreementTabEnabled = false;
    model.setTasaVenText(QString());
    model.TxtTasaVen_LostFocus();
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(gsTasaVenta, QStringLiteral("0.18"));

    // The limit itself is accepted on leave.
    model.setTasaVenText(QStringLiteral("18"));
    model.TxtTasaVen_LostFocus();
    EXPECT_EQ(model.TxtTasaVen.text, QStringLiteral("18.00"));
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(gsTasaVenta, QStringLiteral("0.18"));
}

TEST_F(ReviewAgreementTest, RateKeys) {
    EXPECT_EQ(
        [&] {
            int k = '.';
            model.TxtTasaVen_KeyPress(k);
            return k;
        }(),
        '.');
    model.setTasaVenText(QStringLiteral("."));
    EXPECT_EQ(gsTasaVenta, QStringLiteral("0.18"));
    int k = kEnter;  // Enter on a text that is no number: dropped, nothing else
    model.TxtTasaVen_KeyPress(k);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(port.calls.isEmpty());
    EXPECT_EQ(model.TxtTasaVen.text, QStringLiteral("."));
    k = 'a';
    model.txtTasaCom_KeyPress(k);
    EXPECT_EQ(k, 0);
    model.setTasaComText(QStringLiteral("17.5"));
    EXPECT_EQ(gsTasaCompra, QStringLiteral("0.175"));
    k = kEnter;
    model.txtTasaCom_KeyPress(k);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("focus NextField")});
    ASSERT_EQ(messages.count(), 0);
    model.setTasaComText(QStringLiteral("1.234"));  // three decimals
    model.txtTasaCom_KeyPress(k = kEnter);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Registre como máximo 2 enteros y 2 decimales"));
    EXPECT_EQ(model.txtTasaCom.text, QString());
    EXPECT_EQ(gsTasaCompra, QStringLiteral("0.18"));
}

TEST_F(ReviewAgreementTest, ValConvenioWritesItsReportLineToTheMessageFile) {
    QStringList file;
    model.writeMessageLine = [&file](const QString& line) { file << line; };
    model.setTasaVenText(QString());
    EXPECT_FALSE(model.ValConvenio(QStringLiteral("0")));
    EXPECT_EQ(file, QStringList{QStringLiteral("Ingrese la tasa IGV de débito")});
    EXPECT_TRUE(model.reportLines.isEmpty());
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("tab SSTab1 1")});
    model.setTasaVenText(QStringLiteral("   "));
    EXPECT_FALSE(model.ValConvenio(QStringLiteral("2")));  // any mode but "0" shows it
    EXPECT_EQ(messages.count(), 1);
}

// ---- Payment on account ---------------------------------------------------------------

class ReviewPaymentTest : public ReviewTest {
protected:
    ReviewPaymentTest() { model.answers.optRenta.choose(renta::General); }
};

TEST_F(ReviewPaymentTest, TwoFlagsOfOnePeriodRangeKeepTheLaterRule) {
    period(QStringLiteral("201305"));
    gbEstGanAbril = gbEstGanJulio = true;  // no answer: April gives R, July the coefficient
    declare("1.50", "0.0100", "100000");
    EXPECT_EQ(t(312), QStringLiteral("1,000"));
    model.reset();
    gbEstGanAbril = gbEstGanJulio = false;
    gbEstGanMarzo = gbEstGanJunio = true;
    period(QStringLiteral("201209"));
    model.answers.OptConv.choose(No);
    declare("1.50", "0.0100", "100000");
    EXPECT_EQ(t(312), QStringLiteral("1,500"));
}

TEST_F(ReviewPaymentTest, NegativeResultWritesZeroAndTheLargestAmountFits) {
    period(QStringLiteral("201301"));
    declare("-1.50", "-0.0100", "100000");
    EXPECT_EQ(t(312), QStringLiteral("0"));

    model.reset();
    declare("100", "0", "999999999999");  // 999,999,999,999: fifteen characters
    EXPECT_EQ(t(312), QStringLiteral("999,999,999,999"));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ReviewPaymentTest, SuspensionMonthsAndZones) {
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
    model.answers.optDl885.choose(Si);
    model.answers.OptLimite.choose(Si);
    model.Casilla315();
    EXPECT_EQ(t(315), QString());
}

// ---- Warnings and locations -----------------------------------------------------------

TEST_F(ReviewTest, RicePairComparesPaidBox195WithDebtBox196) {
    set(196, QStringLiteral("500"));
    set(195, QStringLiteral("400"));
    set(188, QStringLiteral("400"));  // IGV own account paid in full
    set(189, QStringLiteral("500"));
    model.SaldoaPagar(true, false, false, false, false);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("La KORVA le podrá notificar una Orden de Pago por la diferencia de "
                             "IGV - Productor agrario de arroz en su buzón QEL\n"));
    model.SaldoaPagar(false, true, true, true, true);  // IGV not in scope
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(ReviewTest, LocationLabelShorterThanAProvince) {
    model.location.lblUbigeo = QStringLiteral("060");
    EXPECT_FALSE(model.UbigeosExcluidos_CF(QStringLiteral("060")));
    model.location.lblUbigeo = QStringLiteral("0608");
    EXPECT_TRUE(model.UbigeosExcluidos_CF(QStringLiteral("0608")));
}

}  // namespace
}  // namespace declaration::testing
