// The fee-receipt windows offscreen, driven by real key events.
#include <gmock/gmock.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "declaration/form_windows.h"
#include "receipts/ui/bound_edit.h"
#include "receipts/ui/frm61501.h"
#include "receipts/ui/frm61502.h"
#include "receipts/ui/frm_consulta01.h"
#include "receipts/ui/receipt_windows.h"
#include "tests/declaration/details/held_action.h"
#include "tests/receipts/receipts_fixture.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/paste_routes.h"
#include "tests/support/reactivating_messages.h"

namespace receipts::testing {
namespace {

using ui::BoundEdit;

class DialogsGuiTest : public ReceiptsTest {
protected:
    // The windows hand out their controls by name as plain widgets. The result is null when the
    // control is not a line edit.
    static QLineEdit* line(QWidget* w) { return qobject_cast<QLineEdit*>(w); }
};

TEST_F(DialogsGuiTest, WorkerBoxesFilterKeysAndMoveOn) {
    gsTipoRecibo = "R";
    gsModoTrabajador = "0";
    gsTipoDocTrab = "6";
    // The local dialog hides the fixture member of the same name, so the member has to be reached
    // through this->.
    WorkerDialog model(this->model, *db);
    ui::Frm61501 window(model);
    window.show();
    // Focus is given only inside the active window; without this call the hasFocus() checks below
    // would not hold.
    QApplication::setActiveWindow(&window);
    QLineEdit* num = line(window.control("TxtNum_Ruc"));
    num->setFocus();
    // Twelve digits are typed around the refused "a" and "-". The first eleven make 10000000014,
    // and the closing 9 finds no room.
    QTest::keyClicks(num, "10a000-0000149");  // letters refused, 11 at most
    EXPECT_EQ(num->text(), kIssuer);
    EXPECT_EQ(model.number(), kIssuer);
    EXPECT_TRUE(gbDatosModificados);
    QTest::keyClick(num, Qt::Key_Return);
    QLineEdit* pat = line(window.control("TxtDes_Pat"));
    EXPECT_TRUE(pat->hasFocus());
    // The keys run from a to u, one more than the 20 letters the box holds, and small letters are
    // turned into capitals.
    QTest::keyClicks(pat, "abcdefghijklmnopqrstu");  // the 21st key moves on
    EXPECT_EQ(pat->text(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_TRUE(window.control("TxtDes_Mat")->hasFocus());
    // The digit is refused and the letter made a capital. A lone R also shows that the "u" that
    // moved the focus was not typed into this box.
    QTest::keyClicks(window.control("TxtDes_Mat"), "1r");
    EXPECT_EQ(line(window.control("TxtDes_Mat"))->text(), "R");
    EXPECT_EQ(window.windowTitle(), "Recibos");
}

TEST_F(DialogsGuiTest, ReceiptAmountShowsWholeAndAccessKeysLeaveTheField) {
    gsTipoRecibo = "R";
    gsModoTrabajador = "0";
    WorkerDialog worker(this->model, *db);
    worker.Form_Load();
    // The receipt dialog takes its issuer from the worker dialog, so the number is put into that
    // model directly, without opening its window.
    worker.textEdited("TxtNum_Ruc", kIssuer);
    gsModoRecibo = "0";
    ReceiptDialog model(worker);
    ui::Frm61502 window(model);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(window.control("TxtNum_Ser")->hasFocus());  // the activation's focus
    QLineEdit* mto = line(window.control("TxtMto_Rec"));
    mto->setFocus();
    // The whole value is selected on entry, so the first key typed replaces 0.00 instead of adding
    // to it.
    EXPECT_EQ(mto->selectedText(), "0.00");
    // Of the 14 characters typed, the first 12 give 1234567890.1.
    QTest::keyClicks(mto, "1234567890.129");  // typing stops at 12 characters
    EXPECT_EQ(mto->text(), "1234567890.1");
    // Moving the focus runs the leaving handler, which adds the separators and the second decimal
    // and works out the tax from the amount: ten percent of 1,234,567,890.10 is 123,456,789.01.
    window.control("TxtNum_Rec")->setFocus();
    EXPECT_EQ(mto->text(), "1,234,567,890.10");
    EXPECT_EQ(line(window.control("TxtMto_Rta"))->text(), "123,456,789.01");

    // Alt+A leaves the series first: it is padded before the checks run.
    QLineEdit* ser = line(window.control("TxtNum_Ser"));
    ser->setFocus();
    QTest::keyClicks(ser, "7");
    messages.clear();
    // The shortcut is pressed while the series still reads "7".
    QTest::keyClick(ser, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return messages.count() > 0; }, 2000));  // a shortcut clicks late
    EXPECT_EQ(ser->text(), "0007");
    ASSERT_GE(messages.count(), 1);
    // The complaint is about the receipt number, which was left empty, so the padded series has
    // passed its own check.
    EXPECT_EQ(messages.last().prompt, "Debe ingresar el Número del comprobante de pago");
}

TEST_F(DialogsGuiTest, WindowsOpenThroughTheFormsRegistry) {
    installReceiptWindows(model, *db);
    worker(kIssuer, "R");
    receipt(kIssuer, "R", "00000001", 100);
    gsTipoRecibo = "R";
    gsModoTrabajador = "1";
    gsTipoDocTrab = "6";
    bool seen = false;
    // openFormWindow does not return until the modal window closes, so the checks are queued
    // beforehand and run inside the window's own event loop.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<ui::Frm61501*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        // An ASSERT inside the lambda leaves only the lambda. The flag lets the test body see that
        // the window really opened.
        seen = true;
        EXPECT_EQ(w->grid()->rowCount(), 1);
        EXPECT_EQ(w->grid()->item(0, 3)->text(), "100.00");
        // Ends the modal loop; without it openFormWindow would go on waiting.
        w->model().requestClose();
    });
    declaration::openFormWindow("Frm61501", selectedRow(kIssuer));
    EXPECT_TRUE(seen);
    // The registry is not part of the fixture, and these entries were installed with this test's
    // model and database, so they are taken out before the test ends.
    declaration::unregisterFormWindow("Frm61501");
    declaration::unregisterFormWindow("Frm61502");
}

