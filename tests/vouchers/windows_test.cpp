// The withholding payment voucher, the settlement, the supply numbers and
// the excess payments of box 336, driven through their models.
#include <gtest/gtest.h>

#include "declaration/details/action_writes.h"
#include "declaration/details/detail_lists.h"
#include "tests/declaration/details/statement_faults.h"
#include "tests/vouchers/vouchers_fixture.h"
#include "vouchers/excess_payments.h"
#include "vouchers/payment_voucher.h"
#include "vouchers/settlement.h"
#include "vouchers/supplies.h"

namespace vouchers::testing {
namespace {

// An action of a window run as its dialog runs it: whole, through the
// guard, the window put back when it is given up.
template <typename Window, typename Action>
bool act(platform::Database& db, Window& window, Action&& action) {
    // This has to be a copy taken before the action runs; restore then brings back the fields as
    // typed, not as the failed action left them.
    const typename Window::State before = window.state();
    return declaration::details::runDialogAction(db, action, [&] { window.restore(before); });
}

// Gives each test a new withholding header for March 2013, already loaded and typed, under which
// payment vouchers can be entered.
class WindowsTest : public VouchersTest {
protected:
    WindowsTest() {
        // The globals are set before Form_Load so that the header loads as a new withholding
        // detail.
        gsTipoRetencion = QStringLiteral("R");
        gbNuevoDetalle = true;
        giModo = 1;
        withholding.Form_Load();
        header(withholding, kAgent, "0001", "00000007", "10/03/2013", "3.00");
    }
    // Items are matched by the type code they begin with. Without a match the selection stays as
    // it was, and with several the last one wins.
    void choose(PaymentVoucher& p, const QString& tipo) {
        for (int i = 0; i < p.items.size(); ++i)
            if (p.items[i].startsWith(tipo)) p.setItemIndex(i);
    }
    // A new payment voucher typed and accepted.
    void enter(const QString& tipo, const QString& numero, const QString& importe) {
        // The flag is raised before the window is built and loaded, which makes this an entry and
        // not a change of a stored voucher.
        gbNuevoComprobante = true;
        PaymentVoucher p(withholding);
        p.Form_Load();
        choose(p, tipo);
        p.setFieldText(PaymentVoucher::kSerie, "0001");
        p.setFieldText(PaymentVoucher::kNumero, numero);
        // Setting the text does not fill the number with zeros; leaving the field does. The type
        // must be chosen by then, because it decides the width: 1 becomes 00000001 under type 01,
        // while 123 becomes fifteen digits under type 99.
        p.txtNumOri_LostFocus();
        p.setFieldText(PaymentVoucher::kFecha, "05/03/2013");
        p.setFieldText(PaymentVoucher::kImporte, importe);
        p.cmdDetalle_Click(0);
    }
    // Expects the number in its zero-filled form and gives an empty string when no row matches.
    QString stored(const QString& numCp) {
        return column("SELECT mto_imp_cp FROM TMPF985RETDET WHERE num_cp=?", {numCp}).value(0);
    }
    VoucherHeader withholding{VoucherKind::Retencion, model, *db};
};

// Covers how amounts reach the table as text: 1,234.50 loses its separator, 150.50 on a type 07
// voucher turns negative, and 0.50 is kept as .50 without the leading zero.
TEST_F(WindowsTest, WithholdingPaymentVoucherStoredForms) {
    enter("01", "1", "1,234.50");
    enter("07", "2", "150.50");
    enter("01", "3", "0.50");
    enter("99", "123", "1.00");
    EXPECT_EQ(stored("00000001"), QStringLiteral("1234.50"));
    EXPECT_EQ(stored("00000002"), QStringLiteral("-150.50"));
    EXPECT_EQ(stored("00000003"), QStringLiteral(".50"));
    EXPECT_EQ(stored("000000000000123"), QStringLiteral("1.00"));
    EXPECT_EQ(withholding.text("lblnumcom"), QStringLiteral("Cantidad de comprobantes : 4"));
    // With vouchers entered under the header, its series can no longer be edited, as those rows
    // carry it in their key.
    EXPECT_FALSE(withholding.ctl.get("txtSerDes").enabled);

    gbNuevoComprobante = false;
    PaymentVoucher p(withholding);
    // Reopens the type 07 voucher from grid values, which come less tidy than the stored ones: the
    // type as 7 and the amount as -150.5. The window must turn them back into 07 and a positive
    // 150.50.
    p.Form_Load({{"tip_cp", "7"},
                 {"num_serie_cp", "0001"},
                 {"num_cp", "00000002"},
                 {"fec_emision_cp", "05/03/2013"},
                 {"mto_imp_cp", "-150.5"}});
    EXPECT_EQ(p.tipo(), QStringLiteral("07"));
    EXPECT_EQ(p.text("txtImporte"), QStringLiteral("150.50"));
    EXPECT_EQ(p.maxLength["txtImporte"], 14);
    // The fields that identify a stored voucher are locked when it is modified.
    EXPECT_FALSE(p.ctl.get("CmbRetencion").enabled);
    EXPECT_FALSE(p.ctl.get("txtNumOri").enabled);
    // Filling the fields on load must not count as a change by the user.
    EXPECT_FALSE(p.bModificado);
}

// The number is filled to eight digits under type 01 and the type is then changed to 99, where 123
// is already stored with fifteen. The texts 00000123 and 000000000000123 differ, yet the entry
// must still be refused as a duplicate.
TEST_F(WindowsTest, ANumberFilledBeforeTheTypeChangedMeetsTheKey) {
    enter("99", "123", "1.00");
    messages.clear();
    gbNuevoComprobante = true;
    PaymentVoucher p(withholding);
    p.Form_Load();
    choose(p, "01");
    p.setFieldText(PaymentVoucher::kSerie, "0001");
    p.setFieldText(PaymentVoucher::kNumero, "123");
    p.txtNumOri_LostFocus();
    EXPECT_EQ(p.text("txtNumOri"), QStringLiteral("00000123"));
    choose(p, "99");
    p.setFieldText(PaymentVoucher::kFecha, "05/03/2013");
    p.setFieldText(PaymentVoucher::kImporte, "1.00");
    p.cmdDetalle_Click(0);
    EXPECT_EQ(prompts(), QStringList{"Ya se ingresó este comprobante de pago"});
    // Only the voucher entered at the start is there; the refused one wrote nothing.
    EXPECT_EQ(rows("TMPF985RETDET"), 1);
    EXPECT_EQ(p.text("txtNumOri"), QStringLiteral("00000123")) << "the window stays as it was";
    EXPECT_TRUE(p.bModificado);
}

// Changing the type drops only the values the new type cannot take. The twelve-digit number goes
// under type 01, which fills to eight, while the amount survives that change and goes only under
// type 07.
TEST_F(WindowsTest, TheTypeChoiceEmptiesWhatNoLongerFits) {
    gbNuevoComprobante = true;
    PaymentVoucher p(withholding);
    p.Form_Load();
    choose(p, "99");
    p.setFieldText(PaymentVoucher::kNumero, "123456789012");
    p.setFieldText(PaymentVoucher::kImporte, "123456789012");
    choose(p, "01");
    EXPECT_EQ(p.text("txtNumOri"), QString());
    EXPECT_EQ(p.text("txtImporte"), QStringLiteral("123456789012"));
    choose(p, "07");
    EXPECT_EQ(p.text("txtImporte"), QString());
    EXPECT_EQ(p.maxLength["txtImporte"], 14);
}

// ---- Settlements ----------------------------------------------------------------------------

TEST_F(WindowsTest, SettlementEntryAndBox326) {
    // Moves the declaration to March 2018, so that the settlement date of 15/03/2018 typed below
    // falls in its period.
    gsPeriodo = QStringLiteral("201803");
    // The hooks are run by hand to fix the starting point: with no settlements the box and the
    // amount label are empty, not zero, while the record count does show 0.
    model.hooks.SumaTotal("T");
    model.hooks.CanCabTercera();
    EXPECT_EQ(model.text(326), QString());
    EXPECT_EQ(model.controls.text("lblretencion(1)"), QString());
    EXPECT_EQ(model.controls.text("lblregistros(1)"), QStringLiteral("0  Registros"));

    Settlement s(model, *db);
    s.Form_Load();
    EXPECT_EQ(s.maxLength["txtSerDes"], 4);
    // Types a complete settlement that differs only in series and number. bModificado is raised by
    // hand so that leaving the window asks its question without relying on setFieldText to raise
    // the flag.
    auto type = [&](const char* serie, const char* numero) {
        s.setFieldText("txtrucdes", kAgent);
        s.setFieldText("txtSerDes", QLatin1String(serie));
        s.setFieldText("txtNumDes", QLatin1String(numero));
        s.setFieldText("MskFecEmiDes", "15/03/2018");
        s.setFieldText("txtImpRet", "1,500.00");
        s.bModificado = true;
    };
    type("0001", "123");
    // Button 3 accepts and button 4 leaves. After a new settlement is accepted the window stays
    // open, ready for another.
    s.cmdDetalle_Click(3);
    EXPECT_FALSE(s.closed);
    EXPECT_EQ(s.text("txtrucdes"), QString()) << "emptied for the next one";
    EXPECT_FALSE(s.bModificado);
    EXPECT_EQ(rowTexts("SELECT num_cr, tip_cp, fec_emision_cr, mto_imp_cr, cnumero FROM "
                       "TMPF985RETLIQ"),
              QStringList{"123|04|15/03/2018|1500.00|"});
    // The box shows whole units in parentheses, while the label beside it keeps the cents: 1500.00
    // gives (1,500) and 1,500.00.
    EXPECT_EQ(model.text(326), QStringLiteral("(1,500)"));
    EXPECT_EQ(model.controls.text("lblretencion(1)"), QStringLiteral("1,500.00"));
    EXPECT_EQ(model.controls.text("lblregistros(1)"), QStringLiteral("1  Registros"));
    // Once a settlement has been entered the period of the declaration is locked.
    EXPECT_FALSE(model.controls.get("MkePeriodo").enabled);
    EXPECT_EQ(
        declaration::details::boundStatement(model, declaration::details::DataControl::Tercera),
        QStringLiteral("SELECT * FROM TMPF985RETLIQ WHERE tip_retencion='R'"));

    messages.clear();
    type("0001", "123");
    s.setFieldText("txtrucdes", gsRuc);  // would fail the checks too
    s.setFieldText("txtrucdes", kAgent);
    s.cmdDetalle_Click(3);
    EXPECT_EQ(prompts(), QStringList{"Ya se ingresó este comprobante de retención"});

    messages.clear();  // Salir after typing: Yes with a bad date keeps the window
    type("0001", "124");
    s.setFieldText("MskFecEmiDes", "31/01/2006");
    // Yes means save and then leave, so the checks run and the 2006 date stops both. The question
    // is the first message shown, which is why index 0 is read.
    messages.answer(platform::vbYes);
    s.cmdDetalle_Click(4);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("Confirma Salir"));
    EXPECT_FALSE(s.closed);
    // No leaves without saving: the window closes and the table still holds the single row from
    // the first entry.
    messages.answer(platform::vbNo);
    s.cmdDetalle_Click(4);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(rows("TMPF985RETLIQ"), 1);
}

TEST_F(WindowsTest, ModifyingASettlementRewritesOnlyDateAndAmount) {
    gsPeriodo = QStringLiteral("201803");
    giModo = 2;
    // The row is written straight to the table, so the test starts from a stored settlement
    // without going through the entry window.
    settlement("TMPF985RETLIQ", kAgent, "555", "10.00");
    gbNuevoDetalle = false;
    declaration::testing::FakeGrid grid(*db, "SELECT * FROM TMPF985RETLIQ");
    Settlement s(model, *db);
    // Passing a row's fields loads the window for a change, and the number, being part of the key,
    // is locked.
    s.Form_Load(grid.rowFields(0));
    EXPECT_FALSE(s.ctl.get("txtNumDes").enabled);
    EXPECT_EQ(s.text("txtImpRet"), QStringLiteral("10.00"));
    s.setFieldText("MskFecEmiDes", "01/03/2018");
    s.setFieldText("txtImpRet", "12.00");
    s.cmdDetalle_Click(3);
    // Unlike the entry of a new settlement, accepting a change closes the window.
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(rowTexts("SELECT num_serie_cr, num_cr, tip_cp, fec_emision_cr, mto_imp_cr FROM "
                       "TMPF985RETLIQ"),
              QStringList{"0001|555|04|01/03/2018|12.00"});
    // In this mode the period remains editable after the save, in contrast to the entry of a new
    // settlement.
    EXPECT_TRUE(model.controls.get("MkePeriodo").enabled);
}

// ---- Supply numbers ---------------------------------------------------------------------------

// Aceptar of a settlement and of a supply number write their row and read
// the form's figures after it: a statement that fails gives the whole
// action up, told once, with the window as typed and the form and the
// table as they were.
TEST_F(WindowsTest, SettlementAndSupplyFailingAtAnyStatementLeaveEverythingAsItWas) {
    gsPeriodo = QStringLiteral("201803");
    // Both windows are typed once and serve every run below. This works only because a failed
    // action puts the typed fields back; if it did not, the next run would start from an emptied
    // window.
    Settlement s(model, *db);
    s.Form_Load();
    s.setFieldText("txtrucdes", kAgent);
    s.setFieldText("txtSerDes", "0001");
    s.setFieldText("txtNumDes", "123");
    s.setFieldText("MskFecEmiDes", "15/03/2018");
    s.setFieldText("txtImpRet", "1,500.00");
    Supplies supplies(model, *db);
    supplies.txtSum = QStringLiteral("AB12");
    // Each case pairs an action with the state expected after it: done true means row, figures and
    // emptied field, done false means none of them.
    const struct {
        const char* window;
        std::function<bool()> action;
        std::function<void(bool done)> check;
    } cases[] = {
        {"settlement", [&] { return act(*db, s, [&] { s.cmdDetalle_Click(3); }); },
         [&](bool done) {
             EXPECT_EQ(rows("TMPF985RETLIQ"), done ? 1 : 0);
             EXPECT_EQ(model.text(326), done ? QStringLiteral("(1,500)") : QString());
             EXPECT_EQ(s.text("txtrucdes"), done ? QString() : kAgent);
         }},
        {"supply", [&] { return act(*db, supplies, [&] { supplies.cmdNumSum_Click(0); }); },
         [&](bool done) {
             EXPECT_EQ(rows("TMPF985SUMINI"), done ? 1 : 0);
             EXPECT_EQ(model.controls.text("lblNumSum"),
                       done ? QStringLiteral("1 Suministros") : QString());
             EXPECT_EQ(supplies.txtSum, done ? QString() : QStringLiteral("AB12"));
         }},
    };
    for (const auto& c : cases) {
        // k is the number of the statement made to fail, and 0 stands for the run where none
        // fails. That run has to come last, since it empties the window the failing runs still
        // expect to find typed.
        testsupport::faultEachStatement(
            *db,
            [&] {
                // Cleared for each run, so that the count of one below belongs to this run alone.
                messages.clear();
                return c.action();
            },
            [&](int k, bool done, const QString& failed) {
                SCOPED_TRACE(std::string(c.window) + ", statement " + std::to_string(k) + ": " +
                             failed.toStdString());
                EXPECT_EQ(done, k == 0);
                ASSERT_EQ(messages.count(), 1);
                // Success and failure each show exactly one message, so the count cannot tell them
                // apart; the text does. The trailing space is part of the prompt.
                EXPECT_EQ(
                    messages.last().prompt == "La información fue grabada satisfactoriamente. ",
                    k == 0);
                c.check(done);
            });
    }
}

TEST_F(WindowsTest, SupplyNumbers) {
    Supplies s(model, *db);
    // Blanks alone count as nothing typed.
    s.txtSum = QStringLiteral("   ");
    s.cmdNumSum_Click(0);
    EXPECT_EQ(prompts(), QStringList{"Debe ingresar el número de suministro"});
    EXPECT_EQ(messages.last().title, QString());

    messages.clear();
    // The apostrophe would end a quoted SQL literal early, so this shows that the number is stored
    // exactly as typed.
    s.txtSum = QStringLiteral("AB'12");
    s.bModificado = true;
    s.cmdNumSum_Click(0);
    EXPECT_EQ(prompts(), QStringList{"La información fue grabada satisfactoriamente. "});
    EXPECT_EQ(column("SELECT num_sum FROM TMPF985SUMINI"), QStringList{"AB'12"});
    EXPECT_EQ(model.controls.text("lblNumSum"), QStringLiteral("1 Suministros"));
    EXPECT_EQ(s.txtSum, QString());
    EXPECT_FALSE(s.bModificado);

    messages.clear();
    // The duplicate check must cope with the apostrophe as well, and find the row just saved.
    s.txtSum = QStringLiteral("AB'12");
    s.cmdNumSum_Click(0);
    EXPECT_EQ(prompts(), QStringList{"Ya se ingresó este número de suministro"});
    EXPECT_EQ(rows("TMPF985SUMINI"), 1);

    // Assigning txtSum directly does not raise bModificado, so the refused number is still in the
    // field and yet no question is asked.
    s.cmdNumSum_Click(1);
    EXPECT_TRUE(s.closed) << "nothing typed since the last save";
}

TEST_F(WindowsTest, SupplyKeysAndSalir) {
    Supplies s(model, *db);
    int moved = 0, cleared = 0;
    s.onFocusNext = [&] { ++moved; };
    s.onClearClipboard = [&] { ++cleared; };
    // Fifteen characters fill the field, so the next key moves the focus on.
    s.txtSum = QString(15, 'A');
    int key = 'b';
    s.txtSum_KeyPress(key);
    EXPECT_EQ(moved, 1);
    EXPECT_TRUE(s.bModificado);
    // A supply number is typed with digits and letters; other signs are refused.
    s.txtSum.clear();
    // The key is passed by reference and rewritten: digits stay, a lower-case letter becomes upper
    // case, and a refused sign becomes 0. The field was emptied first so that its length plays no
    // part.
    for (const auto& [typed, kept] : {std::pair{'7', '7'}, {'0', '0'}, {'a', 'A'}, {'#', '\0'}}) {
        key = typed;
        s.txtSum_KeyPress(key);
        EXPECT_EQ(key, kept) << typed;
    }
    s.txtSum_KeyDown(93, 0);
    s.txtSum_KeyDown(45, 1);
    s.cmdNumSum_MouseDown(2);
    // Each of the three calls above must clear the clipboard once.
    EXPECT_EQ(cleared, 3);
    // Cancel keeps the window open, whereas No closes it and stores nothing.
    messages.answer(platform::vbCancel);
    s.cmdNumSum_Click(1);
    EXPECT_FALSE(s.closed);
    messages.answer(platform::vbNo);
    s.cmdNumSum_Click(1);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(rows("TMPF985SUMINI"), 0);
}

// ---- Box 336 ----------------------------------------------------------------------------------

class ExcessTest : public VouchersTest {
protected:
    // The period is June 2020, the month of the fixture's clock.
    ExcessTest() : VouchersTest(QStringLiteral("202006")) {}
    // Writes one payment with a fixed tax, period and filing date; only form, order number and
    // amount vary. Leaving out periodo puts the row in the current declaration, and another value
    // makes it a row the list must ignore.
    void excess(const QString& codFor, const QString& numOrd, const QString& mto,
                const QString& periodo = QString()) {
        exec(
            "INSERT INTO TMPF985PAGCTAEX VALUES (6,?,?,'0985',?,?,'202001','2020-02-10 "
            "00:00:00','3031',?,'000000')",
            {gsRuc, periodo.isEmpty() ? gsPeriodo : periodo, codFor, numOrd, mto});
    }
    // The entry window answered by a script on the list's row.
    std::function<void(ExcessDetail&)> typing;
    // typing is looked up when the window opens, not when attach is called, so a test can change
    // the script between actions on the same list.
    void attach(ExcessList& l) {
        l.onDetail = [this](const QVariantMap& row) {
            ExcessDetail d(*db);
            d.Form_Load(row);
            if (typing) typing(d);
        };
    }
};

// No rows give an empty total, while a row of 0 gives the text 0. The 5000 of period 201912 is
// left out: 800 + 950 = 1,750.
TEST_F(ExcessTest, TheListsTotal) {
    EXPECT_EQ(ExcessList::total(*db), QString());
    excess("0985", "1", "800");
    excess("0985", "2", "950");
    excess("0985", "3", "5000", "201912");  // another declaration
    EXPECT_EQ(ExcessList::total(*db), QStringLiteral("1,750"));
    exec("DELETE FROM TMPF985PAGCTAEX");
    excess("0985", "1", "0");
    EXPECT_EQ(ExcessList::total(*db), QStringLiteral("0"));
}

// With no current row, modify (1) and delete (2) only tell the user so. No onDetail is set here,
// as no window should open.
TEST_F(ExcessTest, ListButtonsOnAnEmptyList) {
    ExcessList l(*db);
    l.Form_Load();
    l.cmdAccion_Click(1);
    l.cmdAccion_Click(2);
    EXPECT_EQ(prompts(),
              (QStringList{"No existen datos para modificar.", "No existen datos para eliminar."}));
    EXPECT_EQ(messages.last().title, QStringLiteral("Error"));
    EXPECT_EQ(l.TxtTotalEmpresas, QString());
}

TEST_F(ExcessTest, PositionsAfterEachAction) {
    excess("0985", "1", "800");
    excess("0985", "2", "950");
    // This row shares form and order number with the one above and differs only in the
    // declaration's period, so a deletion that ignored the period would take it too.
    excess("0985", "2", "1", "201912");
    ExcessList l(*db);
    attach(l);
    l.Form_Load();
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.TxtTotalEmpresas, QStringLiteral("1,750"));
    // Modify the second row: it stays current.
    l.current = 1;
    // Runs inside the list's onDetail, on the fields of the chosen row: 202001 is shown as 01/2020
    // and 950 as 950.00.
    typing = [](ExcessDetail& d) {
        EXPECT_FALSE(d.ctl.get("txtNumDocND").enabled);
        EXPECT_EQ(d.text("MkePer"), QStringLiteral("01/2020"));
        EXPECT_EQ(d.text("TxtMtoImpuesto"), QStringLiteral("950.00"));
        d.setFieldText("TxtMtoImpuesto", "1000.60");
        d.cmdAccion_Click(0);
    };
    l.grdDetalleCasilla_DblClick();
    EXPECT_EQ(l.current, 1);
    // The 1000.60 typed is rounded to 1001, so the total is 800 + 1001 = 1,801.
    EXPECT_EQ(l.TxtTotalEmpresas, QStringLiteral("1,801"));
    // Add: the first row is current.
    typing = [](ExcessDetail& d) {
        d.formIndex = 1;
        d.taxIndex = 0;
        d.setFieldText("txtNumDocND", "77");
        d.setFieldText("MkePer", "03/2020");
        d.setFieldText("mskFecPres", "10/04/2020");
        d.setFieldText("TxtMtoImpuesto", "10");
        d.cmdAccion_Click(0);
    };
    // Moved off the first row beforehand, so that the 0 expected below shows the position was
    // really reset.
    l.current = 1;
    l.cmdAccion_Click(0);
    EXPECT_EQ(l.rows.size(), 3u);
    EXPECT_EQ(l.current, 0);
    // Delete the current row only, of this declaration only; No deletes nothing.
    l.current = 1;
    messages.answer(platform::vbNo);
    l.cmdAccion_Click(2);
    EXPECT_EQ(l.rows.size(), 3u);
    // Even a declined deletion returns to the first row, which is why current is set again before
    // the next attempt.
    EXPECT_EQ(l.current, 0);
    // Copied before the deletion, because the list reads its rows again and the index would then
    // point at another payment.
    const QVariantMap victim = l.rows.at(1);
    l.current = 1;
    messages.answer(platform::vbYes);
    l.cmdAccion_Click(2);
    EXPECT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(rows("TMPF985PAGCTAEX", "cod_for=? AND num_ord=?",
                   {victim.value("cod_for"), victim.value("num_ord")}),
              victim.value("num_ord") == "2" ? 1 : 0)
        << "the other declaration's row stays";
    // Three rows at the start plus one added make four, and a single deletion leaves three.
    EXPECT_EQ(rows("TMPF985PAGCTAEX"), 3);
}

