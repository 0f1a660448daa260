#pragma once
// The project's own settings, beside its rooms: the heat and moisture balance's φ_in, Δt, p (with
// the city's altitude it was taken from) and the coil's bypass factor, and the defaults of new
// rooms. Each is kept in an optional one-row record of the project file (DataSet/BalanceSettings,
// DataSet/RoomDefaults) and an optional block of the JSON document ("balance", "roomDefaults"),
// under the same field names. A file or document without them takes the program's settings
// (ProjectDocument::programBalance, programRoomDefaults) once, as it opens, so the results of an
// older project do not change; an older program keeps the records it does not know when it saves.

#include "calc/MoistAir.h"
#include "model/RoomDefaults.h"

#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace kelvara {

class ProjectDocument;
class TDataFile;

inline const char *kBalanceRecord = "BalanceSettings";
inline const char *kRoomDefaultsRecord = "RoomDefaults";

// The balance settings by field name (B_ROOM_PHI, B_SUPPLY_DT, B_PRESSURE, B_ALTITUDE, B_BYPASS).
QVariantMap balanceValues(const BalanceSettings &b);
// Reads `values` over `out` (a field missing keeps its value; an altitude gives the pressure); the
// user text naming what is wrong, or nothing.
std::optional<QString> balanceFromValues(const QVariantMap &values, BalanceSettings &out);

// The one-row packet of a record holding `values`, and its reading back (nothing: the file has no
// such record; a damaged record throws TableError naming it).
QByteArray settingsPacket(const QVariantMap &values);
std::optional<QVariantMap> readSettingsRecord(TDataFile &file, const char *record);

// The project's records, read and checked: nothing for a record the file does not hold.
struct LoadedSettings {
    std::optional<BalanceSettings> balance;
    std::optional<RoomDefaults> roomDefaults;
};
LoadedSettings readProjectSettings(TDataFile &file, const BalanceSettings &programBalance,
                                   const RoomDefaults &programDefaults);
void writeProjectSettings(TDataFile &file, const ProjectDocument &doc);

// The edits of the open project's settings: one undo step each ("Параметры влажного воздуха",
// "Значения по умолчанию"); the project is marked modified and the change announced
// (balanceSettingsChanged, roomDefaultsChanged). An unchanged value leaves no step.
void setProjectBalance(ProjectDocument &doc, const BalanceSettings &b);
void setProjectRoomDefaults(ProjectDocument &doc, const RoomDefaults &d);

}   // namespace kelvara
