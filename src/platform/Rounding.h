#pragma once
// Rounding and number text shared by the calculation, the editors and the reports.

#include <QLocale>
#include <QString>

namespace kelvara {

// Rounds to `decimals` places: multiply by 10^n, round to the nearest whole number with an exact
// half going to the even number, divide by 10^n. Carried in long double.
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
