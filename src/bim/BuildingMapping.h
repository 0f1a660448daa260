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
// others are named in the log and as remarks of the room, never dropped silently; of sectors of
// equal area the one with more afternoon sun is kept (Г, З, ЮЗ, Ю, СЗ, ЮВ, В, СВ, С).
//
// A wall's or roof's mass per m² is the sum of thickness × density of its construction's layers
// when the model describes them all, else the mass of the class chosen for the import (medium by
// default); the log says which. A room's number is the space's Number, else the name's leading
// token when that whole token is a number, which then leaves the name; a free number otherwise.
// The people count and the lighting and equipment power per floor area of a space go with the room.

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
    int tilt = 0;      // degrees from vertical (0 vertical, 90 horizontal), in steps of 5
    double area = 0;   // glazed area of the group, m²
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
    double mass = 0;               // kg/m²
    bool massFromLayers = false;   // from the layers of the model; else the import's class
};

struct MappedRoom {
    QString spaceId;
    int number = 0;
    QString name;
    double area = 0;   // floor area, m², to 0.01
    bool unconditioned = false;
    std::vector<MappedWall> walls;       // at most three
    std::vector<MappedWindow> windows;   // at most three
    double roofArea = 0;                 // net, m², to 0.01
    std::optional<double> roofK;
    QString roofName;
    double roofMass = 0;   // kg/m²
    bool roofMassFromLayers = false;
    QStringList remarks;   // what the room could not hold
    // The space's internal loads, where the model gives them.
    std::optional<int> people;                // persons, whole
    std::optional<double> lightingPerArea;    // W/m²
    std::optional<double> equipmentPerArea;   // W/m²
};

struct MappedFloor {
    QString name;
    std::vector<MappedRoom> rooms;
};

struct MappedBuilding {
    std::vector<MappedFloor> floors;
    QStringList warnings;    // anything the designer should look at
    QStringList merged;      // what was merged into one group
    QStringList leftOut;     // surfaces and sectors not taken, with the reason
    QStringList converted;   // values the model gives in another sense, and what they became
    int roomCount() const;
};

// The mass class of the walls and roofs whose layers a model does not describe.
enum class ImportMass { Light, Medium, Heavy };
// Its mass per m² (30, 150, 400 kg/m²: within the light, medium and heavy classes of the method)
// and its name as the log and the dialog give it ("средняя, 150 кг/м²").
double importMassValue(ImportMass c);
QString importMassText(ImportMass c);

struct MapOptions {
    QString storey;   // non-empty: only the spaces of the storey of this name
    int defaultTemperature = 23;
    ImportMass defaultMass = ImportMass::Medium;
};

// A construction's mass per m² from the model: given directly, or the sum of thickness × density
// of the materials of all its layers; nothing when any of them is not described.
std::optional<double> constructionMass(const BuildingModel &model, const BimConstruction &construction);

inline constexpr int kMaxImportedRooms = 999;
inline constexpr const char *kNoStoreyFloor = "Без этажа";

// Throws BimError when the model has no spaces, more than 999 of them, or no storey of the name.
MappedBuilding mapBuilding(const BuildingModel &model, const MapOptions &options = {});

// The sector of an azimuth (degrees clockwise from north): 0 "С" from 337.5° to 22.5°, 1 "СВ", ...
int sectorOfAzimuth(double azimuth);

// The import log: rooms with their groups, floors, what was merged or left out, warnings.
QJsonObject importLogJson(const MappedBuilding &building, const QString &source);

}   // namespace kelvara
