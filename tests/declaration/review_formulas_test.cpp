// Second look at the box formulas: every rounding to whole units (half
// away from zero, after 15 significant digits), the twelve months of the
// IGV proportion when the grid is opened again, and the period limits.
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

class ReviewFormulasTest : public ModelTest {};

// Taxes of a base box and the purchase formulas: the product is shown in
// whole units, halves rounded away from zero.
TEST_F(ReviewFormulasTest, TaxesRoundHalfAwayFromZero) {
    struct Case {
        const char* period;
        int base;
        const char* value;
        int target;
        const char* shown;
    } cases[] = {
        {"201802", 100, "25", 101, "5"},                       // 4.5 (18 %)
        {"201802", 100, "1,000,000,001", 101, "180,000,000"},  // 180,000,000.18
        {"201802", 160, "1,003", 161, "181"},                  // 180.54
        {"201802", 340, "2,137", 341, "85"},                   // 85.48 (IVAP 4 %)
        {"201802", 190, "1,007", 191, "81"},                   // 80.56 (IEV 8 %)
        {"201802", 192, "1,006", 193, "80"},                   // 80.48
        {"201802", 180, "1,113", 181, "45"},                   // 44.52 (rice 4 %)
        {"201802", 152, "1,112", 153, "44"},                   // 44.48
        {"200307", 107, "25", 108, "5"},                       // larger rate, before 200308
        {"200307", 114, "1,003", 115, "181"},
        {"200307", 110, "50", 111, "5"},  // 0.5 x 50 x 18 % = 4.5
        {"200307", 116, "50", 117, "5"},  // "#,###,###,##0" too
        {"201802", 174, "25", 175, "1"},  // 0.5 x 25 x 4 % = 0.5
    };
    for (const Case& c : cases) {
        model.reset();
        period(QLatin1String(c.period));
        gsCoefIgv = QStringLiteral("0.5");
        set(c.base, QLatin1String(c.value));
        EXPECT_EQ(t(c.target), QLatin1String(c.shown)) << c.period << " box " << c.base;
    }
}

TEST_F(ReviewFormulasTest, PurchasesByTheCoefficientRoundOnlyWhenShown) {
    // Before 200308: rate x (coefficient x base); the plain product is
    // written, the display format rounds it half away from zero.
    period(QStringLiteral("200307"));
    gsCoefIgv = QStringLiteral("0.8523");
    set(110, QStringLiteral("1,000"));
    model.Calcular111();
    EXPECT_EQ(t(111), QStringLiteral("153"));  // 153.414
    gsCoefIgv = QStringLiteral("0.5");
    set(116, QStringLiteral("50"));
    model.Calcular117();
    EXPECT_EQ(t(117), QStringLiteral("5"));    // 4.5
    EXPECT_EQ(t(178), QStringLiteral("158"));  // 153 + 5: the shown whole units are added

    // From 200308 the assistant's tax sub-boxes, times the coefficient.
    period(QStringLiteral("200308"));
    gaCasAsisIgv[431] = QStringLiteral("3");
    gaCasAsisIgv[433] = QStringLiteral(" ");
    gaCasAsisIgv[437] = QStringLiteral("8");
    model.Calcular117();
    EXPECT_EQ(t(117), QStringLiteral("6"));  // 0.5 x 11 = 5.5
}

// Vale reads a box in whole units, halves away from zero, signed unless
// the box is one of the absolute ones.
TEST_F(ReviewFormulasTest, ValeRoundsHalvesAwayFromZero) {
    set(126, QStringLiteral("-2.5"));  // no rule of its own
    model.Calcular130();
    EXPECT_EQ(model.state.sCasilla130, QStringLiteral("-3"));
    set(100, QStringLiteral("0.5"));
    EXPECT_EQ(model.state.sCasilla130, QStringLiteral("-2"));
    set(102, QStringLiteral("-1.5"));  // read as an absolute value: 2
    EXPECT_EQ(model.state.sCasilla130, QStringLiteral("-4"));
}

TEST_F(ReviewFormulasTest, IncomeTaxPaymentsRoundHalfAwayFromZero) {
    // Special regime, 1.5 %.
    model.answers.optRenta.choose(renta::Especial);
    model.answers.optCopAgra.choose(No);
    set(301, QStringLiteral("1,100"));
    EXPECT_EQ(t(312), QStringLiteral("17"));  // 16.5
    EXPECT_EQ(t(302), QStringLiteral("17"));
    set(301, QStringLiteral("1,033"));
    EXPECT_EQ(t(312), QStringLiteral("15"));  // 15.495

    // MYPE regime from 201701, 1 %.
    model.reset();
    model.answers.optRenta.choose(renta::Mype);
    model.answers.OptLimite.choose(No);
    set(301, QStringLiteral("150"));
    EXPECT_EQ(t(312), QStringLiteral("2"));  // 1.5
    EXPECT_EQ(t(302), QStringLiteral("2"));
}

