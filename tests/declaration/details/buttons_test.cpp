// The buttons under the detail lists, the double clicks of their grids and
// the single deletions they run.
#include "core/conexion.h"
#include "core/globals.h"
#include "declaration/form_windows.h"
#include "tests/declaration/details/details_fixture.h"
#include "tests/declaration/details/statement_faults.h"

namespace declaration::testing {
namespace {

using details::DataControl;
using details::ListButtons;

// Records the windows opened (name and the fields they got) and runs what
// each window does while it is open.
class Windows {
public:
    // The registered handlers hold this, so the object must outlive the clicks made with it and
    // must not be copied. The action is looked up when the window opens, which lets a test set it
    // after construction.
    explicit Windows(const QStringList& names) : names_(names) {
        for (const QString& n : names)
            registerFormWindow(n, [this, n](const WindowFields& f) {
                opened << n;
                // Overwritten at each opening: after several windows these are the fields of the
                // last one.
                fields = f;
                if (auto it = actions.find(n); it != actions.end()) it->second();
                return QString();
            });
    }
    // Takes the names out again, or a later opening would run a handler whose object is gone.
    ~Windows() {
        for (const QString& n : names_) unregisterFormWindow(n);
    }
    QStringList opened;
    WindowFields fields;
    std::map<QString, std::function<void()>> actions;

private:
    QStringList names_;
};

class ButtonsTest : public DetailsTest {
protected:
    // The base fixture is built first, so lists already exists when the buttons are tied to it.
    ButtonsTest() : buttons(*lists) {}
    FakeGrid grid(DataControl c) { return FakeGrid(*db, details::loadedStatement(c)); }
    ListButtons buttons;
};

TEST_F(ButtonsTest, ModificarOnAnEmptyListTellsSoInAnEditableDeclarationOnly) {
    FakeGrid g = grid(DataControl::Percepciones);
    Windows w({"frmPerCab"});
    model.caption = "Formulario 0985";
    // The index picks the action and differs between the button rows: cmdPercepcion modifies with
    // 2 and deletes with 3, cmdRetencion modifies with 1 and deletes with 2.
    buttons.cmdPercepcion_Click(2, g);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, "No existen registros para modificar");
    EXPECT_EQ(messages.last().title, "Formulario 0985");
    EXPECT_EQ(g.focused, QStringList{"cmdPercepcion(1)"});
    EXPECT_TRUE(w.opened.isEmpty());
    // These globals are set even though the click ends in the message and no window opens.
    EXPECT_EQ(gsTipoRetencion, "P");
    EXPECT_EQ(gyTipoErrores, 1);

