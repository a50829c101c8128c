// Format patterns and rounding as the Basic run time had them.
#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using platform::vb::Rounding;

namespace {

struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.value << " with \"" << c.pattern << '"';
}

class FormatHalfAway : public ::testing::TestWithParam<FormatCase> {};

// Rounding: half away from zero, after taking the value to 15 significant
// digits.
TEST_P(FormatHalfAway, MatchesBasic) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(vb::Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatHalfAway,
    ::testing::Values(
        // Whole amounts with grouping.
        FormatCase{1250, "###,###,###,##0", "1,250"}, FormatCase{0, "###,###,###,##0", "0"},
        FormatCase{1234567890, "###,###,###,##0", "1,234,567,890"},
        FormatCase{1234.5, "###,###,###,##0", "1,235"},
        FormatCase{-1250, "###,###,###,##0", "-1,250"}, FormatCase{-0.4, "###,###,###,##0", "-0"},
        // More digits than places: all are shown, still grouped.
        FormatCase{123456789012345, "###,###,###,##0", "123,456,789,012,345"},
        FormatCase{1234567, "#,##0", "1,234,567"}, FormatCase{5, "0,000", "0,005"},
        // Literal parentheses; the sign of a one-section pattern leads.
        FormatCase{1250, "(###,###,###,##0)", "(1,250)"}, FormatCase{0, "(#,###,###,##0)", "(0)"},
        FormatCase{-5, "(###,###,###,##0)", "-(5)"},
        // Two sections: the second shows the absolute value of negatives,
        // chosen by the sign before rounding.
        FormatCase{-1250, "###,###,###,##0;(###,###,###,##0)", "(1,250)"},
        FormatCase{1250, "###,###,###,##0;(###,###,###,##0)", "1,250"},
        FormatCase{0, "###,###,###,##0;(###,###,###,##0)", "0"},
        FormatCase{-0.4, "##,###,###,##0;(##,###,###,##0)", "(0)"},
        FormatCase{-0.12345, "#0.###0;(#0.###0)", "(0.1235)"},
        FormatCase{-150.5, "###,###,##0.#0;(###,###,##0.#0)", "(150.50)"},
        // Halves away from zero, also negative.
        FormatCase{0.5, "0", "1"}, FormatCase{1.5, "0", "2"}, FormatCase{2.5, "0", "3"},
        FormatCase{-0.5, "0", "-1"}, FormatCase{-2.5, "0", "-3"}, FormatCase{-0.4, "0", "-0"},
        FormatCase{0.4, "0", "0"},
        // 15-significant-digit effects: 50 * 0.29 is 14.499999999999998.
        FormatCase{50 * 0.29, "0", "15"}, FormatCase{1.005, "0.00", "1.01"},
        FormatCase{2.675, "0.00", "2.68"}, FormatCase{0.125, "0.00", "0.13"},
        FormatCase{1.005, "##,###,###,##0.00", "1.01"},
        // Whole numbers without separators.
        FormatCase{1234.5, "###########0", "1235"}, FormatCase{0.49, "###########0", "0"},
        FormatCase{0.3, "##############0", "0"},
        // Only "#" places: zero shows nothing.
        FormatCase{0.3, "##########", ""}, FormatCase{0, "############", ""},
        FormatCase{0.5, "##########", "1"}, FormatCase{1234.5, "############", "1235"},
        // Leading zeros.
        FormatCase{5, "00", "05"}, FormatCase{123, "00", "123"}, FormatCase{42, "000000", "000042"},
        FormatCase{1, "00000000", "00000001"}, FormatCase{7, "0000", "0007"},
        FormatCase{7, "0#", "07"}, FormatCase{12, "0#", "12"}, FormatCase{5, "00#", "005"},
        FormatCase{1234, "0000000#", "00001234"}, FormatCase{7, "#0", "7"},
        FormatCase{1234, "00-00", "12-34"}, FormatCase{123456, "00-00", "1234-56"},
        // Decimals: count of places, trailing zeros down to the last "0".
        FormatCase{1234567.5, "##,###,###,##0.00", "1,234,567.50"},
        FormatCase{0, "##,###,###,##0.00", "0.00"},
        FormatCase{-1234.567, "###,###,##0.00", "-1,234.57"},
        FormatCase{0.0123, "0.#000", "0.0123"}, FormatCase{0.5, "0.#000", "0.5000"},
        FormatCase{1.23456, "0.#000", "1.2346"}, FormatCase{0.81, "##0.#000", "0.8100"},
        FormatCase{5, "##.#0", "5.00"}, FormatCase{0.5, "##.#0", ".50"},
        FormatCase{1.5, "#####0.0000", "1.5000"}, FormatCase{1234.5, "###,###,##0.#0", "1,234.50"},
        FormatCase{0.75, "###,###,##0.#0", "0.75"}, FormatCase{0.5, "###########0.#0", "0.50"},
        FormatCase{150, "###########0.#0", "150.00"},
        // No whole place before the point: no leading zero.
        FormatCase{0.5, "############.#0", ".50"}, FormatCase{0, "############.#0", ".00"},
        FormatCase{150, "############.#0", "150.00"}, FormatCase{-0.5, "###########.#0", "-.50"},
        // Optional decimals leave the point when none is shown.
        FormatCase{12, "#########0.####", "12."},
        FormatCase{12.345678, "#########0.####", "12.3457"},
        FormatCase{0.25, "#########0.####", "0.25"}, FormatCase{12.5, "##########.##", "12.5"},
        FormatCase{0.5, "##########.##", ".5"}, FormatCase{5, "0.", "5."},
        // Report columns and the coefficient read back at four decimals.
        FormatCase{1234567890.12, "###,###,###,###,##0.00", "1,234,567,890.12"},
        FormatCase{123456789.12, "###,###,###,###,##0.00", "123,456,789.12"},
        FormatCase{150.5, "(###,###,##0.#0)", "(150.50)"},
        FormatCase{2.0 / 3, "#####0.0000", "0.6667"},
        FormatCase{123.0 / 10000, "#####0.0000", "0.0123"},
        // Percent, escapes and quoted literals.
        FormatCase{0.125, "0.0%", "12.5%"}, FormatCase{5, "0\\x", "5x"},
        FormatCase{5, "\"S/. \"0.00", "S/. 5.00"},
        // Large and small magnitudes.
        FormatCase{1e20, "0", "100000000000000000000"},
        FormatCase{0.000001234, "0.00000000", "0.00000123"}, FormatCase{999.995, "0.00", "1000.00"},
        FormatCase{99999.5, "#,##0", "100,000"}));

