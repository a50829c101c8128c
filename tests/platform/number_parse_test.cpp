// The number readers of the Basic run time: Val, IsNumeric and CDbl.
#include "platform/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// Val skips blanks even between digits, so "1 2 3" gives 123, and stops at the first character
// that cannot continue the number, so "1,250" gives 1. Text with no number at its start gives 0.
TEST(Val, ReadsTheLeadingNumber) {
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
    // -0.0 == 0 holds, so the table's "-0" row cannot tell a negative zero; the sign bit can.
    EXPECT_FALSE(std::signbit(vb::Val("-0")));
}

// Unlike Val, the whole text must be one number: "12AB" and "1 2" are refused here, though Val
// reads 12 and 123 from them.
TEST(IsNumeric, AcceptsWhatTheRunTimeConverts) {
    for (const char* yes :
         {"0", " 12 ", "1,250", "(1,250)", "-5", "5-", "+5", " - 5", "1.", ".5", "1e5", "1E-3",
          "1,250.50", "&HFF", "1,2,3", "0985", "150.00", "( 5 )", "1D2"})
        EXPECT_TRUE(vb::IsNumeric(QString::fromUtf8(yes))) << yes;
    // A comma after the decimal point, a second sign, or a sign together with parentheses is
    // enough to refuse the text.
    for (const char* no :
         {"",     " ",  ".",   "-",   "12AB",     "1.2.3", "(5",  "5)",    "1,250.5,0", "R",
          "E001", "1e", "--5", "1 2", "1.250,50", "-(5)",  "5--", "S/. 5", "&H",        "&HFG"})
        EXPECT_FALSE(vb::IsNumeric(QString::fromUtf8(no))) << no;
}

TEST(CDbl, ReadsSeparatorsAndParentheses) {
    EXPECT_EQ(vb::CDbl("1,250"), 1250.0);
    EXPECT_EQ(vb::CDbl("(1,250)"), -1250.0);
    EXPECT_EQ(vb::CDbl(" -3.5 "), -3.5);
    EXPECT_EQ(vb::CDbl("5-"), -5.0);
    EXPECT_EQ(vb::CDbl("0.29"), 0.29);
    EXPECT_EQ(vb::CDbl("1,234,567.50"), 1234567.5);
    EXPECT_EQ(vb::CDbl("&HFF"), 255.0);
    // Type mismatch or overflow in Basic.
    EXPECT_EQ(vb::CDbl("abc"), std::nullopt);
    // Empty text has no value here, where Val gives 0.
    EXPECT_EQ(vb::CDbl(""), std::nullopt);
    EXPECT_EQ(vb::CDbl("12AB"), std::nullopt);
    // Well formed, but past the largest double, about 1.8e308.
    EXPECT_EQ(vb::CDbl("1e400"), std::nullopt);
}

}  // namespace
