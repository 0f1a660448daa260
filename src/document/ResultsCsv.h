#pragma once
// Results of every room as CSV, for a spreadsheet.
//
// One line per room (floor, number, name, area, the seven gains, total, W/m², peak hour, the sensible,
// latent and total gains at that hour (RoomLoadEntry::peakSplit), then the heat and moisture balance: sensible, latent, moisture g/h, ε kJ/kg (empty when none), supply airflow), or with
// `hourly` one line per room and hour with each kind of gain. Where the locale writes decimal
// commas the file is UTF-8 with a byte-order mark and ';' between fields, so a Russian spreadsheet
// opens it column by column; otherwise plain UTF-8 with ','. Numbers carry no group separators.
// A text (a floor or room name) that a spreadsheet would take for a formula gets a leading
// apostrophe (platform/CsvText.h); numbers stay numbers.

#include "document/HourlyLoads.h"

#include <QByteArray>
#include <QLocale>

namespace kelvara {

QByteArray resultsCsv(const ProjectLoads &loads, bool hourly, const QLocale &locale = QLocale());

}   // namespace kelvara
