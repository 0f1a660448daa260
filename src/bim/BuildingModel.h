#pragma once
// BuildingModel: a building as a model from outside describes it, in SI units (metres, m²,
// W/(m²·°C)), before it is mapped onto floors and rooms: storeys, spaces, the surfaces with the
// space behind them and their openings, and the thermal data of constructions and window types.
// Coordinates are those of the model; its azimuth turns them to true north.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvara {

struct BimPoint {
    double x = 0, y = 0, z = 0;
};
using BimPolygon = std::vector<BimPoint>;

struct BimOpening {
    QString id;
    QString type;   // FixedWindow, OperableWindow, SlidingDoor, FixedSkylight, NonSlidingDoor, ...
    QString name;
    QString windowTypeRef;
    QString constructionRef;
    BimPolygon polygon;
    bool badCoordinate = false;   // a coordinate that was not a finite number
};

struct BimSurface {
    QString id;
    QString type;   // ExteriorWall, Roof, InteriorWall, SlabOnGrade, Shade, Air, ...
    QString name;
    QString constructionRef;
    QString adjacentSpace;   // spaceIdRef of the first AdjacentSpaceId
    BimPolygon polygon;
    bool badCoordinate = false;
    std::vector<BimOpening> openings;
    // Only a carrier of openings whose wall or roof the model does not give: its openings count,
    // its own area does not (its polygon gives their orientation).
    bool openingsOnly = false;
};

struct BimSpace {
    QString id;
    QString storeyRef;   // buildingStoreyIdRef; empty when the space has no storey
    QString name;
    QString number;
    QString conditionType;        // HeatedAndCooled, Unconditioned, ...
    std::optional<double> area;   // m²
    BimPolygon floorPolygon;      // the space's own planar geometry, if any
    // The internal loads the model gives, when it does.
    std::optional<double> people;             // persons
    std::optional<double> lightingPerArea;    // W/m² of floor area
    std::optional<double> equipmentPerArea;   // W/m² of floor area
    QStringList notes;                        // what the designer must know of this room (named in the warnings)
};

struct BimStorey {
    QString id;
    QString name;
    double level = 0;   // m
};

struct BimWindowType {
    QString name;
    std::optional<double> u;      // W/(m²·°C)
    std::optional<double> shgc;   // fraction
};

struct BimConstruction {
    QString name;
    std::optional<double> u;      // W/(m²·°C)
    QStringList layerRefs;        // its layers, outside in (gbXML LayerId)
    std::optional<double> mass;   // kg/m², where the model gives it directly
};

// A material of a layer: what its mass per m² is made of.
struct BimMaterial {
    QString name;
    std::optional<double> thickness;   // m
    std::optional<double> density;     // kg/m³
};

struct BuildingModel {
    QString version;
    QString lengthUnit, areaUnit;
    double azimuth = 0;   // degrees clockwise from true north to the model's +Y axis
    std::vector<BimStorey> storeys;
    std::vector<BimSpace> spaces;
    std::vector<BimSurface> surfaces;
    QHash<QString, BimWindowType> windowTypes;
    QHash<QString, BimConstruction> constructions;
    QHash<QString, QStringList> layers;   // layer id -> its materials' ids
    QHash<QString, BimMaterial> materials;
    QStringList warnings;   // what the reader noticed (unknown units of a value, ...)
};

}   // namespace kelvara
