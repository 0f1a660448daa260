#pragma once
// The winter heat losses of the open project: a room's inputs with the method's defaults resolved,
// its losses, the building's sums, the edits of the inputs and their records in the project file.
//
// The per-room inputs live in ProjectDocument::HeatLossRooms (a row per room that has any, keyed by
// W_ROOM = the room's R_INC); the per-project ones in ProjectDocument::heatLoss. Summer values are
// never touched here.

#include "calc/HeatLoss.h"
#include "model/HeatLossInputs.h"

#include <QVariant>

#include <functional>
#include <optional>

namespace kelvara {

class ProjectDocument;
class TDataFile;
class Table;

// A value of the room by field name: the room table's fields (R_*) of one row.
using RoomValues = std::function<QVariant(const QString &field)>;

// The stored winter inputs of the room with key `roomInc` (null: not given, the default applies).
QVariant storedHeatLossValue(const ProjectDocument &doc, int roomInc, const QString &field);

// The inputs of a room with the defaults the method gives: W_LIVING from the project's "Жилое";
// W_TEMP 20 °C, 22 °C for a corner room of a dwelling; W_AIR 0, for a dwelling room 3 m³/h per m²
// of R_AREA; W_FLOOR_AREA = R_AREA; W_ROOF_N 1 for "Бесчердачная кровля", 0.9 for the attic roof.
struct HeatLossRoomInputs {
    HeatLossInput input;   // outdoorTemp from the project (0 while it is not known)
    bool outdoorKnown = false;
    QString floorKind, doorKind, doorOrientation;
};
HeatLossRoomInputs heatLossInputsOf(const RoomValues &room, const RoomValues &stored, const HeatLossProject &project);

// The losses of the current room of the room table (its edit buffer while it is edited), or of
// the room at `viewRow` of its view; nothing for a floor row or while Тн is not known.
std::optional<HeatLossResult> currentRoomHeatLoss(const ProjectDocument &doc);
std::optional<HeatLossResult> roomHeatLossAt(const ProjectDocument &doc, int viewRow);

// The building's sums of the rooms' rounded parts.
struct BuildingHeatLoss {
    double envelope = 0, air = 0, household = 0, total = 0;
    int rooms = 0;
};
std::optional<BuildingHeatLoss> buildingHeatLoss(const ProjectDocument &doc);

// Sets a winter input of the room `roomInc` (null: back to the default). A value outside the
// field's range or a text not among its items is refused with TableRangeError naming both; the
// project is marked modified and heatLossChanged announced.
void setHeatLossValue(ProjectDocument &doc, int roomInc, const QString &field, const QVariant &value);
// Sets the project's values (Тн, Нзд, Жилое), checked the same way.
void setHeatLossProject(ProjectDocument &doc, const HeatLossProject &project);
// Copies the winter inputs of one room to another (the copy of a room).
void copyHeatLossInputs(ProjectDocument &doc, int fromInc, int toInc);
// Checks a value of a winter field as the editor and the JSON import take it.
std::optional<QString> heatLossValueRefusal(const QString &field, const QVariant &value);

// The city's Тн from the city table's current row: its T5_092 column, found by name (a city table
// of an earlier version lacks it).
std::optional<double> cityOutdoorWinterTemp(const Table &cities, int row = -1);
// The same of the city named `city` (its first row by name), or nothing.
std::optional<double> cityOutdoorWinterTempByName(const Table &cities, const QString &city);

// ---- Project file ------------------------------------------------------------------------------------
// The two records: DataSet/HeatLossProject (one row: Тн, Нзд, Жилое) and DataSet/HeatLossRooms (the
// rows of the rooms the project holds).
QByteArray heatLossProjectPacket(const ProjectDocument &doc);
QByteArray heatLossRoomsPacket(const ProjectDocument &doc);   // the rows of rooms that exist
inline const char *kHeatLossProjectRecord = "HeatLossProject";
inline const char *kHeatLossRoomsRecord = "HeatLossRooms";
struct LoadedHeatLoss {
    bool present = false;   // false: a file saved before them; the defaults apply
    HeatLossProject project;
    std::vector<QVector<QVariant>> rooms;
};
// Reads and checks the records; a damaged one throws TableError with the cause.
LoadedHeatLoss readHeatLossRecords(TDataFile &file);

}   // namespace kelvara
