// Rounding goes half to even at the requested decimals; number text is the locale's shortest form.

#include "platform/Rounding.h"

#include <gtest/gtest.h>

using namespace kelvara;

TEST(Rounding, HalvesGoToEven)
{
    struct Case { long double in; int dec; long double out; };
    const Case cases[] = {
        {0.125L, 2, 0.12L}, {0.375L, 2, 0.38L}, {2.5L, 0, 2.0L}, {3.5L, 0, 4.0L},
        {-2.5L, 0, -2.0L}, {1.25L, 1, 1.2L}, {1.35L, 1, 1.4L}, {123.456L, 2, 123.46L},
        {-0.125L, 2, -0.12L}, {840.05L, 1, 840.0L}, {0.0L, 2, 0.0L},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(double(roundHalfEven(c.in, c.dec)), double(c.out), 1e-12)
            << double(c.in) << " to " << c.dec;
    EXPECT_DOUBLE_EQ(roundTo(0.125, 2), 0.12);
}

TEST(Rounding, GeneralTextIsShortestInLocale)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(formatGeneral(1.8, ru), "1,8");
    EXPECT_EQ(formatGeneral(1.2 * 1.5, ru), "1,8");
    EXPECT_EQ(formatGeneral(3770, ru), "3770");
    EXPECT_EQ(formatGeneral(1234567.25, ru), "1234567,25");
    EXPECT_EQ(formatGeneral(0.1 + 0.2, ru), "0,3");
    EXPECT_EQ(formatGeneral(-0.5, QLocale::c()), "-0.5");
    bool ok = false;
    EXPECT_DOUBLE_EQ(parseNumber("1,8", &ok, ru), 1.8);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(parseNumber(" 2.5 ", &ok, ru), 2.5);
    EXPECT_TRUE(ok);
    parseNumber("abc", &ok, ru);
    EXPECT_FALSE(ok);
}
