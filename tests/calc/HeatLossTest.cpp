// The rules of the winter heat losses worked out by hand: the corner office of the method's example
// (and the same room as a dwelling), a floor on ground by zones, each door kind, the roof and floor
// factors, the corner addition's two values and the limits of the total.

#include "calc/HeatLoss.h"

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

constexpr int N = 0, E = 2, S = 4, W = 6;

// The corner office N/E with a north window: Moscow t_н −23, t_в 20, walls R 3.0 net 15.3 and
// 12.0 m², window 2.7 m² K 1.85, 80 m³/h of air.
HeatLossInput cornerOffice()
{
    HeatLossInput in;
    in.indoorTemp = 20;
    in.outdoorTemp = -23;
    in.roomArea = 20;
    in.airFlow = 80;
    in.walls[0] = {15.3, 1.0 / 3.0, N};
    in.walls[1] = {12.0, 1.0 / 3.0, E};
    in.windows[0] = {2.7, 1.85, N};
    return in;
}

// A room of one south wall (not a corner) with nothing else.
HeatLossInput plainRoom()
{
    HeatLossInput in;
    in.walls[0] = {10, 0.5, S};
    return in;
}

double lossOf(const HeatLossResult &r, HeatLossElementKind kind)
{
    for (const HeatLossElement &e : r.elements)
        if (e.kind == kind)
            return e.q;
    return -1;
}

}   // namespace

TEST(HeatLoss, CornerOfficeOfTheWorkedExample)
{
    const HeatLossResult r = calculateHeatLoss(cornerOffice());
    EXPECT_TRUE(r.corner);
    EXPECT_EQ(r.deltaT, 43);
    ASSERT_EQ(r.elements.size(), 3u);
    // window first, then the walls; β_o 0.10 (north, east) + β_c 0.05 (a face to the north)
    EXPECT_EQ(r.elements[0].kind, HeatLossElementKind::Window);
    EXPECT_DOUBLE_EQ(r.elements[0].beta, 1.15);
    EXPECT_DOUBLE_EQ(r.elements[0].q, 247.00);
    EXPECT_DOUBLE_EQ(r.elements[1].q, 252.20);   // 252.195: the half goes to the even hundredth
    EXPECT_DOUBLE_EQ(r.elements[2].q, 197.80);
    EXPECT_DOUBLE_EQ(r.envelope, 697.00);
    EXPECT_DOUBLE_EQ(r.air, 1160.44);
    EXPECT_DOUBLE_EQ(r.household, 0);
    EXPECT_DOUBLE_EQ(r.total, 1857.44);
}

TEST(HeatLoss, CornerDwellingTakesNoCornerAdditionAndDeductsTheHouseholdGain)
{
    HeatLossInput in = cornerOffice();
    in.dwelling = true;
    in.indoorTemp = 22;   // a corner dwelling is 2 °C warmer instead
    const HeatLossResult r = calculateHeatLoss(in);
    ASSERT_EQ(r.elements.size(), 3u);
    for (const HeatLossElement &e : r.elements)
        EXPECT_DOUBLE_EQ(e.beta, 1.10);
    EXPECT_DOUBLE_EQ(r.elements[0].q, 247.25);
    EXPECT_DOUBLE_EQ(r.elements[1].q, 252.45);
    EXPECT_DOUBLE_EQ(r.elements[2].q, 198.00);
    EXPECT_DOUBLE_EQ(r.envelope, 697.70);
    EXPECT_DOUBLE_EQ(r.air, 1206.18);        // ρ = 353 ⁄ 295
    EXPECT_DOUBLE_EQ(r.household, 200.00);   // 10 W/m² × 20 m²
    EXPECT_DOUBLE_EQ(r.total, 1703.88);
}

TEST(HeatLoss, CornerAdditionIsTenPercentWithoutAFaceToTheNorthOrEast)
{
    HeatLossInput in;
    in.walls[0] = {10, 0.5, S};
    in.walls[1] = {10, 0.5, W};
    in.windows[0] = {2, 1.0, kHorizontal};   // a roof light: no β at all
    const HeatLossResult r = calculateHeatLoss(in);
    ASSERT_EQ(r.elements.size(), 3u);
    EXPECT_DOUBLE_EQ(r.elements[0].beta, 1.0);
    EXPECT_DOUBLE_EQ(r.elements[1].beta, 1.10);   // Ю: β_o 0 + β_c 0.10
    EXPECT_DOUBLE_EQ(r.elements[2].beta, 1.15);   // З: β_o 0.05 + β_c 0.10

    // two walls of one orientation are not a corner
    in.walls[1].orientation = S;
    EXPECT_FALSE(calculateHeatLoss(in).corner);
    // nor is a second orientation on a wall without area
    in.walls[1] = {0, 0.5, N};
    EXPECT_FALSE(calculateHeatLoss(in).corner);
}

