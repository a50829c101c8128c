// A whole declaration typed box by box: the boxes it ends with, the total
// to pay and the warnings of the amounts paid.
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

// Fills one declaration through the shared fixture, then checks in turn the derived boxes, the
// payment total and model state, and the single warning raised on request.
class ScenarioTest : public ModelTest {};

TEST_F(ScenarioTest, GeneralRegimeFebruary2018) {
    model.answers.optRenta.choose(renta::General);
    model.answers.optDl885.choose(No);
    const struct {
        int box;
        const char* text;
    } typed[] = {
        {100, "10000"},
        {102, "1000"},
        {103, "180"},
        {107, "5000"},
        {108, "900"},  // IGV
        {145, "100"},
        {168, "50"},
        {171, "30"},
        {176, "20"},
        {179, "10"},
        {189, "600"},
        {315, "1.50"},
        {380, "0.0100"},
        {301, "9000"},
        {303, "20"},
        {305, "10"},  // income tax
        {307, "100"},
        {321, "200"},
        {322, "100"},
        {372, "50"},
        {379, "250"},  // 4th
                       // category
        {540, "30"},
        {545, "5"},
        {551, "35"},  // IES
    };
    // Entries go in by table order without leaving a box, so the results come from the change
    // rules, not from LostFocus.
    for (const auto& e : typed) set(e.box, QLatin1String(e.text));

    // IGV runs 1,800 - 180 = 1,620, less 900 = 720, less 100 = 620, less 50, 30, 20 and 10 = 510.
    // Income tax takes 1.5 % of 9,000 = 135, above the coefficient's 90, then 135 - 20 - 10 = 105.
    const struct {
        int box;
        const char* shown;
    } expected[] = {
        {101, "1,800"}, {131, "1,620"}, {178, "900"}, {140, "720"}, {184, "620"},  {164, "0"},
        {165, "0"},     {188, "510"},   {312, "135"}, {302, "135"}, {304, "115"},  {324, "105"},
        {371, "300"},   {375, "250"},   {542, "30"},  {546, "35"},  {171, "(30)"}, {179, "(10)"},
    };
    for (const auto& e : expected) EXPECT_EQ(t(e.box), QLatin1String(e.shown)) << e.box;

    // Sum of the amounts paid, not of the debts: 600 + 100 + 250 + 35.
    EXPECT_EQ(model.FormaDePagoMXR.Monto, QStringLiteral("985"));
    EXPECT_FALSE(model.frmIgvJusto.frameEnabled);  // 600 paid against 510
    EXPECT_EQ(model.FrmCoeficiente.cell(12, CoeficienteIgv::VenNac), QStringLiteral("9,000"));
    // Box 100 less box 102: 10,000 - 1,000.
    EXPECT_EQ(model.state.sCasilla130, QStringLiteral("9000"));
    EXPECT_TRUE(model.state.bModificado);
    EXPECT_EQ(messages.count(), 0);

    model.SaldoaPagar(true, true, true, true, true);
    ASSERT_EQ(messages.count(), 1);
    // Only income tax falls short, 100 in box 307 against 105 in box 324; 250 and 35 match their
    // debts exactly.
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("La KORVA le podrá notificar una Orden de Pago por la diferencia de "
                             "Renta de 3ra en su buzón QEL\n"));
}

}  // namespace
}  // namespace declaration::testing
