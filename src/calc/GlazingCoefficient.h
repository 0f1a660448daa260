#pragma once
// The glazing coefficient Kα of a window ("Теплопропускание окна").
//
// The solar tables give the heat that passes through ONE ordinary clear pane per m², so Kα says how a
// filling compares with that pane: 1.0 for single clear glazing, 0.85 for two clear panes in sashes.
// A window maker's data sheet or a building model gives instead the total solar energy transmittance
// g (SHGC), a fraction of the radiation incident on the window. Such a value becomes Kα by dividing it
// by g of clear float glass, 0.87; multiplying the single-pane table by g itself would count the pane
// twice. Every absolute g that enters the program goes through this one rule.

namespace kelvara {

inline constexpr double kClearGlassSolarGain = 0.87;   // g of 3–4 mm clear float glass

// Kα = g ⁄ 0.87, rounded to 0.01 (halves to even): 0.60 → 0.69, 0.78 → 0.90.
double glazingCoefficientFromSolarGain(double g);

}   // namespace kelvara
