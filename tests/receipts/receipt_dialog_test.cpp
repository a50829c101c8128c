// The fee-receipt dialog: the suspension rule, the withholding
// computations, the field rules, the checks and the rows it writes.
#include "declaration/details/action_writes.h"
#include "platform/clock.h"
#include "tests/declaration/details/statement_faults.h"
#include "tests/receipts/receipts_fixture.h"

namespace receipts::testing {
namespace {

using platform::vbCancel;
using platform::vbCritical;
using platform::vbNo;
using platform::vbOK;
using platform::vbYes;
using Lock = SuspensionEffect::Lock;
using Trigger = SuspensionTrigger;

// ---- The rule alone ----

TEST(SuspensionRule, DecidesLocksAndNoticesByPeriodAndAmount) {
    // One input to suspensionRule with the effect it must return. A disengaged visible means the
    // rule takes no decision about the notices, which is a different result from an explicit
    // false.
    struct Case {
        Trigger trigger;
        const char* periodo;
        const char* amount;
        const char* tope;
        bool rentaSi, iesSi;
        Lock lock;
        std::optional<bool> visible;
        std::optional<QString> precta, preies;
    };
    const QString noCuarta = "No tiene autorización de suspensión de Cuarta";
    const QString cuarta = "Tiene autorización de suspensión de Cuarta";
    const QString noIes = "No tiene autorización de suspensión de IES";
    // keep and empty are not the same expectation: a disengaged optional says the caption is left
    // alone, while an engaged one holding an empty string says it is wiped. Comparing the
    // optionals directly makes a mix-up of the two fail.
    const std::optional<QString> keep;
    const std::optional<QString> empty = QString();
    // The lock needs an amount strictly above the threshold: 1500 against 1500 is Free, 1,500.01
    // is Obligatory, and the comma must be parsed away. A threshold of -1 catches even 0. An empty
    // amount does not count as 0: it keeps the lock and wipes both captions. Unreadable text such
    // as abc changes nothing when an option is clicked.
    const QList<Case> cases = {
        // First half 2001-2006: the threshold decides the lock.
        {Trigger::AmountChanged, "200303", "1500", "1500", true, true, Lock::Free, {}, keep, keep},
        {Trigger::AmountChanged,
         "200303",
         "1,500.01",
         "1500",
         true,
         true,
         Lock::Obligatory,
         {},
         keep,
         keep},
        {Trigger::AmountChanged, "200303", "0", "-1", true, true, Lock::Obligatory, {}, keep, keep},
        {Trigger::AmountChanged, "200303", "", "1500", true, true, Lock::Keep, {}, empty, empty},
        // Second half and from 2007: the notices.
        {Trigger::AmountChanged, "200308", "2000", "1500", true, true, Lock::Free, true, noCuarta,
         noIes},
        {Trigger::AmountChanged, "200308", "1000", "1500", true, true, Lock::Keep, false, keep,
         keep},
        {Trigger::AmountChanged, "200706", "2000", "1500", true, false, Lock::Free, true, noCuarta,
         keep},
        {Trigger::AmountChanged, "200012", "2000", "1500", true, true, Lock::Free, {}, keep, keep},
        {Trigger::RentaOption, "200308", "2000", "1500", false, true, Lock::Keep, {}, cuarta, keep},
        {Trigger::RentaOption, "200706", "2000", "1500", false, true, Lock::Keep, {}, empty, keep},
        {Trigger::RentaOption, "200308", "abc", "1500", false, true, Lock::Keep, {}, keep, keep},
        {Trigger::IesOption, "200411", "2000", "1500", true, true, Lock::Keep, {}, keep, noIes},
        {Trigger::IesOption, "200707", "2000", "1500", true, true, Lock::Keep, {}, keep, keep},
        {Trigger::IesOption, "200303", "2000", "1500", true, true, Lock::Keep, {}, keep, empty},
        {Trigger::Loaded, "200303", "2000", "1500", true, true, Lock::Obligatory, {}, keep, keep},
        {Trigger::Loaded, "200308", "100", "1500", true, true, Lock::Keep, false, keep, keep},
        {Trigger::Loaded, "200706", "2000", "1500", true, true, Lock::Keep, {}, keep, keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.periodo) + " " + c.amount);
        const SuspensionEffect e =
            suspensionRule(c.trigger, {c.periodo, c.amount, c.tope, c.rentaSi, c.iesSi});
        // Each part of the effect is checked on its own, so a row also proves what the rule must
        // leave untouched, not just what it changes.
        EXPECT_EQ(e.lock, c.lock);
        EXPECT_EQ(e.noticesVisible, c.visible);
        EXPECT_EQ(e.precta, c.precta);
        EXPECT_EQ(e.preies, c.preies);
    }
}

// ---- The dialog ----

class ReceiptDialogTest : public ReceiptsTest {
protected:
    // The period picks the branch of the rules a test runs under, so the derived fixtures differ
    // from this one just in the period they pass. The default, March 2003, falls where the amount
    // decides the lock.
    explicit ReceiptDialogTest(const QString& periodo = QStringLiteral("200303"))
        : ReceiptsTest(periodo) {}
    // A new receipt of a new issuer.
    std::unique_ptr<ReceiptDialog> newReceipt() {
        // The worker dialog is kept in the member because the receipt dialog is opened on it by
        // reference, and tests later inspect its grid and fields. Another call replaces it and
        // destroys the previous one, so work with the receipt from the latest call.
        workerDialog = openWorker("R", "0");
        workerDialog->textEdited("TxtNum_Ruc", kIssuer);
        workerDialog->textEdited("TxtDes_Pat", "ROJAS");
        return openReceipt(*workerDialog, "0");
    }
    // Opens a new board fee for a worker identified by document type and number. A domicilio of 0
    // gives the non-domiciled case, which has its own factor and rate; 1 gives the other one. Like
    // newReceipt, it replaces the member dialog.
    std::unique_ptr<ReceiptDialog> newBoardFee(int domicilio) {
        workerDialog = openWorker("D", "0");
        workerDialog->textEdited("TxtNum_Ruc", "44556677");
        workerDialog->cmbTipoDoc_Click(1);
        workerDialog->textEdited("TxtNum_Ruc", "44556677");
        workerDialog->optDomicilio_Click(domicilio);
        return openReceipt(*workerDialog, "0");
    }
    // Enters a receipt in the order a user would. The kind comes before the amount, so the
    // withholding computed when the amount changes already sees it: 1 is a receipt, 0 a credit
    // note. The amount is wrapped in GotFocus and LostFocus because those two switch between the
    // plain and the formatted text and its maximum length.
    void fill(ReceiptDialog& r, const QString& serie, const QString& numero, const QString& fecha,
              const QString& monto, int kind = 1) {
        r.cmbDocRet_Click(kind);
        r.setText("TxtNum_Ser", serie);
        r.setText("TxtNum_Rec", numero);
        r.setText("mskFec_Emi", fecha);
        r.GotFocus("TxtMto_Rec");
        r.setText("TxtMto_Rec", monto);
        r.LostFocus("TxtMto_Rec");
    }
    // Shared by the helpers and the tests; it has to stay alive for as long as a receipt dialog
    // opened on it is in use.
    std::unique_ptr<WorkerDialog> workerDialog;
};

// Follows the lock through the controls as the amount crosses the threshold in both directions.
// 1500 leaves the frames open, 1500.01 forces both answers to index 1 and disables the frames, and
// 1500 again opens them.
TEST_F(ReceiptDialogTest, AmountOverTheThresholdLocksBothAnswers) {
    gsTopeRecibo = "1500";
    auto r = newReceipt();
    r->setText("TxtMto_Rec", "1500");
    EXPECT_TRUE(r->controls.get("Frame3").enabled);
    // Written straight into the selection rather than through optionClick, so no option handler
    // runs and the next amount change alone has to overrule the answer.
    r->OptInd_Rta.selected = 0;  // as if the user had answered No
    r->setText("TxtMto_Rec", "1500.01");
    EXPECT_EQ(r->OptInd_Rta.selected, 1);
    EXPECT_EQ(r->OptInd_IES.selected, 1);
    EXPECT_FALSE(r->controls.get("Frame3").enabled);
    EXPECT_FALSE(r->controls.get("Frame4").enabled);
    r->setText("TxtMto_Rec", "1500");
    EXPECT_TRUE(r->controls.get("Frame3").enabled);
    // Releasing the lock does not bring back the earlier No: the answer that was forced stays
    // until the user changes it.
    EXPECT_EQ(r->OptInd_Rta.selected, 1);

    // With a threshold of -1 an amount of 0 is already above it, so no receipt amount from 0 up
    // leaves the answers open.
    gsTopeRecibo = "-1";
    auto any = newReceipt();
    any->setText("TxtMto_Rec", "0");
    EXPECT_FALSE(any->controls.get("Frame3").enabled);
}

// August 2003 moves the dialog from locking the answers to showing notices about them.
class SecondHalfTest : public ReceiptDialogTest {
protected:
    SecondHalfTest() : ReceiptDialogTest("200308") {}
};

// The threshold is not set here, so the test relies on the fixture's value lying between the two
// amounts used, 1000 and 2000. Going above it shows the notices, and dropping below it hides them
// again.
TEST_F(SecondHalfTest, NoticesFollowTheAmountAndTheAnswers) {
    auto r = newReceipt();
    EXPECT_EQ(r->controls.get("Label6").top, 1200);  // moved down for the notices
    r->setText("TxtMto_Rec", "2000");
    EXPECT_TRUE(r->controls.get("precta").visible);
    EXPECT_EQ(r->controls.get("precta").caption, "No tiene autorización de suspensión de Cuarta");
    EXPECT_EQ(r->controls.get("preies").caption, "No tiene autorización de suspensión de IES");
    // Answering No to the withholding has three effects at once: the notice changes to the
    // authorised wording, the withheld amount falls to 0.00 and the rate label reads 0, although
    // the receipt is still 2000.
    r->optionClick("OptInd_Rta", 0);
    EXPECT_EQ(r->controls.get("precta").caption, "Tiene autorización de suspensión de Cuarta");
    EXPECT_EQ(r->controls.text("TxtMto_Rta"), "0.00");
    EXPECT_EQ(r->controls.get("lblTasa").caption, "0");
    r->setText("TxtMto_Rec", "1000");
    EXPECT_FALSE(r->controls.get("precta").visible);
    EXPECT_FALSE(r->controls.get("preies").visible);
}

// July 2007 lies in the periods where IES no longer applies and the notices cover the
// fourth-category withholding alone.
class From2007Test : public ReceiptDialogTest {
protected:
    From2007Test() : ReceiptDialogTest("200707") {}
};

TEST_F(From2007Test, IesIsGoneAndSmallReceiptsAsk) {
    auto r = newReceipt();
    // -1 means that neither answer is selected. Code that reads the IES answer has to cope with
    // this third state and not treat it as a No.
    EXPECT_EQ(r->OptInd_IES.selected, -1);
    EXPECT_FALSE(r->controls.get("OptInd_IES(1)").enabled);
    EXPECT_EQ(r->controls.text("TxtMto_IES"), "");
    r->setText("TxtMto_Rec", "2000");
    EXPECT_EQ(r->controls.get("precta").caption, "No tiene autorización de suspensión de Cuarta");
    EXPECT_EQ(r->controls.get("preies").caption, "");

    // The confirmation of receipts up to 1,500 (the receipt kind only).
    struct Case {
        const char* amount;
        int kind;
        bool asks;
    };
    // The limit is inclusive: 1,500.00 asks and 1500.01 does not. Zero does not ask either, and
    // neither does a credit note (kind 0) of 1500, so both the amount and the kind take part in
    // the decision.
    for (const Case& c : {Case{"1,500.00", 1, true}, Case{"1500.01", 1, false}, Case{"0", 1, false},
                          Case{"1500", 0, false}}) {
        SCOPED_TRACE(c.amount);
        r->cmbDocRet_Click(c.kind);
        r->setText("TxtMto_Rec", c.amount);
        // Cleared after the amount is set, so that just the messages and focus moves caused by
        // leaving the field are counted.
        messages.clear();
        focused.clear();
        // The answer is prepared before the question can appear. A No has to send the user back to
        // the amount, which the focus check below confirms.
        messages.answer(vbNo);
        r->LostFocus("TxtMto_Rec");
        EXPECT_EQ(messages.count(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(messages.last().title, "Confirmación");
            EXPECT_TRUE(messages.last().prompt.startsWith(
                "Los recibos por honorarios que no excedan el monto de S/. 1,500, "));
            EXPECT_EQ(focused, QStringList{"TxtMto_Rec"});
        }
    }
}

// Follows one amount through both computations at 10 and 2 percent: 1,000.00 gives 100.00 withheld
// and 20.00 of IES. The later steps cover the sign, the rounding and an empty amount, then the
// board fee with its own controls.
TEST_F(ReceiptDialogTest, WithholdingAndIesFromTheAmount) {
    auto r = newReceipt();
    EXPECT_DOUBLE_EQ(gdTasaIes, 2);
    // Finds the rate by its text rather than by a fixed position, so the order of the list does
    // not matter. The search result is dereferenced unchecked, so the fixture must supply a rate
    // that starts with 10.
    r->CmbPor_Rta_Click(r->CmbPor_Rta.items.indexOf(
        *std::find_if(r->CmbPor_Rta.items.begin(), r->CmbPor_Rta.items.end(),
                      [](const QString& s) { return s.startsWith("10"); })));
    r->setText("TxtMto_Rec", "1,000.00");
    EXPECT_EQ(r->controls.text("TxtMto_Rta"), "100.00");
    EXPECT_EQ(r->controls.text("TxtMto_IES"), "20.00");
    r->cmbDocRet_Click(0);  // credit note
    // Called explicitly, so the check concerns the computation for a credit note and does not
    // depend on the kind click starting it. The sign shows as parentheses.
    r->Calcula_Rta();
    EXPECT_EQ(r->controls.text("TxtMto_Rta"), "(100.00)");
    EXPECT_EQ(r->controls.text("TxtMto_IES"), "(20.00)");
    r->cmbDocRet_Click(1);
    r->setText("TxtMto_Rec", "1.25");  // 0.125, half away from zero
    // The exact half separates the rounding rules: half to even would give 0.12 here, while the
    // dialog must give 0.13.
    EXPECT_EQ(r->controls.text("TxtMto_Rta"), "0.13");
    r->setText("TxtMto_Rec", "");
    EXPECT_EQ(r->controls.text("TxtMto_Rta"), "0.00");
    EXPECT_EQ(r->controls.text("TxtMto_IES"), "0.00");

    // A non-domiciled board fee: the fixed factor and rate, IES whatever
    // the answers say.
    auto d = newBoardFee(0);
    EXPECT_EQ(d->caption(), "Dieta");
    EXPECT_EQ(d->windowHeight(), 4000);
    EXPECT_EQ(d->controls.get("CmdAceptarRec").top, 3000);
    // The IES answer is set to No on purpose. The amount below must still carry 2 percent of
    // 1,000.00, which is 20.00.
    d->optionClick("OptInd_IES_Dietas", 0);
    d->setText("txtMtoDieta", "1,000.00");
    EXPECT_EQ(d->controls.text("txtCtaDieta"), "100.00");
    EXPECT_EQ(d->controls.text("txtRetencion"), "20.00");
}

// Drives the field handlers one by one, the way key presses and focus changes would, and checks
// what each leaves in the control, in the key code or in the messages.
TEST_F(ReceiptDialogTest, FieldRules) {
    auto r = newReceipt();
    // Series: padded, a letter noticed, a point refused.
    r->setText("TxtNum_Ser", "A1");
    // Padding happens on leaving the field, with zeros to four places for the series and to eight
    // for the receipt number. A letter in the series causes a message but is kept.
    r->LostFocus("TxtNum_Ser");
    EXPECT_EQ(r->controls.text("TxtNum_Ser"), "00A1");
    EXPECT_EQ(messages.last().prompt, "La Serie contiene letra(s)");
    // KeyPress takes the key by reference and hands back its verdict in it: 0 swallows the key,
    // and another value replaces it, as when a lower-case a becomes A.
    int key = '.';
    r->KeyPress("TxtNum_Ser", key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(messages.last().prompt, "Caracter no permitido");
    key = 'a';
    r->KeyPress("TxtNum_Ser", key);
    EXPECT_EQ(key, 'A');
    r->setText("TxtNum_Rec", "123");
    r->LostFocus("TxtNum_Rec");
    EXPECT_EQ(r->controls.text("TxtNum_Rec"), "00000123");
    // Amount: separators off with the focus, a second point refused.
    r->setText("TxtMto_Rec", "1234.5");
    // Leaving the field formats the amount and raises the maximum length from 12 to 15, which
    // makes room for the separators. Entering it again removes them and brings the limit back to
    // 12.
    r->LostFocus("TxtMto_Rec");
    EXPECT_EQ(r->controls.text("TxtMto_Rec"), "1,234.50");
    EXPECT_EQ(r->maxLength("TxtMto_Rec"), 15);
    r->GotFocus("TxtMto_Rec");
    EXPECT_EQ(r->controls.text("TxtMto_Rec"), "1234.50");
    EXPECT_EQ(r->maxLength("TxtMto_Rec"), 12);
    // The text is 1234.50 at this point, so it already contains a point and another one must be
    // swallowed.
    key = '.';
    r->KeyPress("TxtMto_Rec", key);
    EXPECT_EQ(key, 0);
    // Enter on an empty amount refuses.
    r->setText("TxtMto_Rec", "");
    // 13 is the Enter key. It is swallowed as well, so focus does not move on from the empty
    // field.
    key = 13;
    r->KeyPress("TxtMto_Rec", key);
    EXPECT_EQ(messages.last().prompt, "Debe ingresar el Monto del comprobante de pago");
    EXPECT_EQ(key, 0);
    // The paste triggers per field.
    EXPECT_TRUE(ReceiptDialog::clipboardTriggers("TxtNum_Rec").keys);
    // The fee amount reacts to the right mouse button but not to the keys, so the two flags have
    // to be looked up per field and cannot stand in for each other.
    EXPECT_FALSE(ReceiptDialog::clipboardTriggers("txtMtoDieta").keys);
    EXPECT_TRUE(ReceiptDialog::clipboardTriggers("txtMtoDieta").rightButton);
    EXPECT_FALSE(ReceiptDialog::clipboardTriggers("TxtNum_For").rightButton);
}

// Each row spoils a single field and leaves the other three valid, so the message and the focus
// can be tied to that one check.
TEST_F(ReceiptDialogTest, ValidaReciboStopsAtTheFirstFailingCheck) {
    struct Case {
        const char *serie, *numero, *fecha, *monto;
        const char* message;
        const char* focus;
    };
    // Several rows sit right at a limit: 01/04/2003 is the first day after the period 200303, and
    // 1234567890123 has 13 integer digits where 12 are allowed. An amount of 0 is refused with the
    // same message as a missing one.
    const QList<Case> cases = {
        {"", "00000001", "05/03/2003", "100", "Debe ingresar el Número de Serie", "TxtNum_Ser"},
        {"001", "00000001", "05/03/2003", "100", "El número de serie es de cuatro dígitos.",
         "TxtNum_Ser"},
        {"0001", "00000000", "05/03/2003", "100", "Número de comprobante inválido", "TxtNum_Rec"},
        {"0001", "", "05/03/2003", "100", "Debe ingresar el Número del comprobante de pago",
         "TxtNum_Rec"},
        {"0001", "00000001", "__/__/____", "100", "Debe registrar la Fecha de emisión ",
         "mskFec_Emi"},
        {"0001", "00000001", "31/12/1849", "100", "Fecha de emisión no válida", "mskFec_Emi"},
        {"0001", "00000001", "01/04/2003", "100",
         "Fecha de emisión no debe ser posterior al periodo", "mskFec_Emi"},
        {"0001", "00000001", "05/03/2003", "1234567890123",
         "Registre como máximo 12 enteros y 2 decimales", "TxtMto_Rec"},
        {"0001", "00000001", "05/03/2003", "0", "Debe ingresar el Monto del comprobante de pago",
         "TxtMto_Rec"},
    };
    auto r = newReceipt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        r->setText("TxtNum_Ser", c.serie);
        r->setText("TxtNum_Rec", c.numero);
        r->setText("mskFec_Emi", c.fecha);
        r->setText("TxtMto_Rec", c.monto);
        messages.clear();
        focused.clear();
        EXPECT_FALSE(r->Valida_Recibo());
        // An ASSERT, because the lines below read the last message and there has to be one. The
        // count of one also shows that the validation stops after its first refusal.
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(messages.last().icon(), vbCritical);
        EXPECT_EQ(focused, QStringList{c.focus});
    }
    r->setText("mskFec_Emi", "28/02/2003");  // an earlier month passes
    r->setText("TxtMto_Rec", "100");
    EXPECT_TRUE(r->Valida_Recibo());
    // The messages were last cleared before the final row, so if the passing validation is silent
    // this reads the title of that row's refusal.
    EXPECT_EQ(messages.last().title, "Comprobante de Pago");

    auto d = newBoardFee(1);
    // A formatted zero counts as no amount. The board fee has its own wording and title, so the
    // validation must choose by the kind of dialog.
    d->setText("txtMtoDieta", "0.00");
    messages.clear();
    EXPECT_FALSE(d->Valida_Recibo());
    EXPECT_EQ(messages.last().prompt, "Debe ingresar el Monto de la dieta");
    EXPECT_EQ(messages.last().title, "Dieta");
}

TEST_F(ReceiptDialogTest, ReceiptsAndCreditNotesAreStoredSigned) {
    auto r = newReceipt();
    fill(*r, "0001", "00000009", "05/03/2003", "1000");
    r->CmdAceptarRec_Click();
    EXPECT_EQ(messages.last().prompt, "La información fue grabada satisfactoriamente. ");
    // Storing the row also refreshes the worker dialog: its grid shows the new row, and the
    // identification is closed because a receipt now hangs on it.
    EXPECT_EQ(workerDialog->grid.rowCount(), 1);
    EXPECT_FALSE(workerDialog->controls.get("TxtNum_Ruc").enabled);
    // Ready for the next one: kind back on the receipt, fields cleared.
    EXPECT_EQ(r->cmbDocRet.index, 1);
    EXPECT_EQ(r->controls.text("TxtNum_Ser"), "");
    EXPECT_EQ(r->controls.text("mskFec_Emi"), "__/__/____");
    EXPECT_EQ(focused.last(), "TxtNum_Ser");

    // The same key as a receipt is a duplicate, as a credit note it is not.
    fill(*r, "0001", "00000009", "05/03/2003", "1000");
    r->CmdAceptarRec_Click();
    EXPECT_TRUE(
        messages.last().prompt.startsWith("El número de serie, Número de documento y "
                                          "Fecha de emisión \n                 ya"));
    fill(*r, "0001", "00000009", "05/03/2003", "1000", 0);
    r->CmdAceptarRec_Click();
    // The kind decides the sign of the three stored amounts. At 10 and 2 percent a receipt of 1000
    // is stored as 1000, 100 and 20, and the credit note as -1000, -100 and -20. The rates and the
    // answers stay positive.
    EXPECT_EQ(
        rowTexts("SELECT tip_retencion, tip_doc_ret, num_ser, num_rec, fec_emi, mto_rec, "
                 "ind_rta, por_rta, mto_rta, ind_ies, por_ies, mto_ies, num_for FROM "
                 "TMPF985RDDET ORDER BY rowid"),
        (QStringList{QStringLiteral("R|6|0001|00000009|05/03/2003|1000|1|10|100|1|2|20|"),
                     QStringLiteral("N|6|0001|00000009|05/03/2003|-1000|1|10|-100|1|2|-20|")}));
}

// Aceptar of a new receipt and of a modified board fee write their row and
// read the worker's grid again: whichever statement fails, it is told once
// and both dialogs and the table stay as they were (the receipt as typed,
// the worker's identification open); with none failing, it is done.
TEST_F(ReceiptDialogTest, AceptarFailingAtAnyStatementLeavesBothDialogsAsTheyWere) {
    auto r = newReceipt();
    fill(*r, "0001", "00000009", "05/03/2003", "1000");
    // One attempt to store, usable for either dialog. The state is taken before the click and
    // handed over as the restore step, so a failed attempt can put the typed fields back and the
    // next one starts from the same input.
    auto run = [&](ReceiptDialog& dialog) {
        messages.clear();
        closes = 0;
        const ReceiptDialog::State before = dialog.state();
        return declaration::details::runDialogAction(
            *db, [&] { dialog.CmdAceptarRec_Click(); }, [&] { dialog.restore(before); });
    };
    // The callback gets the number of the failing statement, with k equal to 0 for the run in
    // which none fails. That run has to come last, because it stores the row and clears the
    // fields, while the failing runs expect an empty table and the input as typed.
    testsupport::faultEachStatement(
        *db, [&] { return run(*r); },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("new receipt, statement " + std::to_string(k) + ": " +
                         failed.toStdString());
            EXPECT_EQ(done, k == 0);
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().title, k == 0 ? "Comprobante de Pago" : "Mensaje");
            EXPECT_EQ(rows("TMPF985RDDET"), k == 0 ? 1 : 0);
            EXPECT_EQ(workerDialog->grid.rowCount(), k == 0 ? 1 : 0);
            EXPECT_EQ(workerDialog->controls.get("TxtNum_Ruc").enabled, k != 0);
            EXPECT_EQ(r->controls.text("TxtNum_Ser"), k == 0 ? "" : "0001");
            // A new receipt does not close its dialog even on success, since the dialog is made
            // ready for the next entry. The modification below does close.
            EXPECT_EQ(closes, 0);
        });