    gbHistorico = true;
    buttons.cmdPercepcion_Click(2, g);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(w.opened.isEmpty());
}

TEST_F(ButtonsTest, ModificarOpensTheCurrentRowAndKeepsItCurrent) {
    for (const char* n : {"00000001", "00000002", "00000003"})
        certificate("TMPF985RETCAB", "20100000009", "0001", QString::fromLatin1(n), "10");
    FakeGrid g = grid(DataControl::Retenciones);
    g.setCurrentRow(1);
    Windows w({"frmRetCab"});
    buttons.cmdRetencion_Click(1, g);
    EXPECT_EQ(w.opened, QStringList{"frmRetCab"});
    EXPECT_EQ(w.fields.value("num_cr").toString(), "00000002");
    EXPECT_FALSE(gbNuevoDetalle);
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_TRUE(model.state.bModificado);

    g.setCurrentRow(-1);  // rows but none selected
    buttons.cmdRetencion_Click(1, g);
    EXPECT_EQ(messages.last().prompt, "Tiene que seleccionar registro a modificar");
    EXPECT_EQ(g.focused.last(), "cmdRetencion(0)");
}

TEST_F(ButtonsTest, NuevoClosedWithoutChangesStillMarksTheDeclarationModified) {
    FakeGrid g = grid(DataControl::Tercera);
    Windows w({"frmRetTercera"});
    // Cleared first, so that the true below can come only from the click.
    model.state.bModificado = false;
    buttons.cmdTercera_Click(0, g);
    EXPECT_EQ(w.opened, QStringList{"frmRetTercera"});
    EXPECT_TRUE(gbNuevoDetalle);
    EXPECT_EQ(gsTipoRetencion, "R");
    EXPECT_TRUE(model.state.bModificado);
    EXPECT_GE(g.requeries, 2);
}

TEST_F(ButtonsTest, DeletingAReceivedPerceptionTakesItsPaymentVouchersAnInternalSaleOnlyItsType) {
    // The three rows share document, series and number and differ in the fields after them, so a
    // deletion keyed on those three alone would take them all.
    perception("20100000009", "0001", "00000001", "10");
    perception("20100000009", "0001", "00000001", "20", "2", "01");
    perception("20100000009", "0001", "00000001", "30", "2", "12");
    payment("TMPF985PERDET", "20100000009", "0001", "00000001", "5", "P");
    QStringList refresh;
    model.hooks.RefrescarGridPER = [&] { refresh << "RefrescarGridPER"; };
    model.hooks.SumaTotal = [&](const QString& k) { refresh << "SumaTotal " + k; };
    model.hooks.CanCabPER = [&] { refresh << "CanCabPER"; };
    // Ordered by rowid, the grid's row numbers follow the order of insertion: 0 received, 1 type
    // 01, 2 type 12.
    FakeGrid g(*db, "SELECT * FROM TMPF985PERCAB ORDER BY rowid");

    g.setCurrentRow(2);  // the internal sale of type 12
    // The answer is queued before the click, which asks its question and deletes within the one
    // call.
    messages.answer(platform::vbYes);
    buttons.cmdPercepcion_Click(3, g);
    EXPECT_EQ(messages.last().prompt, "¿Confirma que va eliminar el registro seleccionado?");
    EXPECT_EQ(messages.last().title, "Eliminar Formulario");
    EXPECT_EQ(messages.last().defaultResult(), platform::vbNo);
    EXPECT_EQ(column("SELECT tip_com FROM TMPF985PERCAB ORDER BY rowid"),
              (QStringList{"XX", "01"}));
    // The payment voucher carries the same document, series and number as the deleted sale, yet it
    // belongs to the received perception and stays.
    EXPECT_EQ(rows("TMPF985PERDET"), 1);
    EXPECT_EQ(refresh, (QStringList{"RefrescarGridPER", "SumaTotal P", "CanCabPER"}));

    g.setCurrentRow(0);
    messages.answer(platform::vbYes);
    buttons.cmdPercepcion_Click(3, g);
    // Row 0 is the received one; its voucher goes with it, while the internal sale of type 01 with
    // the same numbers stays.
    EXPECT_EQ(column("SELECT tip_com FROM TMPF985PERCAB"), QStringList{"01"});
    EXPECT_EQ(rows("TMPF985PERDET"), 0);
}

TEST_F(ButtonsTest, NoAtTheConfirmationDeletesNothingAndReturnsToTheGrid) {
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "10");
    payment("TMPF985RETDET", "20100000009", "0001", "00000001", "5");
    FakeGrid g = grid(DataControl::Retenciones);
    g.setCurrentRow(0);
    messages.answer(platform::vbNo);
    buttons.cmdRetencion_Click(2, g);
    EXPECT_EQ(rows("TMPF985RETCAB"), 1);
    EXPECT_EQ(rows("TMPF985RETDET"), 1);
    EXPECT_EQ(g.focused, QStringList{"dbgpercepcion(0)"});

    messages.answer(platform::vbYes);
    buttons.cmdRetencion_Click(2, g);
    EXPECT_EQ(rows("TMPF985RETCAB"), 0);
    EXPECT_EQ(rows("TMPF985RETDET"), 0);
}

TEST_F(ButtonsTest, FailedDeletionIsShownOnceAndUndone) {
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "10");
    payment("TMPF985RETDET", "20100000009", "0001", "00000001", "5");
    // RAISE(ABORT) undoes just the statement that fails. If the certificate was deleted before its
    // payments, it can be back only because the whole deletion is undone.
    exec(
        "CREATE TRIGGER refuse BEFORE DELETE ON TMPF985RETDET BEGIN "
        "SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(lists->eliminar_RetPer("20100000009", "R", "0001", "00000001"));
    EXPECT_EQ(rows("TMPF985RETCAB"), 1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, "Error al Ejecutar Sentencia SQL");
}

TEST_F(ButtonsTest, DeletingOneSupplyNumberOfThreeLeavesTwo) {
    for (const char* n : {"1", "2", "3"}) supply("TMPF985SUMINI", QString::fromLatin1(n));
    FakeGrid g = grid(DataControl::Suministros);
    g.setCurrentRow(1);
    messages.answer(platform::vbYes);
    buttons.cmdSum_Click(1, g);
    EXPECT_EQ(messages.last().title, "Eliminar suministro");
    EXPECT_EQ(model.controls.text("lblNumSum"), "2 Suministros");
    // Row 1 counted from 0 is supply number 2; the label above is the count of what is left.
    EXPECT_EQ(column("SELECT num_sum FROM TMPF985SUMINI"), (QStringList{"1", "3"}));
    EXPECT_EQ(g.rowCount(), 2);
}

