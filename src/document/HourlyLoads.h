#pragma once
// The coincident hourly loads of the open project: every room and the building.
//
// A view of what is already computed: the stored results (RES_*) are not touched, the charts'
// hourly arrays are not overwritten (a scratch copy of the calculation state is used), and the
// room cursor ends where it was.

#include "calc/CoincidentLoad.h"
#include "calc/MoistAir.h"
#include "document/HeatLossData.h"
#include "platform/Table.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kelvara {

class ProjectDocument;

// The stored gains of a room in the order of the result panel and of the CSV export.
inline constexpr std::array<const char *, 7> kRoomGainFields{"RES_OKNO", "RES_STENA",  "RES_KROVLJA", "RES_PEOPLE",
                                                             "RES_LAMP", "RES_VOZDUX", "RES_DRUGOE"};

// A room's gains at its peak hour split as its heat and moisture balance splits them.
struct PeakSplit {
    double sensible = 0;   // W
    double latent = 0;     // W
    double total = 0;      // sensible + latent, W
};

struct RoomLoadEntry {
    QString floor;                   // caption of the room's floor
    int number = 0;                  // R_NUM
    QString name;                    // R_NAME
    double area = 0;                 // R_AREA, m²
    std::array<double, 7> gains{};   // kRoomGainFields, W (null read as 0)
    double total = 0;                // RES_ITOG, W
    HourlyLoad load;
    MoistBalance balance;                     // the room's heat and moisture balance
    Bookmark bookmark = 0;                    // the room's row in RoomQuery
    std::optional<HeatLossResult> heatLoss;   // the room's winter heat losses (none while Тн is not known)

    double specific() const { return area > 0 ? total / area : 0.0; }   // W/m²
    // At the peak hour of `load`: the balance's sensible gain with windows, walls and roof taken at
    // that hour instead of at their own maxima; the balance's latent gain (people and the outdoor
    // air's moisture, the same at every hour); their sum, which exceeds the coincident peak by the
    // latent heat of the outdoor air's moisture (the method's air gain is its sensible heat only).
    PeakSplit peakSplit() const;
};

struct ProjectLoads {
    std::vector<RoomLoadEntry> rooms;   // in RoomQuery order
    HourlyLoad building;
    MoistBalance buildingBalance;                       // sums of the rooms' balances
    std::optional<BuildingHeatLoss> buildingHeatLoss;   // sums of the rooms' heat losses
};

// Throws std::runtime_error naming the cause when the project's solar tables are not
// loaded (window gains cannot be formed) or there is no project.
ProjectLoads projectLoads(ProjectDocument &doc);
// The current room as it stands in the editor (an unposted edit included); none when no room is
// current or the gains cannot be formed.
std::optional<HourlyLoad> currentRoomLoad(ProjectDocument &doc);

// The heat and moisture balance of the current room from its stored gains (RES_*), its people as
// the people table of its activity gives them, its outdoor air and the document's balance
// settings; none when no room is current.
std::optional<MoistBalance> currentRoomBalance(ProjectDocument &doc);
// The balance of the room `room` is positioned on, people from `people` (none: the people table
// could not be loaded, the people gain then counts as sensible heat without moisture).
MoistBalance roomBalanceOf(ProjectDocument &doc, const Table &room, const std::optional<PeopleHeat> &people);
// The building's balance from its rooms: outdoor air at the project's design temperature, room
// air at the rooms' temperature weighted by floor area.
MoistBalance buildingBalanceOf(ProjectDocument &doc, const std::vector<RoomLoadEntry> &rooms);

}   // namespace kelvara