TEST(HeatLoss, DoorKindsAddTheirFactorTimesTheBuildingHeight)
{
    const struct {
        DoorKind kind;
        double beta, q;
    } cases[] = {{DoorKind::Single, 3.2, 550.40},
                 {DoorKind::DoubleWithoutVestibule, 4.4, 756.80},
                 {DoorKind::DoubleWithVestibule, 3.7, 636.40},
                 {DoorKind::TripleTwoVestibules, 3.0, 516.00}};
    for (const auto &c : cases) {
        HeatLossInput in = plainRoom();
        in.door = {2, 2.0, S};
        in.doorKind = c.kind;
        in.buildingHeight = 10;
        const HeatLossResult r = calculateHeatLoss(in);
        ASSERT_EQ(r.elements.size(), 2u);
        EXPECT_EQ(r.elements[1].kind, HeatLossElementKind::Door);
        EXPECT_NEAR(r.elements[1].beta, c.beta, 1e-12);
        EXPECT_DOUBLE_EQ(r.elements[1].q, c.q) << int(c.kind);
    }
}

TEST(HeatLoss, RoofAndFloorFactors)
{
    const struct {
        const char *what;
        double roofN;
        FloorKind floor;
        double roofQ, floorQ;   // -1: no element
    } cases[] = {
        {"no attic, floor over a heated room", 1.0, FloorKind::AboveHeated, 215.00, -1},
        {"attic, floor over a basement with openings", 0.9, FloorKind::BasementWithOpenings, 193.50, 322.50},
        {"own n, basement without openings", 0.75, FloorKind::BasementWithoutOpenings, 161.25, 258.00},
        {"crawl space below ground", 1.0, FloorKind::CrawlSpaceBelowGround, 215.00, 172.00},
        {"above a passage or the outdoor air", 1.0, FloorKind::AboveOutdoorAir, 215.00, 430.00},
    };
    for (const auto &c : cases) {
        HeatLossInput in;
        in.roofArea = 20;
        in.roofK = 0.25;
        in.roofN = c.roofN;
        in.floorKind = c.floor;
        in.floorArea = 20;
        in.floorK = 0.5;
        const HeatLossResult r = calculateHeatLoss(in);
        EXPECT_DOUBLE_EQ(lossOf(r, HeatLossElementKind::Roof), c.roofQ) << c.what;
        EXPECT_DOUBLE_EQ(lossOf(r, HeatLossElementKind::Floor), c.floorQ) << c.what;
        EXPECT_DOUBLE_EQ(r.total, r.envelope) << c.what;
    }
}

TEST(HeatLoss, FloorOnGroundByZones)
{
    HeatLossInput in;
    in.floorKind = FloorKind::OnGround;
    in.floorArea = 30;
    in.floorK = 9;   // not used on ground
    in.zones = {20, 10, 0, 0};
    const HeatLossResult r = calculateHeatLoss(in);
    ASSERT_EQ(r.elements.size(), 1u);
    EXPECT_DOUBLE_EQ(r.elements[0].area, 30);
    EXPECT_DOUBLE_EQ(r.elements[0].q, 509.52);   // 43 · (20 ⁄ 2.1 + 10 ⁄ 4.3)
    // without zone areas the floor on ground loses nothing
    in.zones = {};
    EXPECT_TRUE(calculateHeatLoss(in).elements.empty());

    // the zones of a rectangular floor from its area and the length of its external walls
    const std::array<double, 4> narrow = heatloss::rectangularZones(30, 6);
    EXPECT_EQ(narrow, (std::array<double, 4>{12, 12, 6, 0}));
    const std::array<double, 4> deep = heatloss::rectangularZones(100, 5);
    EXPECT_EQ(deep, (std::array<double, 4>{10, 10, 10, 70}));
    EXPECT_EQ(heatloss::rectangularZones(30, 0), (std::array<double, 4>{}));
}

TEST(HeatLoss, TotalIsNeverBelowZeroAndEmptyElementsAreLeftOut)
{
    HeatLossInput in;
    in.dwelling = true;
    in.roomArea = 100;
    in.airFlow = 10;
    in.windows[0] = {0, 1.85, N};
    const HeatLossResult r = calculateHeatLoss(in);
    EXPECT_TRUE(r.elements.empty());
    EXPECT_GT(r.household, r.air);
    EXPECT_DOUBLE_EQ(r.total, 0);
}

TEST(HeatLoss, WattsRoundHalvesToEvenDespiteBinaryNoise)
{
    EXPECT_DOUBLE_EQ(heatloss::roundWatts(252.19499999999999L), 252.20);
    EXPECT_DOUBLE_EQ(heatloss::roundWatts(252.18500000000001L), 252.18);
    EXPECT_DOUBLE_EQ(heatloss::roundWatts(252.1949L), 252.19);
    EXPECT_DOUBLE_EQ(heatloss::roundWatts(-10.005L), -10.0);
}
