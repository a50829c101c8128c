// Working in a box: the focus, the keys, the mouse and leaving it.
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

class EntryTest : public ModelTest {
protected:
    // The key a box lets through (0 when swallowed).
    int press(int box, int key) {
        model.txtvalor_KeyPress(box, key);
        return key;
    }
    int down(int box, int key, int shift = 0) {
        model.txtvalor_KeyDown(box, key, shift);
        return key;
    }
    static constexpr int kEnter = 13;
    static constexpr int kBackspace = 8;
};

TEST_F(EntryTest, ALockedBoxHandsTheFocusToTheTabStrip) {
    model.state.bAvisoPendiente = true;
    model.state.sAviso = QStringLiteral("aviso");
    model.xHabcasCalcula(131);
    model.txtvalor_GotFocus(131);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("focus SSTab1")});
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(model.state.bAvisoPendiente);

    model.txtvalor_GotFocus(100);  // the next open box shows the notice, once
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QStringLiteral("aviso"));
    EXPECT_EQ(messages.last().icon(), platform::vbInformation);
    EXPECT_FALSE(model.state.bAvisoPendiente);
    model.txtvalor_GotFocus(101);
    EXPECT_EQ(messages.count(), 1);
}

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
        model.state.bFormCargado = true;
        set(c.box, QLatin1String(c.shown));
        model.txtvalor_GotFocus(c.box);
        EXPECT_EQ(t(c.box), QLatin1String(c.edited)) << c.box << " " << c.shown;
        EXPECT_EQ(model.box(c.box).maxLength, c.width) << c.box;
    }
}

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
    press(315, kEnter);
    EXPECT_EQ(t(315), QString());
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Registre como máximo 3 enteros y 2 decimales"));
    EXPECT_EQ(messages.last().title, QStringLiteral("Validación"));
}

TEST_F(EntryTest, PrerequisiteMessages) {
    EXPECT_EQ(press(174, '5'), 0);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Debe calcular primero el coeficiente casilla 173"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    EXPECT_EQ(port.calls.last(), QStringLiteral("focus 173"));

    EXPECT_EQ(press(125, '5'), 0);
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Debe ingresar primero la casilla 124 "));
    set(124, QStringLiteral("10"));
    EXPECT_EQ(press(125, '5'), '5');

    set(173, QStringLiteral("0.5000"));
    EXPECT_EQ(press(174, '5'), '5');
}

TEST_F(EntryTest, AssistantsOpenFromTheirBoxes) {
    period(QStringLiteral("200307"));
    EXPECT_EQ(press(107, '5'), '5');  // typed before 200308
    EXPECT_EQ(press(107, kEnter), 0);
    EXPECT_TRUE(port.calls.isEmpty());  // Enter does not move on there

    period(QStringLiteral("200308"));
    EXPECT_EQ(press(107, '5'), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsisIgv 107"));

    set(173, QStringLiteral("0.5000"));
    EXPECT_EQ(press(110, 'a'), 0);  // any key opens it from 200308
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsisIgv 110"));
    EXPECT_EQ(press(116, kBackspace), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsisIgv 116"));
    EXPECT_EQ(press(162, kEnter), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsisIgv 162"));
    EXPECT_EQ(press(173, '1'), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal FrmCoeficiente"));

    period(QStringLiteral("201710"));
    port.calls.clear();
    EXPECT_EQ(press(127, kEnter), 0);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("focus NextField")});
    period(QStringLiteral("201711"));
    EXPECT_EQ(press(127, '1'), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal frmAsi127"));
}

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
    port.onModal = [](ModalWindow) { gdCoefRenta = 0.0123; };
    EXPECT_EQ(press(380, '1'), 0);
    EXPECT_EQ(port.calls.first(), QStringLiteral("modal frmcoef1"));
    EXPECT_EQ(t(380), QStringLiteral("0.0123"));

    gbHistorico = true;
    gdCoefRenta = 0.5;
    int del = 46;
    model.txtvalor_KeyDown(380, del, 0);
    EXPECT_EQ(del, 0);
    EXPECT_EQ(t(380), QStringLiteral("0.0123"));  // a sent declaration keeps it
}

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
}

TEST_F(EntryTest, KeyDownAndMouse) {
    EXPECT_EQ(down(100, 45, 1), 45);
    EXPECT_EQ(down(100, 93), 93);
    model.txtvalor_MouseDown(100, 2);
    model.txtvalor_MouseDown(100, 1);
    EXPECT_EQ(port.calls.count(QStringLiteral("clipboard cleared")), 3);

    EXPECT_EQ(down(102, 46), 0);
    EXPECT_EQ(down(301, 46), 0);
    EXPECT_EQ(down(100, 46), 46);
    period(QStringLiteral("200307"));
    EXPECT_EQ(down(110, 46), 46);
    period(QStringLiteral("200308"));
    EXPECT_EQ(down(110, 46), 0);
    EXPECT_EQ(down(173, 46), 0);
    EXPECT_EQ(port.calls.last(), QStringLiteral("modal FrmCoeficiente"));

    int k = 'a';
    model.txtVerifica_KeyPress(k);
    EXPECT_EQ(k, 0);
    k = '4';
    model.txtVerifica_KeyPress(k);
    EXPECT_EQ(k, '4');
}

class LeaveTest : public ModelTest {
protected:
    void leave(int box, const char* text) {
        set(box, QLatin1String(text));
        model.txtvalor_LostFocus(box);
    }
};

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

TEST_F(LeaveTest, NetIncomeBelowTheSalesDeclaredForIgv) {
    set(100, QStringLiteral("800"));
    set(105, QStringLiteral("600"));
    set(106, QStringLiteral("500"));
    leave(301, "1000");
    EXPECT_TRUE(model.state.bAvisoGrabar);
    EXPECT_EQ(port.calls.last(), QStringLiteral("focus CmdGrabar"));
    model.CmdGrabar_GotFocus();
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

TEST_F(LeaveTest, PercentageCheck) {
    model.answers.optRenta.choose(renta::General);
    leave(315, "150");
    EXPECT_EQ(t(315), QString());
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("El porcentaje debe ser mayor a 0 y menor o igual a 100"));
    leave(315, "0");
    EXPECT_EQ(t(315), QStringLiteral("0.00"));
    leave(315, "1.5");
    EXPECT_EQ(t(315), QStringLiteral("1.50"));
    port.calls.clear();
    leave(315, "1000");
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Registre como máximo 3 enteros y 2 decimales"));
    EXPECT_EQ(port.calls,
              (QStringList{QStringLiteral("tab SSTab1 2"), QStringLiteral("focus 315")}));
    EXPECT_EQ(t(315), QString());
}

TEST_F(LeaveTest, ReminderOfTheCoefficient) {
    for (int box : {174, 110, 116}) {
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
    model.FrmCoeficiente.setCell(3, CoeficienteIgv::Exporta, QStringLiteral("5"));
    const int before = messages.count();
    leave(174, "");
    EXPECT_EQ(messages.count(), before);
}

}  // namespace
}  // namespace declaration::testing