// The workers' query opened while another program holds the database, the
// wait stopped at the loading's first statement that waits and at the
// next: the given-up message once, no second notice, and the window is
// not shown (never shown without its lists). Let go, it opens loaded.
TEST_F(DialogsGuiTest, TheQueryWindowStoppedWhileLoadingIsNotShown) {
    gsSysUser = host::defaultSysUser();
    for (int from : {1, 2}) {
        SCOPED_TRACE("held from statement " + std::to_string(from));
        // Made anew in each round, so the notice count starts from zero.
        testsupport::StoppedWaits waits;
        messages.clear();
        // Declared outside the inner block because the window has to outlive the hold: it is built
        // while the database is held and looked at after it has been let go.
        std::unique_ptr<ui::FrmConsulta01> window;
        {
            testsupport::HeldFromStatement other(*db, from);
            window = std::make_unique<ui::FrmConsulta01>(*db);
            // Makes sure the hold really took place. Otherwise a load that never had to wait would
            // be mistaken for one that was stopped.
            EXPECT_TRUE(other.held());
        }
        EXPECT_FALSE(window->loaded());
        // exec() comes straight back with Rejected instead of starting a modal loop that nobody
        // would close.
        EXPECT_EQ(window->exec(), QDialog::Rejected);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(waits.notices, 1);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
        EXPECT_EQ(messages.last().title, "Mensaje");
        waits.settle();
    }
    // A new window is built, because the stopped one keeps its unloaded state.
    ui::FrmConsulta01 window(*db);
    EXPECT_TRUE(window.loaded());
    EXPECT_GT(qobject_cast<QComboBox*>(window.control("CmbRuc"))->count(), 0);
}

