// The assistant windows offscreen: real keys reach the models, the
// totals follow, refused keys never reach a field, the buttons close.
#include <gmock/gmock.h>

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "assistants/ui/assistant_dialogs.h"
#include "assistants/ui/assistant_windows.h"
#include "core/conexion.h"
#include "declaration/form_windows.h"
#include "declaration/lookups.h"
#include "host/schema.h"
#include "tests/assistants/fixture.h"
#include "tests/declaration/details/held_action.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/paste_routes.h"
#include "tests/support/reactivating_messages.h"

using namespace assistants;
using namespace assistants::testing;
using namespace assistants::ui;

namespace {

// Shows a window and waits until it is the active one, so that focus
// moves as on a desktop.
void activate(QWidget& w) {
    w.show();
    w.activateWindow();
    // A failed wait leaves this helper alone; the calling test goes on and its focus checks fail
    // in turn.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Adds real windows to the assistants' fixture. A modal window blocks the test until it closes, so
// the helpers queue their work on a zero timer first, and the window's own event loop then runs
// it.
class WindowsTest : public AssistantTest {
protected:
    void SetUp() override {
        AssistantTest::SetUp();
        // Marks the coefficient months as already loaded, so that the grid shows gaCoeficientes as
        // a test fills it. Tests that start from an unread grid set this to false.
        gbCoefCargado = true;
        for (auto& m : gaCoeficientes) m.fill(QString());
    }
    // Runs `check` on the modal window that opens next, then closes it by
    // its button `close` (or at once when the check left it open).
    static void whileShown(const std::function<void(QDialog*)>& check, const QString& close) {
        // Call it before opening the window. The lambda copies check and close because it runs
        // after this function has returned; what check itself refers to must last until the window
        // has closed.
        QTimer::singleShot(0, [check, close] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!w) {
                ADD_FAILURE() << "no modal window";
                return;
            }
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            // An ASSERT that fails in check returns from check alone, so the closing steps below
            // still run.
            check(w);
            for (auto* b : w->findChildren<QPushButton*>())
                if (b->text() == close && b->isEnabled()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    break;
                }
            // Without this the call that opened the window would never return if no enabled button
            // matched or its click did not close it. It uses done() because the coefficient grid
            // ignores both close() and Escape.
            if (w->isVisible()) w->done(QDialog::Rejected);
        });
    }
    QString show(declaration::ModalWindow window, int casIndice = 0) {
        // Returns when the window has closed. casIndice is the box for the IGV assistant; the
        // tests open the other windows with 0.
        return showAssistantWindow(window, casIndice, model, params, rates);
    }
    // Clicks a button of the modal window that opens next.
    void clickWhenShown(const QString& button) {
        // Unlike whileShown, nothing closes the window if the button is missing or does not close
        // it, so the label must match exactly, the "&" of its shortcut included.
        QTimer::singleShot(0, [button] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            for (auto* b : w->findChildren<QPushButton*>())
                if (b->text() == button) QTest::mouseClick(b, Qt::LeftButton);
        });
    }
};

