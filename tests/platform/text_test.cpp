// Number texts, readers and Format patterns as the Basic run time had them,
// and the Windows-1252 text files.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

using namespace platform;
using platform::vb::Rounding;

namespace {

// One row of the table below. The pattern and the expected text are UTF-8 and are decoded in the
// test body.
struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.value << " with \"" << c.pattern << '"';
}

// The fixture holds no state; it only hands each table row to the TEST_P body through GetParam().
class FormatHalfAway : public ::testing::TestWithParam<FormatCase> {};

// Rounding: half away from zero, after taking the value to 15 significant
// digits.
TEST_P(FormatHalfAway, MatchesBasic) {
    const FormatCase& c = GetParam();
    // No rounding mode is passed, so the table pins the default one. Truncation has to be asked
    // for by a third argument.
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
    // The cut goes towards zero, not down: a floor would give "-3".
    EXPECT_EQ(vb::Format(-2.99, "0", Rounding::Truncate), "-2");
    // Rounding would give "1,234.57" here.
    EXPECT_EQ(vb::Format(1234.5678, "###,##0.00", Rounding::Truncate), "1,234.56");
    // 0.29 * 100 is 28.999999999999996; at 15 digits it is 29.
    EXPECT_EQ(vb::Format(0.29 * 100, "0", Rounding::Truncate), "29");
    // Cut to zero: a plain zero, as Format(Fix(x)) gives it.
    EXPECT_EQ(vb::Format(-0.4, "0", Rounding::Truncate), "0");
    // When truncating, the section is chosen after the cut: -0.4 has become 0 and takes the first
    // section. With the default rounding the sign is looked at first, and the same value gives
    // "(0)".
    EXPECT_EQ(vb::Format(-0.4, "0;(0)", Rounding::Truncate), "0");
    // -1.4 is cut to -1, still negative, so the second section applies.
    EXPECT_EQ(vb::Format(-1.4, "0;(0)", Rounding::Truncate), "(1)");
}

// The third section is for a value that is zero before rounding, not for one that merely rounds to
// zero.
TEST(Format, ZeroSection) {
    EXPECT_EQ(vb::Format(0, "0;(0);\"cero\""), "cero");
    // -0.4 is negative, so it takes the second section even though its digits round to 0.
    EXPECT_EQ(vb::Format(-0.4, "0;(0);\"cero\""), "(0)");
    EXPECT_EQ(vb::Format(3, "0;(0);\"cero\""), "3");
    // An empty second section falls back to the first one, with a leading minus.
    EXPECT_EQ(vb::Format(-3, "0;;\"cero\""), "-3");
}

TEST(Format, EmptyPatternIsValueText) {
    // Without a pattern there is no grouping and no padding of decimals.
    EXPECT_EQ(vb::Format(1234.5, ""), "1234.5");
    EXPECT_EQ(vb::Format(0.18, ""), "0.18");
}

// Text is converted only if the whole of it is a number; otherwise it comes back as it was,
// whatever the pattern.
TEST(Format, TextIsFormattedWhenNumericElseUnchanged) {
    EXPECT_EQ(vb::Format(QStringLiteral("1,250"), "0"), "1250");
    // The parentheses are read as a minus, giving -1250, and the one-section pattern then writes
    // the sign in front.
    EXPECT_EQ(vb::Format(QStringLiteral("(1,250)"), "###,###,###,##0"), "-1,250");
    EXPECT_EQ(vb::Format(QStringLiteral(" 12 "), "0000"), "0012");
    EXPECT_EQ(vb::Format(QStringLiteral("7"), "0#"), "07");
    // Val would read 12 from this text, but Format must not drop the "AB".
    EXPECT_EQ(vb::Format(QStringLiteral("12AB"), "0#"), "12AB");
    // Empty text is not taken as zero, which would show as "00".
    EXPECT_EQ(vb::Format(QStringLiteral(""), "0#"), "");
    // This empty result comes from formatting: 0.3 is numeric, rounds to 0, and "#" places show
    // nothing for zero.
    EXPECT_EQ(vb::Format(QStringLiteral("0.3"), "##########"), "");
    EXPECT_EQ(vb::Format(QStringLiteral("150.5"), "###########0.#0"), "150.50");
}

