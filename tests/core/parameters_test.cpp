// Values in force, the rates of the period and the control sum, over the
// parameter rows the updater writes.
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "core/modgen01.h"
#include "core/renta.h"
#include "core/runtime_error.h"
#include "tests/core/core_fixture.h"

class ParametersTest : public CoreDbTest {
protected:
    void SetUp() override {
        setUpDatabase("rates", [](platform::Database& db) { addUpdaterRateRows(db); });
    }
};

TEST_F(ParametersTest, RatesOfThePeriodOnTheUpdatersRows) {
    struct Case {
        const char* periodo;
        const char* igv;
        const char* menor;
        const char* mayor;
        const char* rer;
        const char* uit;
        const char* mype;
    };
    const Case cases[] = {
        {"201712", "0.18", "0.18", "0.19", "0.015", "4050", "0.01"},
        {"201801", "0.18", "0.18", "0.19", "0.015", "4150", "0.01"},
        {"200809", "0.19", "0.19", "0.19", "0.015", "3450", ""},
        {"201103", "0.18", "0.18", "0.19", "0.015", "3450", ""},
    };
    for (const Case& c : cases) {
        gsPeriodo = c.periodo;
        gsTasaMype.clear();
        CargarTasas();
        SCOPED_TRACE(c.periodo);
        EXPECT_EQ(gsTasaIgv, c.igv);
        EXPECT_EQ(gsTasaVenta, c.igv);
        EXPECT_EQ(gsTasaCompra, c.igv);
        EXPECT_EQ(gsTasaMenor, c.menor);
        EXPECT_EQ(gsTasaMayor, c.mayor);
        EXPECT_EQ(gsTasaRer, c.rer);
        EXPECT_EQ(ObtenerUIT(), c.uit);
        EXPECT_EQ(gsTasaMype, c.mype);
        // The rice producers' IGV (010103, 0.05) and the IEV (010105,
        // 0.04) differ: each is taken by its tax code.
        EXPECT_EQ(rateByTaxCode("010103"), "0.05");
        EXPECT_EQ(gsTasaIev, "0.05");
        EXPECT_EQ(rateByTaxCode("010105"), "0.04");
        EXPECT_EQ(gsTasaIgvArroz, "0.04");
        EXPECT_EQ(rateByTaxCode("010106"), "0.04");
        EXPECT_EQ(gsTasaCuarta, "0.1");
        EXPECT_EQ(gsTasaIes, "0.017");
        EXPECT_EQ(gsTopeRecibo, "1500");
        EXPECT_EQ(gsDietaFactor, "");  // no 974 row
    }
}

TEST_F(ParametersTest, ValuesWithNoRowInForce) {
    gsPeriodo = "199001";
    gsTasaMype = "0.01";
    CargarTasas();
    EXPECT_EQ(gsTasaIgv, "");
    EXPECT_EQ(gsTasaMenor, "");
    EXPECT_EQ(gsTasaMayor, "");
    EXPECT_EQ(gsTasaIev, "");
    EXPECT_EQ(gsTopeRecibo, "-1");
    EXPECT_EQ(gsTasaMype, "0.01");  // not written before 201701
    EXPECT_EQ(ObtenerUIT(), "");
    EXPECT_EQ(LimiteVigente(1), "");
    EXPECT_EQ(TasaVigente("999999", "998"), "");
}

TEST_F(ParametersTest, InForceRuleAndItsLookups) {
    gsPeriodo = "201103";  // a row whose start equals the period is in force
    EXPECT_EQ(TasaVigente("010101", "998"), "0.18");
    gsPeriodo = "201102";
    EXPECT_EQ(TasaVigente("010101", "998"), "0.19");
    EXPECT_EQ(TopeRecibo(), "1500");
    // Both kinds read the same kind-1 row; kind-2 rows are never read.
    EXPECT_EQ(LimiteVigente(1), "0.18");
    EXPECT_EQ(LimiteVigente(2), "0.19");
    gsPeriodo = "200307";
    EXPECT_EQ(LimiteVigente(2), "0.18054");
    EXPECT_EQ(TasaVigenteTipo("031101", "805", "2"), "");
    EXPECT_EQ(TasaVigenteTipo("031101", "805", "0"), "0.025");
    gsPeriodo = "200501";
    EXPECT_EQ(TasaVigenteTipo("031101", "805", "2"), "0.035");
}

