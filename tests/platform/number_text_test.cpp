// The value text of a number and the number text of the check code.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include "platform/number_parse.h"

using namespace platform;

namespace {

TEST(ValueText, FifteenDigitsShortestForm) {
    EXPECT_EQ(valueText(vb::Val(" 0.18 ")), "0.18");
    EXPECT_EQ(valueText(vb::Val(" 0.010")), "0.01");
    EXPECT_EQ(valueText(vb::Val("1500.00")), "1500");
    EXPECT_EQ(valueText(vb::Val("00003450.00")), "3450");
    EXPECT_EQ(valueText(50 * 0.29), "14.5");
    EXPECT_EQ(valueText(0.1 + 0.2), "0.3");
    EXPECT_EQ(valueText(-0.5), "-0.5");
    EXPECT_EQ(valueText(-0.0), "0");
    EXPECT_EQ(valueText(0.10 * 100), "10");
    EXPECT_EQ(valueText(0.025 * 100), "2.5");
    EXPECT_EQ(valueText(20000214138.0), "20000214138");
    // Beyond the plain range the run time writes an exponent.
    EXPECT_EQ(valueText(0.0001), "0.0001");
    EXPECT_EQ(valueText(0.00001), "1E-05");
    EXPECT_EQ(valueText(1e14), "100000000000000");
    EXPECT_EQ(valueText(1e15), "1E+15");
    EXPECT_EQ(valueText(123456789012345678.0), "1.23456789012346E+17");
}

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
        int zeros;
    } large[] = {
        {static_cast<double>(3.4e38f), 7, "34", 37},
        {-static_cast<double>(3.4e38f), 7, "-34", 37},
        {static_cast<double>(1e20f), 7, "1", 20},
        {1.23456789012345e20, 15, "123456789012345", 6},
        {1e15, 15, "1", 15},
        {1.7976931348623157e308, 15, "179769313486232", 294},
    };
    for (const auto& c : large) {
        EXPECT_EQ(checkCodeNumberText(c.value, c.significant),
                  QLatin1String(c.digits) + QString(c.zeros, u'0'))
            << c.value;
    }
    // Currency: at most four decimals.
    EXPECT_EQ(checkCodeNumberText(1234.56789, 15, 4), "1234.5679");
    EXPECT_EQ(checkCodeNumberText(0.12, 15, 4), ".12");
}

}  // namespace