    // A modification works on the grid's current row, so the row stored by the successful run
    // above has to be selected before the dialog opens.
    workerDialog->grid.setCurrentRow(0);
    auto m = openReceipt(*workerDialog, "1");
    m->setText("TxtMto_Rec", "2000");
    testsupport::faultEachStatement(
        *db, [&] { return run(*m); },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("modified receipt, statement " + std::to_string(k) + ": " +
                         failed.toStdString());
            EXPECT_EQ(done, k == 0);
            // The old amount of 1000 must survive each failed run, so an update that went through
            // before a later statement failed has to be undone.
            EXPECT_EQ(rowTexts("SELECT mto_rec FROM TMPF985RDDET"),
                      QStringList{k == 0 ? "2000" : "1000"});
            EXPECT_EQ(m->closed(), k == 0);
            EXPECT_EQ(closes, k == 0 ? 1 : 0);
        });
}

// December 2004 is used for the columns IES leaves behind once it is no longer computed.
class From200412Test : public ReceiptDialogTest {
protected:
    From200412Test() : ReceiptDialogTest("200412") {}
};

// Stores three kinds of row in the same table. Each helper call replaces the worker dialog, but
// the rows remain and are compared in the order they were written.
TEST_F(From200412Test, IesColumnsAreEmptyOrNull) {
    auto r = newReceipt();
    fill(*r, "0001", "00000001", "05/12/2004", "1000");
    r->CmdAceptarRec_Click();
    auto d = newBoardFee(1);
    d->setText("txtMtoDieta", "500");
    d->CmdAceptarRec_Click();
    auto n = newBoardFee(0);
    n->setText("txtMtoDieta", "500");
    n->CmdAceptarRec_Click();
    // Empty and null are told apart. A receipt stores an empty IES answer, a domiciled fee a null
    // one, and a non-domiciled fee still stores 1 but has no withholding rate. The IES rate and
    // amount are null in all three.
    EXPECT_EQ(rowTexts("SELECT tip_retencion, ind_ies, por_ies, mto_ies, por_rta FROM "
                       "TMPF985RDDET ORDER BY rowid"),
              (QStringList{"R||<null>|<null>|10", "D|<null>|<null>|<null>|10",
                           "D|1|<null>|<null>|<null>"}));
}

