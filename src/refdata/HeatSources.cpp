/*
 * Keeps the fixed localisation choices and sums equipment heat into one rounded gain.
 */
#include "refdata/HeatSources.h"

#include "platform/Rounding.h"

namespace kelvara {

const std::vector<HeatLocalisation> &heatLocalisations()
{
    // A function-local static, built once and shared by every caller.
    static const std::vector<HeatLocalisation> items = {
        {QStringLiteral("Без локализации"), 1.0},
        {QStringLiteral("Общеобменной вентиляцией"), 0.25},
        {QStringLiteral("Шиберующей завесой"), 0.55},
        {QStringLiteral("Местные локализующие устройства (зонты)"), 0.5},
    };
    return items;
}

double localisationCoefficient(const QString &text)
{
    for (const HeatLocalisation &l : heatLocalisations())
        if (l.text == text)
            return l.coefficient;
    return 1.0;
}

double sourcesGain(const std::vector<HeatGainRow> &rows, double nonSimultaneity)
{
    long double s = 0;
    for (const HeatGainRow &r : rows)
        s += (long double)r.heat * r.localisation * r.kt;
    return double(roundHalfEven((long double)nonSimultaneity * s, 2));
}

}   // namespace kelvara