TEST_F(ParametersTest, SpecialRegimeSubKindByPeriod) {
    EXPECT_EQ(specialRegimeSubKind("200312", "0"), "0");
    EXPECT_EQ(specialRegimeSubKind("200401", "0"), "2");
    EXPECT_EQ(specialRegimeSubKind("200809", ""), "1");
    EXPECT_EQ(specialRegimeSubKind("200810", "0"), "3");
    gsPeriodo = "200401";
    gsActividad = "0";
    CargarTasas();
    EXPECT_EQ(gsTasaRer, "0.035");
}

TEST_F(ParametersTest, LargestAndSmallestIgvRatesAndTheirList) {
    addParam("998", "010101019990101", "0 0.18 IGV", "001");
    addParam("998", "010101020090101", "0 0.19 IGV", "001");
    // In force for 201012: 0.18 (1999), 0.19 (2003), 0.19 (2009).
    gsPeriodo = "201012";
    gaTasasIgv.fill("old");
    ListaTasasIgv("010101");
    EXPECT_EQ(gaTasasIgv[1], "0.18");
    EXPECT_EQ(gaTasasIgv[3], "0.19");
    EXPECT_EQ(gaTasasIgv[2], "old");  // even slots are never written
    EXPECT_EQ(gaTasasIgv[5], "old");  // nor those past the rates found

    // In force for 201601: 0.18, 0.19, 0.19, 0.18 (2011).
    gsPeriodo = "201601";
    gsTasaMenor = "0.18";
    EXPECT_EQ(TasaIgvVigente("010101"), "0.19");
    EXPECT_EQ(gsTasaMenor, "0.18");
    gsTasaMenor = "0.19";
    EXPECT_EQ(TasaIgvVigente("010101"), "0.19");
    EXPECT_EQ(gsTasaMenor, "0.18");  // lowered by a row before the last

    // A single row in force: its rate; the smallest rate is left as it
    // was, and the list holds that one rate.
    gsPeriodo = "199912";
    gsTasaMenor = "0.5";
    EXPECT_EQ(TasaIgvVigente("010101"), "0.18");
    EXPECT_EQ(gsTasaMenor, "0.5");
    gaTasasIgv.fill("");
    ListaTasasIgv("010101");
    EXPECT_EQ(gaTasasIgv[1], "0.18");
    EXPECT_EQ(gaTasasIgv[3], "");
}

// The updater installs IGV 0.19 from 200308 and 0.18 from 201103: from
// 200308 to 201102 a single rate is in force, and the annexes must print
// it, not what an earlier declaration left in the list.
TEST_F(ParametersTest, SingleIgvRateInForceIsListedForTheAnnexes) {
    gaTasasIgv.fill("old");
    gsPeriodo = "200809";
    ListaTasasIgv("010101");
    EXPECT_EQ(gaTasasIgv[1], "0.19");
    EXPECT_EQ(gaTasasIgv[2], "old");  // even slots never written
    EXPECT_EQ(gaTasasIgv[3], "old");  // nor slots past the rates found

    gsPeriodo = "201103";  // two rates, earliest first
    ListaTasasIgv("010101");
    EXPECT_EQ(gaTasasIgv[1], "0.19");
    EXPECT_EQ(gaTasasIgv[3], "0.18");

    // No rate in force: the list stays as it was.
    gsPeriodo = "200307";
    gaTasasIgv.fill("kept");
    ListaTasasIgv("010101");
    EXPECT_EQ(gaTasasIgv[1], "kept");
}