TEST_F(ReceiptDialogTest, BoardFeesAreNumberedPerDocumentType) {
    auto d = newBoardFee(1);
    d->setText("txtMtoDieta", "500");
    d->CmdAceptarRec_Click();
    // The dialog stays open after a new fee is stored, so the second one is entered in the same
    // dialog and takes the next number.
    d->setText("txtMtoDieta", "700");
    d->CmdAceptarRec_Click();
    EXPECT_FALSE(workerDialog->controls.get("cmbTipoDoc").enabled);
    EXPECT_FALSE(workerDialog->controls.get("optDomicilio(0)").enabled);
    // The same number under another type counts from 1 again.
    gsTipoDocTrab = "4";
    d->setText("txtMtoDieta", "900");
    d->CmdAceptarRec_Click();
    // Fees have no series or date typed in, so the row gets the series XXX, a running number for
    // the document type, and the first day of the period, 01/03/2003.
    EXPECT_EQ(rowTexts("SELECT tip_doc_ret, num_ser, num_rec, fec_emi, mto_rec FROM "
                       "TMPF985RDDET ORDER BY rowid"),
              (QStringList{"1|XXX|00000001|01/03/2003|500", "1|XXX|00000002|01/03/2003|700",
                           "4|XXX|00000001|01/03/2003|900"}));

    // A modification keeps number and date, and closes.
    gsTipoDocTrab = "1";
    // The grid has to be read again once the document type is back to 1. Row index 1 is then the
    // second fee of that type, the one of 700.
    workerDialog->rebindReceipts();
    workerDialog->grid.setCurrentRow(1);
    auto m = openReceipt(*workerDialog, "1");
    EXPECT_EQ(m->controls.text("txtMtoDieta"), "700.00");
    m->setText("txtMtoDieta", "750");
    // Compared with the count before the click, so earlier closes do not matter and exactly one
    // more is required.
    const int before = closes;
    m->CmdAceptarRec_Click();
    EXPECT_EQ(closes, before + 1);
    EXPECT_EQ(rowTexts("SELECT num_rec, mto_rec FROM TMPF985RDDET WHERE tip_doc_ret=1 "
                       "ORDER BY rowid"),
              (QStringList{"00000001|500", "00000002|750"}));
}

