// Counts, grids and totals of the voucher lists without their windows.
#include <gtest/gtest.h>

#include "core/conexion.h"
#include "declaration/details/detail_lists.h"
#include "tests/declaration/details/statement_faults.h"
#include "tests/vouchers/vouchers_fixture.h"

namespace vouchers::testing {
namespace {

using declaration::details::DataControl;

// Calls the hooks of the form model directly. They read the tables and write the boxes and labels,
// so a test stores rows, calls a hook and reads the model, with no window in between.
class ListsTest : public VouchersTest {};

TEST_F(ListsTest, NoRowsLeaveTheBoxesAndLabelsEmpty) {
    // Both boxes start with a value, so that their empty text below shows they were cleared and
    // not just left alone.
    model.setText(171, QStringLiteral("5"));
    model.setText(179, QStringLiteral("5"));
    for (const char* k : {"P", "R"}) {
        // The letter chooses the total: P goes to box 171 and R to box 179. The counts have hooks
        // of their own, and with no rows they write 0 where the totals are left empty.
        model.hooks.SumaTotal(QLatin1String(k));
    }
    model.hooks.CanCabPER();
    model.hooks.CanCab();
    EXPECT_EQ(model.text(171), QString());
    EXPECT_EQ(model.text(179), QString());
    EXPECT_EQ(model.controls.text("lblpercepcion(1)"), QString());
    EXPECT_EQ(model.controls.text("lblretencion(0)"), QString());
    EXPECT_EQ(model.controls.text("lblregistros(2)"), QStringLiteral("0  Registros"));
    EXPECT_EQ(model.controls.text("lblregistros(0)"), QStringLiteral("0  Registros"));
}

TEST_F(ListsTest, PerceptionAndSaleVouchersAddUpInBox171AndRunTheCascade) {
    perception(kAgent, "0001", "00000001", "100.00");
    // The second voucher comes from a sale, of type 01. Both kinds add up: 100.00 and 50.40 make
    // 150.40 in the label and 150, without the cents, in the box.
    perception(kAgent, "0002", "00000002", "50.40", "2", "01");
    exec(
        "INSERT INTO TMPF985PERCAB VALUES (6,'x','199901','0985','P',6,'1','1','1','XX',NULL,"
        "'0','0','1')");  // another declaration's row counts in the total, not in the count
    // Tracing is on only around SumaTotal, so the entries checked at the end come from that call
    // and not from the setup or the count.
    model.setTracing(true);
    model.hooks.SumaTotal("P");
    model.setTracing(false);
    model.hooks.CanCabPER();
    EXPECT_EQ(model.text(171), QStringLiteral("(150)"));  // the box shows deductions so
    EXPECT_EQ(model.controls.text("lblpercepcion(1)"), QStringLiteral("150.40"));
    EXPECT_EQ(model.controls.text("lblregistros(2)"), QStringLiteral("2  Registros"));
    EXPECT_GT(model.trace().size(), 1) << "the box's change handling ran";
}

TEST_F(ListsTest, ATotalTooLongForTheBoxEmptiesItAndKeepsTheLabel) {
    // 1E15 has sixteen digits before the point. The box can't hold it and is emptied with a
    // message, while the label still shows the full sum.
    certificate("TMPF985RETCAB", kAgent, "0001", "00000001", "1E15");
    model.hooks.SumaTotal("R");
    EXPECT_EQ(model.text(179), QString());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("La suma total de las retenciones es demasiado grande"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    EXPECT_EQ(messages.last().title, QString());
    EXPECT_EQ(model.controls.text("lblretencion(0)"), QStringLiteral("1,000,000,000,000,000.00"));
}

TEST_F(ListsTest, TheFormsEliminarOfTheLastCertificateEmptiesBox179) {
    certificate("TMPF985RETCAB", kAgent, "0001", "00000001", "80.00");
    // The certificate has one payment under its key, which Eliminar must delete together with it.
    payment("TMPF985RETDET", kAgent, "0001", "00000001", "00000009");
    model.hooks.SumaTotal("R");
    EXPECT_EQ(model.text(179), QStringLiteral("(80)"));
    declaration::details::ListButtons buttons(*lists);
    declaration::testing::FakeGrid grid(*db, "SELECT * FROM TMPF985RETCAB");
    grid.setCurrentRow(0);
    messages.answer(platform::vbYes);
    buttons.cmdRetencion_Click(2, grid);
    EXPECT_EQ(rows("TMPF985RETDET"), 0);
    EXPECT_EQ(model.text(179), QString());
    EXPECT_EQ(model.controls.text("lblretencion(0)"), QString());
    EXPECT_EQ(model.controls.text("lblregistros(0)"), QStringLiteral("0  Registros"));
    EXPECT_EQ(declaration::details::boundStatement(model, DataControl::Retenciones),
              QStringLiteral("SELECT * FROM TMPF985RETCAB WHERE tip_retencion='R'"));
}

// The form's Eliminar of a certificate, and the list, count and total read
// after it, are one action: whichever statement fails, the form's guard
// tells it once and the tables, box 179 and the labels stay as they were.
TEST_F(ListsTest, TheFormsEliminarFailingAtAnyStatementLeavesListAndBoxAsTheyWere) {
    certificate("TMPF985RETCAB", kAgent, "0001", "00000001", "80.00");
    certificate("TMPF985RETCAB", kAgent, "0001", "00000002", "20.00");
    payment("TMPF985RETDET", kAgent, "0001", "00000001", "00000009");
    model.hooks.SumaTotal("R");
    model.hooks.CanCab();
    declaration::details::ListButtons buttons(*lists);
    // The order by rowid keeps the certificate of 80.00, the one with a payment, at row 0, where
    // each run selects it.
    declaration::testing::FakeGrid grid(*db, "SELECT * FROM TMPF985RETCAB ORDER BY rowid");
    testsupport::faultEachStatement(
        *db,
        [&] {
            messages.clear();
            messages.answer(platform::vbYes);
            // The answer and the current row are set inside the action because each run uses up
            // the answer and may reload the grid.
            grid.setCurrentRow(0);
            return runGuardedAction([&] { buttons.cmdRetencion_Click(2, grid); });
        },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("statement " + std::to_string(k) + ": " + failed.toStdString());
            EXPECT_EQ(done, k == 0);
            EXPECT_EQ(messages.count(), k == 0 ? 1 : 2) << "the question, then the failure";
            EXPECT_EQ(rows("TMPF985RETCAB"), k == 0 ? 1 : 2);
            EXPECT_EQ(rows("TMPF985RETDET"), k == 0 ? 0 : 1);
            // The two certificates add up to 100. Deleting the first leaves 20, and a failure must
            // leave 100 with both rows still in the list.
            EXPECT_EQ(model.text(179), k == 0 ? QStringLiteral("(20)") : "(100)");
            EXPECT_EQ(model.controls.text("lblregistros(0)"),
                      k == 0 ? QStringLiteral("1  Registros") : "2  Registros");
            EXPECT_EQ(grid.rowCount(), k == 0 ? 1 : 2);
        });
}

TEST_F(ListsTest, PaymentVoucherCountsIncludeCreditNotesOnlyWhenAsked) {
    VoucherLists l(model, *db);
    // Both rows are credit notes of the same header, so CanDet counts 2 and DiferenteNotasCredito
    // 0. The last check asks for another header number and finds none.
    paymentRow("P", kAgent, "0001", "00000001", 7, "0001", "00000001", "05/01/2013", "-5.00");
    paymentRow("P", kAgent, "0001", "00000001", 7, "0001", "00000002", "05/01/2013", "-5.00");
    EXPECT_EQ(l.CanDet(VoucherKind::Percepcion, kAgent, "0001", "00000001"), 2);
    EXPECT_EQ(l.DiferenteNotasCredito(VoucherKind::Percepcion, kAgent, "0001", "00000001"), 0);
    EXPECT_EQ(l.CanDet(VoucherKind::Percepcion, kAgent, "0001", "00000002"), 0);
}

}  // namespace
}  // namespace vouchers::testing
