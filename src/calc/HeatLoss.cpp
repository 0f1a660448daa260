/*
 * Computes a room's winter heat loss from typed inputs: calculateHeatLoss settles whether the room
 * is a corner room and which corner addition applies. It then turns each window, wall, door, roof
 * and floor with area into an element with loss K · A · Δt · n · β, rounded by roundWatts. It sums
 * these into the envelope loss, adds the air loss and deducts a dwelling's household gain. The
 * heatloss helpers are pure lookups called per element.
 */
#include "calc/HeatLoss.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace heatloss {

double orientationAddition(int orientation)
{
    // Only the eight wall orientations carry an addition; 8 (horizontal) and any value out of
    // range give 0.
    switch (orientation) {
    case 0:
    case 1:
    case 2:
    case 7:   // С, СВ, В, СЗ
        return 0.10;
    case 3:
    case 6:   // ЮВ, З
        return 0.05;
    default:   // Ю, ЮЗ, horizontal
        return 0.0;
    }
}

double doorAddition(DoorKind kind)
{
    switch (kind) {
    case DoorKind::Single:
        return 0.22;
    case DoorKind::DoubleWithoutVestibule:
        return 0.34;
    case DoorKind::DoubleWithVestibule:
        return 0.27;
    case DoorKind::TripleTwoVestibules:
        return 0.2;
    }
    // A value outside the four enumerators gets the single-door addition.
    return 0.22;
}

double floorFactor(FloorKind kind)
{
    switch (kind) {
    case FloorKind::BasementWithOpenings:
        return 0.75;
    case FloorKind::BasementWithoutOpenings:
        return 0.6;
    case FloorKind::CrawlSpaceBelowGround:
        return 0.4;
    case FloorKind::AboveOutdoorAir:
        return 1.0;
    case FloorKind::AboveHeated:
    case FloorKind::OnGround:
        break;
    }
    // AboveHeated and OnGround both give 0; calculateHeatLoss takes a floor on ground by its
    // zones, not by n.
    return 0.0;
}

bool isCornerRoom(const std::array<HeatLossSurface, 3> &walls)
{
    int first = -1;
    for (const HeatLossSurface &w : walls) {
        // Walls of zero, negative or NaN area do not count, so one wall with area beside two empty
        // ones is no corner.
        if (!(w.area > 0))
            continue;
        if (first < 0)
            first = w.orientation;
        else if (w.orientation != first)
            return true;
    }
    return false;
}

std::array<double, 4> rectangularZones(double area, double externalLength)
{
    std::array<double, 4> zones{};
    if (!(area > 0) || !(externalLength > 0))
        return zones;
    double left = area;
    const double strip = kFloorZoneWidth * externalLength;
    for (int z = 0; z < 3; ++z) {
        zones[size_t(z)] = roundTo(std::min(left, strip), 2);
        left = std::max(0.0, left - zones[size_t(z)]);
    }
    zones[3] = roundTo(left, 2);
    return zones;
}

double roundWatts(long double value)
{
    if (!std::isfinite(value))
        return double(value);
    const long double scaled = value * 100.0L;
    const long double whole = std::floor(scaled);
    const long double diff = scaled - whole;
    const long double tolerance = 1e-9L * std::max(1.0L, std::fabs(scaled));
    // The tolerance is a billionth of the value in hundredths, but at least 1e-9 of a hundredth.
    if (std::fabs(diff - 0.5L) <= tolerance)
        return double((std::fmod(whole, 2.0L) != 0.0L ? whole + 1.0L : whole) / 100.0L);
    return double(roundHalfEven(value, 2));
}

QString elementCode(HeatLossElementKind kind)
{
    switch (kind) {
    case HeatLossElementKind::Window:
        return QStringLiteral("ОК");
    case HeatLossElementKind::Wall:
        return QStringLiteral("НС");
    case HeatLossElementKind::Door:
        return QStringLiteral("ДВ");
    case HeatLossElementKind::Roof:
        return QStringLiteral("ПТ");
    case HeatLossElementKind::Floor:
        return QStringLiteral("ПЛ");
    }
    return QString();
}

}   // namespace heatloss

using namespace heatloss;