TEST_F(ReceiptDialogTest, ModifyingACreditNoteLoadsItLocked) {
    // The stored amount is negative, as a credit note is written, and the dialog has to turn it
    // back into something that can be edited.
    receipt(kIssuer, "N", "00000003", -1000);
    worker(kIssuer, "R");
    workerDialog = openWorker("R", "1", "6", selectedRow(kIssuer));
    auto r = openReceipt(*workerDialog, "1");
    EXPECT_EQ(r->cmbDocRet.text().left(1), "N");
    EXPECT_FALSE(r->controls.get("cmbDocRet").enabled);
    // The minus sign is dropped for editing because the locked kind already carries it. The
    // withholding below still shows the sign, as (100.00).
    EXPECT_EQ(r->controls.text("TxtMto_Rec"), "1000");
    EXPECT_FALSE(r->controls.get("TxtNum_Ser").enabled);
    EXPECT_EQ(r->controls.text("mskFec_Emi"), "05/03/2003");
    EXPECT_EQ(r->controls.text("TxtMto_Rta"), "(100.00)");
    EXPECT_EQ(focused.last(), "TxtMto_Rec");
}

// The suspension-form number: shown before 2001, opened by a "No".
TEST_F(ReceiptDialogTest, SuspensionFormNumberByPeriod) {
    // Visibility and enabling are separate decisions: in 199501 the field is shown but a No does
    // not open it, and in 200101 a No enables it although it is hidden.
    struct Case {
        const char* periodo;
        bool visible, openOnNo;
    };
    for (const Case& c :
         {Case{"200012", true, true}, Case{"199501", true, false}, Case{"200101", false, true}}) {
        SCOPED_TRACE(c.periodo);
        // Set before the dialog is opened, because the visibility checked next is the one the
        // dialog starts with.
        gsPeriodo = c.periodo;
        auto r = newReceipt();
        EXPECT_EQ(r->controls.get("TxtNum_For").visible, c.visible);
        EXPECT_FALSE(r->controls.get("TxtNum_For").enabled);
        r->optionClick("OptInd_IES", 0);
        EXPECT_EQ(r->controls.get("TxtNum_For").enabled, c.openOnNo);
        r->optionClick("OptInd_IES", 1);  // both "Si" again close it
        EXPECT_FALSE(r->controls.get("TxtNum_For").enabled);
    }
    gsPeriodo = "200012";
    auto r = newReceipt();
    r->setText("TxtNum_For", "45");
    r->LostFocus("TxtNum_For");
    EXPECT_EQ(r->controls.text("TxtNum_For"), "00000045");
    exec("UPDATE TMPF985RDDET SET num_for='00000001'");
    receipt(kIssuer, "R", "00000001", 100, 6, "2000-12-01");
    // Gives the stored row the form number 00000001, which differs from the 00000045 entered
    // below. With this setup Aceptar has to ask before it writes.
    exec("UPDATE TMPF985RDDET SET num_for='00000001'");
    fill(*r, "0001", "00000002", "05/12/2000", "100");
    r->optionClick("OptInd_IES", 0);
    r->setText("TxtNum_For", "00000045");
    // Cancel must leave the table at one row. The same click answered with OK then stores the
    // second, so the question is a warning and not a refusal.
    messages.answer(vbCancel);
    r->CmdAceptarRec_Click();
    EXPECT_EQ(messages.last().prompt, "El número de formulario esta erroneo. ¿Desea Continuar?");
    EXPECT_EQ(messages.last().buttons(), platform::vbOKCancel);
    EXPECT_EQ(messages.last().title, "");
    EXPECT_EQ(rows("TMPF985RDDET"), 1);
    messages.answer(vbOK);
    r->CmdAceptarRec_Click();
    EXPECT_EQ(rows("TMPF985RDDET"), 2);
}

