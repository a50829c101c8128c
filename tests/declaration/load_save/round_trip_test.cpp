// A declaration saved and opened again comes back as it was, and a second
// save writes the same rows.
#include "tests/declaration/load_save/store_fixture.h"

namespace declaration::testing {
namespace {

// Fills a declaration, saves it, checks the DET and CAB rows, opens it again and saves a second
// time. The dump of DET taken after the first save is the reference: the second save must
// reproduce it exactly, so a value that changes form between storing, showing and storing again is
// caught. Answers that the load does not bring back are set again before the second save, since
// they would otherwise change the rows.
class RoundTrip : public StoreTest {};

TEST_F(RoundTrip, SaveReopenAndSaveAgainGiveTheSameRows) {
    general();
    auto& a = model->answers;
    a.optGra.setValue(No, true);
    a.optIvap.setValue(No, true);
    a.optClientes.setValue(Si, true);
    a.optProveedor.setValue(No, true);
    a.optTercera.setValue(No, true);
    a.optExonerado.setValue(No, true);
    a.OptLimite.setValue(Si, true);
    a.optIgvJusto.setValue(No, true);
    a.OptConv.setValue(Si, true);
    // From 2017 the period answers the partner question "No".
    a.optCopAgra.setValue(No, true);
    a.optSusPag.setValue(No, true);
    a.optcoef.setValue(No, true);
    gbEstGanAbril = false;
    model->state.bFormCargado = true;
    // Amounts are typed as the form shows them, with separators, and are stored without: "10,000"
    // becomes 10000 and comes back as "10,000".
    model->setText(100, QStringLiteral("10,000"));
    model->setText(301, QStringLiteral("50,000"));
    model->setText(102, QStringLiteral("1,000"));
    // This is stored with two decimals, as 12.50, and reopens as "12.50", which gives the same row
    // when saved again.
    model->setText(516, QStringLiteral("12.5"));
    model->setText(380, QStringLiteral("0.0150"));
    model->setText(315, QStringLiteral("1.50"));
    // The count is taken from the label's text, so this caption is what ends up in box 509 as 12.
    model->controls.setText(QStringLiteral("lblregistros(0)"), QStringLiteral("12  Registros"));
    model->state.iTrabajadores = 3;
    gaCasAsisIgv[200] = QStringLiteral("600");
    gaCasAsisIgv[201] = QStringLiteral("400");
    gaCasAsisIgv[210] = QStringLiteral("999");  // box 126 is empty: not saved
    gaCasAsi301[605] = QStringLiteral("50000");
    gaCasAsi127[183] = QStringLiteral("70");
    model->FormaDePagoMXR.TipoPago = QStringLiteral("C");
    // The bank code is stored in two forms: box 015 gets "5", while the CAB header keeps "05". The
    // reopened form shows "05", so the header's form has to win.
    model->FormaDePagoMXR.CodBanco = QStringLiteral("05");
    // The leading zeros belong to the cheque number; box 012 must keep "000123" as text and not
    // turn it into a number.
    model->FormaDePagoMXR.NroCheque = QStringLiteral("000123");
    model->FormaDePagoMXR.Monto = QStringLiteral("1,800");

    ASSERT_TRUE(save());
    // Exactly one message may appear, and a failure here stops the test, since the checks that
    // follow read that message.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, DescripcionError(151));
    EXPECT_EQ(messages.last().icon(), platform::vbExclamation);
    EXPECT_EQ(messages.last().title, QStringLiteral("Formulario 0985"));
    EXPECT_EQ(giModo, 2);
    // Taken before anything is reopened, so it holds only what the first save wrote.
    const QStringList first = dump(*db, QStringLiteral("DET"));

    // A "-" stands for a box with no row, as for 210 and 607. That differs from a stored "0", as
    // in 871 or 898, which is a row of its own.
    struct Expected {
        const char* box;
        const char* value;
    } stored[] = {
        {"100", "10000"},      {"301", "50000"},       {"102", "1000"},   {"516", "12.50"},
        {"380", "0.0150"},     {"315", "1.50"},        {"200", "600"},    {"201", "400"},
        {"210", "-"},          {"605", "50000"},       {"183", "70"},     {"509", "12"},
        {"876", "1"},          {"899", "3"},           {"015", "5"},      {"012", "000123"},
        {"870", "1800"},       {"872", "C"},           {"861", "0"},      {"847", "0"},
        {"056", "4"},          {"390", "1"},           {"391", "0"},      {"609", "0"},
        {"607", "-"},          {"002", "20100066603"}, {"007", "201802"}, {"721", "5.7"},
        {"790", "05/03/2021"}, {"871", "0"},           {"005", "0"},      {"898", "0"},
    };
    // 607: the window asks the suspension question only from August to
    // December, so a February declaration stores no answer to it, whatever
    // the option holds.
    for (const Expected& e : stored)
        EXPECT_EQ(det(QLatin1String(e.box)), QLatin1String(e.value)) << e.box;
    auto cab = platform::Recordset::openSnapshot(*db, QStringLiteral("SELECT * FROM CAB"));
    ASSERT_EQ(cab.recordCount(), 1);
    EXPECT_EQ(cab.text(QStringLiteral("fec_pro")), QStringLiteral("15/04/2021"));
    EXPECT_EQ(cab.text(QStringLiteral("bcolibrad")), QStringLiteral("05"));
    // Payment was by cheque, so the 1,800 goes to the cheque column without its separator and the
    // cash column stays empty.
    EXPECT_EQ(cab.text(QStringLiteral("cheque")), QStringLiteral("1800"));
    EXPECT_EQ(cab.text(QStringLiteral("efectivo")), QString());
    EXPECT_EQ(cab.text(QStringLiteral("rectifica")), QStringLiteral("0"));
    EXPECT_EQ(cab.text(QStringLiteral("estado")), QStringLiteral("0"));
    // The control number is recomputed from the stored row, so it has to be worked out from the
    // same values that were written. The working header uses 5 as the second argument, where the
    // sent one uses 6.
    EXPECT_EQ(cab.text(QStringLiteral("cNumero")), CalculaNumeroControl(cab, 5));

    reopen(QStringLiteral("201802"));
    EXPECT_EQ(model->text(100), QStringLiteral("10,000"));
    EXPECT_EQ(model->text(301), QStringLiteral("50,000"));
    EXPECT_EQ(model->text(516), QStringLiteral("12.50"));
    EXPECT_EQ(gaCasAsisIgv[200], QStringLiteral("600"));
    EXPECT_EQ(gaCasAsi301[605], QStringLiteral("50000"));
    EXPECT_EQ(gaCasAsi127[183], QStringLiteral("70"));
    EXPECT_EQ(model->state.iTrabajadores, 3);
    EXPECT_EQ(model->controls.text(QStringLiteral("lblregistros(0)")),
              QStringLiteral("12  Registros"));
    EXPECT_EQ(model->FormaDePagoMXR.TipoPago, QStringLiteral("C"));
    EXPECT_EQ(model->FormaDePagoMXR.CodBanco, QStringLiteral("05"));
    EXPECT_EQ(model->FormaDePagoMXR.NroCheque, QStringLiteral("000123"));
    EXPECT_EQ(model->FormaDePagoMXR.Monto, QStringLiteral("1,800"));
    EXPECT_TRUE(model->answers.optRenta.is(renta::General));
    EXPECT_TRUE(model->answers.optClientes.is(Si));
    EXPECT_TRUE(model->answers.OptLimite.is(Si));
    EXPECT_TRUE(model->answers.optCopAgra.is(No));
    // The loading flag must be down again once the form is open, or the form would still count as
    // loading during the edits and the save below.
    EXPECT_FALSE(model->state.bCargando);

    // The answers not restored by the load are those the form's questions
    // keep (period-bound flags); give them back as the form would.
    model->answers.OptConv.setValue(Si, true);
    model->answers.optSusPag.setValue(No, true);
    model->answers.optcoef.setValue(No, true);
    model->answers.optTercera.setValue(No, true);
    messages.clear();
    ASSERT_TRUE(save());
    // Comparing the whole table also catches rows that are added, missing or doubled, which the
    // list of single boxes above would not show.
    EXPECT_EQ(dump(*db, QStringLiteral("DET")), first);
}

}  // namespace
}  // namespace declaration::testing
