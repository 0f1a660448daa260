#pragma once
// Heat transfer coefficients of the wall and roof constructions in summer conditions.

#include <optional>

namespace kelvara {

// Heat transfer coefficient of the outer surface, W/(m²·°C), for the wind speed v in m/s:
// 1.16 × (5 + 10 × √v), rounded to one decimal place (halves to even).
double OuterSurfaceAlpha(double windSpeed);

// Heat transfer coefficient of a layered construction, W/(m²·°C): 1 / (R + 0.115 + 1/αн),
// rounded to two decimal places; R is the sum of the layers' resistances (empty counts as 0),
// 0.115 m²·°C/W the resistance of the inner surface (αв = 8.7).
double ConstructionK(std::optional<double> ratioL, double windSpeed);

}   // namespace kelvara