// Before 1999 the rate is chosen from every fourth-category rate; from 1999
// it shows as a label and older rates are not offered.
TEST_F(ReceiptDialogTest, RateListByPeriod) {
    // The period is changed between the two dialogs, and each is checked right after opening. The
    // list shrinks from two rates to one, and the label then shows that single rate, 10.
    gsPeriodo = "199711";
    auto old = newReceipt();
    EXPECT_TRUE(old->controls.get("CmbPor_Rta").visible);
    EXPECT_FALSE(old->controls.get("lblTasa").visible);
    EXPECT_EQ(old->CmbPor_Rta.items.size(), 2);
    gsPeriodo = "199901";
    auto now = newReceipt();
    EXPECT_FALSE(now->controls.get("CmbPor_Rta").visible);
    EXPECT_TRUE(now->controls.get("lblTasa").visible);
    EXPECT_EQ(now->CmbPor_Rta.items.size(), 1);
    EXPECT_EQ(now->controls.get("lblTasa").caption, "10");
}

TEST_F(ReceiptDialogTest, ASentDeclarationIsOnlyShown) {
    worker(kIssuer, "R");
    receipt(kIssuer, "R", "00000001", 100);
    // Set before the worker and receipt dialogs are opened, since both the disabled controls and
    // the loaded amount are checked right after opening.
    gbHistorico = true;
    workerDialog = openWorker("R", "1", "6", selectedRow(kIssuer));
    auto r = openReceipt(*workerDialog, "1");
    for (const char* c : {"OptInd_Rta(0)", "OptInd_Rta(1)", "OptInd_IES(1)", "TxtMto_Rec",
                          "CmbPor_Rta", "TxtNum_For", "CmdAceptarRec", "txtMtoDieta"})
        EXPECT_FALSE(r->controls.get(c).enabled) << c;
    EXPECT_EQ(r->controls.text("TxtMto_Rec"), "100");
    // In an ordinary modification the focus goes to the amount. Here the field is disabled, so the
    // focus must not end there.
    EXPECT_TRUE(focused.isEmpty() || focused.last() != "TxtMto_Rec");

    // With no rows, Detalle does nothing.
    exec("DELETE FROM TMPF985RDDET");
    // Deleting the rows does not change what the grid holds, so it is read again to make it empty
    // before the button is tried.
    workerDialog->rebindReceipts();
    messages.clear();
    bool opened = false;
    // Replaces the hook that opens the receipt dialog, so the flag shows whether the button got
    // that far.
    workerDialog->openReceiptDialog = [&] { opened = true; };
    workerDialog->CmdModificaRec_Click();
    EXPECT_FALSE(opened);
    EXPECT_EQ(messages.count(), 0);
}

// Without a rate in force or the board-fee factors, the withholding reads
// as 0.
TEST_F(ReceiptDialogTest, MissingRatesGiveNoWithholding) {
    // Removing these parameters leaves the rate list empty. The dialog must still open and accept
    // an amount, with the withholding at 0.00.
    exec("DELETE FROM PARAM WHERE Numero='998'");
    auto r = newReceipt();
    EXPECT_TRUE(r->CmbPor_Rta.items.isEmpty());
    r->setText("TxtMto_Rec", "1000");
    EXPECT_EQ(r->controls.text("TxtMto_Rta"), "0.00");
    // An empty factor and rate must be read as zero, so a fee of 1000 gives 0.00.
    gsDietaFactor.clear();
    gsDietaTasa.clear();
    auto d = newBoardFee(0);
    d->setText("txtMtoDieta", "1000");
    EXPECT_EQ(d->controls.text("txtCtaDieta"), "0.00");
}

}  // namespace
}  // namespace receipts::testing
