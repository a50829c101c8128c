// The maker's three controls and the form helpers, offscreen: what the
// program writes into them reads back as it relies on.
#include <gmock/gmock.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/ui/barradeestadomxr.h"
#include "core/ui/form_helpers.h"
#include "core/ui/formadepagomxr.h"
#include "core/ui/ubigeomxr.h"
#include "tests/core/core_fixture.h"
#include "tests/support/paste_routes.h"

// Two departments, each with its own province, let the location tests change every level, and the
// bank "00" is there to be left out of the payment list.
class ControlsTest : public CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        addParam("004", "54", QString("BANCO FALABELLA PERU").leftJustified(37, ' ') + "FALABELLA");
        addParam("004", "11", "BANCO CONTINENTAL");
        addParam("004", "00", "NINGUNO");
        addParam("030", "05", "AYACUCHO");
        addParam("030", "15", "LIMA");
        addParam("031", "0504", "HUANTA");
        addParam("031", "1501", "LIMA");
        addParam("001", "050409",
                 QString("CANAYRE").leftJustified(59, ' ') + "0010000000 0000000000");
        addParam("001", "050408",
                 QString("LLOCHEGUA").leftJustified(59, ' ') + "1000000000 0000000000");
        addParam("001", "150101", QString("LIMA").leftJustified(59, ' ') + "0000000000 0000000000");
    }
};

// Each setter replaces its own panel's text and leaves the others alone: the period is written
// twice and the second one stays, while the mode set first is still 1 at the end.
TEST_F(ControlsTest, StatusBarPanelsShowTheTextsWrittenLast) {
    BarradeEstadoMXR bar;
    bar.setModo(1);
    bar.setFormulario("0985");
    bar.setPeriodo("03/2021");
    bar.setRazonSocial("ACME SA");
    bar.setDocumento("20100066603");
    bar.setPeriodo("04/2021");
    EXPECT_EQ(bar.Formulario(), "0985");
    EXPECT_EQ(bar.Periodo(), "04/2021");
    EXPECT_EQ(bar.RazonSocial(), "ACME SA");
    EXPECT_EQ(bar.property("Documento").toString(), "20100066603");
    EXPECT_EQ(bar.Modo(), 1);
    bar.setRazonSocial("");
    EXPECT_EQ(bar.panelText(BarradeEstadoMXR::PanelRazonSocial), "");
}

TEST_F(ControlsTest, PaymentControlReadsBackWhatTheProgramWrote) {
    FormaDePagoMXR pago;
    // A new declaration: no payment chosen, no bank.
    EXPECT_EQ(pago.TipoPago(), "X");
    EXPECT_EQ(pago.CodBanco(), "XX");
    EXPECT_EQ(pago.bancoCombo()->count(), 3);  // none, 11, 54; never "00"

    // A saved declaration's header.
    pago.setMonto("1,250");
    // Type "C" is what enables the bank list; it is switched off again below for "E".
    pago.setTipoPago("C");
    pago.setCodBanco("54");
    pago.setNroCheque("00012345");
    EXPECT_EQ(pago.TipoPago(), "C");
    EXPECT_EQ(pago.CodBanco(), "54");
    EXPECT_EQ(pago.CodBanco().right(2), "54");
    EXPECT_EQ(pago.NroCheque(), "00012345");
    EXPECT_EQ(pago.Monto(), "1,250");
    EXPECT_TRUE(pago.bancoCombo()->isEnabled());

    // An empty code reads back as "XX", the same value a new control gives, so callers have one
    // value to test for no bank.
    pago.setCodBanco("");  // a header without bank
    EXPECT_EQ(pago.CodBanco(), "XX");
    pago.setCodBanco("77");  // a code the list does not hold is kept
    EXPECT_EQ(pago.CodBanco(), "77");
    pago.setTipoPago("E");
    EXPECT_EQ(pago.TipoPago(), "E");
    EXPECT_FALSE(pago.bancoCombo()->isEnabled());
    // "X" has to clear both buttons, not just pick the other one, or the type would still read as
    // "C" or "E".
    pago.setTipoPago("X");
    EXPECT_EQ(pago.TipoPago(), "X");
    EXPECT_FALSE(pago.chequeButton()->isChecked());
    EXPECT_FALSE(pago.efectivoButton()->isChecked());

    // The user's choice.
    QSignalSpy changed(&pago, &FormaDePagoMXR::cambiado);
    // The spy was created after the program's own writes, so it counts only what follows. The
    // type, the bank and the cheque number each change, hence at least three signals; typing may
    // add more.
    pago.chequeButton()->click();
    pago.bancoCombo()->setCurrentIndex(pago.bancoCombo()->findData("11"));
    pago.chequeEdit()->clear();
    QTest::keyClicks(pago.chequeEdit(), "987");
    EXPECT_EQ(pago.TipoPago(), "C");
    EXPECT_EQ(pago.CodBanco(), "11");
    EXPECT_EQ(pago.NroCheque(), "987");
    EXPECT_GE(changed.count(), 3);
    // A cheque number pasted is taken whole as typed, or not at all when
    // it does not fit.
    pago.show();
    // Key and paste events go to the focused widget, which needs an active window. The helper
    // returns the routes that differ from typing, so an empty list is the pass.
    QApplication::setActiveWindow(&pago);
    EXPECT_THAT(testsupport::pastesUnlikeTyping(&pago), ::testing::IsEmpty());

    // The read-only view writes "0" after the amount.
    pago.setProperty("Habilitado", "0");
    EXPECT_FALSE(pago.chequeButton()->isEnabled());
    EXPECT_FALSE(pago.chequeEdit()->isEnabled());
    EXPECT_EQ(pago.property("Monto").toString(), "1,250");
}

