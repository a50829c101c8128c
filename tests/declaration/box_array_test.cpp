// The box array: reading, formatting and the looks of a box.
#include "declaration/boxes/numbers.h"
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

class BoxArrayTest : public ModelTest {};

TEST_F(BoxArrayTest, ValeReadsWholeUnitsAndAbsoluteForItsList) {
    struct Case {
        int box;
        const char* text;
        double value;
    } cases[] = {
        {100, "", 0},           {100, "   ", 0},   {100, "1,234", 1234}, {100, "(1,234)", -1234},
        {102, "(1,234)", 1234}, {100, "abc", 0},   {100, "12abc", 12},   {100, "2.5", 3},
        {100, "-2.5", -3},  // halves away from zero
        {124, "-40", 40},       {301, "-40", -40},
    };
    for (const Case& c : cases) {
        model.reset();
        set(c.box, QString::fromUtf8(c.text));
        EXPECT_EQ(model.Vale(c.box), c.value) << c.box << " '" << c.text << "'";
    }
}

// Vale reads a box in whole units, halves away from zero, signed unless
// the box is one of the absolute ones.
TEST_F(BoxArrayTest, ValeRoundsHalvesAwayFromZero) {
    set(126, QStringLiteral("-2.5"));  // no rule of its own
    model.Calcular130();
    EXPECT_EQ(model.state.sCasilla130, QStringLiteral("-3"));
    set(100, QStringLiteral("0.5"));
    EXPECT_EQ(model.state.sCasilla130, QStringLiteral("-2"));
    set(102, QStringLiteral("-1.5"));  // read as an absolute value: 2
    EXPECT_EQ(model.state.sCasilla130, QStringLiteral("-4"));
}

TEST_F(BoxArrayTest, VacioIgnoresBlanks) {
    set(100, QStringLiteral("  "));
    EXPECT_TRUE(model.Vacio(100));
    set(100, QStringLiteral(" 1"));
    EXPECT_FALSE(model.Vacio(100));
}

TEST_F(BoxArrayTest, FormaWritesEachBoxsDisplayFormat) {
    struct Case {
        int box;
        const char* text;
        const char* shown;
    } cases[] = {
        {100, "98765", "98,765"}, {100, "-500", "(500)"},    {100, "letters", ""},
        {171, "500", "(500)"},    {326, "-20", "(20)"},      {173, "0.25", "0.2500"},
        {380, "1", "1.0000"},     {100, "1,234.5", "1,235"},
    };
    for (const Case& c : cases) {
        model.reset();
        set(c.box, QString::fromUtf8(c.text));
        model.Forma(c.box);
        EXPECT_EQ(t(c.box), QString::fromUtf8(c.shown)) << c.box << " '" << c.text << "'";
    }
}

TEST_F(BoxArrayTest, SincomaRemovesCommasInPlace) {
    QString a = QStringLiteral("98,765");
    EXPECT_EQ(DeclarationModel::Sincoma(a), QStringLiteral("98765"));
    EXPECT_EQ(a, QStringLiteral("98765"));
    QString b = QStringLiteral("1234");
    EXPECT_EQ(DeclarationModel::Sincoma(b), QStringLiteral("1234"));
}

TEST_F(BoxArrayTest, LooksOfABox) {
    set(100, QStringLiteral("1000"));
    ASSERT_EQ(t(101), QStringLiteral("180"));

    // Closing a box empties it first (its dependants follow), then closes it.
    model.Descasilla(100);
    EXPECT_EQ(t(100), QString());
    EXPECT_EQ(t(101), QString());
    EXPECT_FALSE(model.box(100).enabled);
    EXPECT_TRUE(model.box(100).locked);
    EXPECT_EQ(model.box(100).background, Background::ButtonFace);

    model.Habcasilla(100);
    EXPECT_TRUE(model.box(100).enabled);
    EXPECT_FALSE(model.box(100).locked);
    EXPECT_EQ(model.box(100).background, Background::White);

    set(145, QStringLiteral("70"));
    model.xHabcasCalcula(145);
    EXPECT_EQ(t(145), QStringLiteral("70"));
    EXPECT_TRUE(model.box(145).enabled);
    EXPECT_TRUE(model.box(145).locked);
    EXPECT_EQ(model.box(145).background, Background::ButtonFace);

    model.setEnabled(145, false);
    model.DescasCalcula(145);
    EXPECT_EQ(t(145), QString());
    EXPECT_FALSE(model.box(145).enabled);  // Enabled is left as it was
    EXPECT_TRUE(model.box(145).locked);
}

TEST_F(BoxArrayTest, TheSameTextRunsNothing) {
    set(100, QStringLiteral("1000"));
    model.state.bModificado = false;
    EXPECT_TRUE(traceOf(100, QStringLiteral("1000")).isEmpty());
    EXPECT_FALSE(model.state.bModificado);
    // A direct run of the handler works even when nothing changed.
    model.setTracing(true);
    model.txtvalor_Change(100);
    EXPECT_EQ(model.trace().first(), QStringLiteral("100"));
    EXPECT_TRUE(model.state.bModificado);
}

TEST_F(BoxArrayTest, ListsOfTheForm) {
    EXPECT_EQ(model.state.aCasillas.size(), 129u);
    EXPECT_EQ(model.state.aCasillas.front(), 100);
    EXPECT_EQ(model.state.aCasillas.back(), 336);
    EXPECT_TRUE(model.hasBox(1810));
    EXPECT_FALSE(model.hasBox(313));
    EXPECT_EQ(kBoxNumbers.size(), 126u);
}

// The cascade groups whole amounts itself; the text must be the one the
// run time's Format gives.
TEST(AmountFormat, SameTextAsTheRunTimesFormat) {
    const double values[] = {0,     1,      -1,      999,      1000,     -1000,
                             12345, 999999, 1000000, -1234567, 1e14 - 1, 123456789012.0,
                             0.5,   -0.5,   1234.5,  -1234.49, 2.5e15};
    for (double v : values) {
        EXPECT_EQ(num::fmt(v, num::kAmount), platform::vb::Format(v, num::kAmount)) << v;
        if (v > 0) EXPECT_EQ(num::fmt(v, num::kParen), platform::vb::Format(v, num::kParen)) << v;
        EXPECT_EQ(num::plain(v), platform::valueText(v)) << v;
    }
}

}  // namespace
}  // namespace declaration::testing