TEST_F(ParametersTest, ASixthDistinctIgvRateHasNoSlot) {
    for (int i = 0; i < 5; ++i) {
        addParam("998", QString("0101010201%10101").arg(20 + i), QString("0 0.2%1 IGV").arg(i));
    }
    gsPeriodo = "203001";
    try {
        ListaTasasIgv("010101");
        FAIL() << "no error";
    } catch (const core::RunTimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
}

TEST_F(ParametersTest, ParameterReaderAndRateServices) {
    addParam("974", "985001", "0.33  0.10 DIETAS");
    EXPECT_EQ(LeeParam("974", "985001", 5, 1), "0.33 ");
    EXPECT_EQ(LeeParam("974", "985001", 5, 7), "0.10 ");
    EXPECT_EQ(LeeParam("974", "000000", 5, 1), "");
    gsPeriodo = "201801";
    CargarTasas();
    EXPECT_EQ(gsDietaFactor, "0.33 ");  // blanks kept at their positions
    EXPECT_EQ(gsDietaTasa, "0.10 ");

    EXPECT_EQ(Renta::ObtieneTasa("803", "030402019990101"), "10");
    EXPECT_EQ(Renta::ObtieneTasa("805", "031101019990101"), "2.5");
    EXPECT_EQ(Renta::ObtieneTasa("803", "nothing"), " ");

    addParam("998", "030402019920101", "0 0.05 RENTA 4TA");
    addParam("998", "030402019990101", "0 0.10 RENTA 4TA");
    gbDesde1999 = false;
    QStringList items = Renta::fourthCategoryRateItems("998");
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], "5" + QString(100, ' ') + "030402019920101");
    gbDesde1999 = true;
    items = Renta::fourthCategoryRateItems("998");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].left(2), "10");
    EXPECT_EQ(items[0].right(15), "030402019990101");
    gbDesde1999 = false;
}

TEST_F(ParametersTest, ComboItemsWithTheEnginesPattern) {
    addParam("882", "N", "Nota de crédito");
    addParam("882", "R", "Recibos");
    addParam("882", "X", "");
    // "*" of the original engine is every row, ordered by the piece shown.
    const QStringList items = paramComboItems("882", "*", 20, 1);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], "X" + QString(16, ' '));  // blank piece: the item ends after the blanks
    EXPECT_EQ(items[1], "N" + QString(16, ' ') + "Nota de crédito");
    EXPECT_EQ(items[2], "R" + QString(16, ' ') + "Recibos");
    EXPECT_EQ(paramComboItems("882", "R*", 20, 1).size(), 1);
}

// The original engine ordered texts without regard to case.
TEST_F(ParametersTest, ParameterComboOrdersItsPiecesWithoutRegardToCase) {
    addParam("882", "R", "Recibos");
    addParam("882", "D", "dietas");
    addParam("882", "N", "Nota de crédito");
    const QStringList items = paramComboItems("882", "*", 20, 1);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].left(1), "D");
    EXPECT_EQ(items[1].left(1), "N");
    EXPECT_EQ(items[2].left(1), "R");
}

TEST_F(ParametersTest, ParameterControlSum) {
    gsFormulario = "0985";
    EXPECT_EQ(SumaControlParam(), 0);  // no 981 row
    addParam("981", "0985", "998 977", "003");
    // 998: 017 + 000 + 000; 977: 001 + 002.
    EXPECT_EQ(SumaControlParam(), 998.0 * 17 + 977.0 * 3);
    addParam("700", "X", "", "050");  // a number the list does not name
    EXPECT_EQ(SumaControlParam(), 998.0 * 17 + 977.0 * 3);
    insert("UPDATE PARAM SET Funcion = '998' WHERE Numero = '981'");
    EXPECT_EQ(SumaControlParam(), 998.0 * 17);
    insert("UPDATE PARAM SET Funcion = '99' WHERE Numero = '981'");
    EXPECT_EQ(SumaControlParam(), 0);
    insert("UPDATE PARAM SET Funcion = '804' WHERE Numero = '981'");
    EXPECT_EQ(SumaControlParam(), 804.0 * 6);  // versions 001, 002, 003
}
