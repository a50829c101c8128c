// Locations excluded from the special credit and the amount-paid warnings.
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

// Checks two calls on the model: UbigeosExcluidos_CF, which decides from a location code and the
// location label, and SaldoaPagar, which compares paid amounts with debts and gathers its warnings
// into one message. The location tests look at the returned value, the warning tests at the
// recorded messages. Those messages add up within a test until clear(), so an unchanged count
// means that the last call showed nothing.
class LocationsTest : public ModelTest {
protected:
    // Label and argument get the same code, so the result doesn't depend on which of the two is
    // read.
    bool excluded(const char* code) {
        model.location.lblUbigeo = QLatin1String(code);
        return model.UbigeosExcluidos_CF(QLatin1String(code));
    }
};

TEST_F(LocationsTest, ExcludedDepartmentsProvincesAndDistricts) {
    // Two digits decide for a department, four for a province and six for a district. 060801 is
    // excluded and 060701 is not, by province; 100101 is and 100105 is not, although both lie in
    // 1001, so there the whole code counts.
    struct Case {
        const char* code;
        bool excluded;
    } cases[] = {
        {"010101", true},  {"170499", true},  {"250301", true},  // departments
        {"060801", true},  {"060999", true},  {"080901", true},  // provinces
        {"100601", true},  {"100901", true},  {"120301", true}, {"120601", true},
        {"160201", true},  {"190301", true},  {"100101", true}, {"100111", true},
        {"100105", false}, {"100110", false},  // districts
        {"050408", true},  {"211210", true},  {"050402", true}, {"130807", true},
        {"150101", false}, {"060701", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(excluded(c.code), c.excluded) << c.code;
}

TEST_F(LocationsTest, DepartmentAndProvinceAreReadFromTheLabel) {
    // 150101 is not excluded by itself, so each true must come from the other text: first from the
    // label's 17, then from the argument's 1006.
    model.location.lblUbigeo = QStringLiteral("170101");
    EXPECT_TRUE(model.UbigeosExcluidos_CF(QStringLiteral("150101")));
    model.location.lblUbigeo = QStringLiteral("150101");
    EXPECT_TRUE(model.UbigeosExcluidos_CF(QStringLiteral("100601")));  // province of the code
}

TEST_F(LocationsTest, LocationLabelShorterThanAProvince) {
    // Three digits are too few to match a province and must give a plain false; four are enough.
    EXPECT_FALSE(excluded("060"));
    EXPECT_TRUE(excluded("0608"));
}

class WarningsTest : public ModelTest {
protected:
    // The first flag covers the IGV and the rice pair, the second the income tax and the fifth the
    // IVAP, as the calls with single flags below show.
    void all() { model.SaldoaPagar(true, true, true, true, true); }
    const QString igv = QStringLiteral(
        "La KORVA le podrá notificar una Orden de Pago por la diferencia de IGV Cta Propia en su "
        "buzón QEL\n");
};

TEST_F(WarningsTest, IgvPaidShort) {
    set(188, QStringLiteral("1,500"));
    set(189, QStringLiteral("1,000"));
    all();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, igv);
    EXPECT_EQ(messages.last().icon(), platform::vbInformation);
    EXPECT_EQ(messages.last().title, model.caption);

    // Paid in full, overpaid and left empty: none of them warns, so an empty box isn't taken as
    // zero paid. The count stays at the 1 of the first call.
    for (const char* paid : {"1,500", "2,000", ""}) {
        set(189, QLatin1String(paid));
        all();
    }
    EXPECT_EQ(messages.count(), 1);
}

// Here the paid box has the lower number, the reverse of 188 and 189. 400 paid against 500 owed
// warns; with the two swapped, nothing would be short.
TEST_F(WarningsTest, RicePairComparesPaidBox195WithDebtBox196) {
    set(196, QStringLiteral("500"));
    set(195, QStringLiteral("400"));
    set(188, QStringLiteral("400"));  // IGV own account paid in full
    set(189, QStringLiteral("500"));
    model.SaldoaPagar(true, false, false, false, false);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("La KORVA le podrá notificar una Orden de Pago por la diferencia de "
                             "IGV - Productor agrario de arroz en su buzón QEL\n"));
    model.SaldoaPagar(false, true, true, true, true);  // IGV not in scope
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(WarningsTest, EveryConceptInTableOrderInOneBox) {
    // Each pair is the paid box, then the debt. All are 90 short (10 against 100), so every
    // concept has something to report.
    const int pairs[][2] = {{189, 188}, {195, 196}, {385, 384}, {307, 324},
                            {379, 375}, {551, 546}, {345, 344}};
    for (auto& p : pairs) {
        set(p[1], QStringLiteral("100"));
        set(p[0], QStringLiteral("10"));
    }
    model.answers.optRenta.choose(renta::General);
    all();
    ASSERT_EQ(messages.count(), 1);
    const QString prefix =
        QStringLiteral("La KORVA le podrá notificar una Orden de Pago por la diferencia de ");
    // Compared whole, including the blank before the line break after IEV.
    const QString expected =
        igv + prefix + QStringLiteral("IGV - Productor agrario de arroz en su buzón QEL\n") +
        prefix + QStringLiteral("IEV en su buzón QEL \n") + prefix +
        QStringLiteral("Renta de 3ra en su buzón QEL\n") + prefix +
        QStringLiteral("4ta Categoría en su buzón QEL\n") + prefix +
        QStringLiteral("IES en su buzón QEL\n") + prefix + QStringLiteral("IVAP en su buzón QEL\n");
    EXPECT_EQ(messages.last().prompt, expected);

    struct Case {
        int regime;
        const char* text;  // nullptr: no income-tax warning
    } regimes[] = {{renta::Especial, "RER en su buzón QEL\n"},
                   {renta::Mype, nullptr},
                   {renta::Frontera, "Renta de 3ra en su buzón QEL\n"}};
    for (const Case& c : regimes) {
        // Without this the messages of the regime before would still be counted, and Mype's 0
        // would fail.
        messages.clear();
        model.answers.optRenta.choose(c.regime);
        model.SaldoaPagar(false, true, false, false, false);
        if (c.text) {
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().prompt, prefix + QString::fromUtf8(c.text));
        } else {
            EXPECT_EQ(messages.count(), 0);
        }
    }

    messages.clear();  // a rectification of the IVAP alone
    // All seven pairs are still short, so a single warning shows that the flags alone limit the
    // scope.
    model.SaldoaPagar(false, false, false, false, true);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, prefix + QStringLiteral("IVAP en su buzón QEL\n"));
}

TEST_F(WarningsTest, ZeroPaidAgainstABalanceInFavour) {
    set(188, QStringLiteral("(100)"));
    set(189, QStringLiteral("0"));
    // Parentheses mean a negative amount: 0 paid is not below -100, but the -200 tried next is.
    all();
    EXPECT_EQ(messages.count(), 0);
    set(189, QStringLiteral("(200)"));  // less than the debt and not "0"
    all();
    EXPECT_EQ(messages.count(), 1);
}

}  // namespace
}  // namespace declaration::testing
