#pragma once
// How numbers are shown to the user, read from what the user types, and written for machines. One
// policy for every place a user reads a number (editor boxes, status bar, peak line, input checks,
// reports, messages):
// - shown on screen in the user's locale, the whole part grouped by thousands with the locale's separator
//   ("22 723,59 Вт" in Russian, "22,723.59" in English, "22723.59" in the C locale); a quantity is given either in its shortest
//   form (what the method rounded it to) or with the fixed decimals its column prints;
// - printed in reports in the general format of the templates: the user's decimal separator, not grouped
//   (formatGeneral, formatFixed with Grouping::Plain);
// - typed with the locale's decimal separator or a dot, grouped or not ("1 234,5", "1,234.5", "1234.5");
// - for machines (project and packet files, JSON, the table engine's stored values) in the C locale,
//   never grouped. The CSV writes the locale's decimal separator ungrouped, for spreadsheets.

#include <QLocale>
#include <QString>

namespace kelvara {

// The shortest general text of a number (up to 15 significant digits, no exponent for ordinary
// magnitudes, no trailing zeros), not grouped: 1.8 -> "1,8" in Russian. For machines with QLocale::c(),
// and for a box whose value is typed back digit by digit (counts, catalog cells).
QString formatGeneral(double value, const QLocale &locale = QLocale());
// The shortest general text with the whole part grouped: what the user reads for watts and areas.
// Empty for a value that is not finite.
QString formatGrouped(double value, const QLocale &locale = QLocale());
enum class Grouping { Grouped, Plain };
// `decimals` places (rounded half to even on the value's decimal text), the whole part grouped unless
// Plain: for columns and lines that print a fixed number of places. Empty for a value that is not finite.
QString formatFixed(double value, int decimals, const QLocale &locale = QLocale(),
                    Grouping grouping = Grouping::Grouped);

// Parses a number typed in the locale: its decimal separator or a dot, with or without the locale's
// group separator or spaces. ok=false if it is not a number.
double parseNumber(const QString &text, bool *ok, const QLocale &locale = QLocale());
// The message for a typed value outside its box's range: names the value and the allowed range.
QString rangeRefusal(const QString &typed, double minimum, double maximum, const QLocale &locale = QLocale());

}   // namespace kelvara