// Val does not fail: it reads as far as the text makes a number and gives 0 when nothing can be
// read. Blanks, tabs and line feeds are skipped even between digits, so "1 2 3" is 123, while a
// comma ends the number.
TEST(Val, ReadsTheLeadingNumber) {
    // An exponent without digits is dropped, so "1E" is 1. Hexadecimal values that fit 16 bits are
    // signed: &HFFFF is 65535 - 65536 = -1, while &H10000 needs more bits and stays 65536.
    struct {
        const char* text;
        double expected;
    } cases[] = {
        {" 0.18 ", 0.18},
        {" 0.010", 0.01},
        {"1500.00", 1500},
        {"00003450.00", 3450},
        {"12AB", 12},
        {"AB", 0},
        {"", 0},
        {"1 2 3", 123},
        {"\t7\n8", 78},
        {"-5", -5},
        {"- 5", -5},
        {"+5", 5},
        {"--5", 0},
        {"1,250", 1},
        {"(5)", 0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"1.2.3", 1.2},
        {"1e3", 1000},
        {"1D2", 100},
        {"1E", 1},
        {"1e+", 1},
        {"2.5E-1x", 0.25},
        {"&HFF", 255},
        {"&hff", 255},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&O17", 15},
        {"&HZZ", 0},
        {"0985", 985},
        {"150.00", 150},
        {"-0", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(vb::Val(QString::fromUtf8(c.text)), c.expected) << c.text;
    // -0.0 compares equal to 0, so the table cannot tell the two apart; the sign bit has to be
    // looked at.
    EXPECT_FALSE(std::signbit(vb::Val("-0")));
}

// Unlike Val, the whole text must be a number, with blanks allowed around it.
TEST(IsNumeric, AcceptsWhatTheRunTimeConverts) {
    // The sign may lead or trail, and commas in the whole part need not stand at thousands:
    // "1,2,3" passes.
    for (const char* yes :
         {"0", " 12 ", "1,250", "(1,250)", "-5", "5-", "+5", " - 5", "1.", ".5", "1e5", "1E-3",
          "1,250.50", "&HFF", "1,2,3", "0985", "150.00", "( 5 )", "1D2"})
        EXPECT_TRUE(vb::IsNumeric(QString::fromUtf8(yes))) << yes;
    // Refused are a comma after the decimal point, blanks between digits, two signs, a sign
    // together with parentheses, and a prefix or exponent without valid digits.
    for (const char* no :
         {"",     " ",  ".",   "-",   "12AB",     "1.2.3", "(5",  "5)",    "1,250.5,0", "R",
          "E001", "1e", "--5", "1 2", "1.250,50", "-(5)",  "5--", "S/. 5", "&H",        "&HFG"})
        EXPECT_FALSE(vb::IsNumeric(QString::fromUtf8(no))) << no;
}

TEST(CDbl, ReadsSeparatorsAndParentheses) {
    // Commas are separators here, whereas Val stops at the first one and gives 1.
    EXPECT_EQ(vb::CDbl("1,250"), 1250.0);
    EXPECT_EQ(vb::CDbl("(1,250)"), -1250.0);
    EXPECT_EQ(vb::CDbl(" -3.5 "), -3.5);
    EXPECT_EQ(vb::CDbl("5-"), -5.0);
    EXPECT_EQ(vb::CDbl("0.29"), 0.29);
    EXPECT_EQ(vb::CDbl("1,234,567.50"), 1234567.5);
    EXPECT_EQ(vb::CDbl("&HFF"), 255.0);
    // Type mismatch or overflow in Basic.
    EXPECT_EQ(vb::CDbl("abc"), std::nullopt);
    // Empty text has no value here, while Val gives 0 for it.
    EXPECT_EQ(vb::CDbl(""), std::nullopt);
    EXPECT_EQ(vb::CDbl("12AB"), std::nullopt);
    // The number is well formed but beyond the range of a double; the result is nullopt and not
    // infinity.
    EXPECT_EQ(vb::CDbl("1e400"), std::nullopt);
}

TEST(Numbers, RoundingHelpers) {
    // The product is 14.499999999999998; at 15 digits that is 14.5, which is why rounding it to a
    // whole number below gives 15 and not 14.
    EXPECT_EQ(round15(50 * 0.29), 14.5);
    EXPECT_EQ(round15(0.1 + 0.2), 0.3);
    EXPECT_EQ(round15(0), 0);
    // Half away from zero, after 15 digits.
    EXPECT_EQ(vb::RoundHalfAway(2.5, 0), 3);
    // Adding 0.5 and taking the floor would give -2 for this value.
    EXPECT_EQ(vb::RoundHalfAway(-2.5, 0), -3);
    EXPECT_EQ(vb::RoundHalfAway(50 * 0.29, 0), 15);
    EXPECT_EQ(vb::RoundHalfAway(1.005, 2), 1.01);
    EXPECT_EQ(vb::RoundHalfAway(1234.5678, 2), 1234.57);
    EXPECT_EQ(vb::RoundHalfAway(-0.004, 2), 0);
    // Negative places round to the left of the point: 1250 is 12.5 hundreds, which goes to 13
    // hundreds.
    EXPECT_EQ(vb::RoundHalfAway(1250, -2), 1300);
    EXPECT_EQ(vb::Fix(-2.7), -2);
    EXPECT_EQ(vb::Fix(2.7), 2);
    // Int goes down to the next lower whole number, Fix cuts towards zero; they differ only for
    // negative fractions.
    EXPECT_EQ(vb::Int(-2.7), -3);
    EXPECT_EQ(vb::Int(2.7), 2);
    // A plain truncation of -0.5 yields -0.0, which could later show up as a stray minus sign.
    EXPECT_FALSE(std::signbit(vb::Fix(-0.5)));
}

// valueText writes the shortest text that holds 15 significant digits, so noise from binary
// arithmetic such as 0.30000000000000004 disappears.
TEST(ValueText, FifteenDigitsShortestForm) {
    EXPECT_EQ(valueText(vb::Val(" 0.18 ")), "0.18");
    EXPECT_EQ(valueText(vb::Val(" 0.010")), "0.01");
    EXPECT_EQ(valueText(vb::Val("1500.00")), "1500");
    EXPECT_EQ(valueText(vb::Val("00003450.00")), "3450");
    EXPECT_EQ(valueText(50 * 0.29), "14.5");
    EXPECT_EQ(valueText(0.1 + 0.2), "0.3");
    EXPECT_EQ(valueText(-0.5), "-0.5");
    // Minus zero is written without its sign.
    EXPECT_EQ(valueText(-0.0), "0");
    EXPECT_EQ(valueText(0.10 * 100), "10");
    EXPECT_EQ(valueText(0.025 * 100), "2.5");
    EXPECT_EQ(valueText(20000214138.0), "20000214138");
    // Beyond the plain range the run time writes an exponent.
    EXPECT_EQ(valueText(0.0001), "0.0001");
    // The exponent has at least two digits.
    EXPECT_EQ(valueText(0.00001), "1E-05");
    // 1e14 has 15 digits and is still written plainly; 1e15 would need 16 and switches to an
    // exponent.
    EXPECT_EQ(valueText(1e14), "100000000000000");
    EXPECT_EQ(valueText(1e15), "1E+15");
    // The digits after the fifteenth are rounded, not cut: ...2345|678 becomes ...2346.
    EXPECT_EQ(valueText(123456789012345678.0), "1.23456789012346E+17");
}

// The second argument is the number of significant digits and the third limits the decimals.
// Unlike valueText, this drops the zero before the point and does not switch to an exponent for
// large values.
TEST(CheckCodeNumberText, NoLeadingZeroAndPrecisionByType) {
    EXPECT_EQ(checkCodeNumberText(0.5), ".5");
    EXPECT_EQ(checkCodeNumberText(-0.25), "-.25");
    EXPECT_EQ(checkCodeNumberText(150), "150");
    EXPECT_EQ(checkCodeNumberText(0), "0");
    EXPECT_EQ(checkCodeNumberText(-1), "-1");
    EXPECT_EQ(checkCodeNumberText(6), "6");
    EXPECT_EQ(checkCodeNumberText(20000000001.0), "20000000001");
    EXPECT_EQ(checkCodeNumberText(50 * 0.29), "14.5");
    // Single: 7 significant digits of the stored float.
    EXPECT_EQ(checkCodeNumberText(static_cast<double>(0.1f), 7), ".1");
    // Widened to double, the float is about 3.14159274; seven digits hide that tail.
    EXPECT_EQ(checkCodeNumberText(static_cast<double>(3.14159265f), 7), "3.141593");
    EXPECT_EQ(checkCodeNumberText(static_cast<double>(1234.5f), 7), "1234.5");
    // From 10^7 up a Single is still plain digits, rounded to 7.
    EXPECT_EQ(checkCodeNumberText(static_cast<double>(12345678.0f), 7), "12345680");
    EXPECT_EQ(checkCodeNumberText(-1.5e9, 7), "-1500000000");
    // However large: the significant digits and zeros to the units, never
    // the further digits of the binary value.
    const struct {
        double value;
        int significant;
        const char* digits;
        // Zeros to append after the digits. For 3.4e38, which has 39 digits, "34" is followed by
        // 37 of them.
        int zeros;
    } large[] = {
        {static_cast<double>(3.4e38f), 7, "34", 37},
        {-static_cast<double>(3.4e38f), 7, "-34", 37},
        {static_cast<double>(1e20f), 7, "1", 20},
        {1.23456789012345e20, 15, "123456789012345", 6},
        {1e15, 15, "1", 15},
        {1.7976931348623157e308, 15, "179769313486232", 294},
    };
    // The expected text is built from digits and zeros, since the largest double takes 15 + 294 =
    // 309 characters.
    for (const auto& c : large) {
        EXPECT_EQ(checkCodeNumberText(c.value, c.significant),
                  QLatin1String(c.digits) + QString(c.zeros, u'0'))
            << c.value;
    }
    // Currency: at most four decimals.
    EXPECT_EQ(checkCodeNumberText(1234.56789, 15, 4), "1234.5679");
    // The limit of four decimals does not pad: no zeros are added after ".12".
    EXPECT_EQ(checkCodeNumberText(0.12, 15, 4), ".12");
}

TEST(FormatDate, BasicPatterns) {
    // Day and month are different and both below ten, so a swapped order or a lost leading zero
    // shows in the result.
    const QDate d(2008, 1, 5);
    EXPECT_EQ(vb::FormatDate(d, "dd/mm/yyyy"), "05/01/2008");
    EXPECT_EQ(vb::FormatDate(d, "yyyymmdd"), "20080105");
    EXPECT_EQ(vb::FormatDate(d, "mm/yyyy"), "01/2008");
    // Letter case does not matter: "MM" is the month just as "mm" is.
    EXPECT_EQ(vb::FormatDate(d, "MM/YYYY"), "01/2008");
    EXPECT_EQ(vb::FormatDate(d, "DD/MM/YYYY"), "05/01/2008");
    EXPECT_EQ(vb::FormatDate(d, "yyyy"), "2008");
    EXPECT_EQ(vb::FormatDate(d, "mm"), "01");
    EXPECT_EQ(vb::FormatDate(d, "d/m/yy"), "5/1/08");
    // Month names are Spanish.
    EXPECT_EQ(vb::FormatDate(d, "mmmm"), "enero");
    const QDateTime t(QDate(2008, 12, 31), QTime(9, 5, 7));
    // "mm" after an hour is the minutes.
    EXPECT_EQ(vb::FormatDate(t, "hh:mm:ss"), "09:05:07");
    // "nn" means the minutes, while the "mm" of the same pattern remains the month.
    EXPECT_EQ(vb::FormatDate(t, "dd/mm/yyyy hh:nn"), "31/12/2008 09:05");
    // A single "y" is the day of the year; 2008 is a leap year, so 31 December is day 366.
    EXPECT_EQ(vb::FormatDate(t, "y"), "366");
    // An invalid date gives empty text.
    EXPECT_EQ(vb::FormatDate(QDateTime(), "dd/mm/yyyy"), "");
}

// Dates with the year last are read day first, those with the year in front as year, month, day. A
// date without a time gets midnight.
TEST(FormatDate, DateTexts) {
    EXPECT_EQ(vb::CDate("15/01/2008"), QDateTime(QDate(2008, 1, 15), QTime(0, 0)));
    EXPECT_EQ(vb::CDate("5-1-08"), QDateTime(QDate(2008, 1, 5), QTime(0, 0)));
    // Two-digit years are split between centuries: 08 above is 2008, but 45 is 1945.
    EXPECT_EQ(vb::CDate("1/1/45"), QDateTime(QDate(1945, 1, 1), QTime(0, 0)));
    EXPECT_EQ(vb::CDate("2008-01-15"), QDateTime(QDate(2008, 1, 15), QTime(0, 0)));
    EXPECT_EQ(vb::CDate("15/01/2008 10:20:30"), QDateTime(QDate(2008, 1, 15), QTime(10, 20, 30)));
    EXPECT_EQ(vb::CDate("2008-01-15 00:00:00"), QDateTime(QDate(2008, 1, 15), QTime(0, 0)));
    EXPECT_EQ(vb::CDate("2008-01-15T10:20:30"), QDateTime(QDate(2008, 1, 15), QTime(10, 20, 30)));
    EXPECT_EQ(vb::CDate("__/__/____"), std::nullopt);
    // A day that the month does not have is refused, not carried over into March.
    EXPECT_EQ(vb::CDate("31/02/2008"), std::nullopt);
    EXPECT_EQ(vb::CDate(""), std::nullopt);
    // The year is required; it is not filled in from the current date.
    EXPECT_EQ(vb::CDate("15/01"), std::nullopt);
    // Text goes through the same day-first reading before it is formatted; text that is no date
    // comes back unchanged, as the next check shows.
    EXPECT_EQ(vb::FormatDate(QStringLiteral("15/01/2008"), "yyyymmdd"), "20080115");
    EXPECT_EQ(vb::FormatDate(QStringLiteral("abc"), "dd/mm/yyyy"), "abc");
}

// A character beyond the first Unicode plane takes two QChars but must give a single "?", which
// the emoji below checks.
TEST(Cp1252, RoundTripsSpanishTextAndEveryByte) {
    const QString spanish = QString::fromUtf8("ñáéíóú¿¡€ÑÁÉÍÓÚü");
    const QByteArray bytes("\xF1\xE1\xE9\xED\xF3\xFA\xBF\xA1\x80\xD1\xC1\xC9\xCD\xD3\xDA\xFC");
    EXPECT_EQ(toCp1252(spanish), bytes);
    EXPECT_EQ(fromCp1252(bytes), spanish);
    QByteArray all;
    // The counter is an int because a byte-sized one could not reach 256 to end the loop.
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    // Windows-1252 leaves five bytes, such as 0x81, without a character. They too must decode to
    // something that encodes back to the same byte.
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);
    // These bytes lie in 0x80 to 0x9F, where Latin-1 has control characters, so a Latin-1 decoder
    // would fail here.
    EXPECT_EQ(fromCp1252("\x93\x94\x96"), QString::fromUtf8("“”–"));
    // No byte for it: '?'.
    EXPECT_EQ(toCp1252(QString::fromUtf8("a中b😀c")), "a?b?c");
    EXPECT_EQ(cp1252Code(u'A'), 65);
    EXPECT_EQ(cp1252Code(QChar(0x00F1)), 241);
    EXPECT_EQ(cp1252Code(QChar(0x20AC)), 128);
    // 63 is "?", the same fallback as for whole texts.
    EXPECT_EQ(cp1252Code(QChar(0x4E2D)), 63);
}

TEST(TextFiles, WriteCrlfCp1252AndReadBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.txt");
    const QStringList lines{QStringLiteral("a"), QString::fromUtf8("ñandú €"), QString()};
    ASSERT_TRUE(writeTextLines(path, lines));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing bytes pins both the encoding, with "€" as the one byte 0x80, and the CRLF after
    // each line, the empty last one included.
    EXPECT_EQ(f.readAll(), QByteArray("a\r\n\xF1\x61nd\xFA \x80\r\n\r\n"));
    f.close();
    EXPECT_EQ(readTextLines(path), lines);

    // The third argument appends: the earlier lines have to stay in front of the new one.
    ASSERT_TRUE(writeTextLines(path, {QStringLiteral("b")}, true));
    EXPECT_EQ(readTextLines(path), lines + QStringList{QStringLiteral("b")});
    // Writing anew replaces the file.
    ASSERT_TRUE(writeTextLines(path, {QStringLiteral("c")}));
    EXPECT_EQ(readTextLines(path), QStringList{QStringLiteral("c")});
}

TEST(TextFiles, ReadsLfAndLastLineWithoutEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("in.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x\ny\r\nz");
    f.close();
    EXPECT_EQ(readTextLines(path), (QStringList{"x", "y", "z"}));

    // The file exists but holds no bytes, so the result is an empty list and not nullopt.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.close();
    EXPECT_EQ(readTextLines(path), QStringList{});
}

// Failures are reported through the return value, nullopt or false.
TEST(TextFiles, Failures) {
    QTemporaryDir dir;
    EXPECT_EQ(readTextLines(dir.filePath("missing.txt")), std::nullopt);
    EXPECT_FALSE(writeTextLines(dir.filePath("no/such/dir/out.txt"), {QStringLiteral("a")}));
    EXPECT_FALSE(writeTextLines(dir.filePath("no/such/dir/out.txt"), {QStringLiteral("a")}, true));
}

}  // namespace

// An argument that is not UTF-8 came from a Windows-1252 console: "Ñ" is
// the one byte 0xD1, not a replacement character.
TEST(ArgumentText, Utf8OrElseWindows1252) {
    // Valid UTF-8 is kept as it is; read as Windows-1252, these two bytes would become two
    // characters.
    EXPECT_EQ(argumentText("06\xc3\x91"), QString::fromUtf8("06\xc3\x91"));
    // 0xD1 opens a two-byte UTF-8 sequence, but "A" cannot continue it, so the text falls back to
    // Windows-1252. The literal is split because "A" and "B" would otherwise be read as further
    // hex digits of the escape.
    EXPECT_EQ(argumentText("06\xd1"
                           "AB"),
              QString::fromUtf8("06\xc3\x91"
                                "AB"));
    // 0x80 cannot start a UTF-8 character, so the text is read as Windows-1252, giving "€ é".
    EXPECT_EQ(argumentText("\x80 \xe9"), QString::fromUtf8("\xe2\x82\xac \xc3\xa9"));
    EXPECT_EQ(argumentText("plain"), "plain");
    EXPECT_EQ(argumentText(""), "");
}
