#pragma once
// Rounding and number text shared by the calculation, the editors and the reports.

#include <QLocale>
#include <QString>

namespace kelvara {

// Rounds to `decimals` places, an exact half going to the even neighbour. The half is decided on
// the value's shortest decimal text (of long double, or of double for roundTo), not on a product
// with 10^n, so the result does not depend on whether long double has 64 bits or is double.
long double roundHalfEven(long double value, int decimals);
double roundTo(double value, int decimals);

// The shortest general text of a number in the given locale (up to 15 significant digits, no
// exponent for ordinary magnitudes, no trailing zeros): 1.8 -> "1,8" in Russian.
QString formatGeneral(double value, const QLocale &locale = QLocale());
// Parses a number typed in the locale; also accepts '.' as decimal point. ok=false if not a number.
double parseNumber(const QString &text, bool *ok, const QLocale &locale = QLocale());
// The message for a typed value outside its box's range: names the value and the allowed range.
QString rangeRefusal(const QString &typed, double minimum, double maximum, const QLocale &locale = QLocale());

} // namespace kelvara
