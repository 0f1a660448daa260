/*
 * Converts an absolute solar transmittance g into the coefficient Kα.
 */
#include "calc/GlazingCoefficient.h"

#include "platform/Rounding.h"

namespace kelvara {

double glazingCoefficientFromSolarGain(double g) { return roundTo(g / kClearGlassSolarGain, 2); }

}   // namespace kelvara