TEST_F(WindowsTest, IgvAssistantTakesTypedDigitsOnly) {
    rates.rates = {{QStringLiteral("200101"), QStringLiteral("0.18")},
                   {QStringLiteral("200308"), QStringLiteral("0.19")}};
    model.setText(102, QStringLiteral("(1)"));
    AsisIgv w(model, params, rates);
    w.Form_Load(102);
    AsisIgvDialog dialog(w);
    dialog.show();
    activate(dialog);
    dialog.field(1)->setFocus();
    // The letter, the sign and the point are dropped key by key, which leaves 1000. The tax and
    // its total follow while typing: 1,000 * 0.18 = 180.
    QTest::keyClicks(dialog.field(1), QStringLiteral("1a0-0.0"));
    EXPECT_EQ(dialog.field(1)->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog.field(2)->text(), QStringLiteral("180"));
    EXPECT_EQ(dialog.field(10)->text(), QStringLiteral("180"));
    QTest::keyClick(dialog.field(1), Qt::Key_Return);
    // Enter passes over field 2, a computed tax that is locked, and lands on the next base.
    // Leaving field 1 also gives it its separator.
    EXPECT_TRUE(dialog.field(3)->hasFocus());
    EXPECT_EQ(dialog.field(1)->text(), QStringLiteral("1,000"));
    EXPECT_EQ(dialog.lblTasVig(1)->text(), QStringLiteral("18 %"));
    QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
    EXPECT_EQ(model.text(102), QStringLiteral("(1,000)"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A tax typed out of its bounds in the IGV assistant is told by the next
// field that takes the focus, with a box that takes the keyboard from the
// window and gives it back as it closes: once, and not again when the
// window gets the keyboard back later.
TEST_F(WindowsTest, TheNoticeOfATaxOutOfItsBoundsShowsOnce) {
    rates.updaterBounds();
    model.setText(126, QStringLiteral("1"));
    AsisIgv w(model, params, rates);
    w.Form_Load(126);
    AsisIgvDialog dialog(w);
    activate(dialog);
    // Created after the fixture's own messages; the boxes of this test are counted here.
    testsupport::ReactivatingMessages boxes;
    QTest::mouseClick(dialog.field(1), Qt::LeftButton);
    QTest::keyClicks(dialog.field(1), QStringLiteral("1000"));
    QTest::mouseClick(dialog.field(2), Qt::LeftButton);
    // Selects what the field holds, so that the 0 replaces it instead of being added to it.
    dialog.field(2)->selectAll();
    QTest::keyClicks(dialog.field(2), QStringLiteral("0"));
    // The tax is already out of bounds, but the focus has not left its field and nothing is told
    // yet.
    ASSERT_EQ(boxes.count(), 0);
    QTest::keyClick(dialog.field(2), Qt::Key_Tab);
    // A depth of 1 means that no second box opened while the first was up, although the window got
    // its focus back as the box closed.
    EXPECT_EQ(boxes.deepest(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt,
              QStringLiteral("La casilla 211 no puede ser mayor a la ( casilla 210 ) * 0.18054    "
                             "=181  ni menor a la ( casilla 210) * 0.18       = 180"));
    // Taking the activation away and giving it back makes the field take the focus again, the
    // event that showed the notice; the count must stay at 1.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(WindowsTest, Box127WindowOpensThroughTheRegistry) {
    declaration::registerFormWindow(QStringLiteral("frmAsi127"), [this](const auto&) {
        return showAssistantWindow(declaration::ModalWindow::frmAsi127, 0, model, params, rates);
    });
    gaCasAsi127[183] = QStringLiteral("1000");
    gaCasAsi127[186] = QStringLiteral("250");
    // Queued before the opening, which does not return until the window has closed.
    clickWhenShown(QStringLiteral("&Aceptar"));
    ASSERT_TRUE(declaration::openFormWindow(QStringLiteral("frmAsi127")).has_value());
    EXPECT_EQ(model.text(127), QStringLiteral("1,250"));
    // The registered function holds this test's fixture through "this", so it must leave the
    // registry before the fixture is destroyed.
    declaration::unregisterFormWindow(QStringLiteral("frmAsi127"));
}

TEST_F(WindowsTest, CoefficientGridFollowsTypingAndOnlyItsButtonsCloseIt) {
    gsPeriodo = QStringLiteral("202003");
    // Starts from an unread grid, with no months taken over from gaCoeficientes.
    gbCoefCargado = false;
    auto& coef = model.FrmCoeficiente;
    coef.ensureLoaded();
    {
        // The block destroys this dialog before the same model is loaded again and shown by a
        // second one.
        CoeficienteDialog dialog(coef);
        dialog.show();
        activate(dialog);
        // The grid's twelve rows end at the period: for 202003, row 1 is 04-2019 and row 12 is
        // 03-2020, whose first cell cannot be edited.
        EXPECT_EQ(dialog.rowLabel(1)->text(), QStringLiteral("04-2019"));
        EXPECT_TRUE(dialog.cell(12, 1)->isReadOnly());
        dialog.cell(1, 1)->setFocus();
        QTest::keyClicks(dialog.cell(1, 1), QStringLiteral("-800"));
        EXPECT_EQ(dialog.cell(1, 1)->text(), QStringLiteral("800"));
        // With sales in column 1 alone the proportion is 800 / 800.
        EXPECT_EQ(dialog.txtCoe()->text(), QStringLiteral("1.0000"));
        dialog.cell(1, 3)->setFocus();
        QTest::keyClicks(dialog.cell(1, 3), QStringLiteral("200"));
        // Column 3 counts in the divisor only: 800 / (800 + 200) = 0.8000.
        EXPECT_EQ(dialog.txtCoe()->text(), QStringLiteral("0.8000"));
        // Escape and close() are the usual ways out of a QDialog; the grid refuses both, so that
        // it ends through Aceptar or Cancelar.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(model.text(173), QStringLiteral("0.8000"));
    // Aceptar stores the grid as well as box 173, and the next load reads it from there.
    EXPECT_EQ(gaCoeficientes[1][1], QStringLiteral("800"));
    coef.ensureLoaded();  // the next opening shows the accepted grid
    EXPECT_EQ(coef.cell(1, declaration::CoeficienteIgv::VenNoGra), QStringLiteral("200"));
    {
        CoeficienteDialog dialog(coef);
        dialog.show();
        dialog.cell(2, 1)->setFocus();
        // This amount must be gone after Cancelar: box 173 keeps its value and the cell comes back
        // blank on the next load.
        QTest::keyClicks(dialog.cell(2, 1), QStringLiteral("5"));
        QTest::mouseClick(dialog.cancelar(), Qt::LeftButton);
    }
    EXPECT_EQ(model.text(173), QStringLiteral("0.8000"));
    coef.ensureLoaded();
    EXPECT_EQ(coef.cell(2, declaration::CoeficienteIgv::VenNac), QString());
    // The load just above was for checking the cell; this unloads the model again.
    coef.Cancelar();
}

// The cell that has the focus when the grid opens is entered as any other
// cell: it shows its amount in plain digits and takes at most 13 of them,
// typed or pasted.
TEST_F(WindowsTest, TheCoefficientGridsFirstCellIsEnteredAtOpening) {
    gsPeriodo = QStringLiteral("202403");
    // The fixture has marked the months as loaded, so this amount is what the first cell shows at
    // opening.
    gaCoeficientes[1][1] = QStringLiteral("1234");
    whileShown(
        [](QDialog* w) {
            auto* d = qobject_cast<CoeficienteDialog*>(w);
            ASSERT_TRUE(d);
            AssistantEdit* first = d->cell(1, 1);
            ASSERT_TRUE(first->hasFocus());
            EXPECT_EQ(first->text(), QStringLiteral("1234"));
            // Puts the caret at the end with nothing selected, so that the paste would be added to
            // the 1234 and not replace it.
            first->end(false);
            QApplication::clipboard()->setText(QStringLiteral("12345678901234567"));
            QTest::keyClick(first, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(first->text(), QStringLiteral("1234")) << "a paste past 13 is refused";
            first->selectAll();
            // Typed keys are taken one by one until the 13th digit and the rest are dropped,
            // whereas the paste above was refused as a whole.
            QTest::keyClicks(first, QStringLiteral("12345678901234567"));
            EXPECT_EQ(first->text(), QStringLiteral("1234567890123"));
        },
        QStringLiteral("&Aceptar"));
    show(declaration::ModalWindow::FrmCoeficiente);
    // Aceptar stores the 13 digits with their separators.
    EXPECT_EQ(gaCoeficientes[1][1], QStringLiteral("1,234,567,890,123"));
}

// The IGV proportion's grid opens with the months stored for the
// declaration, or not at all: a read of them that fails, or whose wait for
// another program the user stops, gives the opening up, told once (no
// second notice), with the grid unloaded and what it keeps untouched, so
// that no month it did not read is deleted afterwards. Read, the grid
// shows the stored month.
TEST_F(WindowsTest, TheProportionGridIsNotOpenedWhenItsMonthsCannotBeRead) {
    QTemporaryDir dir;
    auto db = platform::Database::create(dir.filePath(QStringLiteral("halvex.db")));
    host::createHostTables(*db);
    // These three values are the key of the row inserted below; the lookups find the month only
    // while the globals agree with it.
    gsRuc = QStringLiteral("20100066603");
    gsFormulario = QStringLiteral("0985");
    gsPeriodo = QStringLiteral("202405");
    // Month 202404 is the one before the period 202405. Row 12 is the period itself, so the amount
    // must appear in row 11.
    db->exec(QStringLiteral("INSERT INTO COEF (tip_doc_d, doc_id_d, periodo, formulario, "
                            "per_dec_mto, mto_ven_nac) VALUES (6,?,?,?,'202404','800')"),
             {gsRuc, gsPeriodo, gsFormulario}, platform::ExecMode::FailOnError);
    declaration::DbLookups lookups(*db);
    model.setLookups(&lookups);
    // While this is true the months count as read and the database would not be asked.
    gbCoefCargado = false;
    auto& coef = model.FrmCoeficiente;
    // A window that opens is noted and closed.
    int opened = 0;
    QTimer closer;
    // The timer repeats because the failing openings may run an event loop without showing the
    // grid; a single shot could be spent there and leave the last opening waiting for a click.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<CoeficienteDialog*>(QApplication::activeModalWidget())) {
            ++opened;
            EXPECT_EQ(coef.cell(11, declaration::CoeficienteIgv::VenNac), QStringLiteral("800"));
            QTest::mouseClick(w->cancelar(), Qt::LeftButton);
        }
    });
    closer.start();
    auto open = [&] {
        // Clears the messages so that givenUp counts those of this opening alone.
        messages.clear();
        // The result is false when the action was given up and true when it ran to its end.
        return runGuardedAction([&] { show(declaration::ModalWindow::FrmCoeficiente); });
    };
    auto givenUp = [&] {
        EXPECT_EQ(opened, 0);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
        EXPECT_FALSE(coef.isLoaded());
        // Still false, so the next opening reads the months again instead of taking the blank
        // array for the stored ones.
        EXPECT_FALSE(gbCoefCargado);
        for (const auto& month : gaCoeficientes)
            for (const QString& c : month) EXPECT_EQ(c, QString());
    };
    {
        // The fault lasts for this block alone, so that later openings reach the database
        // unhindered.
        testsupport::StatementFault fault(db->handle(), 1);
        EXPECT_FALSE(open());
    }
    givenUp();
    {
        testsupport::StoppedWaits waits;
        {
            // Another holder keeps the database for writing, so the read has to wait; the stopped
            // wait then ends the opening.
            testsupport::HeldDatabase other(db->path(), testsupport::HeldDatabase::kWrite, 30000);
            EXPECT_FALSE(open());
            other.release();
        }
        // The stop is told by the one notice, and givenUp makes sure that no second box was added.
        EXPECT_EQ(waits.notices, 1);
        givenUp();
        EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
        waits.settle();
    }
    // With neither fault nor holder left the same call succeeds, which shows that the failures
    // before it left the model fit for use.
    EXPECT_TRUE(open());
    EXPECT_EQ(opened, 1);
    // The lookups are local to this test and the model belongs to the fixture, which outlives
    // them.
    model.setLookups(nullptr);
}

TEST_F(WindowsTest, SentDeclarationCoefficientGridIsReadOnly) {
    gsPeriodo = QStringLiteral("202003");
    // Set before the load and the dialog, which take their read-only state from it.
    gbHistorico = true;
    model.setText(173, QStringLiteral("0.5000"));
    auto& coef = model.FrmCoeficiente;
    coef.ensureLoaded();
    CoeficienteDialog dialog(coef);
    dialog.show();
    EXPECT_FALSE(dialog.cell(3, 2)->isEnabled());
    EXPECT_FALSE(dialog.aceptar()->isEnabled());
    QTest::mouseClick(dialog.cancelar(), Qt::LeftButton);
    // The grid is empty, yet opening and leaving it must not compute a new value over the stored
    // 0.5000.
    EXPECT_EQ(model.text(173), QStringLiteral("0.5000"));
    // The flag is a global and would outlast this test.
    gbHistorico = false;
}

TEST_F(WindowsTest, IncomeCoefficientWindowComputesAsTyped) {
    gsPeriodo = QStringLiteral("201503");
    // The period and these two answers have a part in the coefficient, so they are set before the
    // model is loaded.
    model.answers.optRenta.setValue(declaration::renta::General, true);
    model.answers.optDl885.setValue(declaration::No, true);
    auto& coef = model.frmcoef1;
    // Drops a form that may already be loaded, so that the load below starts from the period and
    // answers just set.
    coef.destroy();
    coef.ensureLoaded();
    CoeficienteRentaDialog dialog(coef);
    dialog.show();
    activate(dialog);
    dialog.txtDet()->setFocus();
    EXPECT_EQ(dialog.txtDet()->text(), QStringLiteral("0"));
    // The field opens with "0"; selecting it keeps that digit out of the number typed.
    dialog.txtDet()->selectAll();
    QTest::keyClicks(dialog.txtDet(), QStringLiteral("1x000"));
    QTest::keyClick(dialog.txtDet(), Qt::Key_Return);
    EXPECT_TRUE(dialog.txtnetos()->hasFocus());
    EXPECT_EQ(dialog.txtDet()->text(), QStringLiteral("1,000"));
    dialog.txtnetos()->selectAll();
    QTest::keyClicks(dialog.txtnetos(), QStringLiteral("50000"));
    // The quotient 1,000 / 50,000 alone would be 0.0200; with this period and these answers the
    // model arrives at 0.0187.
    EXPECT_EQ(dialog.txtCoef()->text(), QStringLiteral("0.0187"));
    QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(gdCoefRenta, 0.0187);
    // Aceptar unloads the form besides storing the coefficient, so a later opening loads it anew.
    EXPECT_FALSE(coef.isLoaded());
}

// Every field of the assistants and coefficients, by every route a text
// comes in one piece: what arrives is what the keys would have typed.
TEST_F(WindowsTest, PastedTextPassesEveryAssistantFieldsKeys) {
    using declaration::ModalWindow;
    rates.rates = {{QStringLiteral("200101"), QStringLiteral("0.18")},
                   {QStringLiteral("200308"), QStringLiteral("0.19")}};
    // With rates and bounds both present, box 102 opens with computed taxes and box 126 with typed
    // ones, so both kinds of IGV window are tried.
    rates.updaterBounds();
    gsPeriodo = QStringLiteral("201503");
    model.answers.optRenta.setValue(declaration::renta::General, true);
    model.answers.optDl885.setValue(declaration::No, true);
    model.frmcoef1.destroy();
    const struct {
        ModalWindow window;
        int casIndice;
        const char* close;
    } windows[] = {
        {ModalWindow::frmAsisIgv, 102, "&Salir"},      {ModalWindow::frmAsisIgv, 126, "&Salir"},
        {ModalWindow::frmAsi127, 0, "&Salir"},         {ModalWindow::frmAsi301, 0, "&Salir"},
        {ModalWindow::FrmCoeficiente, 0, "&Cancelar"}, {ModalWindow::frmcoef1, 0, "&Salir"}};
    for (const auto& w : windows) {
        // Counted inside the window and checked after it: with no fields found, the list of bad
        // pastes would be empty too and the test would pass without having tried one.
        int fields = 0;
        whileShown(
            [&fields](QDialog* d) {
                SCOPED_TRACE(d->windowTitle().toStdString());
                fields = testsupport::filteredFields(d).size();
                EXPECT_THAT(testsupport::pastesUnlikeTyping(d), ::testing::IsEmpty());
            },
            QString::fromLatin1(w.close));
        show(w.window, w.casIndice);
        EXPECT_GT(fields, 0) << int(w.window);
    }
}

// A sign and letters pasted into box 183 never reach the array or box 127;
// digits do, as typed ones would.
TEST_F(WindowsTest, APasteIntoBox127sAssistantStoresOnlyWhatKeysCouldType) {
    using declaration::ModalWindow;
    // One character that is not a digit refuses the whole paste: "-500" stores nothing, not 500.
    for (const auto& [pasted, stored] :
         {std::pair{"-5x", ""}, std::pair{"1500", "1,500"}, std::pair{"-500", ""}}) {
        SCOPED_TRACE(pasted);
        // Aceptar keeps the amount in the array, so without this the 1,500 of the second pass
        // would show again in the third.
        gaCasAsi127.fill(QString());
        model.setText(127, QString());
        whileShown(
            [pasted](QDialog* d) {
                auto* dialog = qobject_cast<BoxAssistantDialog*>(d);
                ASSERT_NE(dialog, nullptr);
                dialog->field(183)->setFocus();
                QApplication::clipboard()->setText(QString::fromLatin1(pasted));
                QTest::keyClick(dialog->field(183), Qt::Key_V, Qt::ControlModifier);
                QTest::keyClick(dialog->field(183), Qt::Key_Tab);  // LostFocus formats it
            },
            QStringLiteral("&Aceptar"));
        show(ModalWindow::frmAsi127);
        EXPECT_EQ(gaCasAsi127[183], QString::fromLatin1(stored));
        // Field 186 is blank, so the total in box 127 equals field 183.
        EXPECT_EQ(model.text(127), QString::fromLatin1(stored));
    }
}

// The grid's cells take no negative from a paste: "(500)" is what leaving
// a cell made of one.
TEST_F(WindowsTest, APastedMinusNeverReachesACoefficientCell) {
    gsPeriodo = QStringLiteral("202003");
    gbCoefCargado = false;
    auto& coef = model.FrmCoeficiente;
    coef.ensureLoaded();
    CoeficienteDialog dialog(coef);
    activate(dialog);
    dialog.cell(1, 1)->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("-500"));
    QTest::keyClick(dialog.cell(1, 1), Qt::Key_V, Qt::ControlModifier);
    // Moving to another cell runs the leaving step of the first one, where a negative amount would
    // have been turned into parentheses.
    dialog.cell(1, 2)->setFocus();
    EXPECT_EQ(dialog.cell(1, 1)->text(), QString());
    // Checks the model as well as the widget, since the amount is stored from the model.
    EXPECT_EQ(coef.cell(1, declaration::CoeficienteIgv::VenNac), QString());
    dialog.cell(1, 1)->setFocus();
    // The same route with plain digits is accepted, which shows that the blank above came from the
    // refusal and not from a paste that never arrived.
    QApplication::clipboard()->setText(QStringLiteral("500"));
    QTest::keyClick(dialog.cell(1, 1), Qt::Key_V, Qt::ControlModifier);
    dialog.cell(1, 2)->setFocus();
    EXPECT_EQ(dialog.cell(1, 1)->text(), QStringLiteral("500"));
    EXPECT_EQ(dialog.txtCoe()->text(), QStringLiteral("1.0000"));
    QTest::mouseClick(dialog.cancelar(), Qt::LeftButton);
}

// Enter moves to the next cell of the grid, not of the form behind it, at
// the first opening and at the next; the right button empties the clipboard
// at both; closing gives the form its own hooks back.
TEST_F(WindowsTest, EnterMovesBetweenCoefficientCellsAtEveryOpening) {
    gsPeriodo = QStringLiteral("202003");
    gbCoefCargado = false;
    auto& coef = model.FrmCoeficiente;
    int formTabs = 0;
    // Stands in for the form behind the grid: the counter goes up if Enter in a cell reaches the
    // form's hook.
    coef.sendTab = [&formTabs] { ++formTabs; };
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        // The first pass ends with Aceptar, so the second needs a new load.
        coef.ensureLoaded();
        {
            CoeficienteDialog dialog(coef);
            activate(dialog);
            dialog.cell(3, 1)->setFocus();
            // The second opening shows the 10 accepted in the first; without the selection the
            // keys would make it 1010.
            dialog.cell(3, 1)->selectAll();
            QTest::keyClicks(dialog.cell(3, 1), QStringLiteral("10"));
            QTest::keyClick(dialog.cell(3, 1), Qt::Key_Return);
            EXPECT_TRUE(dialog.cell(3, 2)->hasFocus());
            EXPECT_EQ(dialog.cell(3, 1)->text(), QStringLiteral("10"));
            QTest::keyClick(dialog.cell(3, 2), Qt::Key_Enter);
            EXPECT_TRUE(dialog.cell(3, 3)->hasFocus());
            // While the dialog lives, its own hook takes the place of the form's.
            EXPECT_EQ(formTabs, 0);
            // The clipboard needs a text first, or finding it empty after the click would prove
            // nothing.
            QApplication::clipboard()->setText(QStringLiteral("x"));
            QTest::mouseClick(dialog.cell(3, 3), Qt::RightButton);
            EXPECT_EQ(QApplication::clipboard()->text(), QString());
            QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
        }
        // The dialog is destroyed by now, so this call must reach the form's counter again.
        coef.sendTab();
        EXPECT_EQ(formTabs, 1);
        formTabs = 0;
    }
}

// Enter moves from field to field and ends on Aceptar; Enter there presses
// it, as a click does.
TEST_F(WindowsTest, EnterEndsOnAceptarAndPressesIt) {
    using declaration::ModalWindow;
    gsPeriodo = QStringLiteral("202003");
    gbCoefCargado = false;
    const struct {
        ModalWindow window;
        int box;  // the first field's box; 0: the first cell of the grid
        const char* typed;
        int written;
        const char* expected;
    } cases[] = {{ModalWindow::frmAsi127, 183, "1250", 127, "1,250"},
                 {ModalWindow::frmAsi301, 601, "100000", 301, "100,000"},
                 {ModalWindow::FrmCoeficiente, 0, "800", 173, "1.0000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Blanks the box, so that the value checked at the end can only come from this pass.
        model.setText(c.written, QString());
        bool closedByEnter = false;
        whileShown(
            [&c, &closedByEnter](QDialog* d) {
                QLineEdit* field = nullptr;
                QPushButton* aceptar = nullptr;
                // One of the two casts succeeds, depending on the window; the assertion below
                // catches a window of neither kind.
                if (auto* box = qobject_cast<BoxAssistantDialog*>(d)) {
                    field = box->field(c.box);
                    aceptar = box->aceptar();
                }
                if (auto* grid = qobject_cast<CoeficienteDialog*>(d)) {
                    field = grid->cell(1, 1);
                    aceptar = grid->aceptar();
                }
                ASSERT_NE(field, nullptr);
                field->setFocus();
                QTest::keyClicks(field, QString::fromLatin1(c.typed));
                // Presses Enter in whichever field has the focus until something other than a text
                // field has it. The limit of 50 ends the loop if Enter never gets out of the
                // fields.
                for (int i = 0; i < 50 && qobject_cast<QLineEdit*>(QApplication::focusWidget());
                     ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                ASSERT_EQ(QApplication::focusWidget(), aceptar);
                QTest::keyClick(aceptar, Qt::Key_Return);
                // Noted here because whileShown closes a window that is still open, and after
                // show() the two endings would look alike.
                closedByEnter = !d->isVisible();
            },
            QString());
        show(c.window);
        EXPECT_TRUE(closedByEnter);
        EXPECT_EQ(model.text(c.written), QString::fromLatin1(c.expected));
    }
    model.FrmCoeficiente.Cancelar();
}

// Every button of the assistants and coefficients is pressed by Enter.
TEST_F(WindowsTest, EnterPressesEveryButton) {
    using declaration::ModalWindow;
    rates.rates = {{QStringLiteral("200101"), QStringLiteral("0.18")},
                   {QStringLiteral("200308"), QStringLiteral("0.19")}};
    rates.updaterBounds();
    gsPeriodo = QStringLiteral("201503");
    // Unloads the income coefficient form, so that it is loaded for the period set above.
    model.frmcoef1.destroy();
    for (const auto& [window, casIndice] :
         {std::pair{ModalWindow::frmAsisIgv, 102}, std::pair{ModalWindow::frmAsi127, 0},
          std::pair{ModalWindow::frmAsi301, 0}, std::pair{ModalWindow::FrmCoeficiente, 0},
          std::pair{ModalWindow::frmcoef1, 0}}) {
        whileShown(
            [](QDialog* d) {
                SCOPED_TRACE(d->windowTitle().toStdString());
                // The helper returns the buttons that Enter did not press, so an empty list is the
                // pass; the trace names the window at fault.
                EXPECT_THAT(testsupport::buttonsDeafToEnter(d), ::testing::IsEmpty());
            },
            QString());
        show(window, casIndice);
    }
    // The grid may have been ended by whileShown and not by one of its own buttons, so its model
    // is unloaded here.
    model.FrmCoeficiente.Cancelar();
}

// Box 127's and box 301's fields leave the clipboard alone; the IGV box
// assistant empties it as before.
TEST_F(WindowsTest, OnlyTheIgvAssistantEmptiesTheClipboard) {
    using declaration::ModalWindow;
    rates.rates = {{QStringLiteral("200101"), QStringLiteral("0.18")},
                   {QStringLiteral("200308"), QStringLiteral("0.19")}};
    model.setText(102, QStringLiteral("(1)"));
    const struct {
        ModalWindow window;
        // For boxes 127 and 301 this is the number of the box that the field holds; for the IGV
        // assistant it is the field's index, 1 to 10.
        int box;
        bool empties;
    } cases[] = {{ModalWindow::frmAsi127, 183, false},
                 {ModalWindow::frmAsi301, 601, false},
                 {ModalWindow::frmAsisIgv, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        whileShown(
            [&c](QDialog* d) {
                QLineEdit* field = nullptr;
                if (auto* box = qobject_cast<BoxAssistantDialog*>(d)) field = box->field(c.box);
                if (auto* igv = qobject_cast<AsisIgvDialog*>(d)) field = igv->field(c.box);
                ASSERT_NE(field, nullptr);
                field->setFocus();
                QClipboard* clipboard = QApplication::clipboard();
                // Filled again before each of the three routes, because the one before may have
                // emptied it.
                clipboard->setText(QStringLiteral("12"));
                QTest::mouseClick(field, Qt::RightButton);
                EXPECT_EQ(clipboard->text().isEmpty(), c.empties) << "right button";
                clipboard->setText(QStringLiteral("12"));
                QTest::keyClick(field, Qt::Key_Menu);
                EXPECT_EQ(clipboard->text().isEmpty(), c.empties) << "context-menu key";
                clipboard->setText(QStringLiteral("12"));
                QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
                EXPECT_EQ(clipboard->text().isEmpty(), c.empties) << "Shift+Insert";
                // Shift+Insert pastes. Where the clipboard was emptied first there is nothing left
                // to paste and the field stays blank; elsewhere the 12 arrives.
                EXPECT_EQ(field->text(), c.empties ? QString() : QStringLiteral("12"));
            },
            QStringLiteral("&Salir"));
        // The IGV assistant needs the box it works for; the other two have a fixed one.
        show(c.window, c.window == ModalWindow::frmAsisIgv ? 102 : 0);
    }
}

}  // namespace
