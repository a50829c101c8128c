// The worker dialog: its identification checks, count labels, saving,
// deletions and the closing question, against a host database.
#include "declaration/details/action_writes.h"
#include "tests/declaration/details/statement_faults.h"
#include "tests/receipts/receipts_fixture.h"

namespace receipts::testing {
namespace {

using platform::vbCancel;
using platform::vbCritical;
using platform::vbNo;
using platform::vbYes;

class WorkerDialogTest : public ReceiptsTest {};

// Valida_Cab stops at its first failing rule, with that rule's message,
// title, icon and focus.
TEST_F(WorkerDialogTest, ValidaCabRefusesByTheFirstFailingRule) {
    struct Case {
        const char* name;
        QString kind;
        std::function<void(WorkerDialog&)> setup;
        QString message, title;
        QString focus;  // empty: the focus does not move
    };
    const QString caption = QStringLiteral("Recibos");
    const QList<Case> cases = {
        {"duplicate flagged", "R",
         [](WorkerDialog& w) {
             w.textEdited("TxtNum_Ruc", kDeclarant);
             w.bDocIngresado = true;
         },
         "El número de documento ya fue ingresado", "Error", ""},
        {"declarant's RUC", "R", [](WorkerDialog& w) { w.textEdited("TxtNum_Ruc", kDeclarant); },
         "Número de RUC del independiente es igual al del declarante ", "Error", ""},
        {"no number", "R", [](WorkerDialog& w) { w.textEdited("TxtNum_Ruc", "   "); },
         "Debe ingresar el Número de documento", caption, "TxtNum_Ruc"},
        {"short RUC", "R", [](WorkerDialog& w) { w.textEdited("TxtNum_Ruc", "1234"); },
         "Verifique la longitud del documento", "Error", ""},
        {"RUC state 5", "R",
         [this](WorkerDialog& w) {
             w.textEdited("TxtNum_Ruc", kIssuer);
             util.estado = 5;
         },
         "Verifique la longitud del documento", "Error", "TxtNum_Ruc"},
        {"no surname", "R", [](WorkerDialog& w) { w.textEdited("TxtNum_Ruc", kIssuer); },
         "Debe ingresar el Apellido Paterno", caption, "TxtDes_Pat"},
        {"no domicile", "D",
         [](WorkerDialog& w) {
             w.textEdited("TxtNum_Ruc", kIssuer);
             w.textEdited("TxtDes_Pat", "ROJAS");
         },
         "Debe indicar la condicion de domiciliado o no domiciliado",
         "Dietas y retenciones de no domiciliados", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        util.estado = -1;
        auto w = openWorker(c.kind, "0");
        c.setup(*w);
        messages.clear();
        focused.clear();
        EXPECT_FALSE(w->Valida_Cab("6"));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, c.message);
        EXPECT_EQ(messages.last().title, c.title);
        EXPECT_EQ(messages.last().icon(), vbCritical);
        EXPECT_EQ(focused, c.focus.isEmpty() ? QStringList() : QStringList{c.focus});
    }
    util.estado = -1;
    auto w = openWorker("R", "0");
    w->textEdited("TxtNum_Ruc", kBadRuc);  // a wrong check digit alone passes
    w->textEdited("TxtDes_Pat", "ROJAS");
    EXPECT_TRUE(w->Valida_Cab("6"));
}

TEST_F(WorkerDialogTest, LoadingLaysOutEachKind) {
    auto r = openWorker("R", "0", "1");
    EXPECT_EQ(r->caption(), "Recibos");
    EXPECT_EQ(gsTipoDocTrab, "6");
    EXPECT_EQ(r->maxLength("TxtNum_Ruc"), 11);
    EXPECT_FALSE(r->controls.get("cmbTipoDoc").visible);
    EXPECT_EQ(r->controls.get("TxtNum_Ruc").left, 1080);
    EXPECT_EQ(r->controls.text("lblNumRec"), "Cantidad de Recibos : 0");

    auto d = openWorker("D", "0");
    EXPECT_EQ(d->caption(), "Dietas y retenciones de no domiciliados");
    EXPECT_EQ(d->cmbTipoDoc.text().left(2), "06");
    EXPECT_EQ(d->controls.get("lblDescDocumento").caption.trimmed(),
              "REG. UNICO DE CONTRIBUYENTES");
    EXPECT_EQ(d->controls.text("lblNumRec"), "Cantidad de Dietas : 0");
    // Only the amounts and the kind show until "Domiciliado" is chosen.
    std::vector<int> shown;
    for (int c = 0; c < kReceiptColumns; ++c)
        if (d->grid.visible[c]) shown.push_back(c);
    EXPECT_EQ(shown, (std::vector<int>{3, 6, 9, 12}));
    d->optDomicilio_Click(1);
    EXPECT_TRUE(d->grid.visible[4] && d->grid.visible[5] && d->grid.visible[7] &&
                d->grid.visible[8]);

    // Another type empties the number and takes its length.
    d->textEdited("TxtNum_Ruc", kIssuer);
    const int dni = d->cmbTipoDoc.items.indexOf(
        *std::find_if(d->cmbTipoDoc.items.begin(), d->cmbTipoDoc.items.end(),
                      [](const QString& s) { return s.startsWith("01"); }));
    d->cmbTipoDoc_Click(dni);
    EXPECT_EQ(d->number(), "");
    EXPECT_EQ(gsTipoDocTrab, "1");
    EXPECT_EQ(d->maxLength("TxtNum_Ruc"), 8);
}

// After loading an issuer counts his receipts only; after the fee-receipt
// dialog the grid's rows, credit notes included, each moment its own text.
TEST_F(WorkerDialogTest, CountLabelsFollowTheMoment) {
    worker(kIssuer, "R");
    receipt(kIssuer, "R", "00000001", 100);
    receipt(kIssuer, "R", "00000002", 100);
    receipt(kIssuer, "N", "00000001", -50);
    auto w = openWorker("R", "1", "6", selectedRow(kIssuer));
    EXPECT_EQ(w->controls.text("lblNumRec"), "Cantidad de Recibos : 2");
    EXPECT_EQ(w->grid.rowCount(), 3);
    EXPECT_EQ(w->grid.cell(2, 3), "(50.00)");
    EXPECT_EQ(w->grid.cell(2, 12), "NOTA DE CREDITO");
    w->CmdModificaRec_Click();
    EXPECT_EQ(w->controls.text("lblNumRec"), "Cantidad de Recibos : 3");

    worker("44556677", "D", 1, 1);
    receipt("44556677", "D", "00000001", 100, 1);
    auto d = openWorker("D", "1", "1", selectedRow("44556677", "1"));
    EXPECT_EQ(d->optDomicilio, 1);
    d->textEdited("TxtDes_Pat", "ROJAS");
    d->CmdNuevoRec_Click();
    EXPECT_EQ(d->controls.text("lblNumRec"), "Cantidad de Dietas: 1");
    d->CmdModificaRec_Click();
    EXPECT_EQ(d->controls.text("lblNumRec"), "Cantidad de Dietas : 1");

    auto empty = openWorker("D", "0");
    empty->textEdited("TxtNum_Ruc", kIssuer);
    empty->textEdited("TxtDes_Pat", "ROJAS");
    empty->optDomicilio_Click(0);
    empty->CmdNuevoRec_Click();
    EXPECT_EQ(empty->controls.text("lblNumRec"), "Cantidad de Dietas : 0");
}

TEST_F(WorkerDialogTest, AcceptingWritesTheWorkerRow) {
    // An issuer whose RUC fails the check digit is saved with state "0".
    auto r = openWorker("R", "0");
    r->textEdited("TxtNum_Ruc", kBadRuc);
    r->textEdited("TxtDes_Pat", "ROJAS");
    r->CmdAceptaRec_Click();
    EXPECT_EQ(messages.last().prompt, "Debe ingresar al menos un Recibo por honorarios");
    EXPECT_EQ(rows("TMPF985RDCAB"), 0);
    receipt(kBadRuc, "R", "00000001", 100);
    r->rebindReceipts();
    r->CmdAceptaRec_Click();
    EXPECT_EQ(messages.last().prompt, "La información fue grabada satisfactoriamente. ");
    EXPECT_EQ(closes, 1);

    // A board-fee recipient with a national identity card always gets 1.
    auto d = openWorker("D", "0");
    d->cmbTipoDoc_Click(1);  // "01" follows "06" in the list's order
    ASSERT_EQ(gsTipoDocTrab, "1");
    d->textEdited("TxtNum_Ruc", "44556677");
    d->textEdited("TxtDes_Pat", "ROJAS");
    d->optDomicilio_Click(1);
    receipt("44556677", "D", "00000001", 100, 1);
    d->rebindReceipts();
    d->CmdAceptaRec_Click();
    EXPECT_EQ(rowTexts("SELECT num_doc_ret, Tip_Retencion, tip_doc_ret, Des_Pat, ruc_estado, "
                       "ind_domicilio FROM TMPF985RDCAB ORDER BY rowid"),
              (QStringList{QStringLiteral("%1|R|6|ROJAS|0|<null>").arg(kBadRuc),
                           "44556677|D|1|ROJAS|1|1"}));

    // Accepting an existing worker updates his names only.
    auto e = openWorker("D", "1", "1", selectedRow("44556677", "1"));
    e->textEdited("TxtDes_Pat", "RAMOS");
    e->CmdAceptaRec_Click();
    EXPECT_EQ(rowTexts("SELECT Des_Pat, tip_doc_ret, ind_domicilio FROM TMPF985RDCAB WHERE "
                       "num_doc_ret='44556677'"),
              QStringList{"RAMOS|1|1"});
}

TEST_F(WorkerDialogTest, LeavingTheNumberFindsDuplicatesAndBorrowsNames) {
    worker(kIssuer, "R");
    worker("44556677", "D", 1);
    // The same recipient again: refused on leaving and by Nuevo.
    auto d = openWorker("D", "0");
    d->cmbTipoDoc_Click(1);
    d->textEdited("TxtNum_Ruc", "44556677");
    d->LostFocus("TxtNum_Ruc");
    EXPECT_EQ(messages.last().prompt, "Número de Documento ya fue ingresado");
    d->textEdited("TxtDes_Pat", "ROJAS");
    d->optDomicilio_Click(0);
    d->CmdNuevoRec_Click();
    EXPECT_EQ(messages.last().prompt, "El número de documento ya fue ingresado");

    // An issuer is no duplicate of a recipient: his names are copied.
    auto byRuc = openWorker("D", "0");
    byRuc->textEdited("TxtNum_Ruc", kIssuer);
    messages.clear();
    byRuc->LostFocus("TxtNum_Ruc");
    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(byRuc->bDocIngresado);
    EXPECT_EQ(byRuc->controls.text("TxtDes_Pat"), "PEREZ");
    EXPECT_EQ(byRuc->controls.text("TxtDes_No1"), "JUAN");

    // A wrong check digit asks; No returns to the box.
    auto bad = openWorker("R", "0");
    bad->textEdited("TxtNum_Ruc", kBadRuc);
    messages.answer(vbNo);
    focused.clear();
    bad->LostFocus("TxtNum_Ruc");
    EXPECT_EQ(messages.last().title, "Confirmación");
    EXPECT_EQ(focused, QStringList{"TxtNum_Ruc"});
}

TEST_F(WorkerDialogTest, DeletingTheLastBoardFeeOfANewRecipientReopensTheIdentification) {
    auto d = openWorker("D", "0");
    d->textEdited("TxtNum_Ruc", kIssuer);
    receipt(kIssuer, "D", "00000001", 100);
    d->rebindReceipts();
    d->lockIdentification(true);
    messages.answer(vbYes);
    d->CmdEliminaRec_Click();
    EXPECT_EQ(rows("TMPF985RDDET"), 0);
    EXPECT_EQ(d->controls.text("lblNumRec"), "Cantidad de Dietas : 0 ");
    EXPECT_TRUE(d->controls.get("TxtNum_Ruc").enabled);
    EXPECT_TRUE(d->controls.get("cmbTipoDoc").enabled);
    EXPECT_TRUE(d->controls.get("optDomicilio(1)").enabled);
}

// The deletion removes the grid's current row only and re-reads the
// worker's own list: the same number under another document type keeps its
// board fees out of it.
TEST_F(WorkerDialogTest, DeletionRemovesTheCurrentRowAndRereadsTheWorkersOwnList) {
    worker("44556677", "D", 1, 0);
    receipt("44556677", "D", "00000001", 100, 1);
    receipt("44556677", "D", "00000002", 200, 1);
    receipt("44556677", "D", "00000001", 300, 4);
    auto d = openWorker("D", "1", "1", selectedRow("44556677", "0"));
    ASSERT_EQ(d->grid.rowCount(), 2);
    d->grid.setCurrentRow(1);
    messages.answer(vbYes);
    d->CmdEliminaRec_Click();
    EXPECT_EQ(rowTexts("SELECT tip_doc_ret, num_rec FROM TMPF985RDDET ORDER BY rowid"),
              (QStringList{"1|00000001", "4|00000001"}));
    EXPECT_EQ(d->grid.rowCount(), 1);
    EXPECT_EQ(d->controls.text("lblNumRec"), "Cantidad de Dietas : 1");
    EXPECT_FALSE(d->controls.get("TxtNum_Ruc").enabled);  // an existing worker stays locked

    messages.answer(vbNo);
    d->CmdEliminaRec_Click();
    EXPECT_EQ(rows("TMPF985RDDET"), 2);
}

// Salir on a recipient without board fees removes him through the form's
// deletion, which keeps a recipient of the same number and another type.
TEST_F(WorkerDialogTest, SalirRemovesOnlyTheRecipientOfItsDocumentType) {
    worker("44556677", "D", 1);
    receipt("44556677", "D", "00000001", 100, 1);
    auto d = openWorker("D", "0");
    d->cmbTipoDoc_Click(2);  // "04"
    ASSERT_EQ(gsTipoDocTrab, "4");
    d->textEdited("TxtNum_Ruc", "44556677");
    messages.answer(vbYes);
    messages.answer(vbYes);
    d->CmdSalirRec_Click();
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.shown().at(1).title, "Eliminar Registro");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rows("TMPF985RDCAB"), 1);
    EXPECT_EQ(rows("TMPF985RDDET"), 1);