// Aceptar in the worker dialog while another program holds the database,
// stopped at the first statement that waits (the check for a repeated
// number) and at the next (the write): told once, no second notice, no
// row written and the dialog open as typed.
TEST_F(DialogsGuiTest, WorkerAceptarStoppedWhileAnotherProgramHoldsTheDatabase) {
    receipt(kIssuer, "R", "00000001", 100);
    gsTipoRecibo = "R";
    gsModoTrabajador = "0";
    gsTipoDocTrab = "6";
    WorkerDialog worker(model, *db);
    ui::Frm61501 window(worker);
    worker.textEdited("TxtNum_Ruc", kIssuer);
    worker.textEdited("TxtDes_Pat", "ROJAS");
    // The receipt row was written straight to the database by the fixture, so the dialog has to
    // read its list again before Aceptar.
    worker.rebindReceipts();
    // The texts went into the model and not through the window's fields, so the window must be
    // brought up to date.
    window.sync();
    window.show();
    auto* aceptar = qobject_cast<QPushButton*>(window.control("CmdAceptaRec"));
    // Both rounds press the same button in the same window, so the second also shows that a
    // stopped attempt leaves the dialog usable.
    for (const char* how :
         {testsupport::HeldDatabase::kWrite, testsupport::HeldDatabase::kWriteRight}) {
        SCOPED_TRACE(how);
        testsupport::StoppedWaits waits;
        messages.clear();
        {
            // The hold begins at the first statement in both rounds; the way it holds decides how
            // far Aceptar gets before it has to wait.
            testsupport::HeldFromStatement other(*db, 1, how);
            QTest::mouseClick(aceptar, Qt::LeftButton);
            EXPECT_TRUE(other.held());
        }
        EXPECT_EQ(waits.notices, 1);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
        // The fixture put a receipt in but no worker, so a row here could only come from Aceptar.
        EXPECT_EQ(rows("TMPF985RDCAB"), 0);
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(worker.closed());
        EXPECT_EQ(line(window.control("TxtDes_Pat"))->text(), "ROJAS");
        waits.settle();
    }
}

TEST_F(DialogsGuiTest, QueryRunsAtEveryKeystroke) {
    gsSysUser = host::defaultSysUser();
    const QString ruc = host::demoTaxpayers().first().ruc;
    exec("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario) VALUES (6,?,'200601','0985')",
         {ruc});
    exec(
        "INSERT INTO F985RDCAB VALUES (6,?,'200601','0985','R',6,'10000000014','GARCIA',"
        "'MENDEZ','ANA',NULL,0,1,NULL,2,300,30,0,'000000')",
        {ruc});
    ui::FrmConsulta01 window(*db);
    window.show();
    QApplication::setActiveWindow(&window);
    auto* cmb = qobject_cast<QComboBox*>(window.control("CmbRuc"));
    // The entries begin with the number and carry more text after it, so the search goes by
    // prefix.
    const int at = cmb->findText(ruc, Qt::MatchStartsWith);
    window.model().CmbRuc_Click(at);
    // The choice was made in the model, past the combo box, so the window has to take it over
    // before typing starts.
    window.sync();
    QLineEdit* periodo = line(window.control("MkePeriodo"));
    periodo->setFocus();
    // The cursor goes to the first place so that the six digits fill the period field from its
    // start.
    periodo->setCursorPosition(0);
    // The period is typed month first and kept year first: 012006 becomes 200601.
    QTest::keyClicks(periodo, "012006");
    EXPECT_EQ(gsPeriodo, "200601");
    EXPECT_EQ(window.grid()->rowCount(), 1);
    QLineEdit* pat = line(window.control("txtPaterno"));
    pat->setFocus();
    // The row is GARCIA, so "GA" still finds it and "GAZ" finds nothing. Backspace brings the text
    // back to "GA" and the row returns, with no button pressed in between.
    QTest::keyClicks(pat, "gaz");
    EXPECT_EQ(pat->text(), "GAZ");
    EXPECT_EQ(window.grid()->rowCount(), 0);
    QTest::keyClick(pat, Qt::Key_Backspace);
    EXPECT_EQ(window.grid()->rowCount(), 1);
    EXPECT_EQ(window.grid()->item(0, 9)->text(), "300.00");
}