TEST_F(ReviewFormulasTest, CoefficientRoundsToFourDecimals) {
    struct Case {
        const char* nac;
        const char* noGra;
        const char* coe;
    } cases[] = {{"2", "1", "0.6667"}, {"1", "19,999", "0.0001"}, {"1", "20,000", "0.0000"}};
    for (const Case& c : cases) {
        model.FrmCoeficiente.unload();
        gbCoefCargado = false;
        model.FrmCoeficiente.setCell(1, CoeficienteIgv::VenNac, QLatin1String(c.nac));
        model.FrmCoeficiente.setCell(1, CoeficienteIgv::VenNoGra, QLatin1String(c.noGra));
        EXPECT_EQ(model.FrmCoeficiente.TxtCoe(), QLatin1String(c.coe)) << c.nac << "/" << c.noGra;
    }
}

// The stored months go to the row whose label has their month, and the
// grid kept for the next opening holds them by row too: opened again
// after Cancelar, each month shows in its own row (the save stores each
// row under its label's month).
TEST_F(ReviewFormulasTest, StoredMonthsStayInTheirRowsWhenTheGridIsOpenedAgain) {
    period(QStringLiteral("202003"));
    lookups.rows = {{QStringLiteral("201912"), 700.0, std::nullopt, 300.0},
                    {QStringLiteral("201905"), 100.0, 50.0, std::nullopt}};
    CoeficienteIgv& coef = model.FrmCoeficiente;
    coef.ensureLoaded();
    ASSERT_EQ(coef.rowLabel(9), QStringLiteral("12-2019"));
    ASSERT_EQ(coef.rowLabel(2), QStringLiteral("05-2019"));
    EXPECT_EQ(coef.cell(9, CoeficienteIgv::VenNac), QStringLiteral("700"));
    EXPECT_EQ(coef.cell(2, CoeficienteIgv::Exporta), QStringLiteral("50"));
    EXPECT_EQ(gaCoeficientes[9][1], QStringLiteral("700"));
    EXPECT_EQ(gaCoeficientes[9][2], QString());
    EXPECT_EQ(gaCoeficientes[9][3], QStringLiteral("300"));
    EXPECT_EQ(gaCoeficientes[2][1], QStringLiteral("100"));
    EXPECT_EQ(gaCoeficientes[12][1], QString());  // not the stored December
    const QString coe = coef.TxtCoe();

    coef.setCell(9, CoeficienteIgv::VenNac, QStringLiteral("1"));
    coef.Cancelar();
    // Opened again: the stored values, each in its month's row.
    EXPECT_EQ(coef.cell(9, CoeficienteIgv::VenNac), QStringLiteral("700"));
    EXPECT_EQ(coef.cell(9, CoeficienteIgv::VenNoGra), QStringLiteral("300"));
    EXPECT_EQ(coef.cell(2, CoeficienteIgv::VenNac), QStringLiteral("100"));
    EXPECT_EQ(coef.cell(5, CoeficienteIgv::VenNac), QString());
    EXPECT_EQ(coef.TxtCoe(), coe);
}

// Cell entry of the grid: plain digits while typed in (13 characters at
// most), the display format once left; only digits, Backspace and Enter.
TEST_F(ReviewFormulasTest, CellEntryRulesOfTheGrid) {
    CoeficienteIgv& coef = model.FrmCoeficiente;
    const auto nac = CoeficienteIgv::VenNac;
    coef.setCell(3, nac, QStringLiteral("-1,234"));  // as a stored negative loads
    coef.cell_GotFocus(3, nac);
    EXPECT_EQ(coef.cell(3, nac), QStringLiteral("-1234"));
    EXPECT_EQ(coef.cellMaxLength(3, nac), 13);
    coef.cell_LostFocus(3, nac);
    EXPECT_EQ(coef.cell(3, nac), QStringLiteral("(1,234)"));
    EXPECT_EQ(coef.cellMaxLength(3, nac), 17);
    coef.cell_GotFocus(3, nac);
    EXPECT_EQ(coef.cell(3, nac), QStringLiteral("-1234"));

    struct Case {
        const char* typed;
        const char* left;
    } cases[] = {{"1234567", "1,234,567"}, {"", ""}, {"12AB", ""}, {"0", "0"}};
    for (const Case& c : cases) {
        coef.setCell(3, nac, QLatin1String(c.typed));
        coef.cell_LostFocus(3, nac);
        EXPECT_EQ(coef.cell(3, nac), QLatin1String(c.left)) << c.typed;
    }
    coef.setCell(3, nac, QString());
    coef.cell_GotFocus(3, nac);
    EXPECT_EQ(coef.cell(3, nac), QString());  // an empty cell stays empty

    for (int key : {int('0'), int('9'), 8}) {
        int k = key;
        coef.cell_KeyPress(k);
        EXPECT_EQ(k, key);
    }
    for (int key : {'-', 'a', '.', ',', ' '}) {
        int k = key;
        coef.cell_KeyPress(k);
        EXPECT_EQ(k, 0) << char(key);
    }
    port.calls.clear();
    int enter = 13;
    coef.cell_KeyPress(enter);
    EXPECT_EQ(enter, 0);
    coef.cell_MouseDown(1);
    coef.cell_MouseDown(2);
    EXPECT_EQ(port.calls, QStringList({"focus NextField", "clipboard cleared"}));
}

}  // namespace
}  // namespace declaration::testing
