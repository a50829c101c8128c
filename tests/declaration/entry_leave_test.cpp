// Working in a box: the focus, the keys, the mouse and leaving it.
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

// Drives one declaration model through the events of its text boxes and checks the outcome: the
// text, the width, the key handed back, the message boxes and the requests recorded by the port.
// EntryTest covers the focus, the keys and the mouse; LeaveTest covers leaving a box, where the
// text is formatted and checked. Some results travel from one event to a later one through
// model.state: a notice found on leaving box 125 or 301 waits there as a flag until another
// control takes the focus and shows it. The recorded calls and messages pile up during a test, so
// exact comparisons need them cleared or counted beforehand.
class EntryTest : public ModelTest {
protected:
    // Counts over the whole recorded list, so a test that wants the moves of a single key has to
    // clear port.calls before pressing it.
    int nextFieldMoves() const { return port.calls.count(QStringLiteral("focus NextField")); }
};

TEST_F(EntryTest, ALockedBoxHandsTheFocusToTheTabStrip) {
    model.state.bAvisoPendiente = true;
    model.state.sAviso = QStringLiteral("aviso");
    model.xHabcasCalcula(131);
    // The focus goes to the tab strip before the pending notice is looked at. No message appears
    // and the flag stays set, so the notice is kept for the next box that can be edited.
    model.txtvalor_GotFocus(131);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("focus SSTab1")});
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(model.state.bAvisoPendiente);

    // The next open box shows the notice, once: settled before its box
    // shows, it is not shown again by the focus given back as the box
    // closes.
    int again = 0;
    // Takes the focus again from inside the message box. If the flag were cleared after the
    // message instead of before, the handler would show it again on each re-entry; the limit of 3
    // stops that at four messages, so the test fails on the count and does not recurse without
    // end.
    messages.onShow = [&](const testsupport::ShownBox&) {
        if (again++ < 3) model.txtvalor_GotFocus(100);
    };
    model.txtvalor_GotFocus(100);
    // The hook holds a reference to the local counter, so it is removed as soon as the re-entry
    // has been tried.
    messages.onShow = nullptr;
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QStringLiteral("aviso"));
    EXPECT_EQ(messages.last().icon(), platform::vbInformation);
    EXPECT_FALSE(model.state.bAvisoPendiente);
    model.txtvalor_GotFocus(101);
    EXPECT_EQ(messages.count(), 1);
}

// Taking the focus turns the display format into one that can be edited, by rules that differ with
// the box. Grouping commas go, and in box 100 the parentheses become a minus, (500) to -500. Box
// 102 works the other way: it keeps the parentheses and puts them around a plain 500. Boxes 173
// and 380 get four decimals, 315 and 516 two, and an empty text stays empty.
TEST_F(EntryTest, ValueShownForEditing) {
    struct Case {
        int box;
        const char* shown;
        const char* edited;
        int width;
    } cases[] = {
        {100, "1,234", "1234", 12},  {100, "(500)", "-500", 12}, {102, "(500)", "(500)", 17},
        {102, "500", "(500)", 17},   {124, "1,234", "1234", 12}, {106, "(50)", "(50)", 12},
        {127, "1,250", "1250", 18},  {173, "0.5", "0.5000", 12}, {315, "1.5", "1.50", 0},
        {380, "0.25", "0.2500", 12}, {516, "12.5", "12.50", 9},  {301, "1,000", "1000", 12},
        {301, "", "", 12},
    };
    for (const Case& c : cases) {
        model.reset();
        // Set again after the reset so that each row starts from the same state of a loaded form.
        model.state.bFormCargado = true;
        set(c.box, QLatin1String(c.shown));
        model.txtvalor_GotFocus(c.box);
        EXPECT_EQ(t(c.box), QLatin1String(c.edited)) << c.box << " " << c.shown;
        EXPECT_EQ(model.box(c.box).maxLength, c.width) << c.box;
    }
}