// The suspension notices sit between the answers and the rows below them,
// clear of every other control of the frame, their text whole.
TEST_F(DialogsGuiTest, SuspensionNoticesOverlapNothing) {
    gsPeriodo = "200308";
    gsTopeRecibo = "1500";
    gsTipoRecibo = "R";
    gsModoTrabajador = "0";
    WorkerDialog worker(this->model, *db);
    worker.Form_Load();
    worker.textEdited("TxtNum_Ruc", kIssuer);
    gsModoRecibo = "0";
    ReceiptDialog model(worker);
    ui::Frm61502 window(model);
    window.show();
    QLineEdit* mto = line(window.control("TxtMto_Rec"));
    mto->setFocus();
    // 2000 is above the 1500 set in gsTopeRecibo, and leaving the field afterwards is what brings
    // the notices up.
    QTest::keyClicks(mto, "2000");
    window.control("TxtNum_Rec")->setFocus();
    // The layout checks mean something only while the notice is showing, so the test stops here if
    // it is not.
    ASSERT_EQ(model.controls.get("precta").caption,
              "No tiene autorización de suspensión de Cuarta");
    // Sibling widgets have their geometry in the coordinates of the same parent, so the rectangles
    // can be compared directly. That is also why only direct children are searched.
    QWidget* frame = window.control("precta")->parentWidget();
    for (const char* note : {"precta", "preies"}) {
        auto* label = qobject_cast<QLabel*>(window.control(note));
        ASSERT_TRUE(label->isVisible()) << note;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << note;
        for (QWidget* other : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Hidden controls may share the place of a notice, since they are not drawn.
            if (other == label || !other->isVisible()) continue;
            EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                << note << " overlaps " << other->metaObject()->className() << " at y "
                << other->geometry().y();
        }
    }
}

// Each field takes its own paste triggers.
TEST_F(DialogsGuiTest, PasteTriggersPerField) {
    gsTipoRecibo = "R";
    gsModoTrabajador = "0";
    WorkerDialog worker(this->model, *db);
    worker.Form_Load();
    gsModoRecibo = "0";
    ReceiptDialog model(worker);
    ui::Frm61502 window(model);
    window.show();
    QClipboard* clipboard = QApplication::clipboard();
    struct Case {
        const char* field;
        bool byKeys, byRightButton;
    };
    // One field takes both triggers, one only the right button and one neither, so a rule applied
    // to all fields alike would fail at least one case.
    for (const Case& c : {Case{"TxtNum_Ser", true, true}, Case{"txtMtoDieta", false, true},
                          Case{"TxtNum_For", false, false}}) {
        SCOPED_TRACE(c.field);
        QWidget* w = window.control(c.field);
        // An emptied clipboard is the sign that a trigger was taken. It is filled again before the
        // second trigger, because the first may have emptied it.
        clipboard->setText("X");
        QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(clipboard->text().isEmpty(), c.byKeys);
        clipboard->setText("X");
        QTest::mousePress(w, Qt::RightButton);
        EXPECT_EQ(clipboard->text().isEmpty(), c.byRightButton);
        QTest::mouseRelease(w, Qt::RightButton);
    }
}

// Every field of the worker and receipt windows, by every route a text
// comes in one piece: what arrives is what the keys would have typed.
TEST_F(DialogsGuiTest, PastedTextPassesEveryReceiptFieldsKeys) {
    const auto check = [](QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        SCOPED_TRACE(w.windowTitle().toStdString());
        // With no filtered fields found, the two lists below would be empty and the test would
        // pass without trying anything.
        EXPECT_FALSE(testsupport::filteredFields(&w).isEmpty());
        EXPECT_THAT(testsupport::pastesUnlikeTyping(&w), ::testing::IsEmpty());
        EXPECT_THAT(testsupport::otherDigitsTaken(&w), ::testing::IsEmpty());
    };
    gsTipoRecibo = "R";
    gsModoTrabajador = "0";
    gsTipoDocTrab = "6";
    WorkerDialog worker(this->model, *db);
    {
        // The block closes the worker window before its model is loaded and used as the issuer of
        // the receipt.
        ui::Frm61501 window(worker);
        check(window);
    }
    worker.Form_Load();
    worker.textEdited("TxtNum_Ruc", kIssuer);
    gsModoRecibo = "0";
    ReceiptDialog receipt(worker);
    ui::Frm61502 window(receipt);
    check(window);
    ui::FrmConsulta01 query(*db);
    check(query);
}