TEST_F(ButtonsTest, DoubleClicksOfASentDeclarationOpenOnlyTheWorker) {
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "10");
    worker("20100000009", "D", 1);
    FakeGrid vouchers = grid(DataControl::Retenciones);
    FakeGrid workers = grid(DataControl::Trabajadores);
    vouchers.setCurrentRow(0);
    workers.setCurrentRow(0);
    Windows w({"frmRetCab", "Frm61501"});
    gbHistorico = true;
    buttons.dbgpercepcion_DblClick(0, vouchers);
    buttons.GrdDatos_DblClick(workers);
    // The voucher's double click opens nothing in a sent declaration, the worker's opens with mode
    // "1"; a new worker gets mode "0".
    EXPECT_EQ(w.opened, QStringList{"Frm61501"});
    EXPECT_EQ(gsModoTrabajador, "1");
    EXPECT_EQ(gsTipoRecibo, "D");
    EXPECT_EQ(gsTipoDocTrab, "1");
    EXPECT_EQ(w.fields.value("num_doc_ret").toString(), "20100000009");
}

TEST_F(ButtonsTest, NewWorkerAndImportRewriteTheBoxesAndTheWorkerCount) {
    FakeGrid workers = grid(DataControl::Trabajadores);
    Windows w({"Frm61501", "frmTransferencia"});
    // Plays the part of the dialog: it saves a worker with the receipt type taken from the global,
    // so the click has to set gsTipoRecibo before it opens the window.
    w.actions["Frm61501"] = [&] {
        worker("20100000009", gsTipoRecibo, gsTipoDocTrab.toInt());
        receipt("20100000009", gsTipoRecibo, "00000001", 100, 10);
    };
    buttons.cmdDietas_Click(workers);
    EXPECT_EQ(gsTipoRecibo, "D");
    EXPECT_EQ(gsModoTrabajador, "0");
    // The amount of a type D receipt goes to box 547, that of the type R receipt imported below to
    // 320 and its second amount to 321.
    EXPECT_EQ(t(547), "100");
    EXPECT_EQ(model.controls.get("lblNumTrab").caption, "Total de trabajadores : 1");
    EXPECT_EQ(model.state.iTrabajadores, 1);
    EXPECT_EQ(workers.focused, QStringList{"txtvalor(322)"});

    w.actions["frmTransferencia"] = [&] {
        worker("20300000005", "R");
        receipt("20300000005", "R", "00000007", 2000, 200);
    };
    buttons.CmdImportar_Click(workers);
    EXPECT_EQ(gyTipoErrores, 2);
    EXPECT_EQ(t(320), "2,000");
    EXPECT_EQ(t(321), "200");
    EXPECT_EQ(model.state.iTrabajadores, 2);
}

TEST_F(ButtonsTest, WorkerDeletionPassesTheRowsDocumentType) {
    // Same number with two document types: a deletion by number alone would remove both workers
    // and the count would be 0.
    worker("20100000009", "R", 1);
    worker("20100000009", "R", 6);
    FakeGrid workers = grid(DataControl::Trabajadores);
    workers.setCurrentRow(1);
    messages.answer(platform::vbYes);
    buttons.CmdEliminaRazon_Click(workers);
    EXPECT_EQ(column("SELECT tip_doc_ret FROM TMPF985RDCAB"), QStringList{"1"});
    EXPECT_EQ(model.state.iTrabajadores, 1);

    exec("DELETE FROM TMPF985RDCAB");
    // The rows were deleted behind the grid's back, so it has to read again before it can know
    // that it is empty. No answer is queued: the empty list is told before any question.
    workers.requery();
    buttons.CmdEliminaRazon_Click(workers);
    EXPECT_EQ(messages.last().prompt, "No existen registros para eliminar");
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    EXPECT_EQ(workers.focused.last(), "CmdNuevaRazon");
}