    // Declining either question keeps the dialog open on Nuevo.
    auto e = openWorker("R", "0");
    e->textEdited("TxtNum_Ruc", kIssuer);
    messages.answer(vbNo);
    focused.clear();
    e->CmdSalirRec_Click();
    EXPECT_EQ(focused, QStringList{"CmdNuevoRec"});
    EXPECT_EQ(closes, 1);
}

TEST_F(WorkerDialogTest, ClosingQuestionNoRemovesAnUnacceptedIssuersReceipts) {
    receipt(kIssuer, "R", "00000001", 100);
    receipt(kIssuer, "N", "00000001", -100);
    receipt(kIssuer, "D", "00000001", 100);  // his board fees are another list
    auto w = openWorker("R", "0");
    w->textEdited("TxtNum_Ruc", kIssuer);
    gbDatosModificados = true;
    messages.answer(vbCancel);
    EXPECT_FALSE(w->QueryUnload());
    EXPECT_EQ(rows("TMPF985RDDET"), 3);
    messages.answer(vbNo);
    EXPECT_TRUE(w->QueryUnload());
    EXPECT_EQ(messages.last().title, "Confirma Salir");
    EXPECT_EQ(rowTexts("SELECT tip_retencion FROM TMPF985RDDET"), QStringList{"D"});

    // Yes with a failing check keeps the dialog open.
    auto y = openWorker("R", "0");
    y->textEdited("TxtNum_Ruc", kIssuer);
    gbDatosModificados = true;
    messages.answer(vbYes);
    EXPECT_FALSE(y->QueryUnload());
    EXPECT_EQ(messages.last().prompt, "Debe ingresar el Apellido Paterno");
}