// The document types drop down with each code and name whole, and the
// entry's length and kind fields ("11 0 1") out of view: the board-fee
// recipient's list and the query's.
TEST_F(DialogsGuiTest, DocumentTypeListsShowNamesWithoutTheirFields) {
    const auto check = [](QWidget& window, QComboBox* combo, const QStringList& entries) {
        window.show();
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), entries.size());
        ASSERT_GT(combo->count(), 1);
        // The list gets its final width only once it is dropped down, so it has to be open before
        // it is measured.
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible());
        const int shownWidth = list->viewport()->width();
        const QFontMetrics fm(list->font());
        for (int i = 0; i < combo->count(); ++i) {
            // The first 67 characters of an entry hold the code and name; the fields to be kept
            // out of view come after them.
            const QString name = entries.at(i).left(67).trimmed();
            const QString drawn = list->model()->index(i, 0).data().toString();
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(drawn.startsWith(name));
            EXPECT_LE(fm.horizontalAdvance(name), shownWidth) << "the name whole";
            if (drawn.size() > 67)
                EXPECT_GE(fm.horizontalAdvance(drawn.left(67)), shownWidth) << "fields in view";
        }
        combo->hidePopup();
    };
    // The list under test belongs to the board-fee kind, so the dialog is opened with "D" and not
    // with "R".
    gsTipoRecibo = "D";
    gsModoTrabajador = "0";
    gsTipoDocTrab = "6";
    WorkerDialog worker(this->model, *db);
    ui::Frm61501 window(worker);
    check(window, qobject_cast<QComboBox*>(window.control("cmbTipoDoc")), worker.cmbTipoDoc.items);
    gsSysUser = host::defaultSysUser();
    ui::FrmConsulta01 query(*db);
    check(query, qobject_cast<QComboBox*>(query.control("cmbRep")), query.model().cmbRep.items);
}

