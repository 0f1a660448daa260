#pragma once
// BuildingImport: a building model from outside opened as a new project. The mapped floors and
// rooms become a project document of the JSON import (rooms take what a new room gets, then the
// model's areas, orientations and thermal data), which checks it, builds the tables and
// recalculates every room. The city comes from the city table by name.
//
// The remarks of the mapping (wall or window sectors a room could not hold) stay with the rooms as
// input-check remarks for the rest of the session.

#include "bim/BuildingMapping.h"
#include "model/RoomDefaults.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace kelvara {

class ProjectDocument;
class Table;

// The row of the city table whose City is `name` (case and surrounding blanks ignored); throws
// ProjectJsonError "Город ... не найден", naming up to five near matches.
int findCity(const Table &cities, const QString &name);
// Cities whose names start like `name` or differ from it in at most two letters.
QStringList nearCities(const Table &cities, const QString &name, int limit = 5);

// The project document of the JSON import for the mapped building in `city` (a name of the city
// table); the project row carries the city, the climate comes from the table. Where the model
// gives no K of a wall, window or roof, the room takes the construction or glazing of `defaults`
// (a wall or roof keeps the mass of the model's layers); where it gives no people, the people per
// m² of `defaults`; the outdoor air is their number times the air per person; the document carries
// `defaults` as its "roomDefaults", so the new project keeps them.
QJsonObject buildingProjectJson(const MappedBuilding &building, const QString &city, int temperature,
                                bool isClear = true, const RoomDefaults &defaults = RoomDefaults::ofInputRules());

// What an import could not put into its rooms (sectors beyond the three groups), by R_INC; kept
// beside the open document until another project is opened, made or closed. The input checks list
// them.
class ImportRemarks : public QObject {
    Q_OBJECT
public:
    explicit ImportRemarks(ProjectDocument &doc);
    static ImportRemarks *of(const ProjectDocument &doc);   // null when there was no import
    std::map<int, QStringList> remarks;
};

// Replaces the open project with the building, in the city at row `cityRow` of `cities`, and
// recalculates every room; the rooms take the open document's defaults (the project's, or the
// program's when none is open) and the new project its balance settings; the reference tables must have been attached. Throws ProjectJsonError
// (the open project then stays as it was). The result is the open project, untitled and modified
// (not yet saved); projectOpened, atmosphereChanged and climateChanged are announced.
// `isClear`: the building type, clean atmosphere or industrial area.
// `temperature`: the rooms' temperature; none: the defaults' room temperature, else 23 °C.
void importBuilding(const MappedBuilding &building, ProjectDocument &doc, const Table &cities, int cityRow,
                    std::optional<int> temperature = std::nullopt, bool isClear = true);

}   // namespace kelvara