// The dialog's actions that write (Aceptar, the deletion of a receipt,
// Salir removing a worker left without receipts, the closing question's
// No) are each whole: whichever statement fails, it is told once and the
// dialog, the form's boxes and the tables stay as they were; with none
// failing, it is done.
TEST_F(WorkerDialogTest, EveryWritingActionFailingAtAnyStatementLeavesItAllAsItWas) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<WorkerDialog>()> open;
        QList<int> answers;  // the questions the action asks
        std::function<void(WorkerDialog&)> action;
        std::function<void(WorkerDialog&, bool done)> check;
    };
    const QString other = QStringLiteral("10000000022");
    const QList<Case> cases = {
        {"Aceptar",
         [&] {
             auto w = openWorker("R", "0");
             w->textEdited("TxtNum_Ruc", kIssuer);
             w->textEdited("TxtDes_Pat", "ROJAS");
             receipt(kIssuer, "R", "00000001", 100);
             w->rebindReceipts();
             return w;
         },
         {},
         [](WorkerDialog& w) { w.CmdAceptaRec_Click(); },
         [&](WorkerDialog& w, bool done) {
             EXPECT_EQ(rows("TMPF985RDCAB"), done ? 1 : 0);
             EXPECT_EQ(w.controls.text("TxtDes_Pat"), "ROJAS");
             EXPECT_EQ(gbDatosModificados, false);
         }},
        {"Eliminar",
         [&] {
             worker(other, "R");
             receipt(other, "R", "00000001", 100);
             receipt(other, "R", "00000002", 200);
             return openWorker("R", "1", "6", selectedRow(other));
         },
         {vbYes},
         [](WorkerDialog& w) { w.CmdEliminaRec_Click(); },
         [&](WorkerDialog& w, bool done) {
             EXPECT_EQ(rows("TMPF985RDDET"), done ? 1 : 2);
             EXPECT_EQ(w.grid.rowCount(), done ? 1 : 2);
             EXPECT_EQ(w.controls.text("lblNumRec"),
                       done ? "Cantidad de Recibos : 1" : "Cantidad de Recibos : 2");
         }},
        {"Salir",
         [&] {
             worker(other, "R");
             model.setText(320, "5");
             return openWorker("R", "1", "6", selectedRow(other));
         },
         {vbYes, vbYes},
         [](WorkerDialog& w) { w.CmdSalirRec_Click(); },
         [&](WorkerDialog&, bool done) {
             EXPECT_EQ(rows("TMPF985RDCAB"), done ? 0 : 1);
             EXPECT_EQ(model.text(320), done ? QString() : "5");
         }},
        {"closing question No",
         [&] {
             receipt(kIssuer, "R", "00000001", 100);
             receipt(kIssuer, "N", "00000001", -100);
             auto w = openWorker("R", "0");
             w->textEdited("TxtNum_Ruc", kIssuer);
             return w;
         },
         {vbNo},
         [](WorkerDialog& w) {
             gbDatosModificados = true;
             w.requestClose();
         },
         [&](WorkerDialog&, bool done) { EXPECT_EQ(rows("TMPF985RDDET"), done ? 0 : 2); }},
    };
    for (const Case& c : cases) {
        exec("DELETE FROM TMPF985RDCAB");
        exec("DELETE FROM TMPF985RDDET");
        auto w = c.open();
        testsupport::faultEachStatement(
            *db,
            [&] {
                messages.clear();
                for (int a : c.answers) messages.answer(a);
                closes = 0;
                const WorkerDialog::State before = w->state();
                return declaration::details::runDialogAction(
                    *db, [&] { c.action(*w); }, [&] { w->restore(before); });
            },
            [&](int k, bool done, const QString& failed) {
                SCOPED_TRACE(std::string(c.name) + ", statement " + std::to_string(k) + ": " +
                             failed.toStdString());
                EXPECT_EQ(done, k == 0);
                EXPECT_EQ(w->closed(), closes == 1);
                if (k > 0) {
                    ASSERT_EQ(messages.count(), c.answers.size() + 1);
                    EXPECT_TRUE(messages.last().prompt.startsWith("Error tecnico: "));
                    EXPECT_EQ(messages.last().title, "Mensaje");
                    EXPECT_EQ(closes, 0);
                }
                c.check(*w, done);
            });
    }
}