TEST(Format, TruncateCutsTowardsZeroAfterFifteenDigits) {
    // Truncating parts: the decimals beyond the pattern are cut, not rounded.
    EXPECT_EQ(vb::Format(2.99, "0", Rounding::Truncate), "2");
    EXPECT_EQ(vb::Format(-2.99, "0", Rounding::Truncate), "-2");
    EXPECT_EQ(vb::Format(1234.5678, "###,##0.00", Rounding::Truncate), "1,234.56");
    // 0.29 * 100 is 28.999999999999996; at 15 digits it is 29.
    EXPECT_EQ(vb::Format(0.29 * 100, "0", Rounding::Truncate), "29");
    // Cut to zero: a plain zero, as Format(Fix(x)) gives it.
    EXPECT_EQ(vb::Format(-0.4, "0", Rounding::Truncate), "0");
    EXPECT_EQ(vb::Format(-0.4, "0;(0)", Rounding::Truncate), "0");
    EXPECT_EQ(vb::Format(-1.4, "0;(0)", Rounding::Truncate), "(1)");
}

TEST(Format, ZeroSection) {
    EXPECT_EQ(vb::Format(0, "0;(0);\"cero\""), "cero");
    EXPECT_EQ(vb::Format(-0.4, "0;(0);\"cero\""), "(0)");
    EXPECT_EQ(vb::Format(3, "0;(0);\"cero\""), "3");
    EXPECT_EQ(vb::Format(-3, "0;;\"cero\""), "-3");
}

TEST(Format, EmptyPatternIsValueText) {
    EXPECT_EQ(vb::Format(1234.5, ""), "1234.5");
    EXPECT_EQ(vb::Format(0.18, ""), "0.18");
}

TEST(Format, TextIsFormattedWhenNumericElseUnchanged) {
    EXPECT_EQ(vb::Format(QStringLiteral("1,250"), "0"), "1250");
    EXPECT_EQ(vb::Format(QStringLiteral("(1,250)"), "###,###,###,##0"), "-1,250");
    EXPECT_EQ(vb::Format(QStringLiteral(" 12 "), "0000"), "0012");
    EXPECT_EQ(vb::Format(QStringLiteral("7"), "0#"), "07");
    EXPECT_EQ(vb::Format(QStringLiteral("12AB"), "0#"), "12AB");
    EXPECT_EQ(vb::Format(QStringLiteral(""), "0#"), "");
    EXPECT_EQ(vb::Format(QStringLiteral("0.3"), "##########"), "");
    EXPECT_EQ(vb::Format(QStringLiteral("150.5"), "###########0.#0"), "150.50");
}

TEST(Numbers, RoundingHelpers) {
    EXPECT_EQ(round15(50 * 0.29), 14.5);
    EXPECT_EQ(round15(0.1 + 0.2), 0.3);
    EXPECT_EQ(round15(0), 0);
    // Half away from zero, after 15 digits.
    EXPECT_EQ(vb::RoundHalfAway(2.5, 0), 3);
    EXPECT_EQ(vb::RoundHalfAway(-2.5, 0), -3);
    EXPECT_EQ(vb::RoundHalfAway(50 * 0.29, 0), 15);
    EXPECT_EQ(vb::RoundHalfAway(1.005, 2), 1.01);
    EXPECT_EQ(vb::RoundHalfAway(1234.5678, 2), 1234.57);
    EXPECT_EQ(vb::RoundHalfAway(-0.004, 2), 0);
    EXPECT_EQ(vb::RoundHalfAway(1250, -2), 1300);
    EXPECT_EQ(vb::Fix(-2.7), -2);
    EXPECT_EQ(vb::Fix(2.7), 2);
    EXPECT_EQ(vb::Int(-2.7), -3);
    EXPECT_EQ(vb::Int(2.7), 2);
    EXPECT_FALSE(std::signbit(vb::Fix(-0.5)));
}

}  // namespace
