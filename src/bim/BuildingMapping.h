#pragma once
// BuildingMapping: a BuildingModel mapped onto the floors and rooms of a project.
//
// Each storey that holds spaces becomes a floor (ascending level); spaces without a storey go to
// the floor "Без этажа". Each space becomes a room. Exterior walls and roofs belong to the space of
// their first adjacent space; their areas come from their polygons (metres), their orientation from
// the polygon's outward normal (points counter-clockwise seen from outside) turned by the model's
// azimuth and sorted into the eight sectors of the wall orientation list. Glazed openings of walls
// form the window group of their sector, openings of roofs the group "Г"; opaque doors stay part of
// their wall. A room keeps the three largest wall sectors and the three largest window groups; the
// others are named in the log and as remarks of the room, never dropped silently.

#include "bim/BuildingModel.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvara {

struct MappedWindow {
    int orientation = 0;   // index in the window orientation list, 8 = "Г"
    double width = 0;      // of one window, m
    double height = 0;     // area-weighted mean height of the openings, m
    int count = 0;
    int tilt = 0;          // degrees from vertical (0 vertical, 90 horizontal), in steps of 5
    double area = 0;       // glazed area of the group, m²
    std::optional<double> k, kAlpha;
    std::optional<double> shgc;   // the model's g the Kα was worked out from
    QString name;
};

struct MappedWall {
    int orientation = 0;   // index in the wall orientation list
    double width = 0;      // net area / height, m
    double height = 0;     // area-weighted mean height of the surfaces, m
    double area = 0;       // net opaque area, m²
    std::optional<double> k;
    QString name;
};

struct MappedRoom {
    QString spaceId;
    int number = 0;
    QString name;
    double area = 0;       // floor area, m², to 0.01
    bool unconditioned = false;
    std::vector<MappedWall> walls;       // at most three
    std::vector<MappedWindow> windows;   // at most three
    double roofArea = 0;   // net, m², to 0.01
    std::optional<double> roofK;
    QString roofName;
    QStringList remarks;                 // what the room could not hold
};

struct MappedFloor {
    QString name;
    std::vector<MappedRoom> rooms;
};

struct MappedBuilding {
    std::vector<MappedFloor> floors;
    QStringList warnings;   // anything the designer should look at
    QStringList merged;     // what was merged into one group
    QStringList leftOut;    // surfaces and sectors not taken, with the reason
    QStringList converted;  // values the model gives in another sense, and what they became
    int roomCount() const;
};

struct MapOptions {
    QString storey;           // non-empty: only the spaces of the storey of this name
    int defaultTemperature = 23;
};

inline constexpr int kMaxImportedRooms = 999;
inline constexpr const char *kNoStoreyFloor = "Без этажа";

// Throws BimError when the model has no spaces, more than 999 of them, or no storey of the name.
MappedBuilding mapBuilding(const BuildingModel &model, const MapOptions &options = {});

// The sector of an azimuth (degrees clockwise from north): 0 "С" from 337.5° to 22.5°, 1 "СВ", ...
int sectorOfAzimuth(double azimuth);

// The import log: rooms with their groups, floors, what was merged or left out, warnings.
QJsonObject importLogJson(const MappedBuilding &building, const QString &source);

} // namespace kelvara
