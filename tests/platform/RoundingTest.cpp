// Rounding goes half to even at the requested decimals; number text is the locale's shortest form.

#include "platform/NumberText.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvara;

TEST(Rounding, HalvesGoToEven)
{
    struct Case {
        long double in;
        int dec;
        long double out;
    };
    const Case cases[] = {
        {0.125L, 2, 0.12L},   {0.375L, 2, 0.38L},   {2.5L, 0, 2.0L},  {3.5L, 0, 4.0L},
        {-2.5L, 0, -2.0L},    {1.25L, 1, 1.2L},     {1.35L, 1, 1.4L}, {123.456L, 2, 123.46L},
        {-0.125L, 2, -0.12L}, {840.05L, 1, 840.0L}, {0.0L, 2, 0.0L},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(double(roundHalfEven(c.in, c.dec)), double(c.out), 1e-12) << double(c.in) << " to " << c.dec;
    EXPECT_DOUBLE_EQ(roundTo(0.125, 2), 0.12);
}

// A tie is a tie of the value's decimal text, whatever the width of long double: the double
// nearest 2.675 lies a little below it, yet it is the number 2.675 a user typed; rounded on a
// product with 10^n the result would depend on whether long double has 64 or 53 bits.
TEST(Rounding, TiesAreThoseOfTheDecimalText)
{
    struct Case {
        double in;
        int dec;
        double out;
    };
    const Case cases[] = {
        {2.675, 2, 2.68},   {1.115, 2, 1.12},   {1.005, 2, 1.0},    {0.285, 2, 0.28},
        {-2.675, 2, -2.68}, {840.05, 1, 840.0}, {840.15, 1, 840.2}, {0.0004, 2, 0.0},
        {0.005, 2, 0.0},    {0.015, 2, 0.02},   {0.0051, 2, 0.01},  {1234567.125, 2, 1234567.12},
        {2.6749, 2, 2.67},  {2.67501, 2, 2.68}, {5e20, 2, 5e20},    {-0.004, 2, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(roundTo(c.in, c.dec), c.out) << c.in << " to " << c.dec;
    // long double: the text of the long double
    EXPECT_EQ(double(roundHalfEven(2.675L, 2)), 2.68);
    EXPECT_EQ(double(roundHalfEven(1.115L, 2)), 1.12);
    // a long double just above 0.05 is no tie
    EXPECT_EQ(double(roundHalfEven(std::nextafter(0.05L, 1.0L), 1)), 0.1);
    EXPECT_EQ(double(roundHalfEven(0.05L, 1)), 0.0);
    EXPECT_FALSE(std::signbit(roundTo(-0.004, 2)));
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

// Watts and areas for the user: the shortest form, grouped by thousands in the locale.
TEST(Rounding, GroupedTextForTheUser)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(formatGrouped(22723.59, ru), QStringLiteral("22\u00A0723,59"));
    EXPECT_EQ(formatGrouped(22723.59, en), QStringLiteral("22,723.59"));
    EXPECT_EQ(formatGrouped(22723.59, QLocale::c()), QStringLiteral("22723.59"));   // the machines' form
    EXPECT_EQ(formatGrouped(1234567, ru), QStringLiteral("1\u00A0234\u00A0567"));
    EXPECT_EQ(formatGrouped(-1234.5, en), QStringLiteral("-1,234.5"));
    EXPECT_EQ(formatGrouped(87.5, ru), QStringLiteral("87,5"));
    EXPECT_EQ(formatGrouped(0, ru), QStringLiteral("0"));
    EXPECT_EQ(formatGrouped(std::nan(""), ru), QString());
    // typed back, the grouped text reads as the same number
    bool ok = false;
    EXPECT_EQ(parseNumber(formatGrouped(22723.59, en), &ok, en), 22723.59);
    EXPECT_TRUE(ok);
    EXPECT_EQ(parseNumber(formatGrouped(22723.59, ru), &ok, ru), 22723.59);
    EXPECT_TRUE(ok);
}

// Fixed places: rounded as the method rounds (half to even on the decimal text), grouped on screen,
// plain in print; no negative zero.
TEST(Rounding, FixedPlacesGroupedOrPlain)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const struct {
        double value;
        int decimals;
        QLocale locale;
        QString grouped, plain;
    } cases[] = {
        {1234.5, 0, ru, QStringLiteral("1\u00A0234"), QStringLiteral("1234")},
        {1235.5, 0, en, QStringLiteral("1,236"), QStringLiteral("1236")},
        {2.675, 2, ru, QStringLiteral("2,68"), QStringLiteral("2,68")},
        {22723.585, 2, en, QStringLiteral("22,723.58"), QStringLiteral("22723.58")},
        {-0.004, 2, ru, QStringLiteral("0,00"), QStringLiteral("0,00")},
        {-12345.25, 1, QLocale::c(), QStringLiteral("-12345.2"), QStringLiteral("-12345.2")},
        {0.8, 2, ru, QStringLiteral("0,80"), QStringLiteral("0,80")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatFixed(c.value, c.decimals, c.locale), c.grouped) << c.value;
        EXPECT_EQ(formatFixed(c.value, c.decimals, c.locale, Grouping::Plain), c.plain) << c.value;
    }
    EXPECT_EQ(formatFixed(std::nan(""), 2, ru), QString());
}
