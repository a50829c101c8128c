// Counts and totals of the voucher lists: the labels under the grids, the
// credit boxes and the numbers the save and the questions ask for.
#include "core/administracion.h"
#include "core/globals.h"
#include "platform/utilitario.h"
#include "tests/declaration/details/details_fixture.h"

namespace declaration::testing {
namespace {

using CountsTest = DetailsTest;

// The label keeps the cents of the sum while box 179 shows it as a whole number with halves
// rounded away from zero: 1000.40 + 234.10 = 1234.50 gives "1,234.50" in the label and "(1,235)"
// in the box.
TEST_F(CountsTest, TotalsGoIntoTheLabelWithCentsAndIntoTheBoxRoundedInParentheses) {
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "1000.40");
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000002", "234.10");
    model.hooks.SumaInicio();
    model.hooks.Recalcula179171(0);
    EXPECT_EQ(model.controls.text("lblretencion(0)"), "1,234.50");
    EXPECT_EQ(model.controls.text("lblregistros(0)"), "2  Registros");
    EXPECT_EQ(t(179), "(1,235)");

    // Only Recalcula179171 runs after each update, so the box has to follow the changed row
    // without another SumaInicio. Here 1000.40 + 0.09 = 1000.49 rounds down to 1,000.
    exec("UPDATE TMPF985RETCAB SET mto_imp_cr='0.09' WHERE num_cr='00000002'");
    model.hooks.Recalcula179171(0);
    EXPECT_EQ(t(179), "(1,000)");
    exec("UPDATE TMPF985RETCAB SET mto_imp_cr='234.09' WHERE num_cr='00000002'");
    model.hooks.Recalcula179171(0);
    EXPECT_EQ(t(179), "(1,234)");  // 1,234.49: halves away from zero only

    // With no rows the total and the box become empty text, not a zero, but the count label still
    // says "0  Registros".
    exec("DELETE FROM TMPF985RETCAB");
    model.hooks.SumaInicio();
    model.hooks.Recalcula179171(0);
    EXPECT_EQ(model.controls.text("lblretencion(0)"), "");
    EXPECT_EQ(model.controls.text("lblregistros(0)"), "0  Registros");
    EXPECT_EQ(t(179), "");
}

TEST_F(CountsTest, CountCaptionsReadBackAsNumbers) {
    // The reader must accept one space or two, a thousands comma, and an empty caption, which
    // counts as 0.
    const struct {
        const char* caption;
        double count;
    } cases[] = {{"1,234  Registros", 1234}, {"0 Registros", 0}, {"0  Registros", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(details::readCountCaption(QString::fromUtf8(c.caption)), c.count) << c.caption;
    // This is the writing side of the pair: a comma for thousands and two spaces, the same text as
    // the first case above.
    EXPECT_EQ(details::countCaption(1234), "1,234  Registros");
}

TEST_F(CountsTest, PerceptionListCountsBothKindsAndTheSaveCountsEachKind) {
    perception("20100000009", "0001", "00000001", "10");
    // This row and the next share agent, series and number and differ in tip_com, and they still
    // count as two. The total is 10 + 20 + 30 = 60.
    perception("20100000009", "0002", "00000002", "20", "2", "01");
    perception("20100000009", "0002", "00000002", "30", "2", "12");
    model.hooks.SumaInicio();
    EXPECT_EQ(model.controls.text("lblregistros(2)"), "3  Registros");
    EXPECT_EQ(model.controls.text("lblpercepcion(1)"), "60.00");
    EXPECT_EQ(model.hooks.CanComprobantesPER(), 3);
    EXPECT_EQ(model.hooks.CanTuplas("TMPF985PERCAB", gsPeriodo, gsRuc, "1"), 1);
    EXPECT_EQ(model.hooks.CanTuplas("TMPF985PERCAB", gsPeriodo, gsRuc, "2"), 2);
    // A kind made of spaces does not filter, so the count is 1 + 2 = 3.
    EXPECT_EQ(model.hooks.CanTuplas("TMPF985PERCAB", gsPeriodo, gsRuc, "  "), 3);
    // The rows carry gsPeriodo through key(), so asking for another period finds none.
    EXPECT_EQ(model.hooks.CanTuplas("TMPF985PERCAB", "200512", gsRuc, ""), 0);
    try {
        // The whole text has to be taken as one table name and refused as not found. FAIL catches
        // a call that returns normally.
        model.hooks.CanTuplas("TMPF985PERCAB; DROP TABLE PARAM", gsPeriodo, gsRuc, "");
        FAIL() << "no error";
    } catch (const platform::DbError& e) {
        EXPECT_EQ(e.number(), platform::dberr::InputTableNotFound);
    }
}

TEST_F(CountsTest, ZeroAmountsAreFoundInEitherList) {
    // An empty list has no zero amount. The rows that follow show that a zero in one list does not
    // mark the other.
    EXPECT_FALSE(lists->MontoCero("R"));
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "0.00");
    EXPECT_TRUE(lists->MontoCero("R"));
    EXPECT_FALSE(lists->MontoCero("P"));
    perception("20100000009", "0002", "00000002", "0", "2", "01");
    EXPECT_TRUE(lists->MontoCero("P"));
    exec("DROP TABLE TMPF985PERCAB");
    EXPECT_TRUE(lists->MontoCero("P"));  // a count that cannot run reports the message
}

TEST_F(CountsTest, CustomsPerceptionsAreThoseOfTheAdministration) {
    EXPECT_TRUE(platform::Utilitario().ValidaRuc(core::kRucAdministracion));
    perception(core::kRucAdministracion, "0001", "00000001", "10");
    // The same series, number and amount from another agent must stay out of the count, so only
    // the agent's number tells the two rows apart.
    perception("20100000009", "0001", "00000001", "10");
    EXPECT_EQ(model.hooks.NumDua(), "1");
}

TEST_F(CountsTest, SpecialRegimeResetClearsItsAnswersSuppliesAndArea) {
    model.answers.optAct.setValue(Si, true);
    model.answers.optSum.setValue(Si, true);
    supply("TMPF985SUMINI", "1");
    supply("TMPF985SUMINI", "2");
    EXPECT_EQ(model.hooks.NumSuministros(), "2");
    model.setText(516, "12.5");
    // One call has to clear both answers, box 516 and the two supply rows; the count drops from
    // "2" to "0".
    model.hooks.BorroRer();
    EXPECT_FALSE(model.answers.optAct.answered());
    EXPECT_FALSE(model.answers.optSum.answered());
    EXPECT_EQ(t(516), "");
    EXPECT_EQ(model.hooks.NumSuministros(), "0");
}

TEST_F(CountsTest, CountThatFailsInTheFormShowsTheErrorAndLeavesTheBox) {
    settlement("TMPF985RETLIQ", "20100000009", "1", "10");
    model.hooks.Recalcula325();
    EXPECT_EQ(t(326), "(10)");
    // Without its table the recount cannot run. Box 326 keeps the "(10)" of the last good count
    // and exactly one message appears.
    exec("DROP TABLE TMPF985RETLIQ");
    model.hooks.Recalcula325();
    EXPECT_EQ(t(326), "(10)");
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, "Error al Ejecutar Sentencia SQL");
    // The question that asked for the count shows its failure.
    EXPECT_THROW(model.hooks.CanComprobantesTercera(), platform::DbError);
    // The supply count behaves like the one above: it throws to its caller instead of showing a
    // message.
    exec("DROP TABLE TMPF985SUMINI");
    EXPECT_THROW(model.hooks.NumSuministros(), platform::DbError);
}

}  // namespace
}  // namespace declaration::testing