TEST_F(ControlsTest, LocationPickerReadsBackCodeAndDescription) {
    UbigeoMXR ubigeo;
    EXPECT_EQ(ubigeo.codigoubigeo(), "");
    EXPECT_EQ(ubigeo.descripcionubigeo(), "");

    // The properties are set by name and with texts. selfrontera is not written here, so "T" is
    // its starting value.
    ubigeo.setProperty("regionamazonia", "1100000000");
    ubigeo.setProperty("selamazonia", "A");
    EXPECT_EQ(ubigeo.property("regionamazonia").toString(), "1100000000");
    EXPECT_EQ(ubigeo.property("selamazonia").toString(), "A");
    EXPECT_EQ(ubigeo.property("selfrontera").toString(), "T");

    // Writing a code selects all three levels at once, and the description is built from the three
    // names.
    ubigeo.setProperty("codigoubigeo", "050409");
    EXPECT_EQ(ubigeo.codigoubigeo(), "050409");
    EXPECT_EQ(ubigeo.property("descripcionubigeo").toString(), "AYACUCHO-HUANTA-CANAYRE");

    // The user picks another district of the same province.
    ubigeo.distritoCombo()->setCurrentIndex(ubigeo.distritoCombo()->findData("050408"));
    EXPECT_EQ(ubigeo.codigoubigeo(), "050408");
    EXPECT_EQ(ubigeo.descripcionubigeo(), "AYACUCHO-HUANTA-LLOCHEGUA");

    // Another department: nothing chosen until a district is.
    ubigeo.departamentoCombo()->setCurrentIndex(ubigeo.departamentoCombo()->findData("15"));
    EXPECT_EQ(ubigeo.codigoubigeo(), "");
    // The province is chosen before the district because the district list depends on it. Index 1
    // is the first real entry in both combos, as index 0 stands for no choice.
    ubigeo.provinciaCombo()->setCurrentIndex(1);
    ubigeo.distritoCombo()->setCurrentIndex(1);
    EXPECT_EQ(ubigeo.codigoubigeo(), "150101");
    EXPECT_EQ(ubigeo.descripcionubigeo(), "LIMA-LIMA-LIMA");

    ubigeo.setCodigoubigeo("");
    EXPECT_EQ(ubigeo.codigoubigeo(), "");
    // The control answers an unknown district with an empty code, so a caller must check for that
    // after writing one.
    ubigeo.setCodigoubigeo("059999");  // an unknown district
    EXPECT_EQ(ubigeo.codigoubigeo(), "");
}