TEST_F(ExcessTest, DetailChecksInA2020Declaration) {
    // One entry attempt with its expected message and, when it is saved, the period as stored:
    // 09/2020 becomes 202009.
    struct Case {
        const char* periodo;
        const char* fecha;
        const char* importe;
        const char* message;  // "" saves
        QString perDoc;
    };
    // The cases also fix the order of the checks. 13/2019 gets the message about the year, not the
    // one about an invalid period, so the year is compared before the month. 12/2020 passes
    // although it lies after the clock's date, while a filing date of 16/06/2020, one day after
    // it, is refused.
    const QList<Case> cases = {
        {"05/2019", "10/04/2020", "10",
         "Periodo del formulario no corresponde al ejercicio en "
         "curso, por favor verificar.",
         ""},
        {"09/2020", "10/04/2020", "10", "", "202009"},
        {"01/2020", "10/04/2020", "10", "", "202001"},
        {"12/2020", "10/04/2020", "10", "", "202012"},
        {"13/2020", "10/04/2020", "10", "¡El Periodo tributario no es válido!", ""},
        {"00/2020", "10/04/2020", "10", "¡El Periodo tributario no es válido!", ""},
        {"__/2020", "10/04/2020", "10", "¡El Periodo tributario no es válido!", ""},
        {"1_/2020", "10/04/2020", "10", "¡El Periodo tributario no es válido!", ""},
        {"13/2019", "10/04/2020", "10",
         "Periodo del formulario no corresponde al ejercicio en "
         "curso, por favor verificar.",
         ""},
        {"03/2020", "16/06/2020", "10", "La fecha es mayor a la fecha del sistema", ""},
        {"03/2020", "__/__/____", "10", "La fecha no es válida", ""},
        {"03/2020", "10/04/2020", "0", "El importe debe ser mayor a 0.", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        messages.clear();
        gbNuevoDetalle = true;
        ExcessDetail d(*db);
        QString focused;
        // Keeps the last control that was given the focus, so the test can see where a refused
        // entry sends the user.
        d.onFocus = [&focused](const QString& control) { focused = control; };
        d.Form_Load();
        d.formIndex = 0;
        d.taxIndex = 6;  // the blank item passes
        // A fresh number for each case keeps saved rows apart and lets the row be found again
        // below.
        d.setFieldText("txtNumDocND", QString::number(++n));
        d.setFieldText("MkePer", QLatin1String(c.periodo));
        d.setFieldText("mskFecPres", QLatin1String(c.fecha));
        d.setFieldText("TxtMtoImpuesto", QLatin1String(c.importe));
        d.cmdAccion_Click(0);
        const bool saves = c.message[0] == 0;
        EXPECT_EQ(prompts(), saves ? QStringList{} : QStringList{QString::fromUtf8(c.message)})
            << c.periodo << " " << c.fecha;
        EXPECT_EQ(d.closed, saves);
        if (QString::fromUtf8(c.message).startsWith(QStringLiteral("¡El Periodo")))
            EXPECT_EQ(focused, ExcessDetail::kPeriodo);
        // The blank tax item is stored as three spaces, hence the padding in the expected text.
        if (!c.perDoc.isEmpty())
            EXPECT_EQ(
                column("SELECT per_doc || '|' || cod_tri FROM TMPF985PAGCTAEX WHERE num_ord=?",
                       {QString::number(n)}),
                QStringList{c.perDoc + "|   "});
    }
}

TEST_F(ExcessTest, DetailQuestionWholeUnitsAndSalir) {
    gbNuevoDetalle = true;
    ExcessDetail d(*db);
    d.Form_Load();
    d.formIndex = 0;
    d.taxIndex = 0;
    d.setFieldText("txtNumDocND", "9");
    d.setFieldText("MkePer", "03/2020");
    d.setFieldText("mskFecPres", "10/07/2019");
    // Amounts are kept in whole units with a half rounded up: 1250.50 becomes 1251, where rounding
    // to even would give 1250.
    d.setFieldText("TxtMtoImpuesto", "1250.50");
    d.cmdAccion_Click(0);
    EXPECT_EQ(column("SELECT mto_pago FROM TMPF985PAGCTAEX"), QStringList{"1251"});

    // With the declaration moved back to May, a filing on 10/06/2020 is later than its period but
    // not later than the clock, so it is asked about and not refused.
    gsPeriodo = QStringLiteral("202005");  // presented in a later month: asked
    ExcessDetail e(*db);
    e.Form_Load();
    e.formIndex = 0;
    e.taxIndex = 1;
    e.setFieldText("txtNumDocND", "10");
    e.setFieldText("MkePer", "03/2020");
    e.setFieldText("mskFecPres", "10/06/2020");
    e.setFieldText("TxtMtoImpuesto", "7");
    messages.answer(platform::vbYes);
    e.cmdAccion_Click(0);
    EXPECT_EQ(messages.shown()[0].prompt,
              QStringLiteral("La fecha de presentación es mayor al período tributario por el cual "
                             "esta declarando. ¿Desea continuar?"));
    EXPECT_TRUE(e.closed);

    ExcessDetail f(*db);
    f.Form_Load();
    f.formIndex = 0;
    f.setFieldText("MkePer", "03/2020");
    // Choosing from the lists and setting the period do not count as changes, so button 1 closes
    // the window without a question.
    f.cmdAccion_Click(1);
    EXPECT_TRUE(f.closed) << "lists and period typed only";
    ExcessDetail g(*db);
    g.Form_Load();
    int key = '5';
    // A key in the amount field does count as a change, so leaving now asks, and Cancel keeps the
    // window open.
    g.TxtMtoImpuesto_KeyPress(key);
    messages.answer(platform::vbCancel);
    g.cmdAccion_Click(1);
    EXPECT_FALSE(g.closed);
}

// The entry of a payment of box 336 and the list's Eliminar are each one
// action: a statement that fails leaves the window, its list and the table
// as they were, told once.
TEST_F(ExcessTest, EntryAndDeletionFailingAtAnyStatementLeaveEverythingAsItWas) {
    excess("0985", "1", "800");
    excess("0985", "2", "950");
    ExcessList l(*db);
    l.Form_Load();
    // Set away from the first row so that the deletion runs can tell an untouched position, 1,
    // from the reset one, 0.
    l.current = 1;
    gbNuevoDetalle = true;
    ExcessDetail d(*db);
    d.Form_Load();
    d.formIndex = 0;
    d.taxIndex = 2;
    d.setFieldText("txtNumDocND", "9");
    d.setFieldText("MkePer", "04/2020");
    d.setFieldText("mskFecPres", "10/05/2020");
    d.setFieldText("TxtMtoImpuesto", "70");
    testsupport::faultEachStatement(
        *db,
        [&] {
            messages.clear();
            return act(*db, d, [&] { d.cmdAccion_Click(0); });
        },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("entry, statement " + std::to_string(k) + ": " + failed.toStdString());
            EXPECT_EQ(done, k == 0);
            // A saved payment is silent, so any message here is the one about the failed
            // statement.
            EXPECT_EQ(messages.count(), k == 0 ? 0 : 1);
            EXPECT_EQ(rows("TMPF985PAGCTAEX"), k == 0 ? 3 : 2);
            EXPECT_EQ(d.closed, k == 0);
        });
    // The clean run above left its payment in the table, so the deletion starts from three rows.
    // The list was loaded before that and still holds two until it reads them again.
    testsupport::faultEachStatement(
        *db,
        [&] {
            messages.clear();
            // The question comes up in every run, so each one needs its own answer.
            messages.answer(platform::vbYes);
            return act(*db, l, [&] { l.cmdAccion_Click(2); });
        },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("deletion, statement " + std::to_string(k) + ": " + failed.toStdString());
            EXPECT_EQ(done, k == 0);
            EXPECT_EQ(messages.count(), k == 0 ? 1 : 2) << "the question, then the failure";
            EXPECT_EQ(rows("TMPF985PAGCTAEX"), k == 0 ? 2 : 3);
            EXPECT_EQ(l.rows.size(), 2u) << "the rows read again, or as they stood";
            // The size is 2 in both outcomes, so the total tells them apart: without the 950 and
            // with the 70 entered above it is 800 + 70 = 870.
            EXPECT_EQ(l.TxtTotalEmpresas, k == 0 ? QStringLiteral("870") : "1,750");
            EXPECT_EQ(l.current, k == 0 ? 0 : 1);
        });
}

// The number is trimmed before it is compared, so " 9 " meets the stored 9. The new payment takes
// that row's place without a refusal, and a single row remains with the new period, tax and
// amount.
TEST_F(ExcessTest, ANewPaymentOnAListedKeyReplacesIt) {
    excess("0985", "9", "5");
    gbNuevoDetalle = true;
    ExcessDetail d(*db);
    d.Form_Load();
    d.formIndex = 0;
    d.taxIndex = 2;
    d.setFieldText("txtNumDocND", " 9 ");
    d.setFieldText("MkePer", "04/2020");
    d.setFieldText("mskFecPres", "10/05/2020");
    d.setFieldText("TxtMtoImpuesto", "70");
    d.cmdAccion_Click(0);
    EXPECT_EQ(rowTexts("SELECT num_ord, per_doc, cod_tri, mto_pago FROM TMPF985PAGCTAEX"),
              QStringList{"9|202004|3121|70"});
}

}  // namespace
}  // namespace vouchers::testing
