// The twelve months of the IGV proportion held by the model: loaded at
// first use, month 12 pushed from the declaration, the coefficient, and
// the entry rules of the grid's cells.
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

class CoefficientTest : public ModelTest {
protected:
    CoefficientTest() : ModelTest(QStringLiteral("202003")) {}
    CoeficienteIgv& coef() { return model.FrmCoeficiente; }
};

TEST_F(CoefficientTest, RowLabelsGoBackElevenMonths) {
    QStringList labels;
    for (int m = 1; m <= 12; ++m) labels << coef().rowLabel(m);
    EXPECT_EQ(labels, QString::fromLatin1("04-2019 05-2019 06-2019 07-2019 08-2019 09-2019 "
                                          "10-2019 11-2019 12-2019 01-2020 02-2020 03-2020")
                          .split(u' '));
}

TEST_F(CoefficientTest, StoredMonthsThenTheDeclarationsOwnMonth) {
    period(QStringLiteral("201712"));
    lookups.rows = {{QStringLiteral("201702"), 800.0, std::nullopt, 200.0},
                    {QStringLiteral("201712"), 5.0, 5.0, 5.0},
                    {QStringLiteral("201713"), 1.0, 1.0, 1.0}};  // no month: skipped
    set(100, QStringLiteral("1000"));                            // first use: loads the window
    EXPECT_EQ(coef().cell(2, CoeficienteIgv::VenNac), QStringLiteral("800"));
    EXPECT_EQ(coef().cell(2, CoeficienteIgv::Exporta), QString());
    EXPECT_EQ(coef().cell(2, CoeficienteIgv::VenNoGra), QStringLiteral("200"));
    EXPECT_EQ(gaCoeficientes[2][1], QStringLiteral("800"));
    // Row 12 shows the declaration's boxes, whatever was stored for it.
    EXPECT_EQ(coef().cell(12, CoeficienteIgv::VenNac), QStringLiteral("1,000"));
    EXPECT_EQ(coef().cell(12, CoeficienteIgv::Exporta), QStringLiteral("0"));
    EXPECT_EQ(coef().cell(12, CoeficienteIgv::VenNoGra), QStringLiteral("0"));
    EXPECT_EQ(coef().TxtCoe(), QStringLiteral("0.9000"));  // 1800 / 2000
}

// The stored months go to the row whose label has their month, and the
// grid kept for the next opening holds them by row too: opened again
// after Cancelar, each month shows in its own row (the save stores each
// row under its label's month).
TEST_F(CoefficientTest, StoredMonthsStayInTheirRowsWhenTheGridIsOpenedAgain) {
    period(QStringLiteral("202003"));
    lookups.rows = {{QStringLiteral("201912"), 700.0, std::nullopt, 300.0},
                    {QStringLiteral("201905"), 100.0, 50.0, std::nullopt}};
    coef().ensureLoaded();
    ASSERT_EQ(coef().rowLabel(9), QStringLiteral("12-2019"));
    ASSERT_EQ(coef().rowLabel(2), QStringLiteral("05-2019"));
    EXPECT_EQ(coef().cell(9, CoeficienteIgv::VenNac), QStringLiteral("700"));
    EXPECT_EQ(coef().cell(2, CoeficienteIgv::Exporta), QStringLiteral("50"));
    EXPECT_EQ(gaCoeficientes[9][1], QStringLiteral("700"));
    EXPECT_EQ(gaCoeficientes[9][2], QString());
    EXPECT_EQ(gaCoeficientes[9][3], QStringLiteral("300"));
    EXPECT_EQ(gaCoeficientes[2][1], QStringLiteral("100"));
    EXPECT_EQ(gaCoeficientes[12][1], QString());  // not the stored December
    const QString coe = coef().TxtCoe();

    coef().setCell(9, CoeficienteIgv::VenNac, QStringLiteral("1"));
    coef().Cancelar();
    // Opened again: the stored values, each in its month's row.
    EXPECT_EQ(coef().cell(9, CoeficienteIgv::VenNac), QStringLiteral("700"));
    EXPECT_EQ(coef().cell(9, CoeficienteIgv::VenNoGra), QStringLiteral("300"));
    EXPECT_EQ(coef().cell(2, CoeficienteIgv::VenNac), QStringLiteral("100"));
    EXPECT_EQ(coef().cell(5, CoeficienteIgv::VenNac), QString());
    EXPECT_EQ(coef().TxtCoe(), coe);
}

TEST_F(CoefficientTest, Coefficient) {
    struct Case {
        const char* nac;
        const char* exp;
        const char* noGra;
        const char* coe;
    } cases[] = {{"800", "", "200", "0.8000"},
                 {"", "500", "", "1.0000"},
                 {"", "", "200", "0.0000"},
                 {"", "", "", "0.0000"},
                 {"(1,234)", "2,468", "", "1.0000"}};
    for (const Case& c : cases) {
        coef().unload();
        gbCoefCargado = false;
        coef().setCell(12, CoeficienteIgv::VenNac, QString());  // loads, pushes 0s
        coef().setCell(3, CoeficienteIgv::VenNac, QLatin1String(c.nac));
        coef().setCell(3, CoeficienteIgv::Exporta, QLatin1String(c.exp));
        coef().setCell(3, CoeficienteIgv::VenNoGra, QLatin1String(c.noGra));
        EXPECT_EQ(coef().TxtCoe(), QLatin1String(c.coe)) << c.nac << " " << c.exp << " " << c.noGra;
    }
}