// The sign is handled box by box: 124 and 336 drop it, (500) to 500; 106 and 162 move it into
// parentheses, -50 to (50); 173 drops a minus, -0.25 to 0.2500. Text that is no number, such as
// abc in 315, is left alone. The last row tells the rounding rules apart: 1,234.5 gives 1235,
// where rounding half to even would give 1234.
TEST_F(EntryTest, ValueShownForEditingOfSignedAndCreditBoxes) {
    struct Case {
        int box;
        const char* shown;
        const char* edited;
    } cases[] = {
        {124, "(500)", "500"},    {336, "(1,250)", "1250"},
        {106, "-50", "(50)"},     {127, "0", "0"},
        {162, "-7", "(7)"},       {307, "1,234", "1234"},
        {326, "(500)", "-500"},  // the parentheses come back when it is left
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

// The value returned by press is the key as the handler leaves it: 0 means the key was swallowed,
// the same code means it goes on to the box.
TEST_F(EntryTest, DigitsBackspaceAndEnter) {
    EXPECT_EQ(press(100, 'a'), 0);
    EXPECT_EQ(press(100, '7'), '7');
    EXPECT_EQ(press(100, kBackspace), kBackspace);
    EXPECT_TRUE(model.state.bModificado);
    EXPECT_EQ(press(100, kEnter), 0);  // moves on, adds nothing
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("focus NextField")});
    model.setLocked(131, true);
    EXPECT_EQ(press(131, 'a'), 'a');  // a locked box ignores keys itself
}

// What the box already holds decides: with 1. a second point is refused, with 1 the point goes in.
// The text of box 516 is therefore set again before the key that must pass.
TEST_F(EntryTest, PercentageAndAreaTakeOneDecimalPoint) {
    set(315, QStringLiteral("1."));
    EXPECT_EQ(press(315, '.'), 0);
    set(516, QStringLiteral("1."));
    EXPECT_EQ(press(516, '.'), 0);
    set(516, QStringLiteral("1"));
    EXPECT_EQ(press(516, '.'), '.');
    EXPECT_EQ(press(315, 'x'), 0);
    EXPECT_EQ(press(516, 'x'), 0);
}

