#pragma once
// Rounding shared by the calculation, the editors and the reports; how numbers are shown and typed is
// platform/NumberText.h.

namespace kelvara {

// Rounds to `decimals` places, an exact half going to the even neighbour. The half is decided on
// the value's shortest decimal text (of long double, or of double for roundTo), not on a product
// with 10^n, so the result does not depend on whether long double has 64 bits or is double.
long double roundHalfEven(long double value, int decimals);
double roundTo(double value, int decimals);

}   // namespace kelvara