// Tab after "Nombres" enters the receipt grid, runs over its cells and
// goes on to Nuevo; Shift+Tab from its first cell goes back to the names.
TEST_F(DialogsGuiTest, TabPassesTheReceiptGridOnToItsButtons) {
    worker(kIssuer, "R");
    receipt(kIssuer, "R", "00000001", 100);
    receipt(kIssuer, "R", "00000002", 200);
    gsTipoRecibo = "R";
    gsModoTrabajador = "1";
    gsTipoDocTrab = "6";
    WorkerDialog model(this->model, *db, selectedRow(kIssuer));
    ui::Frm61501 window(model);
    window.show();
    QApplication::setActiveWindow(&window);
    QTableWidget* grid = window.grid();
    ASSERT_EQ(grid->rowCount(), 2);
    QWidget* names = window.control("TxtDes_No1");
    names->setFocus();
    QTest::keyClick(names, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    // The bound ends the loop if the grid never lets go of the focus; the check after it then
    // fails instead of the test hanging.
    for (int i = 0; i < 100 && grid->hasFocus(); ++i) QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(window.control("CmdNuevoRec")->hasFocus());
    grid->setFocus();
    // A cell in the middle of the last row, from which a plain Tab would still have cells to
    // visit.
    grid->setCurrentCell(1, 3);
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(window.control("CmdNuevoRec")->hasFocus()) << "Ctrl+Tab from any cell";
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier set.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(names->hasFocus());
}

// The worker, receipt and query windows: the keyboard leaves every grid,
// and Enter presses every button.
TEST_F(DialogsGuiTest, TheKeyboardLeavesEveryGridAndPressesEveryButton) {
    const auto check = [](QWidget& w) {
        EXPECT_THAT(testsupport::keyboardFaults(&w), ::testing::IsEmpty())
            << w.windowTitle().toStdString();
    };
    worker(kIssuer, "R");
    receipt(kIssuer, "R", "00000001", 100);
    worker(kIssuer, "D", 6, 1);
    receipt(kIssuer, "D", "00000001", 300);
    // The same issuer is stored under both kinds, each with one receipt, so neither grid is empty
    // when the keyboard walks through it.
    for (const char* kind : {"R", "D"}) {
        gsTipoRecibo = kind;
        gsModoTrabajador = "1";
        gsTipoDocTrab = "6";
        WorkerDialog model(this->model, *db, selectedRow(kIssuer, 1));
        ui::Frm61501 window(model);
        check(window);
    }
    // Mode "0" starts a new worker, which is enough for the receipt window: it needs only an
    // issuer number.
    gsTipoRecibo = "R";
    gsModoTrabajador = "0";
    WorkerDialog worker(this->model, *db);
    worker.Form_Load();
    worker.textEdited("TxtNum_Ruc", kIssuer);
    gsModoRecibo = "0";
    ReceiptDialog receipt(worker);
    ui::Frm61502 window(receipt);
    check(window);
    gsSysUser = host::defaultSysUser();
    const QString ruc = host::demoTaxpayers().first().ruc;
    exec("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario) VALUES (6,?,'200601','0985')",
         {ruc});
    // The query needs a stored worker to list, as an empty grid would have no cells for the
    // keyboard to get out of.
    exec(
        "INSERT INTO F985RDCAB VALUES (6,?,'200601','0985','R',6,'10000000014','GARCIA',"
        "'MENDEZ','ANA',NULL,0,1,NULL,2,300,30,0,'000000')",
        {ruc});
    ui::FrmConsulta01 query(*db);
    query.model().CmbRuc_Click(
        qobject_cast<QComboBox*>(query.control("CmbRuc"))->findText(ruc, Qt::MatchStartsWith));
    query.sync();
    QLineEdit* periodo = line(query.control("MkePeriodo"));
    periodo->setFocus();
    periodo->setCursorPosition(0);
    QTest::keyClicks(periodo, "012006");
    // Stops here if the typed period did not bring up the row, since the walk below is meant to
    // cross a filled grid.
    ASSERT_EQ(query.grid()->rowCount(), 1);
    check(query);
}

// The handlers the receipt windows run on leaving a field that can show a
// box, each field left by Tab as a user leaves it, with boxes that take the
// keyboard from the window and give it back as they close: each box shows
// once, and the window getting the keyboard back later shows nothing.
TEST_F(DialogsGuiTest, EachBoxShownOnLeavingAFieldShowsOnce) {
    gsPeriodo = "200707";
    gsTipoRecibo = "R";
    gsModoTrabajador = "0";
    gsTipoDocTrab = "6";
    WorkerDialog workerModel(this->model, *db);
    ui::Frm61501 workerWindow(workerModel);
    WorkerDialog issuer(this->model, *db);
    issuer.Form_Load();
    issuer.textEdited("TxtNum_Ruc", kIssuer);
    gsModoRecibo = "0";
    ReceiptDialog receiptModel(issuer);
    receiptModel.cmbDocRet_Click(1);  // a receipt, not a credit note
    ui::Frm61502 receiptWindow(receiptModel);
    // Each row gives a field a text that makes its leaving handler ask or complain. An empty text
    // means the field is left blank, and 1000 is below the 1,500 its message speaks of.
    const struct {
        QDialog* window;
        const char* field;
        QString typed;
        QString box;  // the start of its text
    } rows[] = {
        {&workerWindow, "TxtNum_Ruc", kBadRuc, "Número de RUC no es válido."},
        {&workerWindow, "TxtDes_Mat", "", "No ha ingresado el apellido materno. ¿Desea continuar?"},
        {&workerWindow, "TxtDes_No1", "", "No ha ingresado el Primer Nombre. ¿Desea continuar?"},
        {&receiptWindow, "TxtNum_Ser", "A123", "La Serie contiene letra(s)"},
        {&receiptWindow, "TxtMto_Rec", "1000",
         "Los recibos por honorarios que no excedan el monto de S/. 1,500, no se encuentran"},
    };
    testsupport::ReactivatingMessages boxes;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        row.window->show();
        QApplication::setActiveWindow(row.window);
        QLineEdit* field = line(row.window == &workerWindow ? workerWindow.control(row.field)
                                                            : receiptWindow.control(row.field));
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        // The windows are used again from row to row, so what the field already holds is removed
        // before typing.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, row.typed);
        // Cleared after the typing, so that only boxes raised by leaving the field are counted.
        boxes.clear();
        QTest::keyClick(field, Qt::Key_Tab);
        // A depth of one means that no box opened while another was still up, which would happen
        // if the returning focus ran the handler again.
        EXPECT_EQ(boxes.deepest(), 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().prompt.startsWith(row.box)) << boxes.last().prompt.toStdString();
        // Taking the activation away and giving it back repeats the focus events of a user who
        // switches programs. The count must stay at one.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(row.window);
        EXPECT_EQ(boxes.count(), 1);
        // Hidden so that the next row shows and activates its window afresh, even when it is the
        // same one.
        row.window->hide();
    }
}

}  // namespace
}  // namespace receipts::testing