// Enter runs two checks on the percentage, one of the digits and one of the range. A refused value
// is emptied with a critical message; 0 passes, stays as typed and the focus moves on.
TEST_F(EntryTest, EnterChecksThePercentage) {
    set(315, QStringLiteral("150"));
    EXPECT_EQ(press(315, kEnter), 0);
    EXPECT_EQ(t(315), QString());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("El porcentaje debe ser mayor a 0 y menor o igual a 100"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    EXPECT_EQ(messages.last().title, model.caption);

    set(315, QStringLiteral("0"));
    press(315, kEnter);
    EXPECT_EQ(t(315), QStringLiteral("0"));
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(port.calls.contains(QStringLiteral("focus NextField")));

    set(315, QStringLiteral("1234"));
    // 1234 fails both checks, being over 100 and having four integer digits. The message about the
    // digits shows that this check comes before the range.
    press(315, kEnter);
    EXPECT_EQ(t(315), QString());
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Registre como máximo 3 enteros y 2 decimales"));
    // The two checks use different titles: the range message carries the form's caption, this one
    // a fixed text.
    EXPECT_EQ(messages.last().title, QStringLiteral("Validación"));
}

// A digit in 174 needs a value in 173, and one in 125 needs a value in 124. Without it the digit
// is swallowed with a message; once the other box is filled the same digit goes through.
TEST_F(EntryTest, PrerequisiteMessages) {
    EXPECT_EQ(press(174, '5'), 0);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Debe calcular primero el coeficiente casilla 173"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    // For box 174 the user is also taken to box 173, the one that has to be filled first.
    EXPECT_EQ(port.calls.last(), QStringLiteral("focus 173"));

    EXPECT_EQ(press(125, '5'), 0);
    // The blank at the end belongs to the prompt, which is compared character by character.
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Debe ingresar primero la casilla 124 "));
    set(124, QStringLiteral("10"));
    EXPECT_EQ(press(125, '5'), '5');

    set(173, QStringLiteral("0.5000"));
    EXPECT_EQ(press(174, '5'), '5');
}

// The period decides whether a key edits the box or opens a window, so the cases sit on both sides
// of a change: 200307 and 200308 for box 107, 201710 and 201711 for box 127. A key that opens a
// window is swallowed and does not reach the box.
TEST_F(EntryTest, AssistantsOpenFromTheirBoxes) {
    period(QStringLiteral("200307"));
    EXPECT_EQ(press(107, '5'), '5');  // typed before 200308
    EXPECT_EQ(press(107, kEnter), 0);
    EXPECT_TRUE(port.calls.isEmpty());  // Enter does not move on there

    period(QStringLiteral("200308"));
    EXPECT_EQ(press(107, '5'), 0);
    // The record carries the number of the box that asked, which tells apart the requests of 107,
    // 110, 116 and 162 for the same window.
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsisIgv 107"));

    set(173, QStringLiteral("0.5000"));
    EXPECT_EQ(press(110, 'a'), 0);  // any key opens it from 200308
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsisIgv 110"));
    EXPECT_EQ(press(116, kBackspace), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsisIgv 116"));
    // From 200308 Enter opens the window here too, instead of moving to the next field.
    EXPECT_EQ(press(162, kEnter), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsisIgv 162"));
    EXPECT_EQ(press(173, '1'), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal FrmCoeficiente"));

    period(QStringLiteral("201710"));
    // Cleared because the next check compares the whole list, not just its last entry.
    port.calls.clear();
    EXPECT_EQ(press(127, kEnter), 0);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("focus NextField")});
    period(QStringLiteral("201711"));
    EXPECT_EQ(press(127, '1'), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsi127"));
}

// With neither answer given, a digit is typed as usual and Enter is swallowed without a move. Once
// the cooperative answer is yes and the regime is the special one, the same digit is swallowed and
// opens the window.
TEST_F(EntryTest, Box301AssistantOnlyForACooperativePartnerInTheSpecialRegime) {
    EXPECT_EQ(press(301, kEnter), 0);
    EXPECT_TRUE(port.calls.isEmpty());  // Enter does not move on
    EXPECT_EQ(press(301, '1'), '1');
    model.answers.optCopAgra.choose(Si);
    model.answers.optRenta.choose(renta::Especial);
    EXPECT_EQ(press(301, '1'), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsi301"));
}

TEST_F(EntryTest, CoefficientOfBox380ComesFromItsAssistant) {
    period(QStringLiteral("201207"));
    EXPECT_EQ(press(380, '1'), 0);
    EXPECT_TRUE(port.calls.isEmpty());
    period(QStringLiteral("201208"));
    model.answers.optRenta.choose(renta::General);
    // Plays the user's part in the window: it leaves a coefficient in the global gdCoefRenta,
    // which the handler reads after the window closes and writes into box 380.
    port.onModal = [](ModalWindow) { gdCoefRenta = 0.0123; };
    EXPECT_EQ(press(380, '1'), 0);
    EXPECT_EQ(port.calls.first(), QStringLiteral("modal frmcoef1"));
    EXPECT_EQ(t(380), QStringLiteral("0.0123"));

    gbHistorico = true;
    gdCoefRenta = 0.5;
    EXPECT_EQ(down(380, kDelete), 0);
    EXPECT_EQ(t(380), QStringLiteral("0.0123"));  // a sent declaration keeps it
}

// A key in box 336 does not type: it opens the list, and the box takes the total that comes back.
// A total of 1,250 brings the notice about the credit, while 0 and an empty total are written
// without one.
TEST_F(EntryTest, ExcessPaymentsOfBox336) {
    port.excessTotal = QStringLiteral("1,250");
    EXPECT_EQ(press(336, '1'), 0);
    EXPECT_EQ(t(336), QStringLiteral("1,250"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(
        messages.last().prompt,
        QStringLiteral("Sr. Contribuyente la KORVA verificará el monto consignado como crédito"));
    EXPECT_EQ(messages.last().icon(), platform::vbInformation);
    for (const char* total : {"0", ""}) {
        port.excessTotal = QLatin1String(total);
        press(336, kEnter);
        EXPECT_EQ(t(336), QLatin1String(total));
    }
    EXPECT_EQ(messages.count(), 1);

    // The box shows its list's total: Delete opens the list, whose total
    // the box takes, and Backspace edits nothing.
    set(336, QStringLiteral("(1,250)"));
    port.calls.clear();
    EXPECT_EQ(press(336, 8), 0);
    EXPECT_EQ(t(336), QStringLiteral("(1,250)"));
    EXPECT_TRUE(port.calls.isEmpty());
    port.excessTotal = QStringLiteral("950");
    EXPECT_EQ(down(336, kDelete), 0);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("modal frmLstDetFuenteExt")});
    EXPECT_EQ(t(336), QStringLiteral("950"));
    // One notice for the 1,250 typed at the start and one for the 950 brought by Delete; Backspace
    // added none.
    EXPECT_EQ(messages.count(), 2);
}

TEST_F(EntryTest, KeyDownAndMouse) {
    EXPECT_EQ(down(100, 45, 1), 45);
    EXPECT_EQ(down(100, 93), 93);
    model.txtvalor_MouseDown(100, 2);
    model.txtvalor_MouseDown(100, 1);
    // Four events lead to three clearings: Shift with key 45, key 93 and mouse button 2. Button 1
    // leaves the clipboard alone.
    EXPECT_EQ(port.calls.count(QStringLiteral("clipboard cleared")), 3);

    // Key 46 is swallowed in 102 and 301 and passes in 100. In box 110 the period decides: it
    // passes in 200307 and is swallowed from 200308.
    EXPECT_EQ(down(102, 46), 0);
    EXPECT_EQ(down(301, 46), 0);
    EXPECT_EQ(down(100, 46), 46);
    period(QStringLiteral("200307"));
    EXPECT_EQ(down(110, 46), 46);
    period(QStringLiteral("200308"));
    EXPECT_EQ(down(110, 46), 0);
    EXPECT_EQ(down(173, 46), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal FrmCoeficiente"));

    // The handler takes the key by reference and refuses it by writing 0 into it, which is why a
    // variable is passed and checked afterwards.
    int k = 'a';
    model.txtVerifica_KeyPress(k);
    EXPECT_EQ(k, 0);
    k = '4';
    model.txtVerifica_KeyPress(k);
    EXPECT_EQ(k, '4');
}

// Enter is swallowed in every row; what differs is whether it asks for the next field, opens a
// window or does neither. No row has both a move and a window, so a window takes the place of the
// move.
TEST_F(EntryTest, EnterMovesOnOnceWhereTheRowLetsItAndNowhereElse) {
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
        // The port's record is separate from the model and outlives its reset; without this the
        // moves of earlier rows would be counted again.
        port.calls.clear();
        period(QLatin1String(c.period));
        set(173, QStringLiteral("0.5000"));
        set(124, QStringLiteral("100"));
        EXPECT_EQ(press(c.box, kEnter), 0) << c.box;
        EXPECT_EQ(nextFieldMoves(), c.moves) << c.box << " " << c.period;
        EXPECT_EQ(port.calls.filter(QStringLiteral("modal")).size(), c.modal ? 1 : 0) << c.box;
    }
    // Boxes 173 and 124 are filled in each round, so neither 174 nor 125 raises its message about
    // a missing prerequisite.
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(EntryTest, CoefficientAssistantOfBox380BeforeAugust2012OnlyForSystemA) {
    period(QStringLiteral("201207"));
    // Before 201208 the same digit in the same period opens the window with system 1 chosen and
    // does nothing but get swallowed with system 2.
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

// The order of the keys matters: once bModificado is true it would hide what later keys do, so the
// digit and Backspace, which must not set it, come before the refused minus.
TEST_F(EntryTest, PercentageKeysEndTheHandlerOnlyWhenTyped) {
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
        // nextFieldMoves counts the whole list, so it is emptied before each text to find exactly
        // one move.
        port.calls.clear();
        set(315, QLatin1String(text));
        EXPECT_EQ(press(315, kEnter), 0) << text;
        EXPECT_EQ(t(315), QLatin1String(text));
        EXPECT_EQ(nextFieldMoves(), 1) << text;
    }
    EXPECT_EQ(messages.count(), 0);

    // Four decimals are more than the check allows.
    set(315, QStringLiteral("1.2345"));
    // 1.2345 lies between 0 and 100, so it is the check of the digits that empties the box here,
    // not the range.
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
TEST_F(EntryTest, PrerequisiteAndAssistantRowsMarkTheDeclarationModified) {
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
        // Cleared after the boxes are filled, so that a true flag below can come from nothing but
        // the key press.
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

// Delete is swallowed in 126, 127 and 162 as early as 200001, while 107, 114 and 116 let it
// through until 200307 and swallow it from 200308.
TEST_F(EntryTest, DeleteByBoxAndPeriod) {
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
    // Swallowing Delete does not mean opening a window: none of these boxes does, unlike 336 and
    // 380.
    EXPECT_TRUE(port.calls.isEmpty());

    // Delete in box 380 opens its assistant whatever the period.
    period(QStringLiteral("200001"));
    port.onModal = [](ModalWindow) { gdCoefRenta = 0.0375; };
    EXPECT_EQ(down(380, kDelete), 0);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("modal frmcoef1")});
    EXPECT_EQ(t(380), QStringLiteral("0.0375"));
}

// The Shift state is compared as a whole, not by its bit: 1 clears the clipboard, while 3, which
// contains the same bit, does not.
TEST_F(EntryTest, ClipboardOnlyForShiftInsertAloneAndTheMenuKey) {
    down(100, 45, 0);  // Insert alone
    down(100, 45, 3);  // Shift+Ctrl+Insert
    model.txtvalor_MouseDown(100, 1);
    EXPECT_TRUE(port.calls.isEmpty());
    EXPECT_EQ(down(100, 45, 1), 45);  // the key goes on
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("clipboard cleared")});
}

class LeaveTest : public ModelTest {};

// Records, with each box shown, what box 315 held at that moment.
class WatchingMessages : public testsupport::ScriptedMessages {
public:
    // May be left empty, in which case nothing is added to seen.
    std::function<QString()> watch;
    QStringList seen;
    int show(const QString& prompt, int style, const QString& title) override {
        // Read before the base class takes over, so seen holds the box as it stood when the
        // message opened; a text cleared after the message still shows here.
        if (watch) seen << watch();
        return ScriptedMessages::show(prompt, style, title);
    }
};

// Leaving a box puts the display format back: 1500 becomes 1,500 in box 100, and 500 becomes (500)
// in 102, where 0 gets no parentheses. Text that is no number is emptied in 516. The width changes
// as well, to leave room for the added characters.
TEST_F(LeaveTest, DisplayFormats) {
    struct Case {
        int box;
        const char* typed;
        const char* shown;
        int width;
    } cases[] = {
        {100, "1500", "1,500", 17},  {100, "", "", 17},           {102, "500", "(500)", 17},
        {102, "0", "0", 17},         {145, "70", "(70)", 17},     {106, "2500", "2,500", 17},
        {380, "0.25", "0.2500", 17}, {173, "0.25", "0.2500", 17}, {173, "", "", 17},
        {516, "12.5", "12.50", 14},  {516, "abc", "", 14},        {110, "3000", "3,000", 15},
        {301, "5000", "5,000", 15},  {101, "180", "180", 17},
    };
    gbCoefCargado = true;  // the coefficient reminder is tested below
    gaCoeficientes[1][1] = QStringLiteral("1");
    for (const Case& c : cases) {
        model.reset();
        model.state.bFormCargado = true;
        leave(c.box, c.typed);
        EXPECT_EQ(t(c.box), QLatin1String(c.shown)) << c.box << " " << c.typed;
        EXPECT_EQ(model.box(c.box).maxLength, c.width) << c.box;
    }
}

// Negative input is treated per box: 100 shows the absolute value, -1500 as 1,500; 128 and 307
// keep the minus; 182 turns -40 into (40).
TEST_F(LeaveTest, LeavingFormatsByRow) {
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
    // A filled month in the coefficient window keeps away the reminder that leaving box 174 would
    // otherwise raise.
    model.FrmCoeficiente.setCell(1, CoeficienteIgv::VenNac, QStringLiteral("1"));
    for (const Case& c : cases) {
        model.reset();
        model.state.bFormCargado = true;
        leave(c.box, QLatin1String(c.typed));
        // The row with 1.005 is the delicate one: the nearest double lies slightly below it, so
        // rounding the raw double would give 1.00 and not the expected 1.01.
        EXPECT_EQ(t(c.box), QLatin1String(c.shown)) << c.box << " " << c.typed;
        EXPECT_EQ(model.box(c.box).maxLength, c.width) << c.box;
    }
}

// A disabled box is still formatted on leaving, 1000 to 1,000, but with its own width of 14. With
// gbHistorico set it is left untouched, and so is a locked box, text and width alike.
TEST_F(LeaveTest, DisabledAndLockedBoxes) {
    set(100, QStringLiteral("1000"));
    model.setEnabled(100, false);
    model.txtvalor_LostFocus(100);
    EXPECT_EQ(t(100), QStringLiteral("1,000"));
    EXPECT_EQ(model.box(100).maxLength, 14);

    gbHistorico = true;
    set(105, QStringLiteral("1000"));
    model.setEnabled(105, false);
    model.txtvalor_LostFocus(105);
    EXPECT_EQ(t(105), QStringLiteral("1000"));

    set(131, QStringLiteral("77"));
    model.setLocked(131, true);
    model.txtvalor_LostFocus(131);
    EXPECT_EQ(t(131), QStringLiteral("77"));
    EXPECT_EQ(model.box(131).maxLength, 0);
}

// The rule for a disabled box differs from the one for an open box: 100 shows -1000 as (1,000),
// where an open 100 would drop the sign.
TEST_F(LeaveTest, LeavingDisabledBoxes) {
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

// The limits are worked out on leaving 124: 1000 times 1.05 is 1050 and times 0.95 is 950. Both
// limits are themselves allowed; 1051 and 949 leave a notice pending.
TEST_F(LeaveTest, BoundsOfBox125) {
    model.state.dFactorMax125 = 1.05;
    model.state.dFactorMin125 = 0.95;
    leave(124, "1000");
    EXPECT_EQ(model.state.dTopeMax125, 1050);
    EXPECT_EQ(model.state.dTopeMin125, 950);

    const QString notice = QStringLiteral(
        "La casilla 125 no puede ser mayor a la (casilla 124) *1.05 =1,050  ni menor a la "
        "(casilla 124) *0.95 = 950");
    for (const char* value : {"1051", "949"}) {
        // Leaving a box does not clear a pending notice, so it is cleared by hand; otherwise the
        // second value would pass on the flag of the first.
        model.state.bAvisoPendiente = false;
        leave(125, value);
        EXPECT_TRUE(model.state.bAvisoPendiente) << value;
        EXPECT_EQ(model.state.sAviso, notice);
        EXPECT_EQ(messages.count(), 0);  // shown by the next box taking the focus
    }
    EXPECT_EQ(t(125), QStringLiteral("(949)"));  // the value stays
    model.txtvalor_GotFocus(100);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, notice);

    for (const char* value : {"1050", "950"}) {
        model.state.bAvisoPendiente = false;
        leave(125, value);
        EXPECT_FALSE(model.state.bAvisoPendiente) << value;
    }
}

// The second 1000 in box 124 brings the upper limit from 2200 down to 1100. The 1200 would have
// passed the old limit, so its notice proves that the new one is used, and it replaces the text
// left by 5000.
TEST_F(LeaveTest, LatestBox125NoticeWins) {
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

TEST_F(LeaveTest, NetIncomeBelowTheSalesDeclaredForIgv) {
    set(100, QStringLiteral("800"));
    set(105, QStringLiteral("600"));
    set(106, QStringLiteral("500"));
    // The sales add up to 800 + 600 + 500 = 1900, and 1000 is below that. The notice is not shown
    // here: the focus is sent to the save button, whose focus handler shows it.
    leave(301, "1000");
    EXPECT_TRUE(model.state.bAvisoGrabar);
    EXPECT_EQ(port.calls.last(), QStringLiteral("focus CmdGrabar"));
    // Once, also when the button takes the focus again while the box shows.
    int again = 0;
    // Gives the button the focus again while the message is open; the flag has to be cleared
    // before the message, or the count would exceed one.
    messages.onShow = [&](const testsupport::ShownBox&) {
        if (again++ < 3) model.CmdGrabar_GotFocus();
    };
    model.CmdGrabar_GotFocus();
    messages.onShow = nullptr;
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(
        messages.last().prompt,
        QStringLiteral("El monto de la casilla 301 es menor a las operaciones declaradas de IGV"));
    EXPECT_EQ(messages.last().icon(), platform::vbInformation);
    EXPECT_FALSE(model.state.bAvisoGrabar);

    leave(301, "1900");  // not strictly below
    EXPECT_FALSE(model.state.bAvisoGrabar);

    model.reset();
    leave(301, "1");  // no sales at all
    EXPECT_FALSE(model.state.bAvisoGrabar);
}

TEST_F(LeaveTest, NetIncomeAgainstTheIgvSalesNeedsANetBase) {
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
    // The save button has not taken the focus, so the flag of 599 is still set and would be
    // mistaken for a result of 600.
    model.state.bAvisoGrabar = false;
    leave(301, QStringLiteral("600"));
    EXPECT_FALSE(model.state.bAvisoGrabar);
}

TEST_F(LeaveTest, PercentageCheck) {
    model.answers.optRenta.choose(renta::General);
    leave(315, "150");
    EXPECT_EQ(t(315), QString());
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("El porcentaje debe ser mayor a 0 y menor o igual a 100"));
    // 0 passes on leaving too, and is then formatted like other accepted values, with two
    // decimals.
    leave(315, "0");
    EXPECT_EQ(t(315), QStringLiteral("0.00"));
    leave(315, "1.5");
    EXPECT_EQ(t(315), QStringLiteral("1.50"));
    port.calls.clear();
    leave(315, "1000");
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Registre como máximo 3 enteros y 2 decimales"));
    // The whole list is compared, so the order is fixed as well: the tab is chosen first and the
    // focus is requested after it.
    EXPECT_EQ(port.calls,
              (QStringList{QStringLiteral("tab SSTab1 2"), QStringLiteral("focus 315")}));
    EXPECT_EQ(t(315), QString());
}

TEST_F(LeaveTest, PercentageLeftOutOfRangeIsEmptiedBeforeTheMessage) {
    // Receives the message boxes of this test in place of the fixture's messages, so counts and
    // prompts are read from it.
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
        // A single empty text: the value was already gone when the message opened. The Enter key
        // further down does it the other way round and leaves 101 visible behind its message.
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

TEST_F(LeaveTest, ReminderOfTheCoefficient) {
    for (int box : {174, 110, 116}) {
        // Puts back the state without a coefficient for each box, so that the three reminders do
        // not depend on one another.
        model.FrmCoeficiente.unload();
        gbCoefCargado = false;
        port.calls.clear();
        const int before = messages.count();
        leave(box, "");
        ASSERT_EQ(messages.count(), before + 1) << box;
        EXPECT_EQ(messages.last().prompt,
                  QStringLiteral("Asegurese de calcular primero el coeficiente casilla 173"));
        EXPECT_EQ(messages.last().icon(), platform::vbInformation);
        EXPECT_EQ(port.calls.last(), QStringLiteral("focus 173"));
    }
    // Month 12 does not count; one earlier month does.
    set(100, QStringLiteral("100"));
    EXPECT_TRUE(model.Ver173());
    // A value in one cell of month 3 is enough: box 174 is then left without the message that the
    // loop above got from it.
    model.FrmCoeficiente.setCell(3, CoeficienteIgv::Exporta, QStringLiteral("5"));
    const int before = messages.count();
    leave(174, "");
    EXPECT_EQ(messages.count(), before);
}

}  // namespace
}  // namespace declaration::testing
