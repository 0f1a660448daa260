#pragma once
// HeatGainState: the calculation state of the open project and of "the room calculated last".
//
// One object holds it for the whole run. The solar arrays of the project's latitude band
// (SumArray, NaprArray) are overwritten by each band load; the equivalent temperature profiles
// (RoofSunProfiles, RoofShadeProfiles, WallProfiles) are filled once at start-up from the
// reference tables; the hourly results belong to the room calculated last and are overwritten by
// each calculation. Everything is zero at start and nothing is cleared when a project is closed:
// the charts, the heat-gain diagram and the room report read these arrays as they are.

#include <QtGlobal>

#include <array>

namespace kelvara {

// Slot k of an hourly quantity holds the hour 6 + k (hours 6 to 18).
inline constexpr int kHourSlots = 13;
inline constexpr int kFirstHour = 6;
// Orientation index: 0 "С", 1 "СВ", 2 "В", 3 "ЮВ", 4 "Ю", 5 "ЮЗ", 6 "З", 7 "СЗ", 8 "Г".
inline constexpr int kOrientations = 9;
inline constexpr int kWallOrientations = 8;
inline constexpr int kHorizontal = 8;
inline constexpr int kElements = 3;   // window groups and wall groups of a room

// 13 values for the hours 6 to 18: watts, or °C for equivalent temperature differences.
using HourlyProfile = std::array<double, kHourSlots>;

// Mass class of a construction from its mass per area (kg/m²): light up to 35, medium 36 to 270,
// heavy 271 and more. Used as an index of the roof and wall profiles.
enum class MassClass : int { Light = 0, Medium = 1, Heavy = 2 };
MassClass massClassOf(int ves);

class HeatGainState {
public:
    // Heat from solar radiation per m² of glazing, [orientation][slot], in the unit of the
    // solar-heat tables; row 8 is the horizontal surface.
    std::array<std::array<qint32, kHourSlots>, kOrientations> SumArray{};
    // Ratio µ of the maximum solar radiation intensities by orientation; [8] horizontal.
    std::array<double, kOrientations> NaprArray{};

    // Equivalent temperature differences of sunlit and shaded roofs, [mass class][slot], °C.
    std::array<HourlyProfile, 3> RoofSunProfiles{};
    std::array<HourlyProfile, 3> RoofShadeProfiles{};
    // Equivalent temperature differences of walls, [mass class][wall orientation][slot], °C.
    // A wall takes the profile of its own mass class; WallProfiles[Light] is the light-wall table.
    std::array<std::array<HourlyProfile, kWallOrientations>, 3> WallProfiles{};

    // Windows of the room calculated last, W.
    std::array<HourlyProfile, kElements> EachWindowHourlyGains{};
    HourlyProfile WindowHourlyGains{};
    std::array<double, kElements> WindowDesignGains{};

    // Walls of the room calculated last, W.
    std::array<HourlyProfile, kElements> EachWallHourlyGains{};
    HourlyProfile WallHourlyGains{};
    std::array<double, kElements> WallDesignGains{};

    // Roof of the room calculated last: equivalent temperature difference (°C) and gain (W).
    HourlyProfile T3Array{};
    HourlyProfile RoofHourlyGains{};

    const HourlyProfile &wallProfile(MassClass c, int orientation) const
    {
        return WallProfiles[size_t(c)][size_t(orientation)];
    }
};

}   // namespace kelvara
