// The perception and withholding header windows driven as a user would,
// with the payment-voucher window answered by the real model and the
// message boxes by a script.
#include <gtest/gtest.h>

#include "core/administracion.h"
#include "declaration/details/action_writes.h"
#include "tests/declaration/details/statement_faults.h"
#include "tests/vouchers/vouchers_fixture.h"
#include "vouchers/payment_voucher.h"

namespace vouchers::testing {
namespace {

// Wires the real payment-voucher model to the two registered payment windows, so that a header's
// cmdDetalle_Click runs the whole path from header to payment voucher and back without a dialog. A
// test sets the globals, loads a header, assigns `typing` and presses buttons by number; it then
// reads the tables, the form's controls and the scripted messages.
class HeaderFlowTest : public VouchersTest {
protected:
    // The globals describe a new perception and are read when a header is loaded and used, so a
    // test that needs another case changes them before it builds its header.
    HeaderFlowTest() {
        giModo = 1;
        gsTipoRetencion = QStringLiteral("P");
        gbNuevoDetalle = true;
        // The payment-voucher windows: a new voucher typed by `typing`, then
        // Aceptar; a selected one only counted.
        for (const char* name : {"frmPerDet", "frmRetDet"}) {
            // The handler captures `this`, so it may only run while this fixture exists. `name`
            // points at a string literal and stays valid after the loop has ended.
            declaration::registerFormWindow(
                QLatin1String(name), [this, name](const QVariantMap& row) {
                    ++opened;
                    openedWith << (gbNuevoComprobante ? QStringLiteral("new")
                                                      : QStringLiteral("selected"));
                    // A selected voucher, or a test that set no `typing`, ends here with an empty
                    // answer: the opening has been counted but no table is touched.
                    if (!gbNuevoComprobante || !typing) return QString();
                    // The header is looked up when the window opens, since none exists yet while
                    // the constructor registers the handlers. The window's name decides the kind,
                    // so frmPerDet finds the active perception header and frmRetDet the active
                    // withholding one.
                    VoucherHeader* h = VoucherHeader::active(
                        QLatin1String(name) == QLatin1String("frmPerDet") ? VoucherKind::Percepcion
                                                                          : VoucherKind::Retencion);
                    PaymentVoucher p(*h);
                    p.Form_Load(row);
                    typing(p);
                    p.cmdDetalle_Click(0);
                    return QString();
                });
        }
    }

    // A new perception header of the period 201303.
    std::unique_ptr<VoucherHeader> perceptionHeader(const QString& fecha = "10/03/2013") {
        // The header is loaded first and typed into afterwards, so that the typed values stand on
        // top of what loading leaves. Its key is kAgent, 0001, 00000007 and its amount 12.50;
        // tests that store rows beforehand use the same key to make them belong to it.
        auto h = std::make_unique<VoucherHeader>(VoucherKind::Percepcion, model, *db);
        h->Form_Load();
        header(*h, kAgent, "0001", "00000007", fecha, "12.50");
        return h;
    }
    // Types one payment voucher into the window.
    static std::function<void(PaymentVoucher&)> voucher(const QString& tipo, const QString& numero,
                                                        const QString& fecha,
                                                        const QString& importe) {
        // The capture by value copies the strings, because the function is kept in `typing` and
        // called after the arguments passed here are gone.
        return [=](PaymentVoucher& p) {
            // The type is chosen by the code its list text starts with. Without a match the index
            // stays as it was, so a code that the list lacks is not reported here.
            for (int i = 0; i < p.items.size(); ++i)
                if (p.items[i].startsWith(tipo)) p.setItemIndex(i);
            p.setFieldText(PaymentVoucher::kSerie, "0001");
            p.setFieldText(PaymentVoucher::kNumero, numero);
            p.setFieldText(PaymentVoucher::kFecha, fecha);
            p.setFieldText(PaymentVoucher::kImporte, importe);
        };
    }

