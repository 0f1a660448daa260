#pragma once
// How numbers are shown to the user: in the user's locale, in the shortest general form, the whole
// part grouped by thousands with the locale's group separator. Watts and areas read the same in
// the editor's boxes, the status bar and the messages ("22 723,59 Вт" in Russian, "22,723.59" in
// English). Numbers for machines (files, JSON, CSV cells) are written elsewhere in the C locale or
// the CSV's own rule, never grouped.

#include <QLocale>
#include <QString>

namespace kelvara {

// The shortest general text of `value` (formatGeneral) with the whole part grouped; empty for a
// value that is not finite.
QString formatGrouped(double value, const QLocale &locale = QLocale());

} // namespace kelvara