// Deleting a worker from the form's list, and the list, the fee-receipt
// boxes and the worker count read after it, are one action: whichever of
// its statements fails, the form's guard tells it once and nothing of it
// stays; with none failing, all of it shows.
TEST_F(ButtonsTest, AWorkerDeletionFailingAtAnyStatementLeavesItAllAsItWas) {
    worker("20100000009", "R");
    receipt("20100000009", "R", "00000001", 100, 10);
    worker("20300000005", "R");
    receipt("20300000005", "R", "00000002", 50, 5);
    // Fills the boxes from the receipts, so that there is a total to fall back to: 100 + 50 = 150.
    lists->Suma_Montos();
    FakeGrid workers = grid(DataControl::Trabajadores);
    model.state.iTrabajadores = 2;
    ASSERT_EQ(t(320), "150");
    // The action runs again for each statement it makes, with the k-th one failing; k = 0 is the
    // run without a failure. Whatever a run needs, such as the queued answer and the current row,
    // is therefore set inside the action.
    testsupport::faultEachStatement(
        *db,
        [&] {
            messages.clear();
            messages.answer(platform::vbYes);
            workers.setCurrentRow(0);
            return runGuardedAction([&] { buttons.CmdEliminaRazon_Click(workers); });
        },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("statement " + std::to_string(k) + ": " + failed.toStdString());
            if (k == 0) {
                EXPECT_TRUE(done);
                EXPECT_EQ(column("SELECT num_doc_ret FROM TMPF985RDCAB"),
                          QStringList{"20300000005"});
                EXPECT_EQ(t(320), "50");
                EXPECT_EQ(model.state.iTrabajadores, 1);
                EXPECT_EQ(workers.rowCount(), 1);
                return;
            }
            EXPECT_FALSE(done);
            ASSERT_EQ(messages.count(), 2) << "the question, then the failure once";
            EXPECT_EQ(messages.last().title, "Mensaje");
            // The tables are not enough: the box, the count and the grid's rows have to stand as
            // before too, or the form would show a deletion that was undone.
            EXPECT_EQ(rows("TMPF985RDCAB"), 2);
            EXPECT_EQ(rows("TMPF985RDDET"), 2);
            EXPECT_EQ(t(320), "150");
            EXPECT_EQ(model.state.iTrabajadores, 2);
            EXPECT_EQ(workers.rowCount(), 2);
        });
}

// What the form reads once the worker dialog has closed (its boxes, the
// list, the count) is one: a read that fails leaves the boxes, the list and
// the count as they stood, never a count of a list that was not read.
TEST_F(ButtonsTest, TheReadsAfterTheWorkerDialogFailWithTheCountAsItStood) {
    worker("20100000009", "R");
    receipt("20100000009", "R", "00000001", 100, 10);
    FakeGrid workers = grid(DataControl::Trabajadores);
    Windows w({"Frm61501"});
    model.state.iTrabajadores = 1;
    model.controls.setCaption("lblNumTrab", "Total de trabajadores : 1");
    // What the dialog saved, the form has not read yet.
    worker("20300000005", "R");
    // The grid was read before this worker was saved and the boxes were not summed at all, which
    // is why a failure leaves one row, a count of 1 and an empty box 320.
    receipt("20300000005", "R", "00000002", 50, 5);
    testsupport::faultEachStatement(
        *db,
        [&] {
            messages.clear();
            return runGuardedAction([&] { buttons.CmdNuevaRazon_Click(workers); });
        },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("statement " + std::to_string(k) + ": " + failed.toStdString());
            const int count = k == 0 ? 2 : 1;
            EXPECT_EQ(done, k == 0);
            // There is no question in this action, so a failure shows as the one message.
            EXPECT_EQ(messages.count(), k == 0 ? 0 : 1);
            EXPECT_EQ(model.state.iTrabajadores, count);
            EXPECT_EQ(model.controls.get("lblNumTrab").caption,
                      "Total de trabajadores : " + QString::number(count));
            EXPECT_EQ(workers.rowCount(), count);
            EXPECT_EQ(t(320), k == 0 ? "150" : "");
        });
}

TEST_F(ButtonsTest, VoucherGridsShowTheAmountWithCents) {
    // Column 4 holds the amount and gets thousands separators and two decimals; the text of column
    // 3 passes unchanged.
    EXPECT_EQ(ListButtons::dbgpercepcion_FormatText(4, "1234.5"), "1,234.50");
    EXPECT_EQ(ListButtons::dbgpercepcion_FormatText(3, "1234.5"), "1234.5");
    EXPECT_EQ(ListButtons::windowOf("cmdPercepcion(4)"), "frmTranPercep");
    // This button deletes, so it has no window and gives an empty name.
    EXPECT_EQ(ListButtons::windowOf("cmdRetencion(2)"), "");
}

}  // namespace
}  // namespace declaration::testing
