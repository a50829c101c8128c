// Date patterns and date texts as the Basic run time had them.
#include "platform/date_format.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(FormatDate, BasicPatterns) {
    // Day 5 and month 1 differ and have one digit each, so swapped fields or missing zero padding
    // change the expected texts.
    const QDate d(2008, 1, 5);
    EXPECT_EQ(vb::FormatDate(d, "dd/mm/yyyy"), "05/01/2008");
    EXPECT_EQ(vb::FormatDate(d, "yyyymmdd"), "20080105");
    EXPECT_EQ(vb::FormatDate(d, "mm/yyyy"), "01/2008");
    EXPECT_EQ(vb::FormatDate(d, "MM/YYYY"), "01/2008");
    EXPECT_EQ(vb::FormatDate(d, "DD/MM/YYYY"), "05/01/2008");
    EXPECT_EQ(vb::FormatDate(d, "yyyy"), "2008");
    EXPECT_EQ(vb::FormatDate(d, "mm"), "01");
    EXPECT_EQ(vb::FormatDate(d, "d/m/yy"), "5/1/08");
    // Four m's give the month's name, in Spanish and lower case.
    EXPECT_EQ(vb::FormatDate(d, "mmmm"), "enero");
    const QDateTime t(QDate(2008, 12, 31), QTime(9, 5, 7));
    // "mm" after an hour is the minutes.
    EXPECT_EQ(vb::FormatDate(t, "hh:mm:ss"), "09:05:07");
    EXPECT_EQ(vb::FormatDate(t, "dd/mm/yyyy hh:nn"), "31/12/2008 09:05");
    // A lone y is the day of the year: 2008 is a leap year, so 31 December is 366.
    EXPECT_EQ(vb::FormatDate(t, "y"), "366");
    // A null date formats as empty text, not as an error.
    EXPECT_EQ(vb::FormatDate(QDateTime(), "dd/mm/yyyy"), "");
}

TEST(FormatDate, DateTexts) {
    EXPECT_EQ(vb::CDate("15/01/2008"), QDateTime(QDate(2008, 1, 15), QTime(0, 0)));
    EXPECT_EQ(vb::CDate("5-1-08"), QDateTime(QDate(2008, 1, 5), QTime(0, 0)));
    // Two-digit years split between centuries: 08 above reads as 2008, 45 as 1945.
    EXPECT_EQ(vb::CDate("1/1/45"), QDateTime(QDate(1945, 1, 1), QTime(0, 0)));
    EXPECT_EQ(vb::CDate("2008-01-15"), QDateTime(QDate(2008, 1, 15), QTime(0, 0)));
    EXPECT_EQ(vb::CDate("15/01/2008 10:20:30"), QDateTime(QDate(2008, 1, 15), QTime(10, 20, 30)));
    EXPECT_EQ(vb::CDate("2008-01-15 00:00:00"), QDateTime(QDate(2008, 1, 15), QTime(0, 0)));
    EXPECT_EQ(vb::CDate("2008-01-15T10:20:30"), QDateTime(QDate(2008, 1, 15), QTime(10, 20, 30)));
    EXPECT_EQ(vb::CDate("__/__/____"), std::nullopt);
    // February 2008 has 29 days; the excess is refused, not carried into March.
    EXPECT_EQ(vb::CDate("31/02/2008"), std::nullopt);
    EXPECT_EQ(vb::CDate(""), std::nullopt);
    // A missing year is not filled in from the current one.
    EXPECT_EQ(vb::CDate("15/01"), std::nullopt);
    EXPECT_EQ(vb::FormatDate(QStringLiteral("15/01/2008"), "yyyymmdd"), "20080115");
    // Text that is no date comes back unchanged.
    EXPECT_EQ(vb::FormatDate(QStringLiteral("abc"), "dd/mm/yyyy"), "abc");
}

}  // namespace
