/*
 * Summer heat-transfer coefficients, computed in long double and rounded with halves to even.
 */
#include "refdata/ConstructionK.h"

#include "platform/Rounding.h"

#include <cmath>

namespace kelvara {

double OuterSurfaceAlpha(double windSpeed)
{
    const long double v = windSpeed > 0 ? windSpeed : 0;
    return double(roundHalfEven(1.16L * (5.0L + 10.0L * std::sqrt(v)), 1));
}

double ConstructionK(std::optional<double> ratioL, double windSpeed)
{
    const long double r = ratioL.value_or(0.0);
    const long double alpha = OuterSurfaceAlpha(windSpeed);
    // Example: v = 4 gives α = 1.16 × 25 = 29.0, and an empty R gives 1 / (0.115 + 1/29) = 6.69.
    return double(roundHalfEven(1.0L / (r + 0.115L + 1.0L / alpha), 2));
}

}   // namespace kelvara