TEST_F(CoefficientTest, CoefficientRoundsToFourDecimals) {
    struct Case {
        const char* nac;
        const char* noGra;
        const char* coe;
    } cases[] = {{"2", "1", "0.6667"}, {"1", "19,999", "0.0001"}, {"1", "20,000", "0.0000"}};
    for (const Case& c : cases) {
        coef().unload();
        gbCoefCargado = false;
        coef().setCell(1, CoeficienteIgv::VenNac, QLatin1String(c.nac));
        coef().setCell(1, CoeficienteIgv::VenNoGra, QLatin1String(c.noGra));
        EXPECT_EQ(coef().TxtCoe(), QLatin1String(c.coe)) << c.nac << "/" << c.noGra;
    }
}

TEST_F(CoefficientTest, AcceptHandsTheCoefficientToBox173) {
    coef().setCell(5, CoeficienteIgv::VenNac, QStringLiteral("800"));
    coef().setCell(5, CoeficienteIgv::VenNoGra, QStringLiteral("200"));
    coef().Aceptar();
    EXPECT_EQ(gsCoefIgv, QStringLiteral("0.8"));
    EXPECT_EQ(t(173), QStringLiteral("0.8000"));
    EXPECT_TRUE(gbCoefCargado);
    EXPECT_FALSE(coef().isLoaded());
    // Reopened in the same declaration: the accepted grid.
    EXPECT_EQ(coef().cell(5, CoeficienteIgv::VenNac), QStringLiteral("800"));

    coef().setCell(5, CoeficienteIgv::VenNac, QStringLiteral("100"));
    coef().Cancelar();  // typed values are lost; box 173 untouched
    EXPECT_EQ(t(173), QStringLiteral("0.8000"));
    EXPECT_EQ(coef().cell(5, CoeficienteIgv::VenNac), QStringLiteral("800"));
}

TEST_F(CoefficientTest, ClosingByTheFormWritesBox173UnlessCancelled) {
    coef().setCell(5, CoeficienteIgv::Exporta, QStringLiteral("10"));
    coef().unload();
    EXPECT_EQ(t(173), QStringLiteral("1.0000"));
}

TEST_F(CoefficientTest, ReadOnlyForASentDeclaration) {
    gbHistorico = true;
    coef().ensureLoaded();
    EXPECT_FALSE(coef().cellsEnabled());
    EXPECT_FALSE(coef().aceptarEnabled());
}

// Cell entry of the grid: plain digits while typed in (13 characters at
// most), the display format once left; only digits, Backspace and Enter.
TEST_F(CoefficientTest, CellEntryRulesOfTheGrid) {
    const auto nac = CoeficienteIgv::VenNac;
    coef().setCell(3, nac, QStringLiteral("-1,234"));  // as a stored negative loads
    coef().cell_GotFocus(3, nac);
    EXPECT_EQ(coef().cell(3, nac), QStringLiteral("-1234"));
    EXPECT_EQ(coef().cellMaxLength(3, nac), 13);
    coef().cell_LostFocus(3, nac);
    EXPECT_EQ(coef().cell(3, nac), QStringLiteral("(1,234)"));
    EXPECT_EQ(coef().cellMaxLength(3, nac), 17);
    coef().cell_GotFocus(3, nac);
    EXPECT_EQ(coef().cell(3, nac), QStringLiteral("-1234"));

    struct Case {
        const char* typed;
        const char* left;
    } cases[] = {{"1234567", "1,234,567"}, {"", ""}, {"12AB", ""}, {"0", "0"}};
    for (const Case& c : cases) {
        coef().setCell(3, nac, QLatin1String(c.typed));
        coef().cell_LostFocus(3, nac);
        EXPECT_EQ(coef().cell(3, nac), QLatin1String(c.left)) << c.typed;
    }
    coef().setCell(3, nac, QString());
    coef().cell_GotFocus(3, nac);
    EXPECT_EQ(coef().cell(3, nac), QString());  // an empty cell stays empty

    for (int key : {int('0'), int('9'), 8}) {
        int k = key;
        coef().cell_KeyPress(k);
        EXPECT_EQ(k, key);
    }
    for (int key : {'-', 'a', '.', ',', ' '}) {
        int k = key;
        coef().cell_KeyPress(k);
        EXPECT_EQ(k, 0) << char(key);
    }
    port.calls.clear();
    int enter = 13;
    coef().cell_KeyPress(enter);
    EXPECT_EQ(enter, 0);
    coef().cell_MouseDown(1);
    coef().cell_MouseDown(2);
    EXPECT_EQ(port.calls, QStringList({"focus NextField", "clipboard cleared"}));
}

}  // namespace
}  // namespace declaration::testing
