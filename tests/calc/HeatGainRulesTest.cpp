// The single rules of the heat-gain calculation: band loading (row k -> slot k, ratio row by
// position), tilt rows interpolated between angles, Δ, window/wall/roof formulas with halves to even, people, lighting,
// air, the posting and selection hooks with their guard, and each defined treatment.

#include "CalcFixture.h"

#include "calc/GlazingCoefficient.h"
#include "platform/XmlPacket.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kelvara;
using namespace kelvara::test;

namespace {

std::vector<TiltRow> tiltEvery5()
{
    std::vector<TiltRow> rows;
    for (int u = 0; u <= 90; u += 5)
        rows.push_back({u, 1.0 - u / 100.0, u / 90.0});
    return rows;
}

// Ratio value that names its latitude and orientation: 40, o=2 -> 0.402.
double ratioCode(int lat, int o) { return lat / 100.0 + o / 1000.0; }

// A project at Тр = 30 with the band-40 tables loaded and an open room at 22 °C.
struct Env {
    Project p{30.0};
    std::unique_ptr<Table> solar40 = solarTable([](int o, int k) { return 100 * o + k; });
    std::unique_ptr<Table> ratio = ratioTable(kRatioLatitudes, ratioCode);
    std::unique_ptr<Table> tilt = tiltTable(tiltEvery5());
    std::unique_ptr<Table> people = peopleTable({{20, 80, 140, 90}, {22, 70, 145, 100}, {24, 60, 150, 110}});

    Env()
    {
        auto &t = p.calc.tables();
        t.setSolarTable(40, solar40.get());
        t.ratio = ratio.get();
        t.tilt = tilt.get();
        t.people = people.get();
        t.peopleLoaded = true;
        p.data.CShirota = 40;
        p.data.Ampl = 10;
        p.calc.loadSolarBand(40);
        p.appendRoom(101, 22);
    }

    // Window `g` with conduction and sun: width × height = area, KS, Kα, K, count, orientation, tilt.
    void window(int g, int orient, double ks, double kalpha, double k, double w, double h, int n, int ugol = 0)
    {
        const QString pre = QStringLiteral("R_OKNO%1_").arg(g);
        p.set(pre + "ORIND", orient);
        p.set(pre + "KS", ks);
        p.set(pre + "KALPHA", kalpha);
        p.set(pre + "K", k);
        p.set(pre + "SHIRINA", w);
        p.set(pre + "VYSOTA", h);
        p.set(pre + "NUM", n);
        p.set(pre + "UGOL", ugol);
    }

    void wall(int g, int orient, double k, double w, double h, double omega, int ves)
    {
        const QString pre = QStringLiteral("R_STENA%1_").arg(g);
        p.set(pre + "ORIND", orient);
        p.set(pre + "K", k);
        p.set(pre + "SHIRINA", w);
        p.set(pre + "VYSOTA", h);
        p.set(pre + "KOMEGA", omega);
        p.set(pre + "VES", ves);
    }
};

}   // namespace

// ---- Δ ---------------------------------------------------------------------------------------------