TEST_F(ControlsTest, ComboFillersAndPositioning) {
    addParam("882", "N", "Nota de crédito");
    addParam("882", "R", "Recibos");
    QComboBox combo;
    // The leftover item shows that LlenaComboParam empties the combo first: three items are one
    // blank line of 75 characters and the two rows of 882.
    combo.addItem("old");
    LlenaComboParam(&combo, "882", "*", 20, 1, true);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QString(75, ' '));
    // One character of code and 16 blanks put the description at column 18.
    EXPECT_EQ(combo.itemText(1), "N" + QString(16, ' ') + "Nota de crédito");

    QSignalSpy spy(&combo, &QComboBox::currentIndexChanged);
    // Item 0 is already current here, and a QComboBox signals only a real change, so this call
    // adds nothing to the count checked below.
    combo.setCurrentIndex(0);
    UbicaCombo(&combo, "R", 12);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(spy.count(), 2);  // through item 1 to item 2, as the original walked
    UbicaCombo(&combo, "Z", 12);
    EXPECT_EQ(combo.currentIndex(), 2);  // no match: the last stays current

    insert(
        "INSERT INTO CONT (Tip_doc_d, Doc_id_d, Tipo_Ingreso, Nombre, Usuario) "
        "VALUES (6, '20100066603', 1, 'ACME SA', 'ana')");
    QComboBox contrib;
    // Unlike LlenaComboParam, this filler keeps the items already there, so a caller who wants a
    // fresh list has to clear the combo itself.
    contrib.addItem("first");
    LlenaComboContrib(&contrib);
    ASSERT_EQ(contrib.count(), 2);  // appended
    EXPECT_EQ(contrib.itemText(1), "20100066603  ACME SA");
}

TEST(FormHelpers, WindowPlacement) {
    QWidget main;
    main.resize(955, 700);
    QWidget dialog;
    dialog.resize(400, 301);
    // The dialog is centred on each axis by halving the difference in size: (955-400)/2 = 277.5
    // gives 277 and (700-301)/2 = 199.5 gives 199.
    CentraFormulario(&main, &dialog);
    EXPECT_EQ(dialog.x(), 277);  // whole part of 555 / 2
    EXPECT_EQ(dialog.y(), 199);

    QWidget window;
    window.setWindowState(Qt::WindowMaximized);
    // The measures are in units of 15 to a pixel, with the height before the width: 150 gives y
    // 10, 7320 gives height 488 and 9555 gives width 637. The maximized state must go, or the
    // window would not take that size.
    UbicaFormulario(&window, 0, 150, 7320, 9555);
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.y(), 10);
    EXPECT_EQ(window.width(), 637);
    EXPECT_EQ(window.height(), 488);
}

TEST(FormHelpers, EnterMovesOnAndKeyGuards) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    first->setFocus();
    // Focus may arrive only after some events have been processed, so the test waits for it;
    // EnviaTab moves on from the widget that has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }));
    // Only the text "TAB" moves the focus; "ENTER" leaves it where it is.
    EnviaTab("ENTER");
    EXPECT_TRUE(first->hasFocus());
    EnviaTab("TAB");
    EXPECT_TRUE(second->hasFocus());

    DigitKeyFilter digits;
    second->installEventFilter(&digits);
    QTest::keyClicks(second, "1a2,3");
    EXPECT_EQ(second->text(), "123");
    QSignalSpy entered(second, &QLineEdit::returnPressed);
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(entered.count(), 1);  // Enter still reaches the field
    QTest::keyClick(second, Qt::Key_Backspace);
    EXPECT_EQ(second->text(), "12");
    // The clipboard holds digits, so a refusal must come from blocking the paste and not from the
    // characters. The check on the next line makes sure there was something to paste.
    QApplication::clipboard()->setText("77");
    ASSERT_EQ(QApplication::clipboard()->text(), "77");
    QTest::keyClick(second, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(second->text(), "12");  // no pasting past the filter

    ClipboardGuard guard;
    first->installEventFilter(&guard);
    QApplication::clipboard()->setText("9999");
    ASSERT_EQ(QApplication::clipboard()->text(), "9999");
    QTest::keyClick(first, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(first->text(), "");
    // The guard emptied the clipboard at the paste key, so it is filled again to test the right
    // click on its own.
    QApplication::clipboard()->setText("9999");
    QTest::mouseClick(first, Qt::RightButton);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}