// A sent declaration's copy keeps each receipt's own kind: a receipt and a
// credit note sharing series, number and date both come back, and the
// issuer's board fees stay out of his list.
TEST_F(WorkerDialogTest, HistoryReloadKeepsEachRowsKind) {
    gbHistorico = true;
    gsCorrel = QStringLiteral("002");
    receipt(kIssuer, "R", "00000007", 100, 6, "2003-03-05", "HF985RDDET");
    receipt(kIssuer, "N", "00000007", -40, 6, "2003-03-05", "HF985RDDET");
    receipt(kIssuer, "D", "00000001", 90, 6, "2003-03-01", "HF985RDDET");
    auto w = openWorker("R", "1", "6", selectedRow(kIssuer));
    EXPECT_EQ(rowTexts("SELECT tip_retencion, num_ser, num_rec, mto_rec FROM TMPF985RDDET "
                       "ORDER BY rowid"),
              (QStringList{"R|0001|00000007|100", "N|0001|00000007|-40"}));
    EXPECT_EQ(w->grid.rowCount(), 2);
    EXPECT_EQ(w->controls.get("CmdModificaRec").caption, "Detalle");
    EXPECT_FALSE(w->controls.get("CmdAceptaRec").enabled);

    // From the saved declaration an issuer takes his fee receipts only.
    gbHistorico = false;
    exec("DELETE FROM TMPF985RDDET");
    receipt(kIssuer, "R", "00000008", 100, 6, "2003-03-05", "F985RDDET");
    receipt(kIssuer, "N", "00000008", -40, 6, "2003-03-05", "F985RDDET");
    auto s = openWorker("R", "1", "6", selectedRow(kIssuer));
    EXPECT_EQ(rowTexts("SELECT tip_retencion, num_rec FROM TMPF985RDDET"),
              QStringList{"R|00000008"});
}

}  // namespace
}  // namespace receipts::testing
