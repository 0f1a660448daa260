#pragma once
// The winter inputs of a project (теплопотери): per room the W_* fields, kept in a table of their
// own (HeatLossRooms, a row per room keyed by the room's R_INC) so the room table keeps its layout,
// and per project the design outdoor temperature of the cold period Тн, the building height Нзд and
// whether the building is a dwelling (the default of a room's W_LIVING).
//
// A room's W_TEMP, W_LIVING, W_AIR, W_FLOOR_AREA and W_ROOF_N may be empty: the room then takes
// the default the method gives it (see HeatLossDefaults in document/HeatLossData.h).

#include "platform/Table.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvara {

// One input of the winter calculation: its name in files and JSON, type, range, caption and unit.
struct HeatLossField {
    const char *name;
    FieldType type;
    double minimum, maximum;   // a value outside is refused with a message
    int decimals;              // of its editor box
    const char *caption;
    const char *unit;
    bool defaultWhenEmpty;   // an empty value stands for the method's default
};

// The per-room inputs, a row per field, in table order (after the key W_ROOM).
const std::vector<HeatLossField> &heatLossRoomFields();
// The per-project inputs: "Тн", "Нзд", "Жилое".
const std::vector<HeatLossField> &heatLossProjectFields();
const HeatLossField *heatLossField(const QString &name);   // room or project field; nullptr if none

// Why a value of a numeric field cannot be taken (outside its range, not finite), or nothing.
std::optional<QString> heatLossRangeRefusal(const HeatLossField &field, double value, const QLocale &locale);

// The layouts of the two stored tables (HeatLossRooms: W_ROOM then the room fields; HeatLossProject:
// one row of the project fields).
void defineHeatLossRooms(Table &t);
void defineHeatLossProject(Table &t);

struct HeatLossProject {
    std::optional<double> outdoorTemp;   // Тн, °C; empty while not known (no city value)
    double buildingHeight = 0;           // Нзд, m
    bool dwelling = false;               // "Жилое": rooms are dwelling rooms by default

    bool operator==(const HeatLossProject &) const = default;
};

namespace choices {
const QStringList &floorKind();   // W_FLOOR_KIND, the six kinds; the first is the default
const QStringList &doorKind();    // W_DOOR_KIND, the four kinds; the first is the default
}   // namespace choices

}   // namespace kelvara
