// sourcesGain: the sum of heat × localisation × Kτ over the rows times the non-simultaneity
// coefficient, rounded to 0.01 W with halves to even; the localisation choices and coefficients.

#include "refdata/HeatSources.h"

#include <gtest/gtest.h>

using namespace kelvara;

TEST(HeatSources, SourcesGainWeighsSumsAndRoundsHalvesToEven)
{
    struct Case {
        std::vector<HeatGainRow> rows;
        double coefficient;
        double expected;
    };
    const Case cases[] = {
        {{{150, 0.25, 1.0}, {120, 1.0, 0.5}}, 0.8, 78.0},   // the handbook example
        {{}, 1.0, 0.0},                                     // no kinds
        {{{1, 0.25, 0.5}}, 1.0, 0.12},                      // 0.125: the half goes to the even 0.12
        {{{3, 0.25, 0.5}}, 1.0, 0.38},                      // 0.375 -> 0.38
        {{{1000, 0.55, 0.4}, {0, 1.0, 1.0}}, 0.0, 0.0},     // nothing works at once
        {{{1000000, 0.5, 1.0}}, 0.3, 150000.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(sourcesGain(c.rows, c.coefficient), c.expected) << c.expected;
}

TEST(HeatSources, LocalisationChoicesAndTheirCoefficients)
{
    const auto &items = heatLocalisations();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, QString::fromUtf8("Без локализации"));
    EXPECT_DOUBLE_EQ(localisationCoefficient(QString::fromUtf8("Общеобменной вентиляцией")), 0.25);
    EXPECT_DOUBLE_EQ(localisationCoefficient(QString::fromUtf8("Шиберующей завесой")), 0.55);
    EXPECT_DOUBLE_EQ(localisationCoefficient(QString::fromUtf8("Местные локализующие устройства (зонты)")), 0.5);
    EXPECT_DOUBLE_EQ(localisationCoefficient(QStringLiteral("?")), 1.0);
}