HeatLossResult calculateHeatLoss(const HeatLossInput &in)
{
    HeatLossResult r;
    const long double dt = static_cast<long double>(in.indoorTemp) - in.outdoorTemp;
    r.deltaT = double(dt);
    r.corner = isCornerRoom(in.walls);

    // β_c: every wall, vertical window and door of a corner room that is not a dwelling
    double cornerAddition = 0;
    if (r.corner && !in.dwelling) {
        bool facesNorthOrEast = false;
        const auto look = [&](const HeatLossSurface &s) {
            if (s.area > 0 && s.orientation != kHorizontal && orientationAddition(s.orientation) >= 0.10)
                facesNorthOrEast = true;
        };
        for (const HeatLossSurface &s : in.walls)
            look(s);
        for (const HeatLossSurface &s : in.windows)
            look(s);
        look(in.door);
        cornerAddition = facesNorthOrEast ? 0.05 : 0.10;
    }

    const auto add = [&](HeatLossElementKind kind, int orientation, double area, double k, double n, double beta) {
        HeatLossElement e;
        e.kind = kind;
        e.orientation = orientation;
        e.area = area;
        e.k = k;
        e.deltaT = r.deltaT;
        e.n = n;
        e.beta = beta;
        // Runs in long double and is rounded once; e.g. K 1.5, A 10, Δt 43, n 1, β 1.1 gives 709.5
        // W.
        e.q = roundWatts(static_cast<long double>(k) * area * dt * n * static_cast<long double>(beta));
        r.elements.push_back(e);
    };
    // Vertical surfaces take 1 + β_o + β_c; e.g. an east wall of a non-dwelling corner room gets 1
    // + 0.10 + 0.05 = 1.15.
    const auto verticalBeta = [&](int orientation) {
        return 1.0L + static_cast<long double>(orientationAddition(orientation)) + cornerAddition;
    };

    for (const HeatLossSurface &w : in.windows) {
        if (!(w.area > 0))
            continue;
        const bool horizontal = w.orientation == kHorizontal;
        add(HeatLossElementKind::Window, w.orientation, w.area, w.k, 1.0,
            horizontal ? 1.0 : double(verticalBeta(w.orientation)));
    }
    for (const HeatLossSurface &w : in.walls)
        if (w.area > 0)
            add(HeatLossElementKind::Wall, w.orientation, w.area, w.k, 1.0, double(verticalBeta(w.orientation)));
    // The door adds β_d · H on top; e.g. a single south door, no corner, H = 10 m: 1 + 0 + 0.22 ·
    // 10 = 3.2.
    if (in.door.area > 0)
        add(HeatLossElementKind::Door, in.door.orientation, in.door.area, in.door.k, 1.0,
            double(verticalBeta(in.door.orientation) +
                   static_cast<long double>(doorAddition(in.doorKind)) * in.buildingHeight));
    if (in.roofArea > 0)
        add(HeatLossElementKind::Roof, -1, in.roofArea, in.roofK, in.roofN, 1.0);
    // Zone conductances A_z ⁄ R_z are summed; e.g. zones 12, 12, 6, 0 m² give 5.714 + 2.791 +
    // 0.698 = 9.203 W/°C, about 395.71 W at Δt 43. The element keeps n and β at 1 and orientation
    // at -1.
    if (in.floorKind == FloorKind::OnGround) {
        long double area = 0, conductance = 0;
        for (size_t z = 0; z < 4; ++z) {
            area += in.zones[z];
            conductance += static_cast<long double>(in.zones[z]) / kZoneResistance[z];
        }
        if (area > 0) {
            HeatLossElement e;
            e.kind = HeatLossElementKind::Floor;
            e.area = double(area);
            e.k = double(conductance / area);   // the zones' mean, for the lists
            e.deltaT = r.deltaT;
            e.q = roundWatts(dt * conductance);
            r.elements.push_back(e);
        }
    } else if (const double n = floorFactor(in.floorKind); n > 0 && in.floorArea > 0) {
        add(HeatLossElementKind::Floor, -1, in.floorArea, in.floorK, n, 1.0);
    }

    long double envelope = 0;
    for (const HeatLossElement &e : r.elements)
        envelope += e.q;
    // The sum is of element losses that are already rounded, and it is rounded again.
    r.envelope = roundWatts(envelope);
    // Q_в = 0.28 · L · ρ · c · Δt, ρ = 353 ⁄ (273 + t_в), c = 1.0 kJ/(kg·°C)
    const long double density = 353.0L / (273.0L + in.indoorTemp);
    // Example: t_в 20 gives ρ = 353 ⁄ 293 ≈ 1.205, and L 100 m³/h at Δt 43 gives about 1450.6 W.
    r.air = in.airFlow > 0 ? roundWatts(0.28L * in.airFlow * density * 1.0L * dt) : 0.0;
    r.household = in.dwelling && in.roomArea > 0
                      ? roundWatts(kHouseholdGainPerArea * static_cast<long double>(in.roomArea))
                      : 0.0;
    // The household gain can exceed the losses; the total is then held at 0.
    r.total = std::max(0.0, roundWatts(static_cast<long double>(r.envelope) + r.air - r.household));
    return r;
}

}   // namespace kelvara