TEST(Popravka, MassClassesAndLimits)
{
    struct Case {
        int ves;
        double tOut, tIn, ampl, delta;
    } cases[] = {
        {35, 30, 22, 10, 0},     {0, 50, 22, 0, 0},          // light: always 0
        {36, 30, 22, 10, 0},     {270, 30, 22, 10, 0},       // medium: 8 − 2.5 − 5.5 = 0
        {271, 30, 22, 10, 0.25}, {5000, 30, 22, 10, 0.25},   // heavy: 8 − 5 − 2.75 = 0.25
        {100, 30, 22, 4, 1.5},                               // medium 8 − 1 − 5.5, inside the limits
        {100, 42, 22, 4, 2},     {400, 42, 22, 4, 3},        // d = 20: limited to 2 and 3
        {100, 12, 22, 4, -2},    {400, 12, 22, 4, -3},       // d = −10: limited to −2 and −3
        {300, 27, 22, 4, 0.25},                              // heavy 5 − 2 − 2.75
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(HeatGainCalculator::profileCorrection(c.ves, c.tOut, c.tIn, c.ampl), c.delta)
            << "Ves " << c.ves << " d " << c.tOut - c.tIn << " Ampl " << c.ampl;
}

// ---- People, lighting, air -------------------------------------------------------------------------

TEST(InternalGains, PeopleCountWomenAndChildrenAsFractions)
{
    auto people = peopleTable({{20, 80, 140, 90}, {22, 70, 145, 100}, {24, 60, 150, 110}});
    // 10 + 0.85·10 + 0.75·10 = 26 persons; 26 · 145 = 3770 W, 26 · 70 = 1820 W, 26 · 100 = 2600 g/h
    PeopleHeat h = HeatGainCalculator::peopleHeat("22", people.get(), 10, 10, 10);
    EXPECT_DOUBLE_EQ(h.full, 3770);
    EXPECT_DOUBLE_EQ(h.sensible, 1820);
    EXPECT_DOUBLE_EQ(h.moisture, 2600);
    EXPECT_DOUBLE_EQ(HeatGainCalculator::peopleHeat("24", people.get(), 0, 0, 0).full, 0);
    // A temperature missing from the table keeps the row found last (22), an empty text too.
    EXPECT_DOUBLE_EQ(HeatGainCalculator::peopleHeat("22", people.get(), 1, 0, 0).full, 145);
    EXPECT_DOUBLE_EQ(HeatGainCalculator::peopleHeat("35", people.get(), 2, 0, 0).full, 290);
    EXPECT_DOUBLE_EQ(HeatGainCalculator::peopleHeat("", people.get(), 2, 0, 0).full, 290);
    // A fresh table without the temperature reads its first row.
    auto fresh = peopleTable({{20, 80, 140, 90}, {22, 70, 145, 100}});
    EXPECT_DOUBLE_EQ(HeatGainCalculator::peopleHeat("30", fresh.get(), 1, 0, 0).full, 140);
    EXPECT_THROW(HeatGainCalculator::peopleHeat("22", nullptr, 1, 0, 0), TableError);
}

TEST(InternalGains, LightingFactorsAndNoItemChosen)
{
    struct Case {
        int type, place;
        double e, area, q;
    } cases[] = {
        {1, 1, 40, 20, 286},     // 40 · 0.55 · 20 · 0.65
        {0, 0, 10, 10, 94},      // 10 · 0.94 · 10 · 1.0
        {0, 3, 25, 8, 75.2},     // 25 · 0.94 · 8 · 0.4
        {1, 2, 70, 10, 192.5},   // 70 · 0.55 · 10 · 0.5
        {-1, 1, 40, 20, 0},    {1, -1, 40, 20, 0}, {2, 0, 40, 20, 0}, {0, 4, 40, 20, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(HeatGainCalculator::lightingGain(c.type, c.place, c.e, c.area), c.q, 1e-12)
            << c.type << "/" << c.place;
    EXPECT_EQ(HeatGainCalculator::lightingGain(1, 1, 40, 20), 286.0);
}

TEST(InternalGains, AirRoundedToTenthOfWatt)
{
    struct Case {
        double supply, room, flow, q;
    } cases[] = {
        {28, 23, 500, 840},     // 5 · 0.336 · 500
        {18, 23, 500, -840},    // colder supply air: negative gain
        {30, 22, 300, 806.4},   // 8 · 0.336 · 300 = 806.4
        {23, 22, 1, 0.3},       // 0.336 -> 0.3
        {24, 22, 1, 0.7},       // 0.672 -> 0.7
        {22, 22, 900, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HeatGainCalculator::outdoorAirGain(c.supply, c.room, c.flow), c.q)
            << c.supply << " " << c.room << " " << c.flow;
}

// ---- Band loading ----------------------------------------------------------------------------------

TEST(SolarBand, RowsFeedSlotsAndRatioRowByPosition)
{
    Env env;
    const HeatGainState &st = env.p.state;
    for (int o = 0; o < 9; ++o) {
        for (int k = 0; k < 13; ++k)
            ASSERT_EQ(st.SumArray[size_t(o)][size_t(k)], 100 * o + k) << o << "/" << k;
        EXPECT_DOUBLE_EQ(st.NaprArray[size_t(o)], ratioCode(40, o));   // 4th row, not the 3rd (36)
    }
    // The load leaves the solar table past its end and the ratio table on the band's row.
    EXPECT_TRUE(env.solar40->eof());
    EXPECT_EQ(env.ratio->recNo(), 4);

    auto solar64 = solarTable([](int o, int k) { return 6400 + 10 * o + k; });
    env.p.calc.tables().setSolarTable(64, solar64.get());
    env.p.calc.loadSolarBand(64);
    EXPECT_EQ(st.SumArray[6][12], 6400 + 60 + 12);
    for (int o = 0; o < 9; ++o)
        EXPECT_DOUBLE_EQ(st.NaprArray[size_t(o)], ratioCode(64, o));   // 10th row
}

TEST(SolarBand, HoursAndRowCountsDoNotDecideSlots)
{
    Env env;
    const HeatGainState &st = env.p.state;
    // Hours 7 to 19: the first row still feeds slot 0.
    auto late = solarTable([](int o, int k) { return 1000 + 10 * o + k; }, 13, 7);
    // 15 rows: the surplus rows are ignored.
    auto longer = solarTable([](int o, int k) { return 2000 + 10 * o + k; }, 15);
    // 10 rows: the table lacks hours, so the band is refused rather than mixed with another band.
    auto shorter = solarTable([](int o, int k) { return 3000 + 10 * o + k; }, 10);
    auto &t = env.p.calc.tables();

    t.setSolarTable(44, late.get());
    env.p.calc.loadSolarBand(44);
    EXPECT_EQ(st.SumArray[0][0], 1000);
    EXPECT_EQ(st.SumArray[8][12], 1092);

    t.setSolarTable(48, longer.get());
    env.p.calc.loadSolarBand(48);
    for (int o = 0; o < 9; ++o)
        EXPECT_EQ(st.SumArray[size_t(o)][12], 2000 + 10 * o + 12);
    EXPECT_DOUBLE_EQ(st.NaprArray[0], ratioCode(48, 0));
    EXPECT_TRUE(longer->eof());

    EXPECT_TRUE(env.p.calc.missingSolarTables().isEmpty());

    t.setSolarTable(52, shorter.get());
    env.p.calc.loadSolarBand(52);
    EXPECT_EQ(env.p.calc.missingSolarTables(), QStringList{"db_sumrad52.xml"});
    EXPECT_EQ(st.SumArray[2][10], 0) << "nothing of the 48 table is left";
    EXPECT_THROW(env.p.calc.windowGains(env.p.rooms), TableError);
}

TEST(SolarBand, BandsWithoutTables)
{
    Env env;
    const HeatGainState &st = env.p.state;
    auto solar32 = solarTable([](int o, int k) { return 100 * o + 2 * k; });
    // 40 differs from 32 by 1 on even slots and by 3 on odd ones: the means are x + 0.5 and
    // x + 1.5, rounded to the even whole number: 100·o + 2k and 100·o + 2k + 2.
    auto solar40 = solarTable([](int o, int k) { return 100 * o + 2 * k + (k % 2 ? 3 : 1); });
    auto solar64 = solarTable([](int o, int k) { return 6400 + o + k; });
    auto &t = env.p.calc.tables();
    t.setSolarTable(32, solar32.get());
    t.setSolarTable(40, solar40.get());
    t.setSolarTable(64, solar64.get());

    env.p.calc.loadSolarBand(36);
    for (int o = 0; o < 9; ++o) {
        for (int k = 0; k < 13; ++k)
            EXPECT_EQ(st.SumArray[size_t(o)][size_t(k)], 100 * o + 2 * k + (k % 2 ? 2 : 0)) << o << "/" << k;
        EXPECT_DOUBLE_EQ(st.NaprArray[size_t(o)], ratioCode(36, o));   // the 36 row exists
    }

    env.p.calc.loadSolarBand(68);   // the 64 table and its ratio row
    EXPECT_EQ(st.SumArray[3][4], 6407);
    EXPECT_DOUBLE_EQ(st.NaprArray[8], ratioCode(64, 8));

    const auto sum = st.SumArray;
    const auto napr = st.NaprArray;
    for (int band : {0, 23, 50, 72, -40}) {
        env.p.calc.loadSolarBand(band);
        EXPECT_EQ(st.SumArray, sum) << band;
        EXPECT_EQ(st.NaprArray, napr) << band;
    }
}

TEST(SolarBand, MissingTablesAndShortRatioTable)
{
    Env env;
    const HeatGainState &st = env.p.state;
    // No table for 44: no window gain is computed from the band loaded before, nor from zeros;
    // the ratio row is still read for the walls.
    env.p.calc.loadSolarBand(44);
    EXPECT_EQ(env.p.calc.missingSolarTables(), QStringList{"db_sumrad44.xml"});
    EXPECT_EQ(st.SumArray[1][1], 0);
    EXPECT_THROW(env.p.calc.windowGains(env.p.rooms), TableError);
    EXPECT_DOUBLE_EQ(st.NaprArray[1], ratioCode(44, 1));
    // band 36 needs both of its neighbours
    env.p.calc.tables().setSolarTable(32, env.solar40.get());
    env.p.calc.loadSolarBand(36);
    EXPECT_TRUE(env.p.calc.missingSolarTables().isEmpty());
    // A ratio table without the band's row gives no ratios, never those of another latitude.
    auto shortRatio = ratioTable({24, 32, 36, 40, 44}, ratioCode);
    env.p.calc.tables().ratio = shortRatio.get();
    env.p.calc.tables().setSolarTable(64, env.solar40.get());
    env.p.calc.loadSolarBand(64);
    for (double mu : st.NaprArray)
        EXPECT_EQ(mu, 0.0);
}

// ---- Tilt ------------------------------------------------------------------------------------------

TEST(Tilt, AnAngleBetweenRowsIsInterpolatedNeverTakenFromAnotherRow)
{
    Env env;
    HeatGainCalculator &c = env.p.calc;
    EXPECT_DOUBLE_EQ(c.GetK3(15), 0.85);
    EXPECT_DOUBLE_EQ(c.GetK3(17), 0.83);   // 0.85 + (0.80 - 0.85) * 2/5, whatever row was current
    EXPECT_DOUBLE_EQ(c.GetK4(17), 17 / 90.0);
    EXPECT_DOUBLE_EQ(c.GetK3(44), 0.56);
    EXPECT_DOUBLE_EQ(c.GetK3(9), 0.91);
    EXPECT_DOUBLE_EQ(c.GetK4(90), 1.0);
    EXPECT_DOUBLE_EQ(c.GetK3(91), 0.1);   // beyond the last row: the last row
    EXPECT_DOUBLE_EQ(c.GetK3(-3), 1.0);

    c.tables().tilt = nullptr;
    EXPECT_THROW(c.GetK3(0), TableError);
}

// ---- Windows ---------------------------------------------------------------------------------------

TEST(Windows, MaximaRoundHalvesToEven)
{
    // Conduction only (no sun protection factor): (23 − 22) · K · 1 m² · 1 = K exactly.
    struct Case {
        double k, design;
    } cases[] = {{0.125, 0.12}, {0.375, 0.38}, {0.625, 0.62}, {0.875, 0.88}, {1.005, 1.0}};
    for (const Case &c : cases) {
        Env env;
        env.p.projectRow.edit();
        env.p.projectRow.setValue(QStringLiteral("Тр"), 23.0);
        env.p.projectRow.post();
        env.window(1, 4, 0.0, 1.0, c.k, 1, 1, 1);
        EXPECT_EQ(env.p.calc.windowGains(env.p.rooms), c.design) << c.k;
        EXPECT_EQ(env.p.state.WindowDesignGains[0], c.design);
        EXPECT_EQ(env.p.state.EachWindowHourlyGains[0][5], c.k);
    }
}

TEST(Windows, EastWestPairPeaksBelowSumOfMaxima)
{
    Env env;
    // East sun in the morning, west sun in the afternoon, nothing else.
    auto solar = solarTable([](int o, int k) {
        if (o == 2)
            return std::max(0, 600 - 100 * k);   // 600 at 6 h, 0 from 12 h
        if (o == 6)
            return std::max(0, 100 * k - 600);   // 0 until 12 h, 600 at 18 h
        if (o == 7)
            return 5000;   // north-west: must not be read for west
        return 0;
    });
    env.p.calc.tables().setSolarTable(48, solar.get());
    env.p.calc.loadSolarBand(48);
    // Each window: [1 · 1 · (I · 1 + 0 · 0) · 0.5 + (30 − 22) · 2] · 2 m² · 1 = I + 32
    env.window(1, 2, 1.0, 0.5, 2.0, 1, 2, 1);
    env.window(2, 6, 1.0, 0.5, 2.0, 2, 1, 1);
    double q1 = -1, q2 = -1, q3 = -1;
    const double res = env.p.calc.windowGains(env.p.rooms, q1, q2, q3);
    EXPECT_EQ(q1, 632);
    EXPECT_EQ(q2, 632);
    EXPECT_EQ(q3, 0);   // window 3 has no area
    // The hourly sum is 600 − 100k + 64 for k ≤ 6 and 100k − 600 + 64 after: at most 664.
    EXPECT_EQ(res, 664);
    EXPECT_LT(res, q1 + q2);
    EXPECT_EQ(env.p.state.WindowHourlyGains[6], 64);
}

TEST(Windows, CountTiltAtmosphereAndOrientation)
{
    Env env;
    auto &st = env.p.state;
    HeatGainCalculator &c = env.p.calc;
    // Horizontal window: [KS · N · I_G · Kα + d · K] · A · n, whatever the tilt.
    // I_G(k) = 800 + k, KS 0.5, Kα 0.5, K 1, A 1, n 3: (0.25 · (800 + k) + 8) · 3 = 624 + 0.75k
    env.window(1, 8, 0.5, 0.5, 1.0, 1, 1, 3, 0);
    c.windowGains(env.p.rooms);
    const HourlyProfile flat = st.EachWindowHourlyGains[0];
    EXPECT_EQ(flat[0], 624);
    EXPECT_EQ(flat[12], 633);
    for (int ugol : {15, 45, 90}) {
        env.p.set("R_OKNO1_UGOL", ugol);
        c.windowGains(env.p.rooms);
        EXPECT_EQ(st.EachWindowHourlyGains[0], flat) << ugol;
    }
    // Tilted south window at 30°: k3 0.7, k4 1/3; I_U(k) = 400 + k, I_G(k) = 800 + k.
    // q = [1 · 1 · (I_U · 0.7 + I_G · 1/3) · 1 + 8 · 1] · 1 · 1; at k = 0: 280 + 266.67 + 8
    env.window(1, 4, 1.0, 1.0, 1.0, 1, 1, 1, 30);
    c.windowGains(env.p.rooms);
    EXPECT_NEAR(st.EachWindowHourlyGains[0][0], 400 * 0.7 + 800 / 3.0 + 8, 1e-9);
    // Industrial area: only the radiation term grows by 15 %.
    env.p.data.IsClear = false;
    c.windowGains(env.p.rooms);
    EXPECT_NEAR(st.EachWindowHourlyGains[0][0], (400 * 0.7 + 800 / 3.0) * 1.15 + 8, 1e-9);
    env.p.data.IsClear = true;
    // No windows of this kind: zeros.
    env.p.set("R_OKNO1_NUM", 0);
    EXPECT_EQ(c.windowGains(env.p.rooms), 0);
    EXPECT_EQ(st.EachWindowHourlyGains[0], HourlyProfile{});
}

TEST(Windows, DamagedOrientationGivesZerosNotThePreviousRoom)
{
    Env env;
    auto &st = env.p.state;
    env.window(1, 2, 1.0, 1.0, 1.0, 1, 1, 1);
    env.p.calc.windowGains(env.p.rooms);
    ASSERT_GT(st.EachWindowHourlyGains[0][0], 0);
    for (int bad : {9, -1, 1000}) {
        env.p.set("R_OKNO1_ORIND", bad);
        EXPECT_EQ(env.p.calc.windowGains(env.p.rooms), 0) << bad;
        EXPECT_EQ(st.EachWindowHourlyGains[0], HourlyProfile{});
        EXPECT_EQ(st.WindowHourlyGains, HourlyProfile{});
    }
}

TEST(Windows, NoSunAndColdOutsideGivesNegativeResult)
{
    Env env;
    env.p.projectRow.edit();
    env.p.projectRow.setValue(QStringLiteral("Тр"), 18.0);
    env.p.projectRow.post();
    // KS 0: [0 + (18 − 22) · 2.5] · 2 m² · 1 = −20 in every hour
    env.window(1, 0, 0.0, 0.8, 2.5, 1, 2, 1);
    EXPECT_EQ(env.p.calc.windowGains(env.p.rooms), -20);
}

// ---- Walls and roof --------------------------------------------------------------------------------

TEST(Profiles, FilledByRowPositionInSortOrder)
{
    Env env;
    auto &st = env.p.state;
    // Rows named so that their sorted position p is known: value of hour slot k = 10 · p + k.
    const QStringList sorted{"0 Горизонт.", "В", "З", "С", "СВ", "СЗ", "Ю", "ЮВ", "ЮЗ"};
    auto rows = [&](double base) {
        std::vector<NamedProfile> r;
        for (int i = int(sorted.size()) - 1; i >= 0; --i)   // appended in reverse order
            r.push_back({sorted[i], profile([=](int k) { return base + 10 * (i + 1) + k; })});
        return r;
    };
    auto light = wallTable(rows(0));
    auto mid = wallTable(rows(1000));
    auto shortHeavy = wallTable({{"В", constant(7)}, {"З", constant(7)}});
    env.p.calc.fillWallProfiles(light.get(), mid.get(), shortHeavy.get());
    const int p[8] = {4, 5, 2, 8, 7, 9, 3, 6};   // С СВ В ЮВ Ю ЮЗ З СЗ
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(st.WallProfiles[0][size_t(i)][0], 10 * p[i]) << i;
        EXPECT_EQ(st.WallProfiles[0][size_t(i)][12], 10 * p[i] + 12) << i;
        EXPECT_EQ(st.WallProfiles[1][size_t(i)][3], 1000 + 10 * p[i] + 3) << i;
        EXPECT_EQ(st.WallProfiles[2][size_t(i)], HourlyProfile{}) << i;   // short: nothing filled
    }
    // A table without every row fills nothing and is named: its walls are not computed, not taken
    // from zeros or from another class.
    EXPECT_TRUE(env.p.calc.wallProfilesFilled(MassClass::Light));
    EXPECT_TRUE(env.p.calc.wallProfilesFilled(MassClass::Medium));
    EXPECT_FALSE(env.p.calc.wallProfilesFilled(MassClass::Heavy));
    EXPECT_EQ(env.p.calc.missingProfileTables(), QStringList{"stena"});
    auto shortLight = wallTable({{"0 Горизонт.", constant(1)}, {"В", constant(2)}, {"З", constant(3)}});
    env.p.calc.fillWallProfiles(shortLight.get(), nullptr, mid.get());
    EXPECT_EQ(st.WallProfiles[0][2], HourlyProfile{});
    EXPECT_FALSE(env.p.calc.wallProfilesFilled(MassClass::Light));
    EXPECT_FALSE(env.p.calc.wallProfilesFilled(MassClass::Medium));
    EXPECT_EQ(st.WallProfiles[2][4][0], 1000 + 70);   // Ю = row 7 of the heavy (mid) table
    EXPECT_EQ(env.p.calc.missingProfileTables(), (QStringList{"stena", "db_equalT_stena_mid.xml"}));

    // Roofs: rows 1, 2, 3 in Vid_Pokrytija order, fields Chas6..Chas18.
    auto sun = roofTable({{"3 Тяжелое", constant(3)}, {"1 Легкое", constant(1)}, {"2 Среднее", constant(2)}});
    auto fullShade = roofTable({{"2 Среднее", constant(-2)}, {"1 Легкое", constant(-1)}, {"3 Тяжелое", constant(-3)}});
    env.p.calc.fillRoofProfiles(sun.get(), fullShade.get());
    EXPECT_EQ(st.RoofSunProfiles[0], constant(1));
    EXPECT_EQ(st.RoofSunProfiles[1], constant(2));
    EXPECT_EQ(st.RoofSunProfiles[2], constant(3));
    EXPECT_EQ(st.RoofShadeProfiles[1], constant(-2));
    EXPECT_TRUE(env.p.calc.roofProfilesFilled());
    auto shade = roofTable({{"2 Среднее", constant(-2)}, {"1 Легкое", constant(-1)}});
    env.p.calc.fillRoofProfiles(sun.get(), shade.get());
    EXPECT_FALSE(env.p.calc.roofProfilesFilled());
    EXPECT_EQ(st.RoofShadeProfiles[0], HourlyProfile{});   // no third row: nothing filled
    EXPECT_THROW(env.p.calc.roofGains(env.p.rooms), TableError);
}

TEST(Walls, EachMassClassUsesItsOwnTable)
{
    Env env;
    auto &st = env.p.state;
    // Ю walls (o = 4, µ = 0.404): light profile 10, medium 20, heavy 30 in every hour.
    auto table = [](double v) {
        std::vector<NamedProfile> r;
        for (const char *n : {"0 Горизонт.", "В", "З", "С", "СВ", "СЗ", "Ю", "ЮВ", "ЮЗ"})
            r.push_back({QString::fromUtf8(n), constant(v)});
        return r;
    };
    auto light = wallTable(table(10)), mid = wallTable(table(20)), heavy = wallTable(table(30));
    env.p.calc.fillWallProfiles(light.get(), mid.get(), heavy.get());
    // Ampl 10, d = 8: Δ light 0, medium 0, heavy 0.25. K 1, A 2 · 1, ω 1:
    // wall 1 (Ves 35):  2 · (0.404 · 10 + 0.404 + 0)    = 2 · 4.444  = 8.888
    // wall 2 (Ves 36):  2 · (0.404 · 20 + 0.404 + 0)    = 2 · 8.484  = 16.968
    // wall 3 (Ves 271): 2 · (0.404 · 30 + 0.404 + 0.25) = 2 · 12.774 = 25.548
    env.wall(1, 4, 1.0, 2, 1, 1.0, 35);
    env.wall(2, 4, 1.0, 2, 1, 1.0, 36);
    env.wall(3, 4, 1.0, 2, 1, 1.0, 271);
    double q1, q2, q3;
    const double res = env.p.calc.wallGains(env.p.rooms, q1, q2, q3);
    EXPECT_DOUBLE_EQ(st.EachWallHourlyGains[0][7], 2 * (0.404 * 10 + 0.404));
    EXPECT_DOUBLE_EQ(st.EachWallHourlyGains[1][7], 2 * (0.404 * 20 + 0.404));
    EXPECT_DOUBLE_EQ(st.EachWallHourlyGains[2][7], 2 * (0.404 * 30 + 0.404 + 0.25));
    EXPECT_EQ(q1, 8.89);    // 8.888
    EXPECT_EQ(q2, 16.97);   // 16.968
    EXPECT_EQ(q3, 25.55);   // 25.548
    EXPECT_EQ(res, 51.4);   // 8.888 + 16.968 + 25.548 = 51.404
    EXPECT_EQ(st.WallDesignGains[2], q3);

    // Without profiles the wall gain is K · A · (µ + Δ) · ω; a damaged orientation gives zeros.
    HeatGainState fresh;
    fresh.NaprArray = st.NaprArray;
    st.WallProfiles = fresh.WallProfiles;
    env.p.set("R_STENA2_ORIND", 8);
    env.p.calc.wallGains(env.p.rooms, q1, q2, q3);
    EXPECT_DOUBLE_EQ(st.EachWallHourlyGains[0][0], 2 * 0.404);
    EXPECT_EQ(st.EachWallHourlyGains[1], HourlyProfile{});
    EXPECT_EQ(q2, 0);
}

TEST(Roof, EquivalentTemperatureOfTheMassClass)
{
    Env env;
    auto &st = env.p.state;
    st.RoofSunProfiles = {constant(10), profile([](int k) { return 20.0 + k; }), constant(30)};
    st.RoofShadeProfiles = {constant(1), constant(2), constant(3)};
    st.NaprArray[8] = 0.5;
    // χ · µ_G = 1: the sunlit profile; χ = 0: the shaded one; medium mass reads class 2.
    env.p.calc.fillRoofProfile(2.0, 100);
    EXPECT_EQ(st.T3Array, st.RoofSunProfiles[1]);
    env.p.calc.fillRoofProfile(0.0, 271);
    EXPECT_EQ(st.T3Array, constant(3));
    env.p.calc.fillRoofProfile(1.0, 35);   // 1 + 0.5 · (10 − 1) = 5.5
    EXPECT_EQ(st.T3Array, constant(5.5));

    // Roof gain K · A · γ · (Δ + T3): 0.5 · 10 · 0.75 · (0 + 5.5) = 20.625 -> 20.62
    env.p.set("R_KROV_K", 0.5);
    env.p.set("R_KROV_AREA", 10.0);
    env.p.set("R_KROV_INDY", 0.75);
    env.p.set("R_KROV_INDX", 1.0);
    env.p.set("R_KROV_VES", 20);
    EXPECT_EQ(env.p.calc.roofGains(env.p.rooms), 20.62);
    EXPECT_EQ(st.RoofHourlyGains, constant(20.625));
    // Unfilled profiles: K · A · γ · Δ (heavy, Δ 0.25): 3.75 · 0.25 = 0.9375 -> 0.94
    st.RoofSunProfiles = {};
    st.RoofShadeProfiles = {};
    env.p.set("R_KROV_VES", 300);
    EXPECT_EQ(env.p.calc.roofGains(env.p.rooms), 0.94);
}

// ---- Hooks -----------------------------------------------------------------------------------------

namespace {

// A room with one window, one wall, a roof, two men, lighting and untreated air.
void furnish(Env &env)
{
    env.window(1, 4, 1.0, 1.0, 1.0, 1, 1, 1);   // [1 · (400 + k) · 1 + 8] -> max 420 at k = 12
    env.wall(1, 4, 1.0, 2, 1, 1.0, 20);         // no profiles: 2 · (0.404 + 0) = 0.808 -> 0.81
    env.p.set("R_KROV_K", 1.0);                 // no profiles, Δ 0 (light): 0
    env.p.set("R_KROV_AREA", 10.0);
    env.p.set("R_MAN", 2);   // 2 · 145 = 290
    setChoice(env.p.rooms, "R_TIPLAMP", choices::lampType().at(0));
    setChoice(env.p.rooms, "R_LAMPPLACE", choices::lampPlace().at(0));
    setChoice(env.p.rooms, "R_LAMPNAGRUZKA", choices::lampLoad().at(3));   // 25 W/m²
    env.p.set("R_AREA", 10.0);                                             // 25 · 0.94 · 10 · 1 = 235
    env.p.set("RES_DRUGOE", QVariant());                                   // the other-sources box was emptied
    env.p.set("R_FLOWTEMP", 30.0);
    env.p.set("R_FLOW", 25.0);   // (30 - 22) * 0.336 * 25 = 67.2
}

}   // namespace

TEST(Hooks, PostingWritesTheGainsInOrderWithTheAirOfTheRoomTemperature)
{
    Env env;
    std::vector<ElementChart> charts;
    int boxes = 0;
    env.p.calc.redrawChart = [&](ElementChart c) { charts.push_back(c); };
    env.p.calc.boxesChanged = [&] { ++boxes; };
    env.p.calc.installPostingHook(env.p.rooms);
    furnish(env);
    env.p.rooms.post();

    using E = ElementChart;
    EXPECT_EQ(charts,
              (std::vector<E>{E::Roof, E::Wall1, E::Wall2, E::Wall3, E::Window1, E::Window2, E::Window3, E::Roof}));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(env.p.rooms.state(), TableState::Browse);
    EXPECT_EQ(env.p.get("RES_PEOPLE"), 290);
    EXPECT_EQ(env.p.get("RES_DRUGOE"), 0);
    EXPECT_FALSE(env.p.rooms.isNull("RES_DRUGOE"));
    EXPECT_NEAR(env.p.get("RES_LAMP"), 235, 1e-12);
    EXPECT_EQ(env.p.get("RES_KROVLJA"), 0);
    EXPECT_EQ(env.p.get("RES_STENA"), 0.81);
    EXPECT_EQ(env.p.get("RES_OKNO"), 420);
    EXPECT_DOUBLE_EQ(env.p.get("RES_VOZDUX"), 67.2);
    EXPECT_EQ(env.p.calc.boxes().windows[0], 420);
    EXPECT_EQ(env.p.calc.boxes().walls[0], 0.81);
    EXPECT_EQ(env.p.calc.boxes().people.full, 290);

    // A new room temperature updates the people gain and the air gain.
    env.p.rooms.edit();
    env.p.set("R_TEMP", 24);
    env.p.rooms.post();
    EXPECT_EQ(env.p.get("RES_PEOPLE"), 300);
    EXPECT_DOUBLE_EQ(env.p.get("RES_VOZDUX"), 50.4);   // (30 - 24) * 0.336 * 25
    EXPECT_DOUBLE_EQ(env.p.calc.boxes().air, 50.4);
    EXPECT_EQ(env.p.get("RES_OKNO"), 418);   // (30 − 24) · 1 instead of 8
}

TEST(Hooks, FailingStepEndsQuietlyAndThePostGoesOn)
{
    Env env;
    env.p.calc.installPostingHook(env.p.rooms);
    furnish(env);
    env.p.set("RES_OKNO", 77.0);
    env.p.calc.tables().tilt = nullptr;   // the window step fails
    EXPECT_NO_THROW(env.p.rooms.post());
    EXPECT_EQ(env.p.rooms.state(), TableState::Browse);
    EXPECT_EQ(env.p.get("RES_PEOPLE"), 290);   // written before the failure
    EXPECT_EQ(env.p.get("RES_STENA"), 0.81);
    EXPECT_EQ(env.p.get("RES_OKNO"), 77);   // kept its old value
}

TEST(Hooks, PeopleTableNotLoadedSkipsOnlyThePeopleStep)
{
    Env env;
    env.p.calc.tables().peopleLoaded = false;
    env.p.calc.installPostingHook(env.p.rooms);
    furnish(env);
    env.p.set("RES_PEOPLE", 123.0);
    env.p.rooms.post();
    EXPECT_EQ(env.p.get("RES_PEOPLE"), 123);
    EXPECT_EQ(env.p.get("RES_DRUGOE"), 0);
    EXPECT_NEAR(env.p.get("RES_LAMP"), 235, 1e-12);
    EXPECT_EQ(env.p.get("RES_OKNO"), 420);
}

TEST(Hooks, SelectionAndChangeComputeForDisplayOnly)
{
    Env env;
    auto &st = env.p.state;
    env.p.calc.installPostingHook(env.p.rooms);
    furnish(env);
    env.p.rooms.post();   // room 101: south window
    const HourlyProfile room101 = st.EachWindowHourlyGains[0];
    env.p.appendRoom(102, 22);
    env.window(1, 0, 1.0, 1.0, 1.0, 1, 1, 1);   // north window: [1 · k + 8] -> 20 at k = 12
    env.p.rooms.post();
    ASSERT_EQ(env.p.get("RES_OKNO"), 20);

    ASSERT_TRUE(env.p.rooms.locate("R_NUM", 101, true, false));
    env.p.calc.roomSelected(env.p.rooms);
    EXPECT_EQ(st.EachWindowHourlyGains[0], room101);
    EXPECT_EQ(env.p.calc.boxes().windows[0], 420);
    EXPECT_EQ(env.p.calc.boxes().people.full, 290);
    EXPECT_EQ(env.p.rooms.state(), TableState::Browse);
    EXPECT_FALSE(env.p.rooms.isModifiedRow());

    // The change notification computes the roof of a room row, not of a floor row.
    env.p.rooms.edit();
    env.p.set("R_KROV_VES", 300);   // heavy: Δ = 8 − 5 − 2.75 = 0.25; 1 · 10 · 1 · 0.25 = 2.5
    env.p.calc.roomChanged(env.p.rooms);
    EXPECT_EQ(env.p.calc.boxes().roof, 2.5);
    env.p.rooms.cancel();
    env.p.rooms.first();   // the floor row
    env.p.calc.roomChanged(env.p.rooms);
    EXPECT_EQ(env.p.calc.boxes().roof, 2.5);
}

TEST(Hooks, EditorTriggersWriteTheirOwnResult)
{
    Env env;
    furnish(env);
    env.p.rooms.post();   // no hook installed: results stay as set
    // Window orientation: puts the row into edit state, sets text, index and RES_OKNO.
    ASSERT_TRUE(env.p.calc.chooseWindowOrientation(env.p.rooms, 1, 0));   // north: max 20
    EXPECT_EQ(env.p.rooms.state(), TableState::Edit);
    EXPECT_EQ(env.p.rooms.asString("R_OKNO1_ORIENT"), QStringLiteral("С"));
    EXPECT_EQ(env.p.get("R_OKNO1_ORIND"), 0);
    EXPECT_EQ(env.p.get("RES_OKNO"), 20);
    ASSERT_TRUE(env.p.calc.chooseWallType(env.p.rooms, 1, 2));   // "Кремовая стена": ω 0.63
    EXPECT_EQ(env.p.get("R_STENA1_KOMEGA"), 0.63);
    EXPECT_EQ(env.p.get("RES_STENA"), 0.51);                      // 0.808 · 0.63 = 0.50904
    EXPECT_FALSE(env.p.calc.chooseWallType(env.p.rooms, 1, 8));   // no such item: nothing written
    ASSERT_TRUE(env.p.calc.recalcAir(env.p.rooms));
    env.p.rooms.post();
    EXPECT_DOUBLE_EQ(env.p.get("RES_VOZDUX"), 67.2);
    // Outside edit state a type choice is refused.
    EXPECT_FALSE(env.p.calc.chooseWallType(env.p.rooms, 1, 0));
    EXPECT_EQ(env.p.get("R_STENA1_KOMEGA"), 0.63);
    // Lighting and people triggers write only while the row is being edited.
    env.p.rooms.edit();
    env.p.set("R_AREA", 20.0);
    env.p.rooms.post();
    EXPECT_FALSE(env.p.calc.recalcLamp(env.p.rooms));
    EXPECT_NEAR(env.p.get("RES_LAMP"), 0, 1e-12);   // set by nobody yet
    env.p.rooms.edit();
    ASSERT_TRUE(env.p.calc.recalcLamp(env.p.rooms));
    EXPECT_NEAR(env.p.get("RES_LAMP"), 470, 1e-12);   // 25 · 0.94 · 20 · 1
    env.p.set("R_WOMAN", 10);
    ASSERT_TRUE(env.p.calc.recalcPeople(env.p.rooms));
    EXPECT_DOUBLE_EQ(env.p.get("RES_PEOPLE"), 1522.5);   // (2 + 8.5) · 145
}

// ---- Totals ----------------------------------------------------------------------------------------

TEST(Totals, BuildingTotalAndStatusTexts)
{
    Project p(30.0);
    p.appendRoom(101, 22);
    const char *gains[] = {"RES_OKNO", "RES_STENA",  "RES_KROVLJA", "RES_PEOPLE",
                           "RES_LAMP", "RES_VOZDUX", "RES_DRUGOE"};
    const double values[] = {12.5, 30, 0, 20, 15, 10, 0};
    for (int i = 0; i < 7; ++i)
        p.set(gains[i], values[i]);
    p.rooms.post();
    EXPECT_EQ(HeatGainCalculator::roomNumberStatus(p.rooms), QStringLiteral("Номер помещения: 101"));
    EXPECT_EQ(HeatGainCalculator::roomGainsStatus(p.rooms, QLocale::c()), QStringLiteral("Теплопритоки: 87.5 Вт"));
    EXPECT_EQ(HeatGainCalculator::roomGainsStatus(p.rooms, QLocale(QLocale::Russian)),
              QStringLiteral("Теплопритоки: 87,5 Вт"));
    EXPECT_EQ(HeatGainCalculator::buildingTotalStatus(p.rooms, QLocale::c()), QStringLiteral("Итого: 87.5 Вт"));
    // A second room adds 0.125 W: the total 87.625 is rounded to 87.62.
    p.appendRoom(102, 22);
    p.set("RES_DRUGOE", 0.125);
    p.rooms.post();
    EXPECT_EQ(HeatGainCalculator::buildingTotal(p.rooms), 87.62);
    // thousands are grouped as in the editor's boxes: 87.625 + 12345 = 12432.625 -> 12432.62
    p.rooms.edit();
    p.set("RES_DRUGOE", 12345.125);
    p.rooms.post();
    EXPECT_EQ(HeatGainCalculator::roomGainsStatus(p.rooms, QLocale(QLocale::Russian)),
              QStringLiteral("Теплопритоки: 12\u00A0345,125 Вт"));
    EXPECT_EQ(HeatGainCalculator::buildingTotalStatus(p.rooms, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Итого: 12,432.62 Вт"));
    p.rooms.edit();
    p.set("RES_DRUGOE", 0.125);
    p.rooms.post();
    // A room whose gain is empty has an empty total text.
    p.rooms.edit();
    p.set("RES_LAMP", QVariant());
    EXPECT_EQ(HeatGainCalculator::roomGainsStatus(p.rooms, QLocale::c()), QStringLiteral("Теплопритоки:  Вт"));
    p.rooms.cancel();

    Table empty;
    defineRoomQuery(empty);
    EXPECT_FALSE(HeatGainCalculator::buildingTotal(empty).has_value());
    EXPECT_FALSE(HeatGainCalculator::buildingTotalStatus(empty, QLocale::c()).has_value());
}

// A gain whose equivalent-temperature table did not load keeps its stored value when a room is
// posted, and the other gains are still computed.
TEST(Hooks, ProfilesNotFilledLeaveTheirGainsAsTheyWereAndTheRestIsComputed)
{
    Env env;
    auto full = [](double v) {
        std::vector<NamedProfile> r;
        for (const char *n : {"0 Горизонт.", "В", "З", "С", "СВ", "СЗ", "Ю", "ЮВ", "ЮЗ"})
            r.push_back({QString::fromUtf8(n), constant(v)});
        return r;
    };
    auto light = wallTable(full(0)), heavy = wallTable(full(0));
    auto sun = roofTable({{"1 Легкое", constant(0)}, {"2 Среднее", constant(0)}});   // lost its last row
    env.p.calc.fillRoofProfiles(sun.get(), sun.get());
    env.p.calc.fillWallProfiles(light.get(), nullptr, heavy.get());   // no medium table
    env.p.calc.installPostingHook(env.p.rooms);
    furnish(env);
    env.p.set("RES_KROVLJA", -36.0);
    env.p.set("RES_STENA", 55.0);
    env.p.rooms.post();
    EXPECT_EQ(env.p.get("RES_KROVLJA"), -36);   // not computed
    EXPECT_EQ(env.p.get("RES_STENA"), 0.81);    // light wall: computed
    EXPECT_EQ(env.p.get("RES_OKNO"), 420);
    EXPECT_EQ(env.p.get("RES_PEOPLE"), 290);

    env.p.rooms.edit();
    env.p.set("R_STENA1_VES", 100);   // a medium wall: no profiles for it
    env.p.rooms.post();
    EXPECT_EQ(env.p.get("RES_STENA"), 0.81);   // kept
    EXPECT_EQ(env.p.get("RES_OKNO"), 420);
    EXPECT_THROW(env.p.calc.wallGains(env.p.rooms), TableError);
}

// ---- Kα of the glazing catalog -------------------------------------------------------------------
// The solar tables give the heat through one clear pane, so the shipped catalog's Kα is relative to it:
// table Г.1's values for sashes and blocks, g ⁄ 0.87 for the glazing units of which a maker gives g.
// A window of a clear single-chamber unit now gains 0.90 ⁄ 0.78 of the solar heat it gained with g.
TEST(Glazing, CatalogCoefficientsAreRelativeToOneClearPane)
{
    Table catalog(QStringLiteral("db_tip_svetoproz.xml"));
    loadXmlPacket(catalog, readAll(sourcePath(QStringLiteral("data/Xml_db/db_tip_svetoproz.xml"))),
                  QStringLiteral("db_tip_svetoproz.xml"));
    const struct {
        const char *name;
        double kAlpha, tau;
    } rows[] = {
        {"Двойное остекление в раздельных деревянных переплетах", 0.85, 0.65},
        {"Однокамерный стеклопакет из обычного стекла в одинарном деревянном или ПВХ переплете", 0.85, 0.8},
        {"Два однокамерных стеклопакета в раздельных переплетах", 0.72, 0.6},
        {"Блоки стеклянные пустотные 194х194х98 мм (швы 6 мм), без переплета", 0.65, 0.9},
        {"Стеклопакет 4М1-12-4М1 (однокамерный; U без учета рамы)", 0.90, 0.8},                     // g 0.78
        {"Стеклопакет 4М1-16-К4 (однокамерный, К-стекло; U без учета рамы)", 0.87, 0.8},            // g 0.76
        {"Стеклопакет 4М1-Ar16-И4 (однокамерный, И-стекло, аргон; U без учета рамы)", 0.59, 0.8},   // g 0.51
        {"Стеклопакет 4М1-6-4М1-6-4М1 (двухкамерный; U без учета рамы)", 0.83, 0.8},                // g 0.72
    };
    for (const auto &r : rows) {
        ASSERT_TRUE(catalog.locate(QStringLiteral("Typ"), QString::fromUtf8(r.name), false, false)) << r.name;
        EXPECT_EQ(catalog.value(QStringLiteral("Teplopropuskanie")).toDouble(), r.kAlpha) << r.name;
        EXPECT_EQ(catalog.value(QStringLiteral("Kzatenenija")).toDouble(), r.tau) << r.name;
    }
    for (int row = 0; row < catalog.rowCount(); ++row) {
        const double k = catalog.valueAt(row, catalog.fieldIndex(QStringLiteral("Teplopropuskanie"))).toDouble();
        EXPECT_TRUE(k >= 0.5 && k <= 1.0) << catalog.valueAt(row, 0).toString().toStdString() << " " << k;
    }

    // the rule itself: 0.78 → 0.90, a model's SHGC 0.60 → 0.69, halves to even
    EXPECT_EQ(glazingCoefficientFromSolarGain(0.78), 0.90);
    EXPECT_EQ(glazingCoefficientFromSolarGain(0.60), 0.69);
    EXPECT_EQ(glazingCoefficientFromSolarGain(0.87), 1.0);

    // a south window without conduction: its gain is the solar part alone, in proportion to Kα
    auto solarOf = [](double kAlpha) {
        Env env;
        env.window(1, 4, 1.0, kAlpha, 0.0, 1.5, 1.4, 1);
        env.p.calc.windowGains(env.p.rooms);
        return env.p.state.EachWindowHourlyGains[0];
    };
    const HourlyProfile before = solarOf(0.78), after = solarOf(0.90);
    for (size_t h = 0; h < before.size(); ++h)
        EXPECT_NEAR(after[h], before[h] * 0.90 / 0.78, 1e-9) << h;
    EXPECT_GT(after[6], 0);
}
