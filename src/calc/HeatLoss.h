#pragma once
// Winter heat losses of a room (теплопотери) by the Russian method: each element of the envelope
// Q = K · A · Δt · (1 + Σβ) (the roof and a floor over an unheated space with their factor n, a
// floor on ground by its four zones), the air heated by the room's heating, less the household
// gain of a dwelling room. A pure calculation over typed inputs; nothing here reads a table.

#include "calc/HeatGainState.h"   // kHorizontal

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kelvara {

// Orientations count as the wall list does (С, СВ, В, ЮВ, Ю, ЮЗ, З, СЗ = 0..7); kHorizontal is
// "Г" (windows only).

enum class FloorKind {
    AboveHeated,               // "Над отапливаемым помещением": no loss
    OnGround,                  // "На грунте": zones I–IV
    BasementWithOpenings,      // n = 0.75
    BasementWithoutOpenings,   // n = 0.6
    CrawlSpaceBelowGround,     // n = 0.4
    AboveOutdoorAir,           // n = 1
};

enum class DoorKind { Single, DoubleWithoutVestibule, DoubleWithVestibule, TripleTwoVestibules };

enum class HeatLossElementKind { Window, Wall, Door, Roof, Floor };

struct HeatLossSurface {
    double area = 0;       // m²
    double k = 0;          // W/(m²·°C)
    int orientation = 0;   // 0..7, kHorizontal for a roof light
};

struct HeatLossInput {
    double indoorTemp = 20;                     // t_в, °C
    double outdoorTemp = -23;                   // t_н, °C: the coldest five-day period at 0.92
    bool dwelling = false;                      // a dwelling room: no β_c, household gain deducted
    double roomArea = 0;                        // R_AREA, m² (household gain)
    double airFlow = 0;                         // L, m³/h heated by the room's heating
    std::array<HeatLossSurface, 3> windows{};   // area = width × height × count
    std::array<HeatLossSurface, 3> walls{};     // net opaque areas
    HeatLossSurface door{};
    DoorKind doorKind = DoorKind::Single;
    double buildingHeight = 0;   // H, m (the door's β_d · H)
    double roofArea = 0, roofK = 0, roofN = 1;
    FloorKind floorKind = FloorKind::AboveHeated;
    double floorArea = 0, floorK = 0;
    std::array<double, 4> zones{};   // areas of the floor zones I–IV on ground, m²
};

struct HeatLossElement {
    HeatLossElementKind kind = HeatLossElementKind::Wall;
    int orientation = -1;   // -1: none (roof, floor)
    double area = 0, k = 0, deltaT = 0;
    double n = 1;      // factor of the position (roof, floor)
    double beta = 1;   // 1 + Σβ
    double q = 0;      // W, rounded to 0.01
};

struct HeatLossResult {
    std::vector<HeatLossElement> elements;
    double deltaT = 0;
    bool corner = false;    // two or more walls with area and different orientations
    double envelope = 0;    // Σ elements
    double air = 0;         // Q_в
    double household = 0;   // Q_быт, deducted
    double total = 0;       // not below 0
};

namespace heatloss {

// The factors of the method.
double orientationAddition(int orientation);   // β_o
double doorAddition(DoorKind kind);            // β_d, per metre of building height
double floorFactor(FloorKind kind);            // n; 0 for a floor over a heated room or on ground
inline constexpr std::array<double, 4> kZoneResistance{2.1, 4.3, 8.6, 14.2};   // m²·°C/W
inline constexpr double kAtticRoofFactor = 0.9;
inline constexpr double kHouseholdGainPerArea = 10;   // W/m²
inline constexpr double kDwellingAirPerArea = 3;      // m³/h per m²
inline constexpr double kFloorZoneWidth = 2;          // m

// Two or more walls with area and different orientations.
bool isCornerRoom(const std::array<HeatLossSurface, 3> &walls);

// The areas of zones I–IV of a rectangular floor on ground of `area` m² whose external walls are
// `externalLength` m long in all: zones I–III are 2 m strips along them, each 2 m × that length
// while the floor lasts (zone I's corner squares count twice, as the method counts them, which
// makes up for the strips' overlap at the corner), and what is left is zone IV. Zero length or
// area: all zones 0.
std::array<double, 4> rectangularZones(double area, double externalLength);

// Rounds a loss to 0.01 W, an exact half to even; products of decimal inputs carry binary noise,
// so a value within a billionth of a half counts as that half (252.195 -> 252.20).
double roundWatts(long double value);

// The short code of an element in the lists: ОК, НС, ДВ, ПТ, ПЛ.
QString elementCode(HeatLossElementKind kind);

}   // namespace heatloss

HeatLossResult calculateHeatLoss(const HeatLossInput &in);

}   // namespace kelvara