    int opened = 0;
    QStringList openedWith;
    // Left empty, new payment windows are counted in `opened` but nothing is typed or saved in
    // them.
    std::function<void(PaymentVoucher&)> typing;
};

TEST_F(HeaderFlowTest, NewPerceptionVoucherSavesItsHeaderAndLocksThePeriod) {
    auto h = perceptionHeader();
    typing = voucher("01", "123", "05/03/2013", "100.00");
    h->cmdDetalle_Click(0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(h->text("lblnumcom"), QStringLiteral("Cantidad de comprobantes : 1"));
    // The payment voucher is stored under the header's key, so the RUC and the sale question are
    // locked as soon as one exists; a changed key would leave the row without its header.
    EXPECT_FALSE(h->ctl.get("txtrucdes").enabled);
    EXPECT_FALSE(h->ctl.get("Frame3").enabled);
    // The number typed as 123 is stored filled with zeros to eight digits.
    EXPECT_EQ(column("SELECT num_cp FROM TMPF985PERDET"), QStringList{"00000123"});
    EXPECT_TRUE(model.controls.get("MkePeriodo").enabled) << "no header yet";

    // Drops what the payment voucher showed, so that prompts() holds only the header's own
    // message.
    messages.clear();
    h->cmdDetalle_Click(3);
    EXPECT_EQ(prompts(), QStringList{"La información fue grabada satisfactoriamente. "});
    EXPECT_TRUE(h->closed);
    // With no sale voucher behind it the header is stored with tip_com XX and tipo 1, and ctd_cp
    // is the count of its payment vouchers, here 1.
    EXPECT_EQ(rowTexts("SELECT num_cr, tip_com, fec_emision_cr, mto_imp_cr, ctd_cp, tipo FROM "
                       "TMPF985PERCAB"),
              QStringList{"00000007|XX|10/03/2013|12.50|1|1"});
    // The box holds whole amounts in parentheses, so 12.50 is rounded to 13, while the label keeps
    // the cents.
    EXPECT_EQ(model.text(171), QStringLiteral("(13)"));
    EXPECT_EQ(model.controls.text("lblpercepcion(1)"), QStringLiteral("12.50"));
    EXPECT_EQ(model.controls.text("lblregistros(2)"), QStringLiteral("1  Registros"));
    // In mode 1 the first saved header fixes the period and the RUC of the declaration. The period
    // was still open above, when only a payment voucher had been stored.
    EXPECT_FALSE(model.controls.get("MkePeriodo").enabled);
    EXPECT_FALSE(model.controls.get("CmbRuc").enabled);
}

// Aceptar of a voucher header is one action of its window: the header's
// row, the form's list, count, total and box 171, and the window's close.
// Whichever statement fails, it is told once and the window, the form and
// the tables stay as they were (the window open, as typed); with none
// failing, all of it is done.
TEST_F(HeaderFlowTest, AceptarFailingAtAnyStatementLeavesWindowFormAndTablesAsTheyWere) {
    auto h = perceptionHeader();
    typing = voucher("01", "123", "05/03/2013", "100.00");
    h->cmdDetalle_Click(0);
    // Without a stored payment voucher Aceptar would stop at its first check and the statements
    // under test would never run.
    ASSERT_EQ(rows("TMPF985PERDET"), 1);
    const QString count = h->text("lblnumcom");
    const QString registros = model.controls.text("lblregistros(2)");
    // `k` is the number of the statement made to fail and 0 stands for the run where none does.
    // The first function performs the action and the second checks what it left.
    testsupport::faultEachStatement(
        *db,
        [&] {
            messages.clear();
            // The snapshot is taken again in each run, just before the click, so that a failed
            // Aceptar is put back to the window as typed and not to an earlier run's state.
            const VoucherHeader::State before = h->state();
            return declaration::details::runDialogAction(
                *db, [&] { h->cmdDetalle_Click(3); }, [&] { h->restore(before); });
        },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("statement " + std::to_string(k) + ": " + failed.toStdString());
            if (k == 0) {
                EXPECT_TRUE(done);
                EXPECT_EQ(prompts(),
                          QStringList{"La información fue grabada satisfactoriamente. "});
                EXPECT_EQ(rows("TMPF985PERCAB"), 1);
                EXPECT_EQ(model.text(171), QStringLiteral("(13)"));
                EXPECT_EQ(model.controls.text("lblregistros(2)"), QStringLiteral("1  Registros"));
                EXPECT_FALSE(model.controls.get("MkePeriodo").enabled);
                EXPECT_TRUE(h->closed);
                return;
            }
            EXPECT_FALSE(done);
            // An ASSERT in a lambda leaves only the lambda. It stands before last(), which needs a
            // message to read.
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
            EXPECT_EQ(rows("TMPF985PERCAB"), 0);
            // The payment voucher was saved by an earlier action of its own, so the failed Aceptar
            // of the header must undo its own work and still leave this row.
            EXPECT_EQ(rows("TMPF985PERDET"), 1);
            EXPECT_EQ(model.text(171), QString());
            EXPECT_EQ(model.controls.text("lblregistros(2)"), registros);
            EXPECT_TRUE(model.controls.get("MkePeriodo").enabled);
            EXPECT_FALSE(h->closed);
            EXPECT_EQ(h->text("lblnumcom"), count);
            EXPECT_EQ(h->text(VoucherHeader::kImporte), QStringLiteral("12.50"));
        });
}

// Aceptar of a payment voucher is one action with what it changes in its
// header window (the grid, the count, the key locked): a statement that
// fails leaves both windows and the table as they were.
TEST_F(HeaderFlowTest, APaymentVoucherFailingAtAnyStatementLeavesBothWindowsAsTheyWere) {
    auto h = perceptionHeader();
    gbNuevoComprobante = true;
    PaymentVoucher p(*h);
    p.Form_Load();
    // The typing function is applied straight to this window, without the registered handler, so
    // that the Aceptar under test is the only action that runs statements against the table.
    voucher("01", "123", "05/03/2013", "100.00")(p);
    testsupport::faultEachStatement(
        *db,
        [&] {
            messages.clear();
            // Only the payment window's state is put back by the restore, yet the checks below
            // cover the header's grid and its locked key too: neither window may keep part of a
            // failed save.
            const PaymentVoucher::State before = p.state();
            return declaration::details::runDialogAction(
                *db, [&] { p.cmdDetalle_Click(0); }, [&] { p.restore(before); });
        },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("statement " + std::to_string(k) + ": " + failed.toStdString());
            EXPECT_EQ(done, k == 0);
            // There is one message either way, so the count alone doesn't tell success from
            // failure; `done` and the row count do.
            EXPECT_EQ(messages.count(), 1);
            EXPECT_EQ(rows("TMPF985PERDET"), k == 0 ? 1 : 0);
            EXPECT_EQ(h->gridRows.size(), k == 0 ? 1u : 0u);
            EXPECT_EQ(h->ctl.get(VoucherHeader::kRuc).enabled, k != 0);
            EXPECT_EQ(p.text(PaymentVoucher::kNumero), k == 0 ? QString() : "123")
                << "emptied for the next one";
        });
}

TEST_F(HeaderFlowTest, AnExistingDeclarationKeepsItsPeriodOpen) {
    // Mode 2 is the only difference from the first test, where the same steps in mode 1 disable
    // MkePeriodo.
    giModo = 2;
    auto h = perceptionHeader();
    typing = voucher("01", "123", "05/03/2013", "100.00");
    h->cmdDetalle_Click(0);
    h->cmdDetalle_Click(3);
    EXPECT_TRUE(model.controls.get("MkePeriodo").enabled);
}

TEST_F(HeaderFlowTest, AceptarWithoutPaymentVouchersOrWithCreditNotesOnly) {
    auto h = perceptionHeader();
    h->cmdDetalle_Click(3);
    EXPECT_EQ(prompts(), QStringList{"Debe ingresar al menos un comprobante de pago"});
    EXPECT_EQ(rows("TMPF985PERCAB"), 0);
    EXPECT_FALSE(h->closed);

    messages.clear();
    // Type 7 with a negative amount is a credit note. It counts as a payment voucher, so the first
    // refusal no longer applies, but there is no other type beside it: the exclamation only warns,
    // and the save goes on to store the header and show its second message.
    paymentRow("P", kAgent, "0001", "00000007", 7, "0001", "00000001", "05/03/2013", "-5.00");
    h->cmdDetalle_Click(3);
    EXPECT_EQ(prompts(), (QStringList{"Debe ingresar algún Comprobante de pago diferente a Nota de "
                                      "Crédito",
                                      "La información fue grabada satisfactoriamente. "}));
    EXPECT_EQ(messages.shown()[0].icon(), platform::vbExclamation);
    EXPECT_EQ(rows("TMPF985PERCAB"), 1);
}

TEST_F(HeaderFlowTest, APaymentVoucherDatedAfterTheHeaderIsRefusedBeforeAnyHeaderCheck) {
    auto h = perceptionHeader();
    // The payment row below is stored under the same gsRuc, so the date check still finds it. Both
    // checks would fail, and the single message shows which one comes first.
    h->setFieldText(VoucherHeader::kRuc, gsRuc);  // would fail the header check
    // The payment is dated 11/03 and the header 10/03, one day too late.
    paymentRow("P", gsRuc, "0001", "00000007", 1, "0001", "00000001", "11/03/2013", "5.00");
    h->cmdDetalle_Click(3);
    EXPECT_EQ(prompts(), QStringList{"La fecha de emisión de alguno de los comprobantes de pago es "
                                     "mayor a la fecha de emisión del comprobante de percepción"});
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
}

TEST_F(HeaderFlowTest, ARepeatedNewHeaderWarnsAndTouchesNothing) {
    // The stored header has the very key that perceptionHeader() types, which makes the new one a
    // repetition.
    perception(kAgent, "0001", "00000007", "40.00");
    paymentRow("P", kAgent, "0001", "00000007", 1, "0001", "00000001", "05/03/2013", "5.00");
    auto h = perceptionHeader();
    const QString repeated = QStringLiteral("Ya se ingresó este comprobante de percepción");
    // Adding, opening and Aceptar stop at the same message. Button 2 below does nothing and says
    // nothing, and Salir closes without a question, although a payment row exists under this key.
    for (int button : {0, 1, 3}) {
        messages.clear();
        h->cmdDetalle_Click(button);
        EXPECT_EQ(prompts(), QStringList{repeated}) << button;
    }
    messages.clear();
    h->cmdDetalle_Click(2);
    EXPECT_EQ(messages.count(), 0);
    h->cmdDetalle_Click(4);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(h->closed);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(rows("TMPF985PERCAB"), 1);
    EXPECT_EQ(rows("TMPF985PERDET"), 1);
    // The label is written when the list is counted again after a save or a deletion, so an empty
    // text shows that this step was never reached.
    EXPECT_EQ(model.controls.text("lblregistros(2)"), QString()) << "no closing step";
}

TEST_F(HeaderFlowTest, SalirOnANewPerceptionVoucher) {
    const QString noVouchers =
        QStringLiteral("No hay comprobantes, Si sale se borrará este registro. ¿Esta seguro?");
    {  // no payment voucher: No stays
        auto h = perceptionHeader();
        // The answer has to be queued before the click, because the box is answered while
        // cmdDetalle_Click is still running.
        messages.answer(platform::vbNo);
        h->cmdDetalle_Click(4);
        EXPECT_EQ(prompts(), QStringList{noVouchers});
        EXPECT_FALSE(h->closed);
    }
    messages.clear();
    {  // payment vouchers typed, the save question answered No: they go
        auto h = perceptionHeader();
        typing = voucher("01", "123", "05/03/2013", "100.00");
        h->cmdDetalle_Click(0);
        // Removes the message of the payment voucher's Aceptar, so that prompts() below holds only
        // the question Salir asks.
        messages.clear();
        messages.answer(platform::vbNo);
        h->cmdDetalle_Click(4);
        EXPECT_EQ(prompts(), QStringList{"Los datos han sido modificados, Si desea conservar los "
                                         "cambios debe presionar SI ¿Desea guardar los cambios?"});
        EXPECT_TRUE(h->closed);
        // The payment voucher was already in the table when the question came. Answering No
        // therefore has to delete it, or it would stay without a header; the next block also
        // relies on the empty tables to reuse the key.
        EXPECT_EQ(rows("TMPF985PERDET"), 0);
        EXPECT_EQ(rows("TMPF985PERCAB"), 0);
    }
    messages.clear();
    {  // answered Yes: the header is saved
        auto h = perceptionHeader();
        typing = voucher("01", "123", "05/03/2013", "100.00");
        h->cmdDetalle_Click(0);
        messages.clear();
        messages.answer(platform::vbYes);
        h->cmdDetalle_Click(4);
        EXPECT_TRUE(h->closed);
        EXPECT_EQ(rows("TMPF985PERCAB"), 1);
    }
}

TEST_F(HeaderFlowTest, SalirOnAnExistingHeader) {
    perception(kAgent, "0001", "00000007", "40.00");
    paymentRow("P", kAgent, "0001", "00000007", 1, "0001", "00000001", "05/01/2006", "5.00");
    // With the flag off, Form_Load takes the header from the row it is given. The fake grid
    // supplies that row as the list would.
    gbNuevoDetalle = false;
    declaration::testing::FakeGrid grid(*db, "SELECT * FROM TMPF985PERCAB");
    {  // a payment voucher added, date and amount untouched: no question
        VoucherHeader h(VoucherKind::Percepcion, model, *db);
        h.Form_Load(grid.rowFields(0));
        EXPECT_EQ(h.text("txtImpRet"), QStringLiteral("40.00"));
        EXPECT_EQ(h.text("lblnumcom"), QStringLiteral("Cantidad de comprobantes : 1"));
        // This is the mark an added payment voucher leaves on the header. By itself it must not
        // raise the question, since that voucher has already been stored.
        h.bModificado = true;
        h.cmdDetalle_Click(4);
        EXPECT_EQ(messages.count(), 0);
        EXPECT_TRUE(h.closed);
    }
    {  // the amount retyped: asked under "Confirma Salir"; Yes rewrites it
        VoucherHeader h(VoucherKind::Percepcion, model, *db);
        h.Form_Load(grid.rowFields(0));
        // The key handler takes its key from a variable. It is called before the text is set
        // because typing does both, and a change of text alone would not show that a key was
        // pressed.
        int key = '1';
        h.txtImpRet_KeyPress(key);
        h.setFieldText("txtImpRet", "41.00");
        messages.answer(platform::vbYes);
        h.cmdDetalle_Click(4);
        EXPECT_EQ(messages.shown()[0].title, QStringLiteral("Confirma Salir"));
        EXPECT_EQ(column("SELECT mto_imp_cr FROM TMPF985PERCAB"), QStringList{"41.00"});
    }
    messages.clear();
    {  // all its payment vouchers deleted: Yes deletes the header too
        // The rows go before the header is loaded, so it opens with no payment vouchers. Salir
        // then asks, and Yes removes the header and brings the form's count down to 0.
        exec("DELETE FROM TMPF985PERDET");
        VoucherHeader h(VoucherKind::Percepcion, model, *db);
        h.Form_Load(grid.rowFields(0));
        messages.answer(platform::vbYes);
        h.cmdDetalle_Click(4);
        EXPECT_TRUE(h.closed);
        EXPECT_EQ(rows("TMPF985PERCAB"), 0);
        EXPECT_EQ(model.controls.text("lblregistros(2)"), QStringLiteral("0  Registros"));
    }
}

TEST_F(HeaderFlowTest, ASentDeclarationOnlyShows) {
    perception(kAgent, "0001", "00000007", "40.00");
    paymentRow("P", kAgent, "0001", "00000007", 1, "0001", "00000001", "05/01/2006", "5.00");
    gbNuevoDetalle = false;
    // A sent declaration can be looked at but not changed: adding and the amount are disabled, and
    // the second button's caption becomes Detalle.
    gbHistorico = true;
    declaration::testing::FakeGrid grid(*db, "SELECT * FROM TMPF985PERCAB");
    VoucherHeader h(VoucherKind::Percepcion, model, *db);
    h.Form_Load(grid.rowFields(0));
    EXPECT_EQ(h.ctl.get("cmdDetalle(1)").caption, QStringLiteral("&Detalle"));
    EXPECT_FALSE(h.ctl.get("cmdDetalle(0)").enabled);
    EXPECT_FALSE(h.ctl.get("txtImpRet").enabled);
    // The double click opens nothing here, while the Detalle button below still opens the selected
    // voucher. That is why openedWith holds exactly one entry.
    h.gridRet_DblClick();
    EXPECT_EQ(opened, 0);
    h.cmdDetalle_Click(1);
    EXPECT_EQ(openedWith, QStringList{"selected"});
    h.cmdDetalle_Click(4);
    EXPECT_TRUE(h.closed);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(HeaderFlowTest, SaleVoucherLayoutAndStoredAmount) {
    auto h = perceptionHeader();
    h->setOption(1);
    EXPECT_FALSE(h->ctl.get("Frame2").enabled);
    EXPECT_TRUE(h->ctl.get("cmbVenta").enabled);
    // Each entry gives a type code with the lengths its series and number may have; code 12, for
    // instance, takes a series of 3 and a number of 8.
    const QList<std::tuple<QString, int, int>> widths = {{"99", 4, 15}, {"12", 3, 8}, {"01", 4, 8}};
    for (const auto& [code, serie, numero] : widths) {
        // The series is filled again on each turn, so that the check for an empty text proves that
        // this change of type cleared it.
        h->setFieldText("txtSerDes", "0001");
        for (int i = 0; i < h->ventaItems.size(); ++i)
            if (h->ventaItems[i].startsWith(code)) h->setVentaIndex(i);
        EXPECT_EQ(h->maxLength["txtSerDes"], serie) << code.toStdString();
        EXPECT_EQ(h->maxLength["txtNumDes"], numero) << code.toStdString();
        EXPECT_EQ(h->text("txtSerDes"), QString()) << "emptied";
    }
    // The number of a sale voucher is filled to its type's length.
    for (int i = 0; i < h->ventaItems.size(); ++i)
        if (h->ventaItems[i].startsWith("99")) h->setVentaIndex(i);
    // Type 99 has numbers of 15 characters, so 123 gets twelve zeros in front when the field is
    // left.
    h->setFieldText("txtNumDes", "123");
    h->txtNumDes_LostFocus();
    EXPECT_EQ(h->text("txtNumDes"), QStringLiteral("000000000000123"));
    for (int i = 0; i < h->ventaItems.size(); ++i)
        if (h->ventaItems[i].startsWith("01")) h->setVentaIndex(i);
    header(*h, kAgent, "0001", "00000007", "10/03/2013", "0.50");
    // A sale voucher is saved without any payment voucher, and its ctd_cp reads empty. The type
    // chosen goes to tip_com, tipo becomes 2, and 0.50 is stored as .50 without its leading zero,
    // although the label shows it.
    h->cmdDetalle_Click(3);
    EXPECT_EQ(rowTexts("SELECT tip_com, mto_imp_cr, tipo, ctd_cp FROM TMPF985PERCAB"),
              QStringList{"01|.50|2|"});
    EXPECT_EQ(model.controls.text("lblpercepcion(1)"), QStringLiteral("0.50"));
}

TEST_F(HeaderFlowTest, TheLayoutBefore2005HasNoSaleQuestion) {
    // The period must be set before Form_Load, which lays the window out for it: the sale question
    // is hidden and the other two frames are placed at these heights.
    gsPeriodo = QStringLiteral("200412");
    VoucherHeader h(VoucherKind::Percepcion, model, *db);
    h.Form_Load();
    EXPECT_FALSE(h.ctl.get("Frame3").visible);
    EXPECT_EQ(h.ctl.get("Frame4").top, 1280);
    EXPECT_EQ(h.ctl.get("Frame2").top, 3040);
}

TEST_F(HeaderFlowTest, LeavingTheRucWithTheAdministrationsRuc) {
    auto h = perceptionHeader();
    // Leaving the RUC rewrites fields typed before it. For this RUC the series becomes 001, the
    // number 00012345 is cut to six digits, 012345, and the sale option set just below is taken
    // back and locked.
    h->setFieldText("txtNumDes", "00012345");
    h->setOption(1);
    h->setFieldText("txtrucdes", core::kRucAdministracion);
    h->txtrucdes_LostFocus();
    EXPECT_TRUE(h->EsRucKorva);
    EXPECT_EQ(h->text("txtSerDes"), QStringLiteral("001"));
    EXPECT_EQ(h->text("txtNumDes"), QStringLiteral("012345"));
    EXPECT_FALSE(h->optionSi());
    EXPECT_FALSE(h->ctl.get("optVenta(1)").enabled);
    EXPECT_FALSE(h->ctl.get("Frame3").enabled);
    // An ordinary RUC undoes the special layout: the series 12 is filled to four characters, the
    // number goes back to eight digits and the sale question opens again.
    h->setFieldText("txtrucdes", kAgent);
    h->setFieldText("txtSerDes", "12");
    h->txtrucdes_LostFocus();
    EXPECT_FALSE(h->EsRucKorva);
    EXPECT_EQ(h->text("txtSerDes"), QStringLiteral("0012"));
    EXPECT_EQ(h->text("txtNumDes"), QStringLiteral("00012345"));
    EXPECT_TRUE(h->ctl.get("Frame3").enabled);
}

TEST_F(HeaderFlowTest, PaymentVoucherStoredForms) {
    auto h = perceptionHeader();
    struct Row {
        const char* tipo;
        const char* importe;
        const char* numCp;
        const char* stored;
    };
    // Each type shows one rule of storing: 99 fills the number to 15 digits, 01 drops the zero
    // before the point, and 07 loses its thousands comma and turns negative, so 1,234.50 becomes
    // -1234.50.
    for (const Row& r :
         {Row{"99", "1.00", "000000000000123", "1.00"}, Row{"01", "0.50", "00000123", ".50"},
          Row{"07", "1,234.50", "00000124", "-1234.50"}}) {
        // The credit note gets number 124 because type 01 has already stored 00000123; each query
        // by number then finds a single row.
        typing =
            voucher(r.tipo, QLatin1String(r.tipo) == "07" ? "124" : "123", "05/03/2013", r.importe);
        h->cmdDetalle_Click(0);
        EXPECT_EQ(column("SELECT mto_imp_cp FROM TMPF985PERDET WHERE num_cp=?", {r.numCp}),
                  QStringList{r.stored})
            << r.tipo;
    }
    // The credit note opens with its absolute amount and its key fixed.
    gbNuevoComprobante = false;
    // The grid keeps the type as stored, 7 without its zero, while the window's list and tipo()
    // use 07.
    for (int i = 0; i < static_cast<int>(h->gridRows.size()); ++i)
        if (h->gridRows[i].value("tip_cp") == "7") h->gridCurrent = i;
    PaymentVoucher p(*h);
    p.Form_Load(h->gridCurrentRow());
    EXPECT_EQ(p.tipo(), QStringLiteral("07"));
    EXPECT_EQ(p.text("txtImporte"), QStringLiteral("1234.50"));
    EXPECT_FALSE(p.ctl.get("TxtSerOri").enabled);
    EXPECT_FALSE(p.ctl.get("CmbRetencion").enabled);
    // Negative amounts are shown in parentheses without the sign and positive ones plainly. Zero
    // falls on the side of the parentheses.
    EXPECT_EQ(VoucherHeader::gridRet_FormatText(-1234.5), QStringLiteral("(1,234.50)"));
    EXPECT_EQ(VoucherHeader::gridRet_FormatText(0), QStringLiteral("(0.00)"));
    EXPECT_EQ(VoucherHeader::gridRet_FormatText(5), QStringLiteral("5.00"));
}

TEST_F(HeaderFlowTest, TheAdministrationsTypesAndAMissingTypeKeptForItsRow) {
    auto h = perceptionHeader();
    // The flag is set directly, without typing the RUC and leaving its field. The payment window
    // reads it from the header it is built on.
    h->EsRucKorva = true;
    gbNuevoComprobante = true;
    PaymentVoucher p(*h);
    p.Form_Load();
    QStringList codes;
    for (const QString& i : p.items) codes << i.left(2);
    EXPECT_EQ(codes, (QStringList{"07", "08", "55"}));
    EXPECT_EQ(p.maxLength["TxtSerOri"], 3);
    EXPECT_EQ(p.maxLength["txtNumOri"], 6);
    gbNuevoComprobante = false;
    PaymentVoucher q(*h);
    // Type 1 is not among the three codes offered for this RUC. A stored row of that type must
    // still open showing 01, or saving it again would change its type.
    q.Form_Load({{"tip_cp", "1"},
                 {"num_serie_cp", "0001"},
                 {"num_cp", "00000001"},
                 {"fec_emision_cp", "05/03/2013"},
                 {"mto_imp_cp", "5.00"}});
    EXPECT_EQ(q.tipo(), QStringLiteral("01"));
}

TEST_F(HeaderFlowTest, PaymentVoucherSalirAsksThreeWays) {
    auto h = perceptionHeader();
    gbNuevoComprobante = true;
    PaymentVoucher p(*h);
    p.Form_Load();
    p.cmdDetalle_Click(1);
    EXPECT_TRUE(p.closed) << "nothing typed";
    PaymentVoucher q(*h);
    q.Form_Load();
    int key = '1';
    // One key press is enough to make Salir ask. The window above, with no key pressed, closed
    // without a question.
    q.TxtSerOri_KeyPress(key);
    messages.answer(platform::vbCancel);
    q.cmdDetalle_Click(1);
    EXPECT_FALSE(q.closed);
    EXPECT_EQ(messages.last().buttons(), platform::vbYesNoCancel);
    // Cancel left the window open with its change still pending, so the same button asks again; No
    // then closes it and writes nothing.
    messages.answer(platform::vbNo);
    q.cmdDetalle_Click(1);
    EXPECT_TRUE(q.closed);
    EXPECT_EQ(rows("TMPF985PERDET"), 0);
}

TEST_F(HeaderFlowTest, WithholdingVoucherThroughItsPaymentWindow) {
    // The withholding letter has to be in place before the header is built and loaded, because the
    // fixture starts with the perception one.
    gsTipoRetencion = QStringLiteral("R");
    VoucherHeader h(VoucherKind::Retencion, model, *db);
    h.Form_Load();
    EXPECT_EQ(h.caption(), QStringLiteral("Comprobantes de retención recibidos"));
    header(h, kAgent, "0001", "00000007", "10/03/2013", "3.00");
    typing = [](PaymentVoucher& p) {  // a stand-in writing one row
        p.setItemIndex(0);
        p.setFieldText(PaymentVoucher::kSerie, "0001");
        p.setFieldText(PaymentVoucher::kNumero, "00000001");
        p.setFieldText(PaymentVoucher::kFecha, "05/03/2013");
        p.setFieldText(PaymentVoucher::kImporte, "100.00");
    };
    h.cmdDetalle_Click(0);
    EXPECT_EQ(rows("TMPF985RETDET"), 1);
    EXPECT_FALSE(h.ctl.get("txtNumDes").enabled);
    h.cmdDetalle_Click(3);
    EXPECT_EQ(rowTexts("SELECT num_cr, mto_imp_cr, ctd_cp FROM TMPF985RETCAB"),
              QStringList{"00000007|3.00|1"});
    // Withholdings go to box 179 and to label index 0, where perceptions use box 171 and index 2.
    EXPECT_EQ(model.text(179), QStringLiteral("(3)"));
    EXPECT_EQ(model.controls.text("lblregistros(0)"), QStringLiteral("1  Registros"));
}

}  // namespace
}  // namespace vouchers::testing
